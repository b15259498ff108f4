// kolva-tool backup as a maker uses it: sets written from data folders, listed, verified and
// extracted again byte for byte; damaged sets named line by line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "backup/backupset.h"
#include "backup/setblock.h"
#include "conversion/data_files.h"
#include "support/host_files.h"
#include "support/program_run.h"
#include "support/set_fixture.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

// Records of size bytes with random contents and random runs of trailing zeros (some all zero).
std::string RandomFile(std::size_t size, int records, std::mt19937& rng, bool keyed) {
  std::string bytes;
  for (int i = 0; i < records; ++i) {
    std::string r(size, '\0');
    // About one record in four is left all zero. The others fill 0 to size bytes, and the + 1 lets
    // a record be completely full: for size 3 the remainder is 0, 1, 2 or 3. A random byte may
    // itself be zero, so the run of trailing zeros can be longer than size - used.
    std::size_t used = rng() % 4 == 0 ? 0 : rng() % (size + 1);
    for (std::size_t k = 0; k < used; ++k) r[k] = static_cast<char>(rng());
    // A keyed file needs size to be at least 14 here, or begin() + 14 would lie past the end. At
    // exactly 14 the range is empty and the header keeps all its random bytes.
    if (keyed && i == 0) std::fill(r.begin() + 14, r.end(), '\0');  // a header: 14 bytes
    bytes += r;
  }
  return bytes;
}

// Each test gets its own temporary folder with an empty data folder for the input. The sets folder
// is not made here: the first create run has to make it.
class BackupTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters, so it needs a writable buffer, and
    // dir_ can be taken from tmpl only after the call.
    std::string tmpl = (fs::temp_directory_path() / "kolva-backup-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override {
    // The overload with an error code keeps a failed removal from throwing out of the teardown.
    // GoogleTest runs TearDown even when the assertion in SetUp failed; dir_ is then empty and
    // nothing is removed.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path Data(const std::string& name) const { return dir_ / "data" / name; }
  std::string Sets() const { return (dir_ / "sets").string(); }

  fs::path dir_;
};

TEST_F(BackupTool, RandomFilesComeBackByteForByte) {
  // The seed is fixed, and the standard defines the sequence of mt19937, so a failure comes back
  // with the same bytes on the next run.
  std::mt19937 rng(4711);
  // The sizes take in the limits create accepts: 3 bytes for a plain record, 14 for a keyed one
  // and 12283 for the largest. LEER.DAT covers a file without records, and tiny.dat in its option
  // shows that the name there matches in any case.
  struct File {
    const char* name;
    std::size_t size;
    int records;
    const char* option;  // "" for the product's files
  } files[] = {
      {"stamm.dat", 3024, 1, ""},
      {"MITDAT.DAT", 507, 300, ""},
      {"MITDAT.IX2", 187, 90, ""},
      {"BANKDAT.DAT", 52, 700, ""},
      {"KONTO.DAT", 11007, 9, "KONTO.DAT:11007:0"},
      {"TINY.DAT", 3, 5000, "tiny.dat:3:0"},
      {"LARGEST.DAT", 12283, 3, "LARGEST.DAT:12283:0"},
      {"KEYED.DAT", 14, 40, "KEYED.DAT:14:1"},
      {"LEER.DAT", 20, 0, "LEER.DAT:20:0"},
  };
  std::vector<std::string> args{"backup", "create", (dir_ / "data").string(), Sets(), "0"};
  for (const File& f : files) {
    // This has to agree with the kind the tool uses: built in for the product's files, the last
    // field of the option for KEYED.DAT. It decides whether the first record is generated as a
    // header.
    bool keyed = std::string(f.name).find("MITDAT") == 0 || std::string(f.name) == "BANKDAT.DAT" ||
                 std::string(f.name) == "KEYED.DAT";
    WriteHostFile(Data(f.name).string(), RandomFile(f.size, f.records, rng, keyed));
    // An empty option means the tool must know the file by its name alone, so no --file is passed.
    // The pointer itself must not be null.
    if (*f.option) {
      args.push_back("--file");
      args.push_back(f.option);
    }
  }
  ProgramResult created = RunTool(args);
  ASSERT_EQ(created.status, 0) << created.err;
  EXPECT_TRUE(fs::exists(dir_ / "sets/MIT00000.001"));
  EXPECT_TRUE(fs::exists(dir_ / "sets/MIT00000.W01"));
  // The .W01 file holds the header and has the same size however many files the set names; the
  // .001 file holds the blocks.
  EXPECT_EQ(fs::file_size(dir_ / "sets/MIT00000.W01"), kSetHeaderSize);

  ProgramResult verified = RunTool({"backup", "verify", Sets(), "0"});
  EXPECT_EQ(verified.status, 0) << verified.err;
  // The record total is the sum of the table: 1 + 300 + 90 + 700 + 9 + 5000 + 3 + 40 + 0 = 6143.
  // Header records count, and the empty file counts as one of the 9 files.
  EXPECT_NE(verified.out.find("sound, 9 files, 6143 records"), std::string::npos) << verified.out;

  ProgramResult extracted = RunTool({"backup", "extract", Sets(), "0", (dir_ / "out").string()});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  for (const File& f : files) {
    std::string upper = f.name;
    // Extracted files carry the upper-case name stored in the set, so stamm.dat comes back as
    // STAMM.DAT. The cast to unsigned char is needed because toupper is undefined for negative
    // values other than EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(ReadHostFile(dir_ / "out" / upper), ReadHostFile(Data(f.name))) << f.name;
  }

  // The master record first, then the product's keyed files, then the rest by name.
  ProgramResult listed = RunTool({"backup", "list", Sets()});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::size_t at = 0;
  for (const char* name : {"STAMM.DAT", "MITDAT.DAT", "MITDAT.IX2", "BANKDAT.DAT", "KEYED.DAT",
                           "KONTO.DAT", "LARGEST.DAT", "LEER.DAT", "TINY.DAT"}) {
    // Each search starts where the name before was found, which makes this a check of the order as
    // well. Once a name is missing, at is npos and every later search fails too, so the first
    // failure is the one to read.
    at = listed.out.find(std::string("\\WKOLVAD\\MIT\\") + name, at);
    EXPECT_NE(at, std::string::npos) << name << "\n" << listed.out;
  }
  // A file with no records still gets its entry, with 0 blocks, so extract can make the empty file
  // again.
  EXPECT_NE(listed.out.find("record size    20  keyed 0  blocks     0  records 0"),
            std::string::npos)
      << listed.out;
}

TEST_F(BackupTool, SetNumbersNameTheFiles) {
  WriteHostFile(Data("STAMM.DAT").string(), std::string(3024, 'm'));
  // The number is padded to five digits in the set's name, so 12 gives MIT00012. All three sets go
  // into the same folder and must stand there side by side.
  for (const char* number : {"0", "12", "9999"})
    ASSERT_EQ(RunTool({"backup", "create", (dir_ / "data").string(), Sets(), number}).status, 0);
  ProgramResult listed = RunTool({"backup", "list", Sets()});
  EXPECT_NE(listed.out.find("MIT00000\n"), std::string::npos);
  EXPECT_NE(listed.out.find("MIT00012\n"), std::string::npos);
  EXPECT_NE(listed.out.find("MIT09999\n"), std::string::npos);
  // 100000 has six digits, one more than the name has room for. Status 2 is for an argument the
  // tool cannot use, status 1 for a file or set it refuses.
  EXPECT_EQ(RunTool({"backup", "create", (dir_ / "data").string(), Sets(), "100000"}).status, 2);
}

TEST_F(BackupTool, DamagedSetsAreNamedAndNotExtracted) {
  WriteHostFile(Data("STAMM.DAT").string(), std::string(3024, 'm'));
  // A header and 59 members stored whole: 24 members a block, so 3 blocks.
  WriteHostFile(Data("MITDAT.DAT").string(),
                Record(507, "\xFF\xFF\xFF\xFF") + std::string(59 * 507, 'x'));
  // STAMM.DAT takes one block and MITDAT.DAT three, so the data file is 4 * 12288 = 49152 bytes. A
  // whole member takes 507 bytes and a two-byte length: 24 of them need 12216 bytes, and 25 would
  // need 12725, more than a block.
  ASSERT_EQ(RunTool({"backup", "create", (dir_ / "data").string(), Sets(), "3"}).status, 0);
  fs::path header = dir_ / "sets/MIT00003.W01";
  fs::path data = dir_ / "sets/MIT00003.001";

  std::string h = ReadHostFile(header);
  // The master record has no trailing zeros, so it is stored at its full 3024 bytes. With 3000 in
  // the header, the length in the block is now above the record size.
  PutLe16(h, kSetHeaderFixedSize + 44, 3000);  // entry 1: a record size below its stored length
  WriteHostFile(header.string(), h);
  std::string d = ReadHostFile(data);
  // One byte less gives 49151 bytes, which is 3 whole blocks and a partial one while the header
  // still names 4.
  d.resize(d.size() - 1);
  WriteHostFile(data.string(), d);

  ProgramResult verified = RunTool({"backup", "verify", Sets(), "3"});
  EXPECT_EQ(verified.status, 1);
  EXPECT_EQ(verified.out, "");
  // Both faults have to appear in one run: the size of the data file first, then the fault inside
  // a block, then the verdict. A checker that stopped at the first fault would fail here.
  EXPECT_EQ(verified.err,
            "kolva-tool: " + data.string() +
                ": size 49151 bytes holds 3 whole 12288-byte blocks, the header names 4\n"
                "kolva-tool: " +
                data.string() +
                ": block 1 (entry 1 STAMM.DAT), offset 2: record 1 of 1 in the block: a stored "
                "length above the record size (3024 bytes, record size 3000)\n"
                "kolva-tool: MIT00003: damaged: the restore refuses this set\n");

  ProgramResult extracted = RunTool({"backup", "extract", Sets(), "3", (dir_ / "out").string()});
  EXPECT_EQ(extracted.status, 1);
  // The refusal has to come before any output: not even the target folder may be made.
  EXPECT_FALSE(fs::exists(dir_ / "out"));

  // Only the header goes; the shortened data file stays. The error must name the header alone,
  // with no faults from the data file beside it.
  fs::remove(header);
  ProgramResult missing = RunTool({"backup", "verify", Sets(), "3"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "kolva-tool: " + header.string() + ": cannot open: No such file or directory\n");
}

// verify says one of three things, by the checker the restore refuses by: sound; sound with one
// note per way the set differs from what create writes, each restored as stored (status 0 both);
// damaged, one line per fault (status 1).
TEST_F(BackupTool, VerifySaysSoundSoundWithNotesOrDamaged) {
  WriteHostFile(Data("STAMM.DAT").string(), std::string(3024, 'm'));
  // The 16-byte record ends in 13 zeros, which create does not store, so its length in the block
  // is 3. The case with kept trailing zeros builds on this.
  WriteHostFile(Data("SMALL.DAT").string(), std::string("abc") + std::string(13, '\0'));
  ASSERT_EQ(RunTool({"backup", "create", (dir_ / "data").string(), Sets(), "5", "--file",
                     "SMALL.DAT:16:0"})
                .status,
            0);
  const fs::path header = dir_ / "sets/MIT00005.W01";
  const fs::path data = dir_ / "sets/MIT00005.001";
  // The set is written once and kept in memory. Each case changes copies of these bytes, so no
  // case sees the damage of another.
  const std::string writtenHeader = ReadHostFile(header);
  const std::string writtenData = ReadHostFile(data);
  // STAMM.DAT fills the first block alone, so the block of SMALL.DAT starts one block into the
  // data file, at byte 12288.
  const std::size_t small = kBlockSize;  // SMALL.DAT's block
  struct Case {
    const char* name;
    std::function<void(std::string& h, std::string& d)> change;
    int status;
    std::string out;  // {H} and {D} stand for the two files' paths
    std::string err;
  } cases[] = {
      {"as create writes it", [](std::string&, std::string&) {}, 0,
       "{D}: sound, 2 files, 2 records\n", ""},
      {"a header file padded, another divisor, trailing zeros kept, a block more",
       [&](std::string& h, std::string& d) {
         h.resize(2560, '\x1A');
         // Numbers in the header are little-endian, while the record lengths inside a block, as in
         // the next line, are big-endian. Mixing up the two helpers would write a different value.
         PutLe16(h, 6, 9);
         PutBe16(d, small + 2, 4);  // "abc" and one of its zeros
         // The written set has 2 blocks, so a third makes 3 * 12288 = 36864 bytes, the size the
         // note gives.
         d += std::string(kBlockSize, '\0');
       },
       0,
       "{H}: note: size 2560 bytes, not 2408; its first 2408 are read\n"
       "{D}: note: size 36864 bytes, 12288 more than the 2 blocks the header names; those are "
       "read\n"
       "{D}: note: block 2 (entry 2 SMALL.DAT), offset 2: record 1 keeps trailing zero bytes\n"
       "{H}: note: progress divisor 9, the set's 2 records give 1\n"
       "{D}: sound, with 4 notes, 2 files, 2 records\n",
       ""},
      {"no master record",
       [](std::string& h, std::string&) {
         // The new name is exactly as long as the old one, 22 characters, so nothing after it in
         // the header moves. Only the name differs, and the set stays sound with status 0.
         h.replace(kSetHeaderFixedSize + 2, 22, "\\WKOLVAD\\MIT\\STAMM.ALT");
       },
       0,
       "{H}: note: no entry names the master record \\WKOLVAD\\MIT\\STAMM.DAT: the setup does "
       "not restore this set\n"
       "{D}: sound, 2 files, 2 records\n",
       ""},
      {"a block zeroed",
       [&](std::string&, std::string& d) { d.replace(small, kBlockSize, kBlockSize, '\0'); }, 1, "",
       "kolva-tool: {D}: block 2 (entry 2 SMALL.DAT), offset 0: holds no record\n"
       "kolva-tool: MIT00005: damaged: the restore refuses this set\n"},
  };
  // The expected texts cannot hold real paths because the folder's name is made up at run time.
  // Both marks are 3 characters long, and each search starts again from the front, so it ends only
  // because no path contains a mark.
  auto paths = [&](std::string text) {
    for (auto [mark, path] : {std::pair{"{H}", header.string()}, std::pair{"{D}", data.string()}})
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 3, path);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string h = writtenHeader, d = writtenData;
    c.change(h, d);
    // Both files are rewritten for every case, even when it changes only one, which undoes what
    // the case before left on disk.
    WriteHostFile(header.string(), h);
    WriteHostFile(data.string(), d);
    ProgramResult r = RunTool({"backup", "verify", Sets(), "5"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, paths(c.out));
    EXPECT_EQ(r.err, paths(c.err));
  }
}

TEST_F(BackupTool, CreateRefusesWhatItCannotStore) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    int status;
    std::string error;  // after the file's path
  } cases[] = {
      {"NOTES.TXT",
       "x",
       {},
       1,
       ": not one of the product's files: give its record size with --file NAME:SIZE:KEYED"},
      {"STAMM.DAT",
       std::string(3000, 'm'),
       {},
       1,
       ": size 3000 bytes is not a whole number of 3024-byte records"},
      {"SHORT.DAT",
       "ab",
       {"--file", "SHORT.DAT:2:0"},
       1,
       ": the record size is below 3 (below 14 for a keyed record file)"},
      {"HUGE.DAT",
       std::string(12284, 'h'),
       {"--file", "HUGE.DAT:12284:0"},
       1,
       ": the record size is above 12283, more than a block can hold"},
      {"A_NAME_OF_TWENTY_EIGHT_CHARS",
       "abc",
       {"--file", "A_NAME_OF_TWENTY_EIGHT_CHARS:3:0"},
       1,
       ": the stored path is longer than 40 characters"},
      {"STAMM.$$$",
       std::string(3024, 'm'),
       {"--file", "STAMM.$$$:3024:0"},
       1,
       ": the name the restore writes the master record under"},
      {"X.DAT", "abc", {"--file", "X.DAT:3"}, 2, ""},
  };
  for (const Case& c : cases) {
    // The data folder is emptied so that the file of an earlier case cannot cause the error. The
    // sets folder goes too, so the checks that no set file exists speak for this run alone.
    fs::remove_all(dir_ / "data");
    fs::remove_all(dir_ / "sets");
    fs::create_directories(dir_ / "data");
    WriteHostFile(Data(c.name).string(), c.bytes);
    std::vector<std::string> args{"backup", "create", (dir_ / "data").string(), Sets(), "1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProgramResult r = RunTool(args);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    if (c.status == 1) {
      EXPECT_EQ(r.err, "kolva-tool: " + Data(c.name).string() + c.error + "\n") << c.name;
      // A refused create must leave neither half of a set behind.
      EXPECT_FALSE(fs::exists(dir_ / "sets/MIT00001.001")) << c.name;
      EXPECT_FALSE(fs::exists(dir_ / "sets/MIT00001.W01")) << c.name;
    }
  }
}

// Every file of the product is stored with its record size and kind by name alone, in any case,
// in the order the product's files keep in a set, whatever order the folder lists them in.
TEST_F(BackupTool, TheProductsFilesNeedNoOption) {
  // The table runs backwards: its last row is the first entry in the set. Names are in mixed case
  // on disk, and stored gives the upper-case form expected in the list.
  struct File {
    const char* name;  // as on disk
    const char* stored;
    std::size_t size;
    int keyed;
  } files[] = {
      {"bankdat.ix1", "BANKDAT.IX1", 243, 1}, {"BankDat.Dat", "BANKDAT.DAT", 52, 1},
      {"MITDAT.IX3", "MITDAT.IX3", 593, 1},   {"mitdat.ix2", "MITDAT.IX2", 187, 1},
      {"MITDAT.IX1", "MITDAT.IX1", 481, 1},   {"mitdat.dat", "MITDAT.DAT", 507, 1},
      {"stamm.dat", "STAMM.DAT", 3024, 0},
  };
  for (const File& f : files) WriteHostFile(Data(f.name).string(), std::string(2 * f.size, '\0'));
  ProgramResult created = RunTool({"backup", "create", (dir_ / "data").string(), Sets(), "2"});
  ASSERT_EQ(created.status, 0) << created.err;
  ProgramResult listed = RunTool({"backup", "list", Sets()});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::size_t at = 0;
  int entry = 0;
  // Walking the table from its end gives the order of the set. As entry is raised before it is
  // printed, STAMM.DAT is number 1 and BANKDAT.IX1 number 7.
  for (auto f = std::rbegin(files); f != std::rend(files); ++f) {
    char line[160];
    // The name is padded to 27 characters, which with the 13 of the folder part fills the 40 a
    // stored path may have. The padding must match the tool's output exactly, since the whole line
    // is searched for.
    std::snprintf(line, sizeof line, "%4d  \\WKOLVAD\\MIT\\%-27s  record size %5zu  keyed %d",
                  ++entry, f->stored, f->size, f->keyed);
    at = listed.out.find(line, at);
    EXPECT_NE(at, std::string::npos) << line << "\n" << listed.out;
  }
}

// The help names each of the product's files with the record size create gives it.
TEST_F(BackupTool, HelpNamesEachProductFileWithItsRecordSize) {
  ProgramResult help = RunTool({"backup", "--help"});
  for (const ProductDataFile& f : kProductDataFiles) {
    // The table the program itself uses supplies the names and sizes, so a file added there
    // without a line in the help fails here.
    const std::string named = std::string(f.name) + " " + std::to_string(f.recordSize);
    EXPECT_NE((help.out + help.err).find(named), std::string::npos) << named;
  }
}

}  // namespace
}  // namespace kolva::test
