// The extraction: files on disk, the setup window's status line and cursor, the frame start, and
// the one message of a failed run.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "payload/archive.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/globals.h"
#include "support/payload_fixture.h"

namespace kolva::test {
namespace {

using Events = std::vector<std::string>;

constexpr const char* kCatalogue = "\\WKOLVAD\\TDB\\text.txt";
// A failure message is this opening, then step/code, then the entry's stored name if an entry was
// being handled, then the closing sentence. "6/32\WKOLVAD\KOLVA.EXE" is step 6 with code 32 on
// that file.
const std::string kOpening = "message Probleme bei der Installation;Fehler :";
const std::string kClosing = " Bitte wenden Sie sich an TARVIK";

class ExtractTest : public PayloadTest {};

// The frame may start once the first entry, the catalogue, is complete on disk, and before the
// second entry's status line. The event list pins that order, and the catalogue's content seen at
// the frame start must already be the whole 20000 bytes.
TEST_F(ExtractTest, WritesEveryFileAndStartsTheFrameAfterTheFirst) {
  ArchiveBytes a;
  std::string catalogue = Content(20000, 1);
  std::string program = Content(kArchiveChunkMax, 2) + Content(100, 3);
  a.Add(kCatalogue, {catalogue.substr(0, 16384), catalogue.substr(16384)});
  // The empty chunk in the middle must not end the entry: the 100 bytes after it belong to the
  // same file, 16484 bytes in all.
  a.Add("\\WKOLVAD\\KOLVA.EXE", {program.substr(0, kArchiveChunkMax), "", program.substr(16384)});
  a.Add("\\WKOLVAD\\leer.dat", {});
  a.data += "trailing bytes are ignored";
  WriteArchive(a);
  // The entry has no chunks, so nothing is written to it. The old content can vanish only if the
  // target is emptied when it is created.
  WriteHostFile(Host("c/WKOLVAD/leer.dat"), "old content is replaced");

  Extract();

  EXPECT_TRUE(RunOk);
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/TDB/text.txt")), catalogue);
  EXPECT_EQ(catalogueAtFrameStart_, catalogue);
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/KOLVA.EXE")), program);
  EXPECT_TRUE(HostExists(Host("c/WKOLVAD/leer.dat")));
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/leer.dat")), "");
  EXPECT_EQ(events_, (Events{"wait", "status \\WKOLVAD\\TDB\\text.txt wird kopiert", "pause 10",
                             "frame", "status \\WKOLVAD\\KOLVA.EXE wird kopiert", "pause 10",
                             "status \\WKOLVAD\\leer.dat wird kopiert", "pause 10",
                             "status Alle Programmdateien erfolgreich kopiert", "normal"}));
  // The run must leave the open mode at 0 and no I/O code pending, or the next file operation
  // would start from its leftovers.
  EXPECT_EQ(GetOpenMode(), 0);
  EXPECT_EQ(PeekIoResult(), 0);
}

// An unnamed entry takes nothing from the data file. If it did, the bytes of b.txt would be used
// up or shifted and its content would differ.
TEST_F(ExtractTest, SkipsUnnamedEntriesWhichOwnNoChunks) {
  ArchiveBytes a;
  a.Add(kCatalogue, {"K"});
  a.AddUnnamed();
  a.Add("\\WKOLVAD\\b.txt", {"bbb"});
  WriteArchive(a);

  Extract();

  EXPECT_TRUE(RunOk);
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/b.txt")), "bbb");
  // One pause for each of the two named entries; the unnamed one is passed over without a pause.
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "pause 10"), 2);
}

TEST_F(ExtractTest, WritesAllThirtyEntries) {
  ArchiveBytes a;
  a.Add(kCatalogue, {"catalogue"});
  // The catalogue fills the first of the 30 places, so the loop adds 29 entries. Sizes from 14 to
  // 210 bytes differ per entry, which would show up any mix-up of their data.
  for (int i = 2; i <= 30; ++i)
    a.Add("\\WKOLVAD\\f" + std::to_string(i) + ".bin", {Content(i * 7, i)});
  WriteArchive(a);

  Extract();

  EXPECT_TRUE(RunOk);
  for (int i = 2; i <= 30; ++i)
    EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/f" + std::to_string(i) + ".bin")), Content(i * 7, i))
        << i;
}

TEST_F(ExtractTest, NamesInCodePage1252BecomeUtf8OnTheHost) {
  ArchiveBytes a;
  a.Add(kCatalogue, {"K"});
  // The archive stores one byte, FC, for the letter ü, while the host file name below holds its
  // two-byte UTF-8 form.
  a.Add("\\WKOLVAD\\Ratgeber f\xFCr Vereinsbuchf\xFChrung.pdf", {"%PDF"});
  WriteArchive(a);

  Extract();

  EXPECT_TRUE(RunOk);
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/Ratgeber für Vereinsbuchführung.pdf")), "%PDF");
}

// Skipping a locked document still has to move past its data. The chunks of all entries lie one
// after another, so after.txt gets its right bytes only if both chunks of the PDF, 5000 and 10
// bytes, are read and dropped.
TEST_F(ExtractTest, ALockedPdfIsLeftAndLaterEntriesAreStillWritten) {
  ArchiveBytes a;
  a.Add(kCatalogue, {"K"});
  a.Add("\\WKOLVAD\\KOLVA-Handbuch.pdf", {Content(5000, 4), Content(10, 5)});
  a.Add("\\WKOLVAD\\after.txt", {"written after the locked document"});
  WriteArchive(a);
  WriteHostFile(Host("c/WKOLVAD/KOLVA-Handbuch.pdf"), "the old manual");
  // A shared lock, as a reader of the file holds it, is enough to keep the target from being
  // opened for writing.
  HeldLock viewer(Host("c/WKOLVAD/KOLVA-Handbuch.pdf"), LockKind::kShared);
  ASSERT_TRUE(viewer.held());

  Extract();

  EXPECT_TRUE(RunOk);
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/KOLVA-Handbuch.pdf")), "the old manual");
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/after.txt")), "written after the locked document");
  EXPECT_EQ(std::count_if(events_.begin(), events_.end(),
                          [](const std::string& e) { return e.starts_with("message"); }),
            0);
}

// The test for ".pdf" is case-sensitive: any other locked target stops the run.
TEST_F(ExtractTest, ALockedTargetOtherThanDotPdfStopsTheRun) {
  // The first name differs from a skipped document only in its upper-case ending; the second is a
  // program file.
  for (std::string name : {"KOLVA-Handbuch.PDF", "KOLVA.EXE"}) {
    SCOPED_TRACE(name);
    events_.clear();
    ArchiveBytes a;
    a.Add(kCatalogue, {"K"});
    a.Add("\\WKOLVAD\\" + name, {"new"});
    a.Add("\\WKOLVAD\\after.txt", {"never"});
    WriteArchive(a);
    WriteHostFile(Host("c/WKOLVAD/" + name), "old");
    // Cleared before the run, so that the check for this file speaks for the current pass alone.
    std::remove(Host("c/WKOLVAD/after.txt").c_str());
    HeldLock viewer(Host("c/WKOLVAD/" + name), LockKind::kShared);
    ASSERT_TRUE(viewer.held());
    // Counted after the lock is taken, so whatever the lock holds open is in both counts and a
    // difference comes from the run itself.
    int descriptors = OpenDescriptors();

    Extract();

    EXPECT_FALSE(RunOk);
    EXPECT_EQ(IoStatus, 32);
    EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/" + name)), "old");
    EXPECT_FALSE(HostExists(Host("c/WKOLVAD/after.txt")));
    ASSERT_GE(events_.size(), 2u);
    // The message is the last event but one, because the cursor is set back to normal after it, on
    // failed runs too.
    EXPECT_EQ(events_[events_.size() - 2], kOpening + "6/32\\WKOLVAD\\" + name + kClosing);
    EXPECT_EQ(events_.back(), "normal");
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}

struct MediumCase {
  const char* what;
  bool dataFile;
  bool directoryFile;
  std::string source;
  std::string message;
};

// The data file is opened as step 1 and the directory file as step 2, so when the folder or drive
// is missing step 1 reports it. Code 2 means the file is missing, code 3 that the path to it is.
TEST_F(ExtractTest, AMissingArchiveFileIsReportedWithItsStepAndCode) {
  const MediumCase cases[] = {
      {"no data file", false, true, "D:\\SETUP\\", "1/2"},
      {"no directory file", true, false, "D:\\SETUP\\", "2/2"},
      {"no such folder", true, true, "D:\\NOWHERE\\", "1/3"},
      {"no such drive", true, true, "K:\\SETUP\\", "1/3"},
  };
  for (const MediumCase& c : cases) {
    SCOPED_TRACE(c.what);
    events_.clear();
    ArchiveBytes a;
    a.Add(kCatalogue, {"K"});
    // The archive goes to D:\SETUP in each pass, so both files are back before the case removes
    // one of them.
    WriteArchive(a);
    if (!c.dataFile) std::remove(Host("d/SETUP/k_olvaD.dat").c_str());
    if (!c.directoryFile) std::remove(Host("d/SETUP/k_olvaD.000").c_str());
    SetupSourceDir = c.source;
    int descriptors = OpenDescriptors();

    Extract();

    EXPECT_FALSE(RunOk);
    // Comparing the whole list also proves that no status line appeared and no frame was started
    // before the archive was open.
    EXPECT_EQ(events_, (Events{"wait", kOpening + c.message + kClosing, "normal"}));
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}

// Each damaged archive is reported once, with the step that found it, and nothing is read past
// the directory's 30 entries or into more than one chunk buffer.
struct DamageCase {
  const char* what;
  // Applied to an intact archive of two entries, a 1-byte catalogue and a 300-byte zwei.bin,
  // before it is written to the medium. The offsets in the functions below rely on exactly these
  // sizes.
  void (*damage)(ArchiveBytes&);
  std::string message;    // after the opening text, before the closing sentence
  bool catalogueWritten;  // entry 1 was written before the damage was found
};

void ShortDirectory(ArchiveBytes& a) {
  // One byte short of the full record of 1891.
  a.directory.resize(1890);
}
void CountAbove30(ArchiveBytes& a) {
  a.SetCount(31);
}
void CountZero(ArchiveBytes& a) {
  a.SetCount(0);
}
void UnnamedFirst(ArchiveBytes& a) {
  // Byte 0 is the entry count, so byte 1 is the first entry's name length.
  a.directory[1] = 0;
}
// A chunk is stored as a two-byte length, low byte first, and then its bytes. Entry 1 therefore
// takes bytes 0 to 2, and the second entry's length starts at 3.
void ChunkTooLong(ArchiveBytes& a) {
  // the second entry's first chunk claims 16385 bytes, and the data file holds them
  std::size_t at = 2 + 1;  // entry 1: one chunk of 1 byte
  // 16385 is 0x4001, stored as 01 and then 40.
  a.data[at] = static_cast<char>(16385 & 0xFF);
  a.data[at + 1] = static_cast<char>(16385 >> 8);
  // With enough bytes behind it, the chunk can be refused for its length alone (code 13) and not
  // because the data ran out (code 100).
  a.data += std::string(20000, 'x');
}
void DataEndsInLength(ArchiveBytes& a) {
  // Keeps entry 1 and the first of the two length bytes of the second entry.
  a.data.resize(3 + 1);
}
void DataEndsInChunk(ArchiveBytes& a) {
  // The length still says 300, but 299 bytes follow.
  a.data.resize(a.data.size() - 1);
}
void DataEndsBeforeLastEntry(ArchiveBytes& a) {
  // The cut falls exactly between two entries, so it is the missing length that has to be noticed,
  // not a half-read one.
  a.data.resize(3);
}
// The second entry's name "\WKOLVAD\zwei.bin" made to name drive Z: "Z:\OLVAD\zwei.bin".
void DriveInSecondName(ArchiveBytes& a) {
  // The three bytes replace the start of the name in place, at 1 + 63 + 1 = 65: past the count,
  // the first entry and the second's length byte. The stored length stays as it was.
  const std::string drive = "Z:\\";
  std::copy(drive.begin(), drive.end(), a.directory.begin() + 1 + kArchiveEntrySize + 1);
}

// Step 3 checks the whole directory before any file is written, so a bad name in entry 2 leaves
// even the catalogue unwritten. Step 4 meets its damage while copying, when entry 1 is already on
// disk and the frame has started. Code 13 stands for contents that break a rule, 100 for a file
// that ends too soon.
TEST_F(ExtractTest, ADamagedArchiveIsReportedWithItsOwnStep) {
  const DamageCase cases[] = {
      {"directory shorter than 1891 bytes", ShortDirectory, "3/100", false},
      {"entry count above 30", CountAbove30, "3/13", false},
      {"entry count 0", CountZero, "3/13", false},
      {"first entry without a name", UnnamedFirst, "3/13", false},
      {"chunk length above 16384", ChunkTooLong, "4/13\\WKOLVAD\\zwei.bin", true},
      {"data ends inside a chunk length", DataEndsInLength, "4/100\\WKOLVAD\\zwei.bin", true},
      {"data ends inside a chunk", DataEndsInChunk, "4/100\\WKOLVAD\\zwei.bin", true},
      {"data ends before an entry", DataEndsBeforeLastEntry, "4/100\\WKOLVAD\\zwei.bin", true},
      {"a name with a drive", DriveInSecondName, "3/13", false},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    events_.clear();
    // An earlier pass may have written the catalogue, which would make the check for it below
    // meaningless.
    std::remove(Host("c/WKOLVAD/TDB/text.txt").c_str());
    ArchiveBytes a;
    a.Add(kCatalogue, {"K"});
    a.Add("\\WKOLVAD\\zwei.bin", {Content(300, 9)});
    c.damage(a);
    WriteArchive(a);
    int descriptors = OpenDescriptors();

    Extract();

    EXPECT_FALSE(RunOk);
    ASSERT_GE(events_.size(), 2u);
    EXPECT_EQ(events_[events_.size() - 2], kOpening + c.message + kClosing);
    EXPECT_EQ(events_.back(), "normal");
    EXPECT_EQ(HostExists(Host("c/WKOLVAD/TDB/text.txt")), c.catalogueWritten);
    EXPECT_EQ(std::count(events_.begin(), events_.end(), "frame"), c.catalogueWritten ? 1 : 0);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(PeekIoResult(), 0);
  }
}

// The limit is inclusive: 16384 bytes pass, while 16385 are refused in the damaged archive test.
TEST_F(ExtractTest, AChunkOfExactly16384BytesIsCopiedWhole) {
  ArchiveBytes a;
  std::string full = Content(kArchiveChunkMax, 11);
  a.Add(kCatalogue, {full});
  WriteArchive(a);

  Extract();

  EXPECT_TRUE(RunOk);
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/TDB/text.txt")), full);
}

TEST_F(ExtractTest, AFailedChunkWriteIsStep5AndLeavesThePartialFile) {
  // The catalogue and the first chunk of 16000 bytes fit into 20000, but what is left, under 4000
  // bytes, cannot take the second chunk of 16000.
  LoadDrives("[c]\nfree = 20000\n");
  ArchiveBytes a;
  a.Add(kCatalogue, {"K"});
  a.Add("\\WKOLVAD\\gross.bin", {Content(16000, 1), Content(16000, 2)});
  a.Add("\\WKOLVAD\\after.txt", {"never"});
  WriteArchive(a);
  int descriptors = OpenDescriptors();

  Extract();

  EXPECT_FALSE(RunOk);
  EXPECT_EQ(events_[events_.size() - 2], kOpening + "5/101\\WKOLVAD\\gross.bin" + kClosing);
  // Only the first chunk is compared, because the file may also hold the part of the second that
  // still fitted.
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/gross.bin")).substr(0, 16000), Content(16000, 1));
  EXPECT_FALSE(HostExists(Host("c/WKOLVAD/after.txt")));
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

// Creating the target is step 6, apart from writing to it, which is step 5. Code 3 means that the
// folder is missing, since extraction does not create it; code 5 is access denied, for a read-only
// file and for a folder in the file's place alike.
TEST_F(ExtractTest, ATargetThatCannotBeCreatedIsStep6) {
  struct Case {
    const char* what;
    std::string name;
    std::string message;
  };
  WriteHostFile(Host("c/WKOLVAD/nurlesen.txt"), "read-only");
  chmod(Host("c/WKOLVAD/nurlesen.txt").c_str(), 0444);
  const Case cases[] = {
      {"missing folder", "\\WKOLVAD\\FEHLT\\a.txt", "6/3\\WKOLVAD\\FEHLT\\a.txt"},
      {"read-only file", "\\WKOLVAD\\nurlesen.txt", "6/5\\WKOLVAD\\nurlesen.txt"},
      {"a folder of that name", "\\WKOLVAD\\SEPA", "6/5\\WKOLVAD\\SEPA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events_.clear();
    ArchiveBytes a;
    a.Add(kCatalogue, {"K"});
    a.Add(c.name, {"x"});
    WriteArchive(a);

    Extract();

    EXPECT_FALSE(RunOk);
    EXPECT_EQ(events_[events_.size() - 2], kOpening + c.message + kClosing);
  }
  // The refused file must keep its content, so the failed attempt may not have emptied it.
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/nurlesen.txt")), "read-only");
}

TEST_F(ExtractTest, AFailedFrameStartEndsTheRunWithoutAMessage) {
  // Makes the fixture's frame start report failure. The catalogue is already written by then, but
  // the second entry must not be begun, and the cursor is still set back.
  frameSucceeds_ = false;
  ArchiveBytes a;
  a.Add(kCatalogue, {"K"});
  a.Add("\\WKOLVAD\\after.txt", {"never"});
  WriteArchive(a);
  int descriptors = OpenDescriptors();

  Extract();

  EXPECT_FALSE(RunOk);
  EXPECT_EQ(events_, (Events{"wait", "status \\WKOLVAD\\TDB\\text.txt wird kopiert", "pause 10",
                             "frame", "normal"}));
  EXPECT_FALSE(HostExists(Host("c/WKOLVAD/after.txt")));
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(ExtractTest, ASetupStartedFromADriveRootStillFindsTheArchive) {
  ArchiveBytes a;
  a.Add(kCatalogue, {"K"});
  WriteArchiveTo(a, Host("d"));
  // A root already ends in a backslash, so this setting carries two. The doubled separator has to
  // count as one when the file names are appended.
  SetupSourceDir = "D:\\\\";

  Extract();

  EXPECT_TRUE(RunOk);
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/TDB/text.txt")), "K");
}

// Faults of the host on the way: the data file's reads are step 4, the target's writes step 5,
// each with the code the layer reports.
TEST_F(ExtractTest, ReadAndWriteFaultsAreReportedWithTheirCodes) {
  // A fault is written as operation@path pattern:which call:code. "read@*\k_olvaD.dat:3:30" lets
  // two reads of the data file pass, the length and the byte of entry 1, and fails the third, the
  // length of zwei.bin, with code 30.
  struct Case {
    const char* fault;
    std::string message;
  };
  const Case cases[] = {
      {"read@*\\k_olvaD.dat:3:30", "4/30\\WKOLVAD\\zwei.bin"},  // reads 1, 2: entry 1's chunk
      {"write@*\\zwei.bin:1:29", "5/29\\WKOLVAD\\zwei.bin"},
      {"open@*\\k_olvaD.000:1:21", "2/21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    events_.clear();
    // Drops the fault of the previous pass, so that one fault at a time is in force.
    ClearFaults();
    std::string error;
    ASSERT_TRUE(AddFault(c.fault, &error)) << error;
    ArchiveBytes a;
    a.Add(kCatalogue, {"K"});
    a.Add("\\WKOLVAD\\zwei.bin", {"zwei"});
    WriteArchive(a);
    int descriptors = OpenDescriptors();

    Extract();

    EXPECT_FALSE(RunOk);
    ASSERT_GE(events_.size(), 2u);
    EXPECT_EQ(events_[events_.size() - 2], kOpening + c.message + kClosing);
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
  // Removes the last case's fault, so that it cannot strike in a later test.
  ClearFaults();
}

}  // namespace
}  // namespace kolva::test
