// The reset between tests: the globals of the layers without windows, set as a test would leave
// them, are back at their start-up values, so each layer's reset step is linked and registered.
#include "support/system_reset.h"

#include <gtest/gtest.h>

#include "conversion/bankndb.h"
#include "conversion/engine_report.h"
#include "conversion/keyed_store.h"
#include "conversion/masterrecord.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/sound/ports.h"
#include "platform/sound/sound.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/fatal.h"
#include "shared/globals.h"
#include "support/temp_drive_map.h"

namespace kolva::test {
namespace {

void Nothing() {}
void NoReport(std::int32_t, int, int, int) {}
void NoBox(std::string_view, std::string_view, std::uint16_t) {}

TEST(ResetSystemState, BringsTheLayersWithoutWindowsBackToTheirStartState) {
  std::string map;
  {
    TempDriveMap drives("cd");
    map = drives.dir();
    std::string error;
    ASSERT_TRUE(AddFault("open:1:5", &error)) << error;
    SetOpenMode(0);
    SetIoFailure(kIoFileNotFound);
    SetFastClock(true);
    sound::SetFamily(sound::Family::k9x);
    sound::WritePort(0x61, 0x03);
    MasterRecord[kSignalsOnOffset] = 1;
    LastOpOk = false;
    SetFileErrorReporter(NoReport);
    BankEngine.EngineResult = 7;
    InitPageCache(BankEngine, 1);
    RunOk = true;
    IoStatus = 32;
    SetupSourceDir = "D:\\SETUP\\";
    ExitKey = 27;
    HelpNumber = 965;
    ReportMissingTexts = true;
    InfoInsert = "x";
    DialogProcs procs = HeadlessDialogProcs();
    procs.textBox = NoBox;
    SetDialogProcs(procs);
    SetExitHandler(Nothing);
  }

  ResetSystemState();

  EXPECT_NE(DriveMapDir(), map);  // the map of the test before is gone
  EXPECT_FALSE(Drive('C').exists);
  EXPECT_EQ(GetOpenMode(), 2);
  EXPECT_EQ(PeekIoResult(), 0);
  EXPECT_FALSE(FastClock());
  EXPECT_EQ(sound::PlatformFamily(), sound::Family::kNt);
  EXPECT_EQ(sound::ReadPort(0x61), 0);
  EXPECT_EQ(MasterRecord[kSignalsOnOffset], 0);
  EXPECT_TRUE(LastOpOk);
  EXPECT_EQ(GetFileErrorReporter(), nullptr);
  EXPECT_EQ(BankEngine.EngineResult, 0);
  EXPECT_TRUE(BankEngine.cache.slots == nullptr);
  EXPECT_FALSE(RunOk);
  EXPECT_EQ(IoStatus, 0);
  EXPECT_TRUE(SetupSourceDir.empty());
  EXPECT_EQ(ExitKey, 0);
  EXPECT_EQ(HelpNumber, 0);
  EXPECT_FALSE(ReportMissingTexts);
  EXPECT_TRUE(InfoInsert.empty());
  EXPECT_EQ(SetDialogProcs(HeadlessDialogProcs()).textBox, HeadlessDialogProcs().textBox);
  EXPECT_EQ(ExitHandler, nullptr);

  // With no drive map a path reaches no file (and the open fault is gone): a test that forgot its
  // own map fails at once.
  File f;
  FileOpen(f, "C:\\x.dat", 1);
  EXPECT_EQ(IoResult(), kIoPathNotFound);
}

}  // namespace
}  // namespace kolva::test
