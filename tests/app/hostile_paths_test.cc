// Paths from the medium that try to leave the drive: archive entry names and the stored paths of a
// backup set. Whatever they say, kolva-setup writes nothing outside the drive's folder; drive Z of
// the drive map is a host folder beside the drives, as the default map's z -> / would be.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "script_pieces.h"
#include "setup_harness.h"
#include "support/answering_user.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSecondEntryName = 1 + 63;       // length byte of archive entry 2's name
constexpr std::size_t kSecondStoredPath = 8 + 48 + 1;  // length byte of set entry 2's path

// A sandbox with drive Z outside the drives, and what lies around drive C before the run.
class Surroundings {
 public:
  explicit Surroundings(Sandbox& box) : box_(box), outside_(box.Root() + "/outside") {
    fs::create_directories(outside_);
    fs::create_directory_symlink(outside_, box.Root() + "/drives/z");
  }

  // Call after the medium is laid out, before the run.
  void Take() {
    medium_.clear();
    for (const auto& e : fs::recursive_directory_iterator(box_.Medium()))
      medium_[e.path().string()] = ReadHostFile(e.path().string());
    before_ = Paths();
  }

  void ExpectNothingWrittenOutsideC() const {
    EXPECT_EQ(Paths(), before_);
    EXPECT_TRUE(fs::is_empty(outside_));
    for (const auto& [path, bytes] : medium_) EXPECT_EQ(ReadHostFile(path), bytes) << path;
  }

 private:
  // Every host path under the sandbox that is neither on drive C nor a file of the run itself.
  std::set<std::string> Paths() const {
    std::set<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(box_.Root()); it != fs::end(it); ++it) {
      std::string rel = fs::relative(it->path(), box_.Root()).string();
      if (rel == "drives/c" || rel == "drives/z") it.disable_recursion_pending();
      if (rel.rfind("drives/c/", 0) == 0 || rel.rfind("script", 0) == 0 ||
          rel.rfind("transcript", 0) == 0 || rel.rfind("stderr", 0) == 0 ||
          rel.rfind("mutex/", 0) == 0)
        continue;
      paths.insert(rel);
    }
    return paths;
  }

  Sandbox& box_;
  std::string outside_;
  std::map<std::string, std::string> medium_;
  std::set<std::string> before_;
};

TEST(HostilePaths, ArchiveEntriesStayOnTheTargetDrive) {
  struct Case {
    const char* what;
    std::string name;
    int lengthByte;       // -1: the name's length
    const char* landsAt;  // host path under drive C; nullptr: the archive is refused
  } cases[] = {
      {"dot-dots above the root", "\\..\\..\\..\\..\\escape.txt", -1, "escape.txt"},
      {"relative dot-dots", "..\\..\\..\\escape.txt", -1, "escape.txt"},
      {"doubled and mixed separators", "\\\\WKOLVAD\\\\\\TDB//bic.txt", -1, "WKOLVAD/TDB/bic.txt"},
      {"drive Z", "Z:\\escape.txt", -1, nullptr},
      {"drive Z with dot-dots", "Z:..\\..\\escape.txt", -1, nullptr},
      {"the medium's own drive", "M:\\SETUP\\k_olvaD.dat", -1, nullptr},
      {"a length byte above 60", "\\..\\..\\" + std::string(53, 'L'), 255, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    Surroundings around(box);
    std::string directory = ReadHostFile(box.Medium() + "/k_olvaD.000");
    ASSERT_LE(c.name.size(), 60u);
    directory[kSecondEntryName] =
        static_cast<char>(c.lengthByte < 0 ? static_cast<int>(c.name.size()) : c.lengthByte);
    directory.replace(kSecondEntryName + 1, 60, c.name + std::string(60 - c.name.size(), '\0'));
    WriteHostFile(box.Medium() + "/k_olvaD.000", directory);
    around.Take();

    bool refused = c.landsAt == nullptr && c.lengthByte < 0;
    std::string script = "Tsetupfrm click k_ok\n";
    if (refused) {
      script +=
          "message expect text Probleme bei der Installation;Fehler :3/13 Bitte wenden Sie sich "
          "an TARVIK\nmessage key Enter\n";
    } else {
      script += "Tinfofrm key Enter\n" + kClosing;
    }
    ScriptedRun r = box.Run(script);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.AllStepsTaken()) << r.err;
    around.ExpectNothingWrittenOutsideC();
    std::string c_ = box.DriveRoot('C');
    if (c.landsAt) {
      EXPECT_TRUE(fs::exists(c_ + "/" + c.landsAt));
    } else if (c.lengthByte > 0) {
      // Cut to its 60 characters, the name lands in C's root.
      EXPECT_TRUE(fs::exists(c_ + "/" + std::string(53, 'L')));
    } else {
      EXPECT_FALSE(fs::exists(c_ + "/WKOLVAD/TDB/text.txt"));
    }
  }
}

TEST(HostilePaths, StoredPathsOutsideTheDataFolderFailTheRestore) {
  const std::string kFailed = "Tsetupfrm click k_ok\n" + kRestoreFailed + kAborted;
  struct Case {
    const char* what;
    std::string path;
    int lengthByte;  // -1: the path's length
  } cases[] = {
      {"drive C", "C:\\EVIL.DAT", -1},
      {"drive Z", "Z:\\EVIL.DAT", -1},
      {"drive Z, relative", "Z:EVIL.DAT", -1},
      {"dot-dots", "\\WKOLVAD\\MIT\\..\\..\\EVIL", -1},
      {"the folder itself", "\\WKOLVAD\\MIT\\..", -1},
      {"doubled separator", "\\WKOLVAD\\MIT\\\\EVIL.DAT", -1},
      {"a subfolder", "\\WKOLVAD\\MIT\\SUB\\EVIL.DAT", -1},
      {"a length byte above 40", "\\WKOLVAD\\MIT\\" + std::string(27, 'L'), 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    Surroundings around(box);
    std::string header = ReadHostFile(box.Medium() + "/MIT00000.W01");
    ASSERT_LE(c.path.size(), 40u);
    header[kSecondStoredPath] =
        static_cast<char>(c.lengthByte < 0 ? static_cast<int>(c.path.size()) : c.lengthByte);
    header.replace(kSecondStoredPath + 1, 40, c.path + std::string(40 - c.path.size(), '\0'));
    WriteHostFile(box.Medium() + "/MIT00000.W01", header);
    around.Take();

    ScriptedRun r = box.Run(kFailed);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.AllStepsTaken()) << r.err;
    around.ExpectNothingWrittenOutsideC();
    // Nothing of the set was restored, and nothing beside the data folder's files.
    std::string c_ = box.DriveRoot('C');
    EXPECT_FALSE(fs::exists(c_ + "/WKOLVAD/MIT/STAMM.DAT"));
    EXPECT_FALSE(fs::exists(c_ + "/EVIL.DAT"));
    EXPECT_FALSE(fs::exists(c_ + "/EVIL"));
    EXPECT_FALSE(fs::exists(c_ + "/WKOLVAD/MIT/SUB"));
  }
}

// The texts a run showed: its plain message boxes and the labels of its information windows.
std::vector<std::string> Reports(const ScriptedRun& r) {
  std::vector<std::string> texts = r.Messages();
  for (const QJsonObject& w : r.Of("window", "Tinfofrm")) texts.push_back(TextOf(w, "Label1"));
  return texts;
}

// A named pipe where the run expects a file: opening it for reading would wait for a writer for
// good. Each run ends by itself (a run still going after the limit is killed and fails the case)
// and says so: the file's error where the system reports it, the closing information where it
// copies quietly (the documents).
TEST(HostilePaths, ANamedPipeInPlaceOfAnInputEndsTheRunWithAReport) {
  struct Case {
    const char* what;
    bool clubData;     // the club's data of version 4.3 on C: an update
    const char* pipe;  // under the drive map
    int status;
    const char* report;  // shown in a message box or an information window
  } cases[] = {
      {"the archive's directory", false, "m/SETUP/k_olvaD.000", 0,
       "Probleme bei der Installation;Fehler :2/5 Bitte wenden Sie sich an TARVIK"},
      {"the archive's data", false, "m/SETUP/k_olvaD.dat", 0,
       "Probleme bei der Installation;Fehler :1/5 Bitte wenden Sie sich an TARVIK"},
      {"a document", false, "m/SETUP/KOLVA-Handbuch.pdf", 0, kClosingText},
      {"the seed set's header", false, "m/SETUP/MIT00000.W01", 0, kAbortedText},
      {"the seed set's data", false, "m/SETUP/MIT00000.001", 0, kAbortedText},
      {"the message catalogue", true, "c/WKOLVAD/TDB/text.txt", 0,
       "Probleme bei der Installation;Fehler :6/5\\WKOLVAD\\TDB\\text.txt Bitte wenden Sie sich an "
       "TARVIK"},
      {"the bank list", true, "c/WKOLVAD/TDB/bic.txt", 0,
       "Probleme bei der Installation;Fehler :6/5\\WKOLVAD\\TDB\\bic.txt Bitte wenden Sie sich an "
       "TARVIK"},
      {"the master record", true, "c/WKOLVAD/MIT/stamm.dat", 1,
       "Dateifehler (Stelle:Code)    1:  5"},
      {"a member file", true, "c/WKOLVAD/MIT/mitdat.dat", 0,
       "Fehler in der Datei: Mitglieder 50010:   5"},
      {"a bank file", true, "c/WKOLVAD/MIT/bankdat.dat", 0,
       "Fehler in der Datei: Banken 50002:   5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> windows;
    std::unique_ptr<Sandbox> box;
    AnsweredRun answered = RunAnswering(windows, 12, [&](const std::string& script) {
      box = std::make_unique<Sandbox>();
      box->LimitRuns(std::chrono::seconds(30));
      if (c.clubData) {
        ProgramResult made = RunTool(
            {"mkdata", box->DriveRoot('C'), "--version", "4.3", "--members", "30", "--seed", "3"});
        EXPECT_EQ(made.status, 0) << made.err;
      }
      std::string pipe = box->Root() + "/drives/" + c.pipe;
      std::filesystem::create_directories(std::filesystem::path(pipe).parent_path());
      std::filesystem::remove(pipe);
      EXPECT_EQ(mkfifo(pipe.c_str(), 0666), 0) << pipe;
      return box->Run(script);
    });
    const ScriptedRun& r = answered.run;
    EXPECT_TRUE(answered.settled) << r.err;
    EXPECT_EQ(r.status, c.status) << r.err;
    std::vector<std::string> reports = Reports(r);
    EXPECT_NE(std::find(reports.begin(), reports.end(), c.report), reports.end())
        << testing::PrintToString(reports);
  }
}

}  // namespace
}  // namespace kolva::test
