// The reset between tests: the globals of the layers without windows, set as a test would leave
// them, are back at their start-up values, so each layer's reset step is linked and registered.
#include "support/system_reset.h"

#include <gtest/gtest.h>

#include "backup/backupdrive.h"
#include "backup/progress.h"
#include "backup/setchooser.h"
#include "conversion/bankndb.h"
#include "conversion/engine_report.h"
#include "conversion/keyed_store.h"
#include "conversion/masterrecord.h"
#include "conversion/mitdb.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/faults.h"
#include "platform/file_mapping.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/sound/ports.h"
#include "platform/sound/sound.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/fatal.h"
#include "shared/globals.h"
#include "support/temp_drive_map.h"
#include "viewer/listfacility.h"

namespace kolva::test {
namespace {

// These empty hooks are installed below only so that each one's address differs from the start-up
// hook. They are never meant to run, and their signatures match what the setters accept.
void Nothing() {}
void NoReport(std::int32_t, int, int, int) {}
void NoBox(std::string_view, std::string_view, std::uint16_t) {}
void NoViewer() {}
void NoMessage(std::string_view) {}

TEST(ResetSystemState, BringsTheLayersWithoutWindowsBackToTheirStartState) {
  std::string map;
  // File mapping has no fixed start value in this test. It is read first, flipped below and
  // compared after the reset, so the test holds whether mapping starts on or off.
  const bool mappingAtStart = FileMappingOn();
  {
    // The block ends before the reset, so the folder behind the loaded map is already removed when
    // ResetSystemState() runs, as it would be after a real test. The path is copied into map
    // because dir() returns a reference into drives.
    TempDriveMap drives("cd");
    map = drives.dir();
    std::string error;
    ASSERT_TRUE(AddFault("open:1:5", &error)) << error;
    SetOpenMode(0);
    SetFileMapping(!mappingAtStart);
    SetIoFailure(2);
    SetFastClock(true);
    sound::SetFamily(sound::Family::k9x);
    sound::WritePort(0x61, 0x03);
    MasterRecord[kSignalsOnOffset] = 1;
    LastOpOk = false;
    SetFileErrorReporter(NoReport);
    BankEngine.EngineResult = 7;
    InitPageCache(BankEngine, 1);
    // The file has to exist before OpenDataFile runs, otherwise the later checks that
    // MemberDataFile is closed and its recordCount is 0 could hold without any reset.
    drives.Put('c', "m.dat", std::string(507, 'x'));
    OpenDataFile(MemberEngine, MemberDataFile, "C:\\m.dat", kMemberRecordSize, 0);
    MemberRecord.fill(9);
    BankRecord.fill(9);
    MemberRecordNo = BankRecordNo = 3;
    MemberFilesOpen = BankFilesOpen = true;
    RunOk = true;
    IoStatus = 32;
    SetupSourceDir = "D:\\SETUP\\";
    WindowTitle = "Auswahl";
    ExitKey = 27;
    HelpNumber = 965;
    ReportMissingTexts = true;
    InfoInsert = "x";
    DialogProcs procs = HeadlessDialogProcs();
    procs.textBox = NoBox;
    SetDialogProcs(procs);
    SetExitHandler(Nothing);
    drives.Put('c', "l.dat", "");
    FileOpen(ListFile, "C:\\l.dat", kListRowSize);
    // Without this assertion a failed open would go unnoticed, since the check after the reset
    // expects the file to be closed anyway.
    ASSERT_TRUE(ListFile.isOpen());
    ListLevel = 2;
    LevelDescriptors[1].rowCount = 4;
    RowBuffer.key = 7;
    // Every value has to differ from its start value or its check proves nothing. That is why
    // these flags become true while CorrespondenceExport, which starts true, becomes false.
    ChooseMode = PrintAllowed = ExportAllowed = RowChosen = ExtraButtonMode = true;
    PrintHook = ExportHook = MailHook = Nothing;
    CorrespondenceExport = false;
    ExtraButtonCaption = "&Weiter";
    SetListWindowProcs({NoViewer, NoMessage});
    BackupDrive = 'F';
    BackupDriveCount = 2;
    BackupDriveList[1] = "D";
    ChosenBackupDriveIndex = 1;
    SetBackupDriveDialog(Nothing);
    ProgressCounter = ProgressDivisor = ProgressPercent = 5;
    SetProgressDisplay([](std::int32_t, std::string_view) {});
  }

  ResetSystemState();

  EXPECT_NE(DriveMapDir(), map);  // the map of the test before is gone
  EXPECT_FALSE(Drive('C').exists);
  EXPECT_EQ(GetOpenMode(), 2);
  EXPECT_EQ(FileMappingOn(), mappingAtStart);
  EXPECT_EQ(PeekIoResult(), 0);
  EXPECT_FALSE(FastClock());
  EXPECT_EQ(sound::PlatformFamily(), sound::Family::kNt);
  EXPECT_EQ(sound::ReadPort(0x61), 0);
  EXPECT_EQ(MasterRecord[kSignalsOnOffset], 0);
  EXPECT_TRUE(LastOpOk);
  EXPECT_EQ(GetFileErrorReporter(), nullptr);
  EXPECT_EQ(BankEngine.EngineResult, 0);
  EXPECT_TRUE(BankEngine.cache.slots == nullptr);
  EXPECT_FALSE(MemberDataFile.file.isOpen());
  EXPECT_EQ(MemberDataFile.recordCount, 0);
  EXPECT_EQ(MemberRecord[0], 0);
  // Byte 51 is the last of a 52-byte bank record. It would still hold 9 if the reset cleared only
  // the front of the buffer.
  EXPECT_EQ(BankRecord[51], 0);
  EXPECT_EQ(MemberRecordNo, 0);
  EXPECT_EQ(BankRecordNo, 0);
  EXPECT_FALSE(MemberFilesOpen);
  EXPECT_FALSE(BankFilesOpen);
  EXPECT_FALSE(RunOk);
  EXPECT_EQ(IoStatus, 0);
  EXPECT_TRUE(SetupSourceDir.empty());
  EXPECT_TRUE(WindowTitle.view().empty());
  EXPECT_EQ(ExitKey, 0);
  EXPECT_EQ(HelpNumber, 0);
  EXPECT_FALSE(ReportMissingTexts);
  EXPECT_TRUE(InfoInsert.empty());
  // The setter hands back the procedures that were in place, so calling it is how the test reads
  // them. The headless ones it installs are also the expected start value, so nothing is left
  // changed.
  EXPECT_EQ(SetDialogProcs(HeadlessDialogProcs()).textBox, HeadlessDialogProcs().textBox);
  EXPECT_EQ(ExitHandler, nullptr);
  EXPECT_FALSE(ListFile.isOpen());
  EXPECT_EQ(ListLevel, 0);
  EXPECT_EQ(LevelDescriptors[1].rowCount, 0);
  EXPECT_EQ(RowBuffer.key, 0);
  EXPECT_FALSE(ChooseMode || PrintAllowed || ExportAllowed || RowChosen || ExtraButtonMode);
  // These three hooks start at NoOpProcedure and not at null, unlike ExitHandler and the file
  // error reporter above.
  EXPECT_EQ(PrintHook, NoOpProcedure);
  EXPECT_EQ(ExportHook, NoOpProcedure);
  EXPECT_EQ(MailHook, NoOpProcedure);
  EXPECT_TRUE(CorrespondenceExport);
  EXPECT_TRUE(ExtraButtonCaption.view().empty());
  EXPECT_EQ(SetListWindowProcs(HeadlessListWindowProcs()).showViewer,
            HeadlessListWindowProcs().showViewer);
  EXPECT_EQ(BackupDrive, 'C');
  EXPECT_EQ(BackupDriveCount, 0);
  EXPECT_TRUE(BackupDriveList[1].view().empty());
  EXPECT_EQ(ChosenBackupDriveIndex, 0);
  EXPECT_EQ(SetBackupDriveDialog(nullptr), nullptr);
  EXPECT_EQ(ProgressCounter, 0);
  EXPECT_EQ(ProgressDivisor, 0);
  EXPECT_EQ(ProgressPercent, 0);
  // An empty function converts to false, so this passes only if the reset dropped the lambda
  // installed above.
  EXPECT_FALSE(SetProgressDisplay({}));

  // With no drive map a path reaches no file (and the open fault is gone): a test that forgot its
  // own map fails at once.
  File f;
  FileOpen(f, "C:\\x.dat", 1);
  // Code 3 is the DOS error for a path not found, the answer expected from a map without drives.
  EXPECT_EQ(IoResult(), 3);
}

}  // namespace
}  // namespace kolva::test
