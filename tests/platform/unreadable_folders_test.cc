// Folders that can be entered but not listed (or listed but not entered), as a user other than root
// meets them: a search there fails with the folder's error, never "nothing found", and a name the
// folder cannot show fails with that error too, for every operation that looks names up; the exact
// spelling of a name that exists needs no listing and still works. Each case runs in a child
// process as a user without root's rights (root reads every folder).
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/search.h"
#include "support/program_run.h"
#include "support/temp_drive_map.h"

namespace kolva {
namespace {

using test::RunUnprivileged;
using test::TempDriveMap;

// The names in a host folder, read as root.
std::set<std::string> HostNames(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

class UnreadableFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = test::WhyNoUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
    map_.Put('c', "SHUT/stamm.dat", "abcdefgh");
    map_.Put('c', "SHUT/Sub/inner.dat", "12345678");
    test::GiveToUnprivilegedUser(map_.dir());
  }
  void TearDown() override { chmod(Shut().c_str(), 0755); }

  std::string Shut() const { return map_.Host('c', "SHUT"); }
  // Runs body as the unprivileged user with the folder SHUT at mode.
  int AtMode(mode_t mode, const std::function<int()>& body) {
    EXPECT_EQ(chmod(Shut().c_str(), mode), 0);
    int result = RunUnprivileged(body);
    chmod(Shut().c_str(), 0755);
    return result;
  }

  TempDriveMap map_;
};

TEST_F(UnreadableFolder, ASearchFailsWithTheFoldersErrorNeverNothingFound) {
  struct Case {
    mode_t mode;
    const char* pattern;
    int want;
  } cases[] = {
      {0311, "C:\\SHUT\\*.*", 5},  // access denied
      {0333, "C:\\SHUT\\*.*", 5},
      {0300, "C:\\SHUT\\*.*", 5},
      {0300, "C:\\SHUT\\STAMM.DAT", 5},
      {0311, "C:\\SHUT\\stamm.dat", 5},  // a search lists, whatever the pattern
      {0600, "C:\\SHUT\\*.*", 5},        // listed, but no entry can be looked at
      {0755, "C:\\SHUT\\*.DAT", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << " " << c.pattern);
    EXPECT_EQ(AtMode(c.mode,
                     [&c] {
                       SearchRec rec;
                       int code = FindFirst(c.pattern, kFaAnyFile & ~kFaDirectory, rec);
                       if (IoResult() != code) return 250;  // the pending code is the same
                       if (code == 0 && rec.name != "stamm.dat") return 251;
                       return code;
                     }),
              c.want);
  }
}

TEST_F(UnreadableFolder, ANameTheFolderCannotShowFailsWithItsErrorNotNoSuchFile) {
  // Each operation returns its pending code (or 250 + n for a wrong outcome beside it).
  auto openOf = [](const char* path) {
    return [path] {
      File f;
      FileOpenForReading(f, path, 8);
      return IoResult();
    };
  };
  struct Case {
    const char* what;
    mode_t mode;
    std::function<int()> op;
    int want;
  } cases[] = {
      {"open in another case", 0311, openOf("C:\\SHUT\\STAMM.DAT"), 5},
      {"open of the exact spelling", 0311,
       [] {
         File f;
         FileOpenForReading(f, "C:\\SHUT\\stamm.dat", 8);
         char rec[9] = {};
         FileRead(f, rec);
         FileClose(f);
         if (int code = IoResult()) return code;
         return std::string(rec) == "abcdefgh" ? 0 : 251;
       },
       0},
      {"open of a name that is not there", 0311, openOf("C:\\SHUT\\none.dat"), 5},
      {"open through a folder in another case", 0311, openOf("C:\\SHUT\\SUB\\inner.dat"), 5},
      {"open through the folder's exact spelling", 0311,
       [] {
         File f;
         FileOpenForReading(f, "C:\\SHUT\\Sub\\inner.dat", 8);
         FileClose(f);
         return IoResult();
       },
       0},
      {"create in another case", 0333,
       [] {
         File f;
         FileCreate(f, "C:\\SHUT\\STAMM.DAT", 8);
         if (f.isOpen()) FileClose(f);
         return IoResult();
       },
       5},
      {"existence in another case", 0311,
       [] {
         bool exists = true;
         int code = ProbeFile("C:\\SHUT\\STAMM.DAT", &exists);
         if (exists || FileExists("C:\\SHUT\\STAMM.DAT")) return 251;
         return PeekIoResult() == 0 ? code : 252;
       },
       5},
      {"existence of the exact spelling", 0311,
       [] {
         bool exists = false;
         int code = ProbeFile("C:\\SHUT\\stamm.dat", &exists);
         return code ? code : exists && FileExists("C:\\SHUT\\stamm.dat") ? 0 : 251;
       },
       0},
      {"delete in another case", 0333,
       [] {
         EraseFile("C:\\SHUT\\STAMM.DAT");
         return IoResult();
       },
       5},
      {"rename from another case", 0333,
       [] {
         RenameFile("C:\\SHUT\\STAMM.DAT", "C:\\SHUT\\NEU.DAT");
         return IoResult();
       },
       5},
      {"rename to a name the folder cannot show", 0333,
       [] {
         RenameFile("C:\\SHUT\\stamm.dat", "C:\\SHUT\\NEU.DAT");
         return IoResult();
       },
       5},
      {"a folder that cannot be entered", 0600, openOf("C:\\SHUT\\stamm.dat"), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AtMode(c.mode, c.op), c.want);
    // Nothing was added, taken or renamed.
    EXPECT_EQ(HostNames(Shut()), (std::set<std::string>{"stamm.dat", "Sub"}));
    EXPECT_EQ(map_.Get('c', "SHUT/stamm.dat"), "abcdefgh");
  }
}

}  // namespace
}  // namespace kolva
