// The program frame's start: the shared settings it resets, also when the free space is short.
#include <gtest/gtest.h>

#include <string>

#include "app/frame.h"
#include "platform/io_result.h"
#include "shared/catalogue.h"
#include "shared/catalogue_file.h"
#include "shared/dialogs.h"
#include "shared/globals.h"
#include "support/temp_drive_map.h"
#include "viewer/listfacility.h"

namespace kolva {
namespace {

// Fills the shared globals with stale values, calls StartProgramFrame on a temporary drive map and
// checks what it left in them, once per free-space case. The globals outlive a pass, so each pass
// spoils them again before the call.
void SomeHook() {}

TEST(StartProgramFrame, ResetsTheListAndViewerSettingsWhateverTheFreeSpace) {
  // The two sizes straddle the limit: 20000000 free must leave RunOk true, 19999999 must leave it
  // false, with the same resets expected in both.
  struct Case {
    const char* ini;
    bool runOk;
  } cases[] = {{"[c]\nfree = 20000000\n", true}, {"[c]\nfree = 19999999\n", false}};
  std::string catalogue;
  std::size_t line = 0;
  std::string reason;
  ASSERT_TRUE(
      CompileCatalogueSource("E 1 e\nF 1 f\nH 1 h\nI 9601 Zu wenig Platz\nK 1 k\nT 1 t\n"
                             "U 1 u\n",
                             catalogue, &line, &reason))
      << reason;
  for (const Case& c : cases) {
    test::TempDriveMap drives("c", c.ini);
    drives.Put('c', "WKOLVAD/TDB/text.txt", catalogue);
    // Every value set here differs from the one expected after the call, so a skipped reset fails
    // its check.
    ExportHook = SomeHook;
    MailHook = SomeHook;
    CorrespondenceExport = false;
    RowChosen = true;
    ListLevel = 7;
    ExtraButtonMode = true;
    ExtraButtonCaption = "&Weiter";
    StartProgramFrame(NoOpProcedure);
    EXPECT_EQ(RunOk, c.runOk) << c.ini;
    EXPECT_EQ(ExportHook, &NoOpProcedure) << c.ini;
    EXPECT_EQ(MailHook, &NoOpProcedure) << c.ini;
    EXPECT_TRUE(CorrespondenceExport) << c.ini;
    EXPECT_FALSE(RowChosen) << c.ini;
    EXPECT_EQ(ListLevel, 0) << c.ini;
    EXPECT_FALSE(ExtraButtonMode) << c.ini;
    EXPECT_TRUE(ExtraButtonCaption.empty()) << c.ini;
    // Neither call takes an argument: both clear state that would otherwise carry over into the
    // next case.
    UnloadCatalogue();
    ClearIoResult();
  }
}

}  // namespace
}  // namespace kolva
