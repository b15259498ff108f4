// Fatal reports: the box, the fields noted in the master record, the exit handler and the stop.
#include "shared/fatal.h"

#include <cstdio>
#include <string>

#include "conversion/engine_report.h"
#include "conversion/masterrecord.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/process.h"
#include "shared/catalogue.h"
#include "support/master_layout.h"
#include "support/shared_fixture.h"

namespace kolva {
namespace {

using test::ShownBoxes;

constexpr char kSource[] =
    "E 9602 Interne Pr\u00fcfung fehlgeschlagen an Stelle\n"
    "E 9603 Dateifehler (Stelle:Code)\n"
    "E 9604 Fehler in der Datei:\n"
    "F 1 f\nH 10 h\nI 1 i\nK 1 k\n"
    "T 55  Mitglieder\n"
    "T 9929 Dateifehler\n"
    "T 9930 Fehler in einer Datendatei\n"
    "T 9939  Banken\n"
    "U 1 u\n";

// Death tests count in the child process, so their runs show only in the printed line and never in
// this copy.
int handlerRuns = 0;
void CountingHandler() {
  ++handlerRuns;
}

class FatalTest : public test::SharedTest {
 protected:
  void SetUp() override {
    SharedTest::SetUp();
    LoadSource(kSource);
    ReportMissingTexts = true;
    handlerRuns = 0;
  }
};

// In the child of a death test: after the box, the exit hooks print what the run left.
void PrintStateAtExit() {
  // The parent cannot see the child's memory, so the state goes to stderr, where EXPECT_EXIT
  // matches it. The hook needs at least one shown box, since it takes the last one.
  AddExitHook([](int status) {
    const auto& box = ShownBoxes().back();
    std::fprintf(stderr, "box=[%s|%s] kind=%d code=%d location=%d handler=%d status=%d\n",
                 box.title.c_str(), box.message.c_str(), LastErrorKind(), LastErrorCode(),
                 LastErrorLocation(), handlerRuns, status);
  });
}

TEST_F(FatalTest, CheckIoAfterSuccessSetsIoStatusAndReturns) {
  // A nonzero start value proves that CheckIo writes the 0 itself.
  IoStatus = 77;
  CheckIo(104);
  EXPECT_EQ(IoStatus, 0);
  EXPECT_TRUE(ShownBoxes().empty());
  EXPECT_EQ(LastErrorKind(), 0);
}

TEST_F(FatalTest, FatalIoErrorShowsLocationAndCodeRecordsAndEndsWithStatusOne) {
  SetExitHandler(CountingHandler);
  // After one separating blank the location is padded to four characters and the code to three, so
  // 101 and 2 give "  101:  2".
  EXPECT_EXIT(
      {
        PrintStateAtExit();
        FatalIoError(101, 2);
      },
      // The handler runs before the stop and again as the exit procedure of the normal end.
      ::testing::ExitedWithCode(1),
      "box=\\[Dateifehler\\|Dateifehler \\(Stelle:Code\\)  101:  2\\] kind=2 code=2 "
      "location=101 handler=2 status=1");
}

TEST_F(FatalTest, CheckIoAfterReadPastEndStopsAtItsLocation) {
  std::FILE* f = std::fopen(HostC("WKOLVAD/bbb1").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("kurz", f);
  std::fclose(f);
  // Four bytes cannot fill a 100-byte row, so the read leaves code 100 for CheckIo. If CheckIo
  // returned, the child would run off the end of the statement and the test would fail.
  EXPECT_EXIT(
      {
        PrintStateAtExit();
        File list;
        FileOpen(list, "\\WKOLVAD\\bbb1", 100);
        char row[100];
        FileRead(list, row);
        CheckIo(104);
        std::fprintf(stderr, "went on\n");
      },
      ::testing::ExitedWithCode(1),
      "box=\\[Dateifehler\\|Dateifehler \\(Stelle:Code\\)  104:100\\] kind=2 code=100 "
      "location=104 handler=0 status=1");
}

TEST_F(FatalTest, WideNumbersAreShownWhole) {
  EXPECT_EXIT(
      {
        PrintStateAtExit();
        FatalIoError(123456, 1005);
      },
      ::testing::ExitedWithCode(1),
      "\\|Dateifehler \\(Stelle:Code\\) 123456:1005\\] kind=2 code=1005");
}

TEST_F(FatalTest, MessageIsCutAtEightyInTheBox) {
  UnloadCatalogue();
  // The 78 letters, the separating blank and the padding blank of " 101" make exactly 80
  // characters, so both numbers fall off the box while the kind is still recorded.
  LoadSource("E 9603 " + std::string(78, 'x') + "\nF 1 f\nH 10 h\nI 1 i\nK 1 k\nT 9929 T\nU 1 u\n");
  EXPECT_EXIT(
      {
        PrintStateAtExit();
        FatalIoError(101, 2);
      },
      ::testing::ExitedWithCode(1), "box=\\[T\\|x{78}  \\] kind=2");
}

TEST_F(FatalTest, FatalStopShowsRecordsRunsHandlerAndReturns) {
  SetExitHandler(CountingHandler);
  // 555 is 0x022B, nonzero in both bytes, so the zeros at 19 and 20 below must come from
  // FatalStop.
  SetLastErrorCode(555);
  FatalStop(201);
  ASSERT_EQ(ShownBoxes().size(), 1u);
  EXPECT_EQ(ShownBoxes()[0].title, "");
  // The literal is split because a hex escape takes every hex digit after it and would swallow the
  // "f" of "fung".
  EXPECT_EQ(ShownBoxes()[0].message,
            "Interne Pr\xFC"
            "fung fehlgeschlagen an Stelle 201");
  EXPECT_EQ(ShownBoxes()[0].helpTopic, 0);
  EXPECT_EQ(MasterRecord[test::kMasterErrorKindAt], 4);
  EXPECT_EQ(MasterRecord[test::kMasterErrorCodeAt], 0);
  EXPECT_EQ(MasterRecord[20], 0);
  EXPECT_EQ(LastErrorLocation(), 201);
  EXPECT_EQ(handlerRuns, 1);
}

TEST_F(FatalTest, FatalFileErrorNamesTheFileAndShowsFiveDigitLocationWhole) {
  SetExitHandler(CountingHandler);
  // The second argument picks the file's name, 55 for T 55. Codes are padded to four characters
  // here, not three.
  FatalFileError(50001, 55, kErrorKindMemberFile, 1001);
  FatalFileError(2710, 9939, kErrorKindBankFile, 100);
  ASSERT_EQ(ShownBoxes().size(), 2u);
  EXPECT_EQ(ShownBoxes()[0].title, "Fehler in einer Datendatei");
  EXPECT_EQ(ShownBoxes()[0].message, "Fehler in der Datei: Mitglieder 50001:1001");
  EXPECT_EQ(ShownBoxes()[1].message, "Fehler in der Datei: Banken 2710: 100");
  // The master record holds the second report, little-endian at 16, 19 and 1617.
  EXPECT_EQ(MasterRecord[test::kMasterErrorKindAt], 8);
  EXPECT_EQ(MasterRecord[test::kMasterErrorCodeAt], 100);
  EXPECT_EQ(MasterRecord[20], 0);
  // 2710 is 0x0A96, so 0x96 lies at 1617 and 0x0A at 1618.
  EXPECT_EQ(MasterRecord[test::kMasterErrorLocationAt], 2710 & 0xFF);
  EXPECT_EQ(MasterRecord[1618], 2710 >> 8);
  EXPECT_EQ(MasterRecord[1619], 0);
  EXPECT_EQ(MasterRecord[1620], 0);
  EXPECT_EQ(handlerRuns, 2);
}

TEST_F(FatalTest, KeyedEngineReportsThroughTheInstalledReporter) {
  InstallFileErrorReporter();
  // 130007 does not fit in 16 bits, so the location must pass through the reporter at full width.
  GetFileErrorReporter()(130007, 9939, kErrorKindBankFile, 1003);
  SetFileErrorReporter(nullptr);
  ASSERT_EQ(ShownBoxes().size(), 1u);
  EXPECT_EQ(ShownBoxes()[0].message, "Fehler in der Datei: Banken 130007:1003");
  EXPECT_EQ(LastErrorKind(), 8);
  EXPECT_EQ(LastErrorCode(), 1003);
  EXPECT_EQ(LastErrorLocation(), 130007);
}

TEST_F(FatalTest, NegativeLocationIsStoredAsSignedAndReportsSkipAMissingHandler) {
  // -3 is 0xFFFFFFFD in 32 bits, which puts 0xFD in the lowest byte and 0xFF in the highest.
  FatalStop(-3);
  EXPECT_EQ(ShownBoxes().back().message,
            "Interne Pr\xFC"
            "fung fehlgeschlagen an Stelle -3");
  EXPECT_EQ(MasterRecord[test::kMasterErrorLocationAt], 0xFD);
  EXPECT_EQ(MasterRecord[1620], 0xFF);
  EXPECT_EQ(LastErrorLocation(), -3);
}

TEST_F(FatalTest, MissingTitleIsReportedFirstAndTheReportStillReturns) {
  UnloadCatalogue();
  // T 9930, the title of file errors, is left out, so its absence gets a box of its own before the
  // report appears untitled.
  LoadSource("E 9604 Fehler in der Datei:\nF 1 f\nH 10 h\nI 1 i\nK 1 k\nT 55  Mitglieder\nU 1 u\n");
  ReportMissingTexts = true;
  FatalFileError(50003, 55, kErrorKindMemberFile, 2);
  ASSERT_EQ(ShownBoxes().size(), 2u);
  EXPECT_EQ(ShownBoxes()[0].message, "TEXTDAT not ok.:T9930");
  EXPECT_EQ(ShownBoxes()[1].title, "");
  EXPECT_EQ(ShownBoxes()[1].message, "Fehler in der Datei: Mitglieder 50003:   2");
  EXPECT_EQ(LastErrorKind(), 1);
}

}  // namespace
}  // namespace kolva
