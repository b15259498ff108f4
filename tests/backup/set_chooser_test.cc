// The set chooser in process: which entries of the backup folder become rows, in what order, what
// the viewer is given and which set is opened; the messages when no set is found.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "backup/restore.h"
#include "backup/setchooser.h"
#include "conversion/masterrecord.h"
#include "restore_fixture.h"
#include "shared/globals.h"

namespace kolva::test {
namespace {

// Runs the restore in process against a prepared backup folder and checks which set comes back,
// what was shown on the way and what the viewer received. Tests on the fixture put sets and files
// on test drives, queue the user's replies in answers, call RestoreBackup or ScanBackupFolder, and
// compare the results. Each set carries its own number in its master record, so the restored data
// itself tells which set was opened. answers and shown outlast a call, so loops over several
// restores renew them before each case. The last test works on SetList alone, without a folder.
std::string Restored(int number, char drive) {
  return "I 9415 Die Sicherung " + std::to_string(number) + " von Laufwerk " + drive +
         " wurde erfolgreich zurückgespielt.";
}
std::string NoSet(char drive) {
  return std::string("I 9910 Auf Laufwerk ") + drive + ": wurde keine Datensicherung gefunden.";
}
const std::string kOtherDrive = "F 9910 Möchten Sie ein anderes Laufwerk angeben";

// A set of one master record that says which set it is.
SetBytes SetOf(int number) {
  // The number after "set " is what RestoredSet reads back; Record fills the rest of the 3024
  // bytes.
  return WriteSet({{"\\WKOLVAD\\MIT\\STAMM.DAT",
                    3024,
                    false,
                    {Record(3024, "set " + std::to_string(number))}}});
}

// The row text of a set: the number in columns 1 to 5, "Datum:" from 10, the date from 16, the
// column end 0xB3 at 51, blanks to 162.
std::string RowText(int number, const std::string& date) {
  // Columns count from 1 and string positions from 0, so column 10 is index 9. The number is
  // right-aligned: 3 goes to index 4, 65535 fills indexes 0 to 4. With more than five digits 5 -
  // n.size() would wrap and replace would throw.
  std::string text(162, ' ');
  std::string n = std::to_string(number);
  text.replace(5 - n.size(), n.size(), n);
  text.replace(9, 6, "Datum:");
  text.replace(15, date.size(), date);
  text[50] = '\xB3';
  return text;
}

class Chooser : public RestoreRun {
 protected:
  // The set number the restore brought back, from its master record; -1 when none.
  int RestoredSet() const {
    // A master without the "set " mark, such as the "old master" planted by a test, gives -1. stoi
    // stops at the first byte after the digits, so the filler of the record does no harm.
    std::string master = DataFile("STAMM.DAT");
    if (master.size() < 8 || master.compare(0, 4, "set ") != 0) return -1;
    return std::stoi(master.substr(4, 5));
  }
};

TEST_F(Chooser, ListsSetsOldestFirstWithTheNewestPreselected) {
  // Neighbouring cases expect different sets (1, 3, 1), so a master left over from the case before
  // cannot pass for the result of this one.
  struct Case {
    const char* answer;
    int restored;
  } cases[] = {{"enter", 1}, {"row 1", 3}, {"row 2", 1}};
  // Set 3 is older than set 1, so an order by number would fail here. README.TXT is the newest
  // file and must neither become a row nor take the preselection.
  PutSet('C', 3, SetOf(3), LocalTime(2024, 5, 1, 18, 5, 9));
  PutSet('C', 1, SetOf(1), LocalTime(2024, 5, 2, 8, 0, 0));
  PutBackupFile('C', "README.TXT", "text", LocalTime(2024, 5, 3, 8, 0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    answers = {c.answer};
    shown.clear();
    viewers.clear();

    RestoreBackup();

    EXPECT_EQ(shown, (std::vector<std::string>{"viewer", Restored(c.restored, 'C')}));
    ASSERT_EQ(viewers.size(), 1u);
    const ViewerShown& v = viewers[0];
    EXPECT_EQ(v.title, "Vorhandene Sicherungen");
    EXPECT_EQ(v.texts, (std::vector<std::string>{RowText(3, "01.05.2024 18:05:09"),
                                                 RowText(1, "02.05.2024 08:00:00")}));
    // The keys run parallel to the rows and hold the set numbers; the row chosen is turned into a
    // set through them.
    EXPECT_EQ(v.keys, (std::vector<std::int32_t>{3, 1}));
    // Rows count from 1: with two sets, row 2 is the last and therefore the newest, which is why
    // "enter" restores set 1.
    EXPECT_EQ(v.currentRow, 2);
    EXPECT_TRUE(v.choose);
    EXPECT_EQ(v.help, 962);
    EXPECT_EQ(RestoredSet(), c.restored);
    // The list level is closed again.
    EXPECT_EQ(ListLevel, 0);
  }
}

// No answer is queued and "viewer" is missing from shown: with one candidate there is nothing to
// choose.
TEST_F(Chooser, ASingleSetIsOpenedWithoutTheViewer) {
  PutSet('C', 5, SetOf(5), LocalTime(2024, 5, 1, 9, 0, 0));
  RestoreBackup();
  EXPECT_EQ(shown, std::vector<std::string>{Restored(5, 'C')});
  EXPECT_EQ(RestoredSet(), 5);
}

TEST_F(Chooser, LeavingTheViewerCancels) {
  // Two sets are needed, since a single one would be opened without the viewer and there would be
  // nothing to leave.
  PutSet('C', 3, SetOf(3), LocalTime(2024, 5, 1, 9, 0, 0));
  PutSet('C', 4, SetOf(4), LocalTime(2024, 5, 2, 9, 0, 0));
  // Planted so that the test can see that cancelling leaves the existing data file as it was.
  drives.Put('c', "WKOLVAD/MIT/STAMM.DAT", "old master");
  answers = {"esc"};
  RestoreBackup();
  EXPECT_EQ(shown, (std::vector<std::string>{"viewer", kCancelled}));
  EXPECT_EQ(DataFile("STAMM.DAT"), "old master");
  EXPECT_FALSE(RunOk);
  EXPECT_EQ(ListLevel, 0);
}

// Which names of the backup folder are listed, in what order (all data files written at the same
// time keep the search's order, which is by name).
TEST_F(Chooser, NamesOfTheBackupFolder) {
  const std::time_t t = LocalTime(2024, 6, 1, 12, 0, 0);
  // In the last case number 1 appears only in names that do not qualify, so its absence from the
  // result covers them all. MIT65536 and MIT99999 have the right shape but exceed the 16 bits of a
  // set number, whose largest value, 65535, is still listed.
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::int32_t> listed;
  } cases[] = {
      {"lower case", {"mit00002.001", "mit00002.w01", "MIT00007.001"}, {2, 7}},
      {"equal times in search order", {"MIT00009.001", "MIT00004.001", "MIT00006.001"}, {4, 6, 9}},
      {"largest set number", {"MIT65535.001", "MIT00001.001"}, {1, 65535}},
      {"not set files",
       {"MIT0001.001", "MIT1A345.001", "MIT65536.001", "MIT99999.001", "MIT00001", "MIT00001.",
        "MIT00001.W", "MIT00001.WX1", "MIT00001.W01", "MITTE.TXT", "XMIT00001.001", "MIT00002.001",
        "MIT00003.001"},
       {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files of the case before would otherwise be listed again.
    std::filesystem::remove_all(drives.Host('c', "WSICH-KOLVAD"));
    // One byte of content is enough, because the scan goes by name and file time and does not need
    // a readable set.
    for (const std::string& f : c.files) PutBackupFile('C', f, "x", t);
    SetList list;
    ScanBackupFolder('C', list);
    std::vector<std::int32_t> listed;
    for (std::size_t i = 0; i < list.count; ++i) listed.push_back(list.sets[i].number);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(std::string(list.sets[0].dateText.view()), "01.06.2024 12:00:00");
  }
}

// The internal check only reports: after the box the restore goes on, and set 6 gets its row like
// any other. The one queued answer goes to the viewer, where row 1 is set 2, the older one and the
// only one with real content.
TEST_F(Chooser, ASetFileWithAnSExtensionIsReportedAndListed) {
  PutSet('C', 2, SetOf(2), LocalTime(2024, 5, 1, 9, 0, 0));
  PutBackupFile('C', "MIT00006.S01", "x", LocalTime(2024, 5, 2, 9, 0, 0));
  answers = {"row 1"};
  RestoreBackup();
  EXPECT_EQ(shown, (std::vector<std::string>{"box Interne Prüfung fehlgeschlagen an Stelle 201",
                                             "viewer", Restored(2, 'C')}));
  ASSERT_EQ(viewers.size(), 1u);
  EXPECT_EQ(viewers[0].keys, (std::vector<std::int32_t>{2, 6}));
  EXPECT_EQ(LastErrorLocation(), 201);
}

// The answers are used up in order by the information, the question and the drive dialog. "no" to
// the question searches the same drive again, so the information for C appears twice in that case.
TEST_F(Chooser, NoSetFoundAsksForAnotherDrive) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    std::vector<std::string> shown;
    int restored;
  } cases[] = {
      {"another drive",
       {"ok", "yes", "drive D"},
       {NoSet('C'), kOtherDrive, "drive dialog", Restored(8, 'D')},
       8},
      {"the same drive again",
       {"ok", "no", "cancel"},
       {NoSet('C'), kOtherDrive, NoSet('C'), kCancelled},
       -1},
      {"cancel the information", {"cancel"}, {NoSet('C'), kCancelled}, -1},
      {"cancel the question", {"ok", "cancel"}, {NoSet('C'), kOtherDrive, kCancelled}, -1},
      {"cancel the drive dialog",
       {"ok", "yes", "cancel"},
       {NoSet('C'), kOtherDrive, "drive dialog", kCancelled},
       -1},
      {"another drive without sets",
       {"ok", "yes", "drive E", "cancel"},
       {NoSet('C'), kOtherDrive, "drive dialog", NoSet('E'), kCancelled},
       -1},
  };
  // The folder exists but is empty, so the message comes from finding no set, not from a missing
  // folder.
  std::filesystem::create_directories(drives.Host('c', "WSICH-KOLVAD"));
  PutSet('D', 8, SetOf(8), LocalTime(2024, 5, 1, 9, 0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case restores a master; unless it is removed, the later cases that expect -1 would
    // find set 8.
    std::filesystem::remove(drives.Host('c', "WKOLVAD/MIT/STAMM.DAT"));
    // Each case starts on C, whatever drive the one before it ended on.
    BackupDrive = 'C';
    answers.assign(c.answers.begin(), c.answers.end());
    shown.clear();
    RestoreBackup();
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(RestoredSet(), c.restored);
    EXPECT_EQ(RunOk, c.restored >= 0);
  }
}

TEST_F(Chooser, MoreThanAThousandSetsKeepTheNewestThousand) {
  // Set n was written at base + (n * 7919 mod 1009) seconds, the times 1 to 1008 in an order
  // unrelated to the names.
  const std::time_t base = LocalTime(2024, 1, 1, 0, 0, 0);
  std::filesystem::create_directories(drives.Host('c', "WSICH-KOLVAD"));
  // 1009 is prime and does not divide 7919, so n from 1 to 1008 gives each offset from 1 to 1008
  // exactly once, with no equal times. Set 1 gets 856 and set 2 gets 703.
  auto writtenAt = [&](int n) { return base + (n * 7919) % 1009; };
  for (int n = 1; n <= 1008; ++n)
    PutBackupFile('C', std::string(SetName(n).view()) + ".001", "x", writtenAt(n));
  SetList list;
  ScanBackupFolder('C', list);
  ASSERT_EQ(list.count, 1000u);
  // The eight oldest are gone; the rest in time order.
  std::vector<std::time_t> times;
  for (std::size_t i = 0; i < list.count; ++i) {
    // Ties each time to its own number, so an insertion that moved one without the other would
    // show.
    EXPECT_EQ(list.sets[i].time, writtenAt(list.sets[i].number));
    times.push_back(list.sets[i].time);
  }
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  // Offsets 1 to 8 were dropped, 1008 - 1000 sets.
  EXPECT_EQ(times.front(), base + 9);
  EXPECT_EQ(times.back(), base + 1008);
}

TEST(SetListInsert, AFullListDropsTheOldestAndKeepsEqualTimesInArrivalOrder) {
  // An arrival goes behind all sets of the same or an earlier time, and then the front one leaves.
  // Time 50 would itself be the front, so sets 0 to 999 stay. At time 100 number 5000 goes last
  // and set 0 leaves. Two arrivals at 300 push out sets 0 and 1.
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint16_t, std::int64_t>> arrivals;  // after 1000 sets at time 100
    std::uint16_t first;
    std::uint16_t last;
  } cases[] = {
      {"older than all: dropped", {{5000, 50}}, 0, 999},
      {"newer: the oldest dropped", {{5000, 200}}, 1, 5000},
      {"equal to all: after them, the first dropped", {{5000, 100}}, 1, 5000},
      {"two equal newer ones keep their order", {{5000, 300}, {5001, 300}}, 2, 5001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetList list;
    // All have the same time, so the numbers 0 to 999 also give the arrival order and the expected
    // places.
    for (std::uint16_t n = 0; n < 1000; ++n) list.Insert({n, 100, {}});
    for (auto [n, t] : c.arrivals) list.Insert({n, t, {}});
    EXPECT_EQ(list.count, 1000u);
    EXPECT_EQ(list.sets[0].number, c.first);
    EXPECT_EQ(list.sets[999].number, c.last);
  }
}

}  // namespace
}  // namespace kolva::test
