/*
 * Checks how Windows-style paths and directory changes land on the host directories that serve as
 * drives. Each test first builds its own temporary drive map, because ResolvePath, ChangeDir and
 * CurrentDir take no map and work on the one in force. ResolvePath returns its code directly,
 * while ChangeDir leaves it for IoResult to fetch. Current directories persist between calls, so
 * the order of the ChangeDir calls is part of what several tests expect.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp1252_literal.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "support/temp_drive_map.h"

namespace kolva {
namespace {

using test::TempDriveMap;

TEST(ResolvePath, TableOfWindowsPaths) {
  TempDriveMap map("cd");
  map.Put('c', "WKOLVAD/MIT/stamm.dat", "x");
  map.Put('c', "Daten/Ärger.txt", "x");
  map.Put('d', "Sich/a.txt", "x");
  // These calls leave D: in \Sich and C: in \WKOLVAD, with C: current. The relative rows of the
  // table depend on that end state.
  ChangeDir("C:\\WKOLVAD");
  ChangeDir("D:\\Sich");
  ChangeDir("C:\\");
  ChangeDir("C:\\wkolvad");
  ASSERT_EQ(IoResult(), 0);
  struct Case {
    const char* in;
    const char* win;
    bool exists;
  } cases[] = {
      {"C:\\WKOLVAD\\MIT\\stamm.dat", "C:\\WKOLVAD\\MIT\\stamm.dat", true},
      {"c:/wkolvad/mit/STAMM.DAT", "C:\\WKOLVAD\\MIT\\stamm.dat", true},  // case found on disk
      {"\\WKOLVAD\\\\MIT\\.\\stamm.dat", "C:\\WKOLVAD\\MIT\\stamm.dat", true},
      {"MIT\\stamm.dat", "C:\\WKOLVAD\\MIT\\stamm.dat", true},  // current directory
      {"..\\..\\..\\..\\WKOLVAD", "C:\\WKOLVAD", true},         // never above the root
      {"C:\\..\\..", "C:\\", true},
      {"D:a.txt", "D:\\Sich\\a.txt", true},  // D:'s own directory
      {"d:..\\Sich\\A.TXT", "D:\\Sich\\a.txt", true},
      {"D:", "D:\\Sich", true},
      {"C:\\DATEN\\\xC4RGER.TXT", "C:\\Daten\\\xC4rger.txt", true},  // umlaut in upper case
      {"C:\\daten\\\xE4rger.txt", "C:\\Daten\\\xC4rger.txt", true},
      {"C:\\Neu\\Datei.Txt", "C:\\Neu\\Datei.Txt", false},  // new names keep case
      {"", nullptr, false},
      {"E:\\x", nullptr, false},  // no such drive
  };
  for (const auto& c : cases) {
    ResolvedPath r;
    int code = ResolvePath(c.in, r);
    // A null win marks a path that must be refused with code 3.
    if (!c.win) {
      EXPECT_EQ(code, 3) << c.in;
      continue;
    }
    ASSERT_EQ(code, 0) << c.in;
    EXPECT_EQ(r.winPath, c.win) << c.in;
    EXPECT_EQ(r.exists, c.exists) << c.in;
  }
}

TEST(ResolvePath, HostNamesAreUtf8) {
  TempDriveMap map;
  File f;
  // The \x escapes can stand inside the words because the letters after them, r and h, are not hex
  // digits.
  FileCreate(f, "C:\\Ratgeber f\xFCr Vereinsbuchf\xFChrung.pdf", 1);
  FileClose(f);
  ASSERT_EQ(IoResult(), 0);
  struct stat st;
  EXPECT_EQ(stat(map.Host('c', "Ratgeber für Vereinsbuchführung.pdf").c_str(), &st), 0);
  ResolvedPath r;
  ASSERT_EQ(ResolvePath("C:\\RATGEBER F\xDCR VEREINSBUCHF\xDCHRUNG.PDF", r), 0);
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.winPath, "C:\\Ratgeber f\xFCr Vereinsbuchf\xFChrung.pdf");
}

// A drive that is mapped but not ready gives 21, unlike the unmapped E: in the table above, which
// gives 3.
TEST(ResolvePath, InvalidCharactersAndNotReadyDrive) {
  TempDriveMap map("ce", "[e]\nready = no\n");
  ResolvedPath r;
  EXPECT_EQ(ResolvePath("C:\\a?b", r), 123);
  EXPECT_EQ(ResolvePath("C:\\a\\b:c", r), 123);
  EXPECT_EQ(ResolvePath("E:\\x", r), 21);
}

TEST(DriveMap, ChangeDirKeepsOneDirectoryPerDrive) {
  TempDriveMap map("cd");
  map.Put('c', "A/B/x", "");
  map.Put('d', "Q/x", "");
  EXPECT_EQ(CurrentDir(), "C:\\");
  ChangeDir("d:\\q");
  EXPECT_EQ(CurrentDir(), "D:\\Q");
  // Relative to C:'s own directory, still the root, although D: is current.
  ChangeDir("C:a\\b");
  EXPECT_EQ(CurrentDir(), "C:\\A\\B");
  EXPECT_EQ(CurrentDirOf('D'), "D:\\Q");
  ChangeDir("D:");
  EXPECT_EQ(CurrentDir(), "D:\\Q");
  EXPECT_EQ(IoResult(), 0);
  ChangeDir("C:\\missing");
  EXPECT_EQ(IoResult(), 3);
  ChangeDir("C:\\A\\B\\x");  // a file is no folder
  EXPECT_EQ(IoResult(), 3);
  EXPECT_EQ(CurrentDir(), "D:\\Q");
}

TEST(DriveMap, AdoptsHostDirectoryOnTheDeepestRoot) {
  TempDriveMap map("cd");
  map.Put('d', "Setup/x", "");
  // Drive Z: now covers the whole host file system, so D:\Setup lies under two roots and the
  // deeper one has to win.
  ASSERT_EQ(symlink("/", map.Host('z').c_str()), 0);
  map.Reload("");
  char old[4096];
  ASSERT_TRUE(getcwd(old, sizeof old));
  ASSERT_EQ(chdir(map.Host('d', "Setup").c_str()), 0);
  bool ok = AdoptHostCurrentDir();
  // Restored before the result is asserted, so that a failure does not leave later tests in the
  // temporary directory.
  ASSERT_EQ(chdir(old), 0);
  ASSERT_TRUE(ok);
  EXPECT_EQ(CurrentDir(), "D:\\Setup");
}

TEST(DriveMap, OutsideEveryRootIsRefused) {
  TempDriveMap map("c");
  char old[4096];
  ASSERT_TRUE(getcwd(old, sizeof old));
  // The map's own directory holds the drive roots but lies inside none of them.
  ASSERT_EQ(chdir(map.dir().c_str()), 0);
  bool ok = AdoptHostCurrentDir();
  ASSERT_EQ(chdir(old), 0);
  EXPECT_FALSE(ok);
}

TEST(DriveMap, BadIniIsRefusedWithItsLine) {
  TempDriveMap map("c");
  std::string error;
  std::FILE* f = std::fopen((map.dir() + "/drives.ini").c_str(), "w");
  std::fputs("[c]\nfree = 10\nreddy = no\n", f);
  std::fclose(f);
  EXPECT_FALSE(LoadDriveMap(map.dir(), &error));
  EXPECT_NE(error.find("drives.ini:3"), std::string::npos) << error;
}

}  // namespace
}  // namespace kolva
