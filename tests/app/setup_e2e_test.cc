// Whole runs of kolva-setup: the scripted user drives the windows, the test reads the transcript
// and the files left on the drives.
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <filesystem>
#include <memory>
#include <sstream>

#include "script_pieces.h"
#include "setup_harness.h"
#include "support/documents.h"
#include "support/held_lock.h"
#include "support/host_files.h"
#include "support/master_layout.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

const char* const kNotEnoughSpace =
    "Auf dem Laufwerk ist nicht genügend Speicherplatz frei. KOLVA benötigt mind. 20 MB";
// A first installation: the seed set restored from C, then the closing information.
const std::string kSeedRestoredAndClosing = Restored("0", 'C') + kClosing;

// A master record of 3024 bytes with the data version at 1123.
std::string MasterRecordWithVersion(const std::string& version) {
  std::string rec(3024, '\0');
  rec[kMasterVersionAt] = static_cast<char>(version.size());
  rec.replace(1124, version.size(), version);
  return rec;
}

// The run ended by itself with status 0 after every step of its script.
bool Ran(const ScriptedRun& r) {
  return r.status == 0 && r.AllStepsTaken();
}

std::string ControlText(const QJsonObject& control) {
  return control["text"].toString().toStdString();
}

class SetupRun : public ::testing::Test {
 protected:
  Sandbox box;
};

TEST_F(SetupRun, RefusesToStartBesideTheProductOrItsTools) {
  struct Case {
    std::vector<const char*> held;
    const char* message;
  } cases[] = {
      {{"KOLVA.EXE"}, "KOLVA läuft bereits!"},
      {{"SELDRIN.EXE"}, "SELDRIN läuft bereits!"},
      {{"PAXUM.EXE"}, "PAXUM läuft bereits!"},
      {{"SELDRIN.EXE", "PAXUM.EXE"}, "SELDRIN läuft bereits!"},
      // a second setup started while the first shows its window (it holds all three names)
      {{"KOLVA.EXE", "SELDRIN.EXE", "PAXUM.EXE"}, "KOLVA läuft bereits!"},
  };
  for (const auto& c : cases) {
    std::vector<std::unique_ptr<HeldLock>> locks;
    for (const char* name : c.held) {
      locks.push_back(
          std::make_unique<HeldLock>(box.MutexDir() + "/" + name, LockKind::kExclusive));
      ASSERT_TRUE(locks.back()->held()) << name;
    }
    ScriptedRun r = box.Run("message key Enter\n");
    EXPECT_EQ(r.status, 0) << c.message << r.err;
    EXPECT_EQ(r.Messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(r.Of("window", "Tsetupfrm").empty());
  }
}

TEST_F(SetupRun, FirstInstallationToCWritesTheProgramTreeAndRestoresTheSeedSet) {
  ScriptedRun r =
      box.Run("Tsetupfrm expect Edit1 C\nTsetupfrm click k_ok\n" + kSeedRestoredAndClosing);
  ASSERT_TRUE(Ran(r)) << r.err;
  std::string c = box.DriveRoot('C');
  for (const char* folder : {"MIT", "TDB", "EXPORT", "SEPA", "BILDER", "SPOOL"})
    EXPECT_TRUE(fs::is_directory(c + "/WKOLVAD/" + folder)) << folder;
  std::string catalogue = box.Root() + "/text.txt";
  ASSERT_EQ(RunTool({"textdat", "compile", SourcePath("media/catalogue.txt"), catalogue}).status,
            0);
  EXPECT_EQ(ReadHostFile(c + "/WKOLVAD/TDB/text.txt"), ReadHostFile(catalogue));
  EXPECT_EQ(ReadHostFile(c + "/WKOLVAD/KOLVA.EXE"),
            ReadHostFile(SourcePath("media/programs/KOLVA.EXE")));
  for (const char* doc : kDocuments)
    EXPECT_EQ(ReadHostFile(c + "/WKOLVAD/" + doc), ReadHostFile(box.Medium() + "/" + doc)) << doc;
  // The seed set travels on the medium beside the archive and is copied to C.
  for (const char* seed : {"MIT00000.W01", "MIT00000.001"})
    EXPECT_EQ(ReadHostFile(c + "/WSICH-KOLVAD/" + seed), ReadHostFile(box.Medium() + "/" + seed));
  EXPECT_EQ(ControlText(r.LastControl("Tsetupfrm", "Label5")),
            "Sie finden die Programme im Ordner \\WKOLVAD auf Laufwerk C");
  // Without master data the restore window ran its job once, on drive C, and closed itself; the
  // data came back (the restore itself: restore_e2e_test.cc).
  EXPECT_EQ(ReadHostFile(c + "/WKOLVAD/MIT/STAMM.DAT").size(), 3024u);
  EXPECT_TRUE(r.Messages().empty());
  auto restore = r.Of("closed", "Tdatensicherfrm");
  ASSERT_EQ(restore.size(), 1u);
  EXPECT_EQ(restore[0]["caption"].toString().toStdString(), "Daten zurückspielen");
  EXPECT_EQ(ControlText(r.LastControl("Tdatensicherfrm", "Label1")),
            "Die Daten werden zurückgespielt. Bitte warten ...");
  // The run ends with the closing screen.
  auto screens = r.Of("window", "Tendebildfrm");
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0]["caption"].toString().toStdString(),
            "Installationsprogramm für KOLVA Das Mitgliederverwaltungsprogramm für Vereine");
  EXPECT_EQ(r.Last()["event"].toString(), "exit");
}

// The program passes the window messages with Qt's own dispatcher behind a front that skips
// passes with nothing pending; a user's environment may name glib's instead (QT_NO_GLIB set
// empty). A first installation with its restore shows the same windows, texts and steps either
// way and leaves the same files.
TEST(SetupDispatchers, AFirstInstallationRunsAlikeOnEitherDispatcher) {
  Sandbox own, glib;
  glib.SetEnv("QT_NO_GLIB", "");
  const std::string script = "Tsetupfrm click k_ok\n" + kSeedRestoredAndClosing;
  ScriptedRun a = own.Run(script);
  ScriptedRun b = glib.Run(script);
  ASSERT_TRUE(Ran(a)) << a.err;
  ASSERT_TRUE(Ran(b)) << b.err;
  auto lines = [](const ScriptedRun& r) {
    std::vector<std::string> out;
    for (const QJsonObject& e : r.events())
      out.push_back(QJsonDocument(e).toJson(QJsonDocument::Compact).toStdString());
    return out;
  };
  EXPECT_EQ(lines(a), lines(b));
  ASSERT_FALSE(a.Of("closed", "Tdatensicherfrm").empty());
  for (const auto& entry : fs::directory_iterator(own.DriveRoot('C') + "/WKOLVAD/MIT"))
    EXPECT_EQ(
        ReadHostFile(entry.path().string()),
        ReadHostFile(glib.DriveRoot('C') + "/WKOLVAD/MIT/" + entry.path().filename().string()))
        << entry.path().filename();
}

TEST_F(SetupRun, UpdateOfCurrentDataEndsWithTheClosingInformation) {
  std::string c = box.DriveRoot('C');
  WriteHostFile(c + "/WKOLVAD/MIT/stamm.dat", MasterRecordWithVersion("4.71"));
  ScriptedRun r = box.Run("Tsetupfrm click k_ok\n" + kClosing);
  ASSERT_TRUE(Ran(r)) << r.err;
  EXPECT_TRUE(r.Messages().empty());
  EXPECT_EQ(r.Of("window", "Tendebildfrm").size(), 1u);
  EXPECT_EQ(ReadHostFile(c + "/WKOLVAD/MIT/stamm.dat"), MasterRecordWithVersion("4.71"));
}

TEST_F(SetupRun, ProposesTheDriveOfTheOneInstallationFound) {
  fs::create_directories(box.DriveRoot('D') + "/wkolvad");
  ScriptedRun r = box.Run("Tsetupfrm expect Edit1 D\nTsetupfrm click k_esc\n");
  EXPECT_TRUE(Ran(r)) << r.err;
  EXPECT_TRUE(r.Of("window", "Tsetupzeiglwsfrm").empty());
}

TEST_F(SetupRun, OffersTheDrivesOfSeveralInstallations) {
  fs::create_directories(box.DriveRoot('C') + "/WKOLVAD");
  fs::create_directories(box.DriveRoot('E') + "/WKOLVAD");
  ScriptedRun r = box.Run(
      "Tsetupzeiglwsfrm close\n"  // refused without a choice
      "Tsetupzeiglwsfrm expect Label1 WKOLVAD auf verschiedenen Laufwerken gefunden\n"
      "Tsetupzeiglwsfrm select RadioGroup1 2\n"
      "Tsetupzeiglwsfrm click button_ok\n"
      "Tsetupfrm expect Edit1 E\n"
      "Tsetupfrm click k_esc\n");
  EXPECT_TRUE(Ran(r)) << r.err;
  QJsonObject group = r.LastControl("Tsetupzeiglwsfrm", "RadioGroup1");
  QJsonArray items = group["items"].toArray();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].toString().toStdString(), "C   ");
  EXPECT_EQ(items[1].toString().toStdString(), "E   ");
}

TEST_F(SetupRun, HiddenInstallationFolderIsNotFound) {
  std::string folder = box.DriveRoot('D') + "/WKOLVAD";
  fs::create_directories(folder);
  if (setxattr(folder.c_str(), "user.DOSATTRIB", "0x2", 3, 0) != 0)
    GTEST_SKIP() << "this file system keeps no user attributes";
  ScriptedRun r = box.Run("Tsetupfrm expect Edit1 C\nTsetupfrm click k_esc\n");
  EXPECT_TRUE(Ran(r)) << r.err;
}

TEST_F(SetupRun, DriveLetterInput) {
  // Lower case is typed as upper case; of two letters only the first counts.
  std::string d = box.DriveRoot('D');
  ScriptedRun r = box.Run(
      "Tsetupfrm type Edit1 de\n"
      "Tsetupfrm expect Edit1 DE\n"
      "Tsetupfrm click k_ok\n" +
      kSeedRestoredAndClosing);
  ASSERT_TRUE(Ran(r)) << r.err;
  EXPECT_TRUE(fs::exists(d + "/WKOLVAD/TDB/text.txt"));
  EXPECT_FALSE(fs::exists(box.DriveRoot('C') + "/WKOLVAD"));
  // The seed set lies on C whatever the target drive; its data are restored onto D.
  EXPECT_EQ(ReadHostFile(d + "/WKOLVAD/MIT/STAMM.DAT").size(), 3024u);

  // A digit, and a letter without a drive: the window stays for a new entry.
  Sandbox other;
  ScriptedRun bad = other.Run(
      "Tsetupfrm type Edit1 1\n"
      "Tsetupfrm click k_ok\n"
      "message expect text Ungültige Laufwerkbezeichnung\n"
      "message key Enter\n"
      "Tsetupfrm expect Edit1 \"\"\n"
      "Tsetupfrm type Edit1 q\n"
      "Tsetupfrm click k_ok\n"
      "message expect text Ungültige Laufwerkbezeichnung\n"
      "message key Enter\n"
      "Tsetupfrm click k_esc\n");
  EXPECT_TRUE(Ran(bad)) << bad.err;
  EXPECT_FALSE(fs::exists(other.DriveRoot('C') + "/WKOLVAD"));
}

TEST_F(SetupRun, FreeSpaceAtTheDriveCheckAndAtTheFrameStart) {
  box.WriteDrivesIni("[c]\nfree = 19999999\n");
  ScriptedRun r = box.Run(
      "Tsetupfrm click k_ok\n"
      "message key Enter\n"
      "message key Enter\n");
  ASSERT_TRUE(Ran(r)) << r.err;
  EXPECT_EQ(r.Messages(), (std::vector<std::string>{kNotEnoughSpace, kAbortedText}));
  EXPECT_FALSE(fs::exists(box.DriveRoot('C') + "/WKOLVAD"));
  EXPECT_EQ(r.Of("window", "Tendebildfrm").size(), 1u);

  // Exactly 20,000,000 bytes pass the drive check; the first file then leaves too little for the
  // program frame, which says so in its information box and ends the run.
  Sandbox exact;
  exact.WriteDrivesIni("[c]\nfree = 20000000\n");
  ScriptedRun e = exact.Run(
      "Tsetupfrm click k_ok\n"
      "Tinfofrm expect Label1 Zu wenig Speicherplatz: KOLVA braucht mindestens 20 MB frei.\n"
      "Tinfofrm key Enter\n");
  ASSERT_TRUE(Ran(e)) << e.err;
  EXPECT_TRUE(e.Messages().empty());
  EXPECT_TRUE(fs::exists(exact.DriveRoot('C') + "/WKOLVAD/TDB/text.txt"));
  EXPECT_FALSE(fs::exists(exact.DriveRoot('C') + "/WKOLVAD/TDB/bic.txt"));
  EXPECT_TRUE(e.Of("window", "Tendebildfrm").empty());
}

TEST_F(SetupRun, MissingArchiveFilesAreReportedWithTheirStep) {
  struct Case {
    const char* missing;
    const char* message;
  } cases[] = {
      {"k_olvaD.dat", "Probleme bei der Installation;Fehler :1/2 Bitte wenden Sie sich an TARVIK"},
      {"k_olvaD.000", "Probleme bei der Installation;Fehler :2/2 Bitte wenden Sie sich an TARVIK"},
  };
  for (const auto& c : cases) {
    Sandbox s;
    fs::remove(s.Medium() + "/" + c.missing);
    ScriptedRun r = s.Run("Tsetupfrm click k_ok\nmessage key Enter\n");
    EXPECT_TRUE(Ran(r)) << r.err;
    EXPECT_EQ(r.Messages(), std::vector<std::string>{c.message});
    // The extraction did not complete: the window closes and no closing screen follows.
    EXPECT_TRUE(r.Of("window", "Tendebildfrm").empty());
  }
}

TEST_F(SetupRun, LockedProgramFileStopsTheExtraction) {
  std::string exe = box.DriveRoot('C') + "/WKOLVAD/KOLVA.EXE";
  WriteHostFile(exe, "old");
  HeldLock inUse(exe, LockKind::kShared);
  ASSERT_TRUE(inUse.held());
  ScriptedRun r = box.Run("Tsetupfrm click k_ok\nmessage key Enter\n");
  EXPECT_TRUE(Ran(r)) << r.err;
  EXPECT_EQ(r.Messages(),
            std::vector<std::string>{
                "Probleme bei der Installation;Fehler :6/32\\WKOLVAD\\KOLVA.EXE Bitte wenden "
                "Sie sich an TARVIK"});
  EXPECT_EQ(ReadHostFile(exe), "old");
}

TEST_F(SetupRun, LongSourcePathsSkipTheDocuments) {
  box.PlaceMediumAt(std::string(40, 'A') + "/" + std::string(40, 'B'));
  // The seed set is skipped too: the restore finds no set on C, and the user cancels.
  ScriptedRun r = box.Run(
      "Tsetupfrm click k_ok\n"
      "Tinfofrm expect Label1 Auf Laufwerk C: wurde keine Datensicherung gefunden.\n"
      "Tinfofrm click button_esc\n" +
      kRestoreCancelled + "message key Enter\n");
  ASSERT_TRUE(Ran(r)) << r.err;
  std::string c = box.DriveRoot('C');
  EXPECT_TRUE(fs::exists(c + "/WKOLVAD/KOLVA.EXE"));
  EXPECT_FALSE(fs::exists(c + "/WKOLVAD/KOLVA-Handbuch.pdf"));
  EXPECT_FALSE(fs::exists(c + "/WSICH-KOLVAD/MIT00000.001"));
  EXPECT_EQ(r.Messages(), std::vector<std::string>{kAbortedText});
}

TEST_F(SetupRun, SetupFromADriveRoot) {
  box.PlaceMediumAt("");
  ScriptedRun r = box.Run("Tsetupfrm click k_ok\n" + kSeedRestoredAndClosing);
  ASSERT_TRUE(Ran(r)) << r.err;
  EXPECT_TRUE(fs::exists(box.DriveRoot('C') + "/WKOLVAD/KOLVA-Handbuch.pdf"));
  EXPECT_TRUE(fs::exists(box.DriveRoot('C') + "/WSICH-KOLVAD/MIT00000.001"));
}

TEST_F(SetupRun, OrderlyEndDeletesListFilesAndTheScratchFile) {
  std::string product = box.DriveRoot('C') + "/WKOLVAD";
  for (const char* name : {"bbb1", "bbb3", "bbb100", "bbb101", "ddd"})
    WriteHostFile(product + "/" + name, "list");
  WriteHostFile(product + "/MIT/stamm.dat", MasterRecordWithVersion("4.71"));
  ScriptedRun r = box.Run("Tsetupfrm click k_ok\nTinfofrm key Enter\n");
  ASSERT_TRUE(Ran(r)) << r.err;
  for (const char* gone : {"bbb1", "bbb3", "bbb100", "ddd"})
    EXPECT_FALSE(fs::exists(product + "/" + gone)) << gone;
  EXPECT_TRUE(fs::exists(product + "/bbb101"));
}

TEST_F(SetupRun, ClosingScreenGeometry) {
  struct Case {
    const char* screen;
    int width;
    int height;
  } cases[] = {{"1024x768", 808, 580}, {"800x600", 800, 600}};
  for (const auto& c : cases) {
    Sandbox s;
    s.WriteDrivesIni("[c]\nfree = 10\n");
    ScriptedRun r = s.Run("Tsetupfrm click k_ok\nmessage key Enter\nmessage key Enter\n",
                          {"--screen", c.screen});
    ASSERT_TRUE(Ran(r)) << r.err;
    auto screens = r.Of("window", "Tendebildfrm");
    ASSERT_EQ(screens.size(), 1u) << c.screen;
    EXPECT_EQ(screens[0]["width"].toInt(), c.width) << c.screen;
    EXPECT_LE(screens[0]["height"].toInt(), c.height) << c.screen;
    if (c.width == 808) {
      EXPECT_EQ(screens[0]["height"].toInt(), c.height);
    }
  }
}

// --help and --version answer before anything else happens, wherever the program is started; an
// unknown option is named in one line that points at --help.
TEST(SetupOptions, HelpVersionAndUnknownOptions) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::vector<const char*> out;
    const char* err;
  } cases[] = {
      {{"--help"},
       0,
       {"usage: kolva-setup [OPTION]...", "--drives DIR", "--mutex-dir DIR", "--script FILE",
        "--show", "--transcript FILE", "--shots DIR", "--fast", "--ticks-start T",
        "--sound auto|none|wav:FILE", "--family nt|9x", "--screen WxH",
        "--fault KIND[@PATTERN]:N:CODE", "--help", "--version"},
       ""},
      {{"--drives", "/nowhere", "--help"}, 0, {"usage: kolva-setup"}, ""},
      {{"--version"}, 0, {"kolva-setup " KOLVA_VERSION "\n"}, ""},
      {{"--bogus"}, 2, {}, "kolva-setup: unknown option --bogus (see kolva-setup --help)\n"},
      {{"stray"}, 2, {}, "kolva-setup: unknown option stray (see kolva-setup --help)\n"},
  };
  TempDir outsideEveryDrive;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    ProgramCall call;
    call.args = {KOLVA_SETUP_BIN};
    call.args.insert(call.args.end(), c.args.begin(), c.args.end());
    call.workDir = outsideEveryDrive.path();
    ProgramResult r = RunProgram(call);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const char* want : c.out) EXPECT_NE(r.out.find(want), std::string::npos) << want << r.out;
    if (c.out.empty()) {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(r.err, c.err);
  }
}

// The options block of the README (under "Running the setup") is, line for line, what --help
// prints from the option table, indented by four instead of two.
TEST(SetupOptions, ReadmeListsTheOptionsAsHelpPrintsThem) {
  ProgramCall call;
  call.args = {KOLVA_SETUP_BIN, "--help"};
  ProgramResult r = RunProgram(call);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string printed;
  std::istringstream help(r.out);
  bool options = false;
  for (std::string line; std::getline(help, line);) {
    if (line.starts_with("Options"))
      options = true;
    else if (options && line.empty())
      break;  // the end of the options' paragraph
    else if (options && line.starts_with("  "))
      printed += line.substr(2) + "\n";
  }
  ASSERT_NE(printed.find("--fault "), std::string::npos) << r.out;

  std::string listed;
  std::istringstream readme(ReadHostFile(SourcePath("README.md")));
  bool section = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("## ")) {
      section = line == "## Running the setup";
    } else if (section && line.starts_with("    --")) {
      listed += line.substr(4) + "\n";
    } else if (!listed.empty()) {
      break;  // the end of the block
    }
  }
  EXPECT_EQ(listed, printed);
}

TEST_F(SetupRun, StartedOutsideEveryDriveRoot) {
  // The program's folder is no drive here: the run is refused before any window.
  ScriptedRun r = box.Run("", {"--drives", box.Root() + "/nothing"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.Of("window").empty());
}

}  // namespace
}  // namespace kolva::test
