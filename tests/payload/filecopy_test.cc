// CopyOneFile and the documents and seed backup step: bytes on disk and free-space limits.
#include <filesystem>
#include <string>

#include "payload/archive.h"
#include "payload/filecopy.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/globals.h"
#include "support/documents.h"
#include "support/payload_fixture.h"

namespace kolva::test {
namespace {

class CopyTest : public PayloadTest {};

TEST_F(CopyTest, CopiesAFileWholeAndReplacesTheTarget) {
  std::string content = Content(10000, 3);
  WriteHostFile(Host("d/SETUP/a.bin"), content);
  // The old target is twice as long as the source, so a copy that did not empty it first would
  // leave a tail of old bytes.
  WriteHostFile(Host("c/WKOLVAD/a.bin"), std::string(20000, 'o'));

  EXPECT_TRUE(CopyOneFile("D:\\SETUP\\a.bin", "\\WKOLVAD\\a.bin"));
  EXPECT_EQ(IoStatus, 0);
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/a.bin")), content);
  EXPECT_EQ(PeekIoResult(), 0);
}

// A whole copy carries the source's modification time, also over a newer target; a copy that
// stops half-way does not.
TEST_F(CopyTest, AWholeCopyTakesTheSourcesModificationTime) {
  const std::time_t written = LocalTime(2024, 5, 1, 9, 30, 0);
  WriteHostFile(Host("d/SETUP/MIT00000.001"), Content(9000, 4));
  SetHostTime(Host("d/SETUP/MIT00000.001"), written);
  // Written after the source was given its 2024 time, so the target is the newer file and must
  // still take the older time.
  WriteHostFile(Host("c/WSICH-KOLVAD/MIT00000.001"), "newer");

  EXPECT_TRUE(CopyOneFile("D:\\SETUP\\MIT00000.001", "C:\\WSICH-KOLVAD\\MIT00000.001"));
  EXPECT_EQ(ReadHostFile(Host("c/WSICH-KOLVAD/MIT00000.001")), Content(9000, 4));
  EXPECT_EQ(HostTime(Host("c/WSICH-KOLVAD/MIT00000.001")), written);
  EXPECT_EQ(PeekIoResult(), 0);

  // C fills up during the copy (the reserve is checked on the current drive D).
  LoadDrives("[c]\nfree = 5000\n[d]\nfree = 100000000\n");
  // The reserve of 9000 + 4096 = 13096 bytes is measured on D, where it is met, so the copy starts
  // although C has only 5000 bytes free.
  ChangeDir("D:\\");
  ASSERT_EQ(IoResult(), 0);
  EXPECT_FALSE(CopyOneFile("D:\\SETUP\\MIT00000.001", "C:\\MIT00000.001"));
  ASSERT_TRUE(HostExists(Host("c/MIT00000.001")));
  // The partial file keeps the time of its writing. With the source's time it could pass for a
  // whole copy.
  EXPECT_NE(HostTime(Host("c/MIT00000.001")), written);
}

TEST_F(CopyTest, AnEmptySourceGivesAnEmptyTarget) {
  WriteHostFile(Host("d/SETUP/leer"), "");
  EXPECT_TRUE(CopyOneFile("D:\\SETUP\\leer", "\\WKOLVAD\\leer"));
  EXPECT_TRUE(HostExists(Host("c/WKOLVAD/leer")));
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/leer")), "");
}

// The source is opened before the target is created, so a missing one (code 2) leaves no empty
// file behind.
TEST_F(CopyTest, AMissingSourceLeavesItsCodeInIoStatus) {
  EXPECT_FALSE(CopyOneFile("D:\\SETUP\\fehlt.pdf", "\\WKOLVAD\\fehlt.pdf"));
  EXPECT_EQ(IoStatus, 2);
  EXPECT_FALSE(HostExists(Host("c/WKOLVAD/fehlt.pdf")));
  // The code has been moved to IoStatus and is no longer pending, so the caller's next file
  // operation starts clear.
  EXPECT_EQ(PeekIoResult(), 0);
}

TEST_F(CopyTest, ATargetOpenInAViewerStaysAsItWas) {
  WriteHostFile(Host("d/SETUP/doc.pdf"), "new");
  WriteHostFile(Host("c/WKOLVAD/doc.pdf"), "old");
  HeldLock viewer(Host("c/WKOLVAD/doc.pdf"), LockKind::kShared);
  ASSERT_TRUE(viewer.held());
  // The refusal, code 32, has to come before the target is emptied, or the old document would be
  // lost.
  EXPECT_FALSE(CopyOneFile("D:\\SETUP\\doc.pdf", "\\WKOLVAD\\doc.pdf"));
  EXPECT_EQ(IoStatus, 32);
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/doc.pdf")), "old");
}

// The reserve is the source's size plus 4096 bytes, taken on the current drive.
TEST_F(CopyTest, CopiesOnlyWhenSizePlus4096BytesAreFree) {
  struct Case {
    std::size_t size;
    bool copied;
  };
  // With 10000 bytes free, a source of 5904 needs exactly 10000 and is copied; one of 5905 needs
  // 10001 and is refused before a target is created.
  for (Case c : {Case{10000 - 4096, true}, Case{10000 - 4096 + 1, false}}) {
    SCOPED_TRACE(c.size);
    LoadDrives("[c]\nfree = 10000\n");
    // The first pass leaves a copy here that would hide the refusal in the second.
    std::remove(Host("c/WKOLVAD/doc.pdf").c_str());
    WriteHostFile(Host("d/SETUP/doc.pdf"), Content(c.size, 1));
    EXPECT_EQ(CopyOneFile("D:\\SETUP\\doc.pdf", "\\WKOLVAD\\doc.pdf"), c.copied);
    EXPECT_EQ(HostExists(Host("c/WKOLVAD/doc.pdf")), c.copied);
    if (c.copied) {
      EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/doc.pdf")), Content(c.size, 1));
    }
  }
}

// The reserve covers the current drive and not the target's, so a full target drive is found only
// while writing. The copy then returns false and what was written stays.
TEST_F(CopyTest, ATargetDriveThatFillsUpLeavesThePartialFile) {
  // The reserve is checked on the current drive D, which has room; C fills up during the copy.
  LoadDrives("[c]\nfree = 9000\n[d]\nfree = 100000000\n");
  ChangeDir("D:\\");
  ASSERT_EQ(IoResult(), 0);
  WriteHostFile(Host("d/SETUP/big.bin"), Content(20000, 5));
  EXPECT_FALSE(CopyOneFile("D:\\SETUP\\big.bin", "C:\\WKOLVAD\\big.bin"));
  std::string partial = ReadHostFile(Host("c/WKOLVAD/big.bin"));
  EXPECT_LE(partial.size(), 9000u);
  // The copy moves blocks of 4096 bytes: two of them, 8192, fit into 9000 and the third does not.
  // The range allows for a part of the third.
  EXPECT_GE(partial.size(), 8192u);
  EXPECT_EQ(partial, Content(20000, 5).substr(0, partial.size()));
  EXPECT_EQ(PeekIoResult(), 0);
}

// The folder part "D:\" + 70 + "\" takes 74 characters, so the 8-letter name ends at 82 and the
// cut at 80 leaves "abcdef".
TEST_F(CopyTest, PathsAreCutTo80Characters) {
  std::string folder = std::string(70, 'x');
  std::filesystem::create_directories(Host("d/" + folder));
  WriteHostFile(Host("d/" + folder + "/abcdefgh"), "the whole name");
  // Both files exist, so the copy succeeds with either name and the content alone tells which one
  // was opened.
  WriteHostFile(Host("d/" + folder + "/abcdef"), "the name cut to 80 characters");
  std::string source = "D:\\" + folder + "\\abcdefgh";
  ASSERT_EQ(source.size(), 82u);

  EXPECT_TRUE(CopyOneFile(source, "\\WKOLVAD\\copy"));
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/copy")), "the name cut to 80 characters");
}

// A read that fails before the end stops the copy instead of repeating it forever.
TEST_F(CopyTest, AFailingReadStopsTheCopy) {
  WriteHostFile(Host("d/SETUP/doc.pdf"), Content(10000, 8));
  std::string error;
  // The first read brings 4096 bytes and the second fails with code 30. The target then holds just
  // that first block.
  ASSERT_TRUE(AddFault("read@*\\doc.pdf:2:30", &error)) << error;

  EXPECT_FALSE(CopyOneFile("D:\\SETUP\\doc.pdf", "\\WKOLVAD\\doc.pdf"));
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/doc.pdf")), Content(10000, 8).substr(0, 4096));
  EXPECT_EQ(PeekIoResult(), 0);
  ClearFaults();
}

class DocumentsTest : public PayloadTest {
 protected:
  // Numbers the contents by position in kDocuments, "%PDF 1" for the first, so a document copied
  // under another's name is noticed.
  void WriteDocuments(const std::string& hostDir) {
    int i = 0;
    for (const char* name : kDocuments)
      WriteHostFile(hostDir + "/" + name, "%PDF " + std::to_string(++i));
  }
  // Runs the extraction with an archive of the catalogue alone, because the documents and the seed
  // set are copied at the end of a run whose program files succeeded.
  void ExtractMinimal() {
    ArchiveBytes a;
    a.Add("\\WKOLVAD\\TDB\\text.txt", {"K"});
    WriteArchiveTo(a, Host(medium_));
    Extract();
  }
  // The host form of the medium's folder, where the archive is put. A test that changes it must
  // set SetupSourceDir to the same folder in its Windows form, or the run looks elsewhere.
  std::string medium_ = "d/SETUP";
};

TEST_F(DocumentsTest, TheDocumentsAreCopiedAfterTheProgramFiles) {
  WriteDocuments(Host("d/SETUP"));

  ExtractMinimal();

  EXPECT_TRUE(RunOk);
  int i = 0;
  for (const char* name : kDocuments)
    EXPECT_EQ(ReadHostFile(Host(std::string("c/WKOLVAD/") + name)), "%PDF " + std::to_string(++i))
        << name;
  // Without a seed header on the medium not even the backup folder is created.
  EXPECT_FALSE(HostExists(Host("c/WSICH-KOLVAD")));
}

// Documents are optional: a missing one is passed over, the run still counts as good and its
// not-found code does not stay pending.
TEST_F(DocumentsTest, MissingDocumentsAreNoError) {
  WriteHostFile(Host("d/SETUP/KOLVA-Handbuch.pdf"), "%PDF only one");

  ExtractMinimal();

  EXPECT_TRUE(RunOk);
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/KOLVA-Handbuch.pdf")), "%PDF only one");
  EXPECT_FALSE(HostExists(Host("c/WKOLVAD/Struktur des Kontenrahmens.pdf")));
  EXPECT_EQ(PeekIoResult(), 0);
}

// Archive names and document targets have no drive and follow the current one, here D. The seed
// set's folder is fixed on C, so one run writes to both drives.
TEST_F(DocumentsTest, TheSeedSetGoesToDriveCWhateverTheTargetDrive) {
  std::filesystem::create_directories(Host("e/MEDIUM"));
  // Loads the map again after the root for E has been made, so that the drive is known before a
  // path names it.
  LoadDrives("");
  medium_ = "e/MEDIUM";
  SetupSourceDir = "E:\\MEDIUM\\";
  // The tree must be there beforehand, since extraction fails with step 6 when a target's folder
  // is missing.
  std::filesystem::create_directories(Host("d/WKOLVAD/TDB"));
  ChangeDir("D:\\");
  ASSERT_EQ(IoResult(), 0);
  WriteDocuments(Host("e/MEDIUM"));
  WriteHostFile(Host("e/MEDIUM/MIT00000.W01"), "header");
  WriteHostFile(Host("e/MEDIUM/MIT00000.001"), Content(9000, 7));

  ExtractMinimal();

  EXPECT_TRUE(RunOk);
  EXPECT_EQ(ReadHostFile(Host("d/WKOLVAD/TDB/text.txt")), "K");
  EXPECT_TRUE(HostExists(Host("d/WKOLVAD/KOLVA-Handbuch.pdf")));
  EXPECT_FALSE(HostExists(Host("c/WKOLVAD/KOLVA-Handbuch.pdf")));
  EXPECT_EQ(ReadHostFile(Host("c/WSICH-KOLVAD/MIT00000.W01")), "header");
  EXPECT_EQ(ReadHostFile(Host("c/WSICH-KOLVAD/MIT00000.001")), Content(9000, 7));
}

// The seed set is copied to C:\WSICH-KOLVAD when its header is on the medium, with its data file
// when that is there too.
TEST_F(DocumentsTest, TheSeedSetFollowsItsHeader) {
  struct Case {
    const char* what;
    const char* header;  // MIT00000.W01 on the medium (nullptr: none)
    const char* data;    // MIT00000.001 on the medium (nullptr: none)
    bool folderBefore;   // C:\WSICH-KOLVAD is there before the run
  } cases[] = {
      {"header without its data file", "header", nullptr, false},
      {"data file without the header", nullptr, "data alone", false},
      {"into a folder that is there", "header", "data", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pass starts without the folder and without seed files on the medium, so that nothing
    // carries over from the case before.
    RemoveTree(Host("c/WSICH-KOLVAD"));
    if (c.folderBefore) std::filesystem::create_directories(Host("c/WSICH-KOLVAD"));
    std::remove(Host("d/SETUP/MIT00000.W01").c_str());
    std::remove(Host("d/SETUP/MIT00000.001").c_str());
    if (c.header) WriteHostFile(Host("d/SETUP/MIT00000.W01"), c.header);
    if (c.data) WriteHostFile(Host("d/SETUP/MIT00000.001"), c.data);
    // Reset so that the true expected below comes from this pass and not from the one before.
    RunOk = false;

    ExtractMinimal();

    EXPECT_TRUE(RunOk);
    EXPECT_EQ(PeekIoResult(), 0);
    if (!c.header) {
      // A data file alone starts nothing: the folder is there afterwards only if it was there
      // before.
      EXPECT_EQ(HostExists(Host("c/WSICH-KOLVAD")), c.folderBefore);
      continue;
    }
    EXPECT_EQ(ReadHostFile(Host("c/WSICH-KOLVAD/MIT00000.W01")), c.header);
    if (c.data) {
      EXPECT_EQ(ReadHostFile(Host("c/WSICH-KOLVAD/MIT00000.001")), c.data);
    } else {
      EXPECT_FALSE(HostExists(Host("c/WSICH-KOLVAD/MIT00000.001")));
    }
  }
}

TEST_F(DocumentsTest, SourcePathsOver80CharactersSkipTheDocuments) {
  // "D:\" + 60 + "\" is 64 characters: every document's path passes 80.
  medium_ = "d/" + std::string(60, 'M');
  std::filesystem::create_directories(Host(medium_));
  SetupSourceDir = "D:\\" + std::string(60, 'M') + "\\";
  WriteDocuments(Host(medium_));

  ExtractMinimal();

  EXPECT_TRUE(RunOk);
  for (const char* name : kDocuments)
    EXPECT_FALSE(HostExists(Host(std::string("c/WKOLVAD/") + name))) << name;
  EXPECT_EQ(PeekIoResult(), 0);
}

// A locked document is skipped on its own and does not end the step: the fourth document is still
// copied and the run stays good.
TEST_F(DocumentsTest, ALockedDocumentOnTheTargetStaysAndTheOthersAreCopied) {
  WriteDocuments(Host("d/SETUP"));
  WriteHostFile(Host("c/WKOLVAD/KOLVA-Handbuch.pdf"), "old manual");
  HeldLock viewer(Host("c/WKOLVAD/KOLVA-Handbuch.pdf"), LockKind::kShared);
  ASSERT_TRUE(viewer.held());

  ExtractMinimal();

  EXPECT_TRUE(RunOk);
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/KOLVA-Handbuch.pdf")), "old manual");
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/Struktur des Kontenrahmens.pdf")), "%PDF 4");
}

}  // namespace
}  // namespace kolva::test
