/*
 * Runs searches against a temporary drive C and compares the names, attributes, sizes and times
 * they report. Names turns one whole search into a list, from FindFirst through FindNext to
 * FindClose; a nonzero code ends it and stays pending for IoResult. The fixture's hidden and
 * system marks need user extended attributes, so its tests skip where the file system keeps none.
 */
#include "platform/search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/attributes.h"
#include "platform/drives.h"
#include "platform/faults.h"
#include "platform/io_result.h"
#include "support/temp_drive_map.h"

namespace kolva {
namespace {

using test::TempDriveMap;

// Keeps the matches in the order found. *first gets the code of FindFirst alone, which tells why a
// list is empty.
std::vector<std::string> Names(std::string_view pattern, int attr, int* first = nullptr) {
  std::vector<std::string> names;
  SearchRec rec;
  int code = FindFirst(pattern, attr, rec);
  if (first) *first = code;
  while (code == 0) {
    names.push_back(rec.name);
    code = FindNext(rec);
  }
  FindClose(rec);
  return names;
}

class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::UserXattrsWork(map_.dir()))
      GTEST_SKIP() << "the file system under " << map_.dir() << " keeps no user xattrs";
    map_.Put('c', "Daten/plain.txt", "12345");
    map_.Put('c', "Daten/.dot", "");
    map_.Put('c', "Daten/sys.bin", "");
    map_.Put('c', "Daten/both.bin", "");
    map_.Put('c', "Daten/Sub/x", "");
    map_.Put('c', "Daten/Versteckt/x", "");
    ASSERT_TRUE(SetDosAttributes(map_.Host('c', "Daten/sys.bin"), kFaSysFile));
    ASSERT_TRUE(SetDosAttributes(map_.Host('c', "Daten/both.bin"), kFaHidden | kFaSysFile));
    ASSERT_TRUE(SetDosAttributes(map_.Host('c', "Daten/Versteckt"), kFaHidden));
  }
  TempDriveMap map_;
};

// Hidden, system and folder entries appear only if the filter has every such bit they carry. With
// kFaHidden alone, .dot passes by its leading dot, but both.bin also needs kFaSysFile and stays
// out. The order ignores case: Sub comes after plain.txt, where byte order would put it before.
TEST_F(Search, AttributeFilterAsTheOriginalPlatform) {
  struct Case {
    int attr;
    std::vector<std::string> want;
  } cases[] = {
      {0, {"plain.txt"}},
      {kFaArchive, {"plain.txt"}},
      {kFaReadOnly, {"plain.txt"}},
      {kFaDirectory, {".", "..", "plain.txt", "Sub"}},  // a plain file matches a folder filter
      {kFaHidden, {".dot", "plain.txt"}},
      {kFaSysFile, {"plain.txt", "sys.bin"}},
      {kFaHidden | kFaSysFile, {".dot", "both.bin", "plain.txt", "sys.bin"}},
      {kFaAnyFile, {".", "..", ".dot", "both.bin", "plain.txt", "Sub", "sys.bin", "Versteckt"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names("C:\\daten\\*.*", c.attr), c.want) << c.attr;
  // 18 means no more files and is left by the last FindNext; a search without a single match gives
  // 2 instead.
  EXPECT_EQ(IoResult(), 18);
}

TEST_F(Search, HiddenFolderIsNotFoundByAFolderFilter) {
  int first = -1;
  EXPECT_EQ(Names("C:\\Daten\\VERSTECKT", kFaDirectory, &first), std::vector<std::string>{});
  EXPECT_EQ(first, 2);
  EXPECT_EQ(IoResult(), 2);
  EXPECT_EQ(Names("C:\\Daten\\VERSTECKT", kFaDirectory | kFaHidden),
            std::vector<std::string>{"Versteckt"});
}

TEST_F(Search, PatternsAndBadPaths) {
  EXPECT_EQ(Names("C:\\Daten\\P*", 0), std::vector<std::string>{"plain.txt"});
  EXPECT_EQ(Names("C:\\Daten\\?LAIN.TXT", 0), std::vector<std::string>{"plain.txt"});
  EXPECT_EQ(Names("C:\\Daten\\plain.*", 0), std::vector<std::string>{"plain.txt"});
  EXPECT_EQ(Names("C:\\Daten\\sub.*", kFaDirectory),
            std::vector<std::string>{"Sub"});  // ".*" may match nothing
  EXPECT_EQ(Names("C:\\*.*", kFaDirectory),
            std::vector<std::string>{"Daten"});  // a root has no . and ..
  int first = -1;
  Names("C:\\Nirgends\\*.*", kFaAnyFile, &first);
  EXPECT_EQ(first, 3);
  Names("Q:\\*.*", kFaAnyFile, &first);
  EXPECT_EQ(first, 3);
  // Both searches below depend on this: C:sub has no backslash after the colon, so it starts from
  // drive C's current directory.
  ChangeDir("C:\\Daten");
  EXPECT_EQ(Names("*.txt", 0), std::vector<std::string>{"plain.txt"});  // in the current directory
  EXPECT_EQ(Names("C:sub\\*", 0), std::vector<std::string>{"x"});
  ClearIoResult();
}

TEST_F(Search, SizesAndTimesInGermanShortForm) {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 4;
  tm.tm_mday = 3;
  tm.tm_hour = 18;
  tm.tm_min = 5;
  tm.tm_sec = 9;
  // -1 lets mktime work out whether summer time applies on 3 May; 0 could shift the expected hour
  // by one.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  struct utimbuf times {
    t, t
  };
  ASSERT_EQ(utime(map_.Host('c', "Daten/plain.txt").c_str(), &times), 0);
  SearchRec rec;
  ASSERT_EQ(FindFirst("C:\\Daten\\plain.txt", 0, rec), 0);
  EXPECT_EQ(rec.size, 5);
  EXPECT_EQ(rec.time, static_cast<std::int64_t>(t));
  EXPECT_EQ(rec.dateText + " " + rec.timeText, "03.05.2024 18:05:09");
  EXPECT_EQ(rec.attr, kFaArchive);
  chmod(map_.Host('c', "Daten/plain.txt").c_str(), 0444);
  ASSERT_EQ(FindFirst("C:\\Daten\\plain.txt", 0, rec), 0);
  EXPECT_EQ(rec.attr, kFaArchive | kFaReadOnly);
  FindClose(rec);
}

TEST_F(Search, UmlautNamesComeBackInCodePage1252) {
  map_.Put('c', "Daten/Ärger.txt", "");
  // The pattern has the small umlaut \xE4 and the file name the capital \xC4, so ignoring case
  // must also work outside ASCII.
  EXPECT_EQ(Names("C:\\Daten\\\xE4*", 0), std::vector<std::string>{"\xC4rger.txt"});
}

TEST_F(Search, FaultHitsTheSearch) {
  std::string error;
  // The second matching FindFirst fails with 21 and the third works again. The FindNext calls
  // inside Names do not count, or the fault would strike within the first search.
  ASSERT_TRUE(AddFault("find@*\\DATEN\\*.TXT:2:21", &error)) << error;
  int first = -1;
  Names("C:\\Daten\\*.txt", 0, &first);
  EXPECT_EQ(first, 0);
  Names("C:\\Daten\\*.txt", 0, &first);
  EXPECT_EQ(first, 21);
  Names("C:\\Daten\\*.txt", 0, &first);
  EXPECT_EQ(first, 0);
  ClearIoResult();
}

}  // namespace
}  // namespace kolva
