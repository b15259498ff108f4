// The archive's check and kolva-tool inspect archive, which prints what it finds: a sound archive
// is listed with status 0, each damage is named.
#include "payload/archive_check.h"

#include <string>

#include "payload/archive.h"
#include "support/payload_fixture.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

class InspectArchiveTest : public PayloadTest {
 protected:
  // The tool gets the folder and finds both archive files in it by their fixed names, so a test
  // calls WriteArchive first unless it wants them missing.
  ProgramResult Inspect() { return RunTool({"inspect", "archive", Host("d/SETUP")}); }
};

// The entries cover a file in two chunks, the first at the 16384-byte limit, an entry without a
// name, and a name with Latin-1 umlauts, which the tool has to print as UTF-8.
ArchiveBytes Sound() {
  ArchiveBytes a;
  a.Add("\\WKOLVAD\\TDB\\text.txt", {Content(16384, 1), Content(10, 2)});
  a.AddUnnamed();
  a.Add("\\WKOLVAD\\Ratgeber f\xFCr Vereinsbuchf\xFChrung.pdf", {"%PDF"});
  return a;
}

// The view only borrows the vector's bytes, so the vector must outlive it and must not be resized
// meanwhile.
std::string_view Bytes(const std::vector<std::uint8_t>& v) {
  return {reinterpret_cast<const char*>(v.data()), v.size()};
}

TEST(CheckArchive, ListsEachEntryWithItsChunksBytesAndDataOffset) {
  ArchiveBytes a = Sound();
  a.data += "tail";
  ArchiveCheck c = CheckArchive(Bytes(a.directory), a.data);
  EXPECT_TRUE(c.faults.empty());
  EXPECT_TRUE(c.directoryRead);
  EXPECT_TRUE(c.dataSound);
  ASSERT_EQ(c.entries.size(), 3u);
  EXPECT_EQ(c.entries[0].name, "\\WKOLVAD\\TDB\\text.txt");
  EXPECT_EQ(c.entries[0].chunks, 2);
  EXPECT_EQ(c.entries[0].bytes, 16394);
  EXPECT_EQ(c.entries[0].offset, 0);
  EXPECT_EQ(c.entries[1].name, "");
  EXPECT_EQ(c.entries[2].bytes, 4);
  // Each chunk is preceded by a two-byte length, so the third entry starts at 2 + 16384 + 2 + 10 =
  // 16398. The unnamed entry between takes no room in the data file.
  EXPECT_EQ(c.entries[2].offset, 2 + 16384 + 2 + 10);
  // The 4 bytes of "tail" lie after the last chunk. They are not counted as used and are no fault
  // either.
  EXPECT_EQ(c.dataUsed, static_cast<std::int64_t>(a.data.size() - 4));
}

TEST_F(InspectArchiveTest, ListsASoundArchive) {
  ArchiveBytes a = Sound();
  a.data += "tail";
  WriteArchive(a);

  ProgramResult r = Inspect();

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("3 entries"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\\WKOLVAD\\TDB\\text.txt"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("16394"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(no name: skipped)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Ratgeber für Vereinsbuchführung.pdf"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("4 bytes after the last chunk ignored"), std::string::npos) << r.out;
}

struct Damage {
  const char* what;
  // A plain function pointer is enough because the lambdas below capture nothing.
  void (*damage)(ArchiveBytes&);
  std::string error;
};

TEST_F(InspectArchiveTest, NamesEachDamage) {
  // The directory is a count byte and 30 entries of 63 bytes, 1891 in all, so the length byte of
  // entry 3 is at 1 + 2 * 63 = 127. Chunk lengths are little-endian: putting 0x41 in the high byte
  // of the length 10 gives 0x410A, or 16650. The cut at 16386 + 12 + 1 leaves one byte of the two
  // that hold entry 3's chunk length.
  const Damage cases[] = {
      {"short directory", [](ArchiveBytes& a) { a.directory.resize(1000); },
       "k_olvaD.000: is 1000 bytes, shorter than the 1891-byte record"},
      {"count 31", [](ArchiveBytes& a) { a.SetCount(31); },
       "k_olvaD.000: offset 0: entry count 31, more than 30"},
      {"count 0", [](ArchiveBytes& a) { a.SetCount(0); },
       "k_olvaD.000: offset 0: entry count 0: the archive names no file"},
      {"name length 61", [](ArchiveBytes& a) { a.directory[1 + 2 * 63] = 61; },
       "k_olvaD.000: offset 127: entry 3: name length 61, more than 60"},
      {"unnamed first", [](ArchiveBytes& a) { a.directory[1] = 0; },
       "k_olvaD.000: offset 1: entry 1 has no name"},
      {"catalogue not first", [](ArchiveBytes& a) { a.directory[2 + 13] = 'X'; },
       "offset 1: entry 1 (\\WKOLVAD\\TDB\\Xext.txt): not the message catalogue"},
      {"chunk too long", [](ArchiveBytes& a) { a.data[16386 + 1] = 0x41; },
       "k_olvaD.dat: offset 16386: entry 1 (\\WKOLVAD\\TDB\\text.txt): chunk 2 of 2: length 16650, "
       "more than 16384"},
      {"ends in a length", [](ArchiveBytes& a) { a.data.resize(16386 + 12 + 1); },
       "k_olvaD.dat: offset 16398: entry 3 (\\WKOLVAD\\Ratgeber für Vereinsbuchführung.pdf): "
       "chunk 1 of 1: the data file ends before the chunk's length"},
      {"ends in a chunk", [](ArchiveBytes& a) { a.data.resize(a.data.size() - 1); },
       "chunk 1 of 1: the data file ends 1 bytes before the chunk's end"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveBytes a = Sound();
    c.damage(a);
    WriteArchive(a);

    // The check finds the one fault in its file; the tool prints it as one line.
    ArchiveCheck check = CheckArchive(Bytes(a.directory), a.data);
    // This has to stop the case, because the next line reads faults[0].
    ASSERT_EQ(check.faults.size(), 1u);
    const ArchiveFault& f = check.faults[0];
    std::string line =
        std::string(f.file == ArchiveFile::kDirectory ? kArchiveDirectoryFile : kArchiveDataFile) +
        ": " + f.what;
    EXPECT_NE(line.find(c.error), std::string::npos) << line;

    ProgramResult r = Inspect();

    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    // One line break means one message: the tool must not add follow-on errors to the fault it
    // found.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(InspectArchiveTest, AMissingFileIsNamed) {
  // No archive was written, so both files are missing; the message looked for names the directory
  // file.
  ProgramResult r = Inspect();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("k_olvaD.000: cannot be read"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kolva::test
