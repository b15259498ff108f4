// Sets as others may have written them, restored in process: every variant whose blocks the
// restore can decode exactly is restored byte for byte as the decoding rebuilds it (the stored
// bytes of each record, then zeros up to the record size, from the blocks the header names), and
// every variant that would write wrong data or lose records is refused with nothing written. The
// set checker, which `kolva-tool backup verify` uses too, gives each the same verdict.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backup/restore.h"
#include "backup/setblock.h"
#include "backup/setcheck.h"
#include "backup/setchooser.h"
#include "restore_fixture.h"
#include "shared/globals.h"

namespace kolva::test {
namespace {

const std::string kFull(12283, 'f');

const std::time_t kMay1 = LocalTime(2024, 5, 1, 9, 30, 0);

const std::string kStamm = "\\WKOLVAD\\MIT\\STAMM.DAT";
const std::string kMitdat = "\\WKOLVAD\\MIT\\MITDAT.DAT";
const std::string kSmall = "\\WKOLVAD\\MIT\\SMALL.DAT";

std::size_t EntryAt(std::size_t i) {
  return kSetHeaderFixedSize + (i - 1) * kSetEntrySize;
}

// The set as our writer writes it: STAMM.DAT, the keyed MITDAT.DAT (its header record carries
// bytes past its 14) and SMALL.DAT, one block each.
SetBytes WrittenSet() {
  return WriteSet({
      {kStamm, 3024, false, {RandomRecord(3024, 1)}},
      {kMitdat,
       507,
       true,
       {Record(507, std::string("\x2d\x01\0\0\x7f\0\0\0\0\0\0\0\0\x01junk", 18)),
        RandomRecord(507, 2), Record(507, ""), RandomRecord(507, 3)}},
      {kSmall, 16, false, {Record(16, "A"), RandomRecord(16, 4)}},
  });
}

// The written set with its third entry (SMALL.DAT unless path is given) made of these blocks.
SetBytes WithThird(std::uint16_t recordSize, std::uint8_t headerFlag,
                   const std::vector<std::string>& blocks, const std::string& path = kSmall) {
  SetBytes set = WrittenSet();
  SetEntry third = Entry(path, recordSize, false, static_cast<std::uint16_t>(blocks.size()));
  third.headerRecord = headerFlag;
  set.header = HandHeader({Entry(kStamm, 3024, false, 1), Entry(kMitdat, 507, true, 1), third}, 1);
  set.data.resize(2 * kBlockSize);
  for (const std::string& b : blocks) set.data += b;
  return set;
}

// The written set with MITDAT.DAT's block replaced: its header record stored as given.
SetBytes WithKeyedHeader(const std::string& stored) {
  SetBytes set = WrittenSet();
  set.data.replace(kBlockSize, kBlockSize, HandBlock({stored, "member"}));
  return set;
}

// What the decoding rebuilds: the header file's first 2408 bytes name the files; each used entry
// takes its BlockCount blocks in turn from the data file's start, and each record of a block is
// its n stored bytes and zeros up to the record size. The file name as stored, without the data
// folder.
std::map<std::string, std::string> Decoded(const SetBytes& set) {
  std::map<std::string, std::string> files;
  SetHeader h;
  DecodeSetHeader(reinterpret_cast<const std::uint8_t*>(set.header.data()), h);
  std::size_t block = 0;
  for (std::size_t i = 0; i < h.fileCount; ++i) {
    const SetEntry& e = h.entries[i];
    std::string bytes;
    for (std::size_t b = 0; b < e.blockCount; ++b, ++block) {
      const std::string blk = set.data.substr(block * kBlockSize, kBlockSize);
      std::size_t at = 2;
      for (std::uint16_t r = GetBe16(blk, 0); r > 0; --r) {
        std::size_t n = GetBe16(blk, at);
        std::string record = blk.substr(at + 2, n);
        record.resize(e.recordSize, '\0');
        bytes += record;
        at += 2 + n;
      }
    }
    files[std::string(e.storedPath.view().substr(13))] = bytes;
  }
  return files;
}

// "" when the files are alike, else the first difference in a line.
std::string Difference(const std::map<std::string, std::string>& expected,
                       const std::map<std::string, std::string>& written) {
  for (const auto& [name, bytes] : expected) {
    auto it = written.find(name);
    if (it == written.end()) return name + " missing";
    if (it->second == bytes) continue;
    std::size_t at = 0;
    while (at < bytes.size() && at < it->second.size() && bytes[at] == it->second[at]) ++at;
    return name + ": " + std::to_string(it->second.size()) + " bytes, not " +
           std::to_string(bytes.size()) + ", first difference at " + std::to_string(at);
  }
  for (const auto& [name, bytes] : written)
    if (!expected.contains(name)) return name + " written";
  return "";
}

class SetVariants : public RestoreRun {
 protected:
  // Every file below the data folder and beside it in \WKOLVAD, with its bytes.
  std::map<std::string, std::string> Written() const {
    std::map<std::string, std::string> files;
    namespace fs = std::filesystem;
    for (const auto& e : fs::recursive_directory_iterator(drives.Host('c', "WKOLVAD"))) {
      std::string rel = fs::relative(e.path(), drives.Host('c', "WKOLVAD")).generic_string();
      if (rel == "ss.dat" || rel == "MIT" || rel.rfind("bbb", 0) == 0) continue;
      files[rel] = e.is_directory() ? "(folder)" : ReadHostFile(e.path().string());
    }
    for (const auto& e : fs::directory_iterator(drives.Host('c')))
      if (e.path().filename() != "WKOLVAD" && e.path().filename() != "WSICH-KOLVAD")
        files[e.path().filename().string()] = "(outside)";
    return files;
  }

  void Fresh() {
    std::filesystem::remove_all(drives.Host('c', "WKOLVAD"));
    std::filesystem::remove_all(drives.Host('c', "WSICH-KOLVAD"));
    std::filesystem::create_directories(drives.Host('c', "WKOLVAD/MIT"));
    shown.clear();
  }
};

TEST_F(SetVariants, SoundVariantsAreRestoredAsDecodedAndDamagedOnesRefusedWithNothingWritten) {
  enum Verdict { kSound, kDamaged, kUnreadable };
  struct Case {
    const char* name;
    std::function<SetBytes()> make;
    Verdict verdict;
  } cases[] = {
      {"as our writer writes it", WrittenSet, kSound},
      // The header file: its first 2408-byte record is read.
      {"header file of 2409 bytes",
       [] {
         SetBytes s = WrittenSet();
         s.header += 'x';
         return s;
       },
       kSound},
      {"header file of two records",
       [] {
         SetBytes s = WrittenSet();
         s.header += HandHeader({}, 1);
         return s;
       },
       kSound},
      {"header file padded with zeros to 2432 bytes",
       [] {
         SetBytes s = WrittenSet();
         s.header.resize(2432, '\0');
         return s;
       },
       kSound},
      {"header file padded with 0x1A to 2560 bytes",
       [] {
         SetBytes s = WrittenSet();
         s.header.resize(2560, '\x1A');
         return s;
       },
       kSound},
      {"progress divisor unlike the records'",
       [] {
         SetBytes s = WrittenSet();
         PutLe16(s.header, 6, 7);
         return s;
       },
       kSound},
      {"progress divisor 0",
       [] {
         SetBytes s = WrittenSet();
         PutLe16(s.header, 6, 0);
         return s;
       },
       kSound},
      {"header flag 2",
       [] {
         SetBytes s = WrittenSet();
         s.header[EntryAt(2) + 43] = 2;
         s.header[EntryAt(3) + 43] = 2;
         return s;
       },
       kSound},
      {"reserved bytes, stamp, entries past the count and filler not zero",
       [] {
         SetBytes s = WrittenSet();
         s.header.replace(1, 5, "\x11\x22\x33\x44\x55");
         for (std::size_t i = 1; i <= 3; ++i) {
           s.header[EntryAt(i)] = '\x7F';
           s.header[EntryAt(i) + 42] = '\x7F';
           s.header.replace(EntryAt(i) + 2 + s.header[EntryAt(i) + 1],
                            40 - s.header[EntryAt(i) + 1], 40 - s.header[EntryAt(i) + 1], '#');
         }
         s.header.replace(EntryAt(4), kSetHeaderSize - EntryAt(4), kSetHeaderSize - EntryAt(4),
                          '\xEE');
         s.data.replace(2 * kBlockSize + 100, kBlockSize - 100, kBlockSize - 100, '\xEE');
         return s;
       },
       kSound},
      {"stored paths in lower case",
       [] {
         SetBytes s = WrittenSet();
         s.header.replace(EntryAt(3) + 2, kSmall.size(), "\\wkolvad\\mit\\small.dat");
         return s;
       },
       kSound},
      // The data file: only the blocks the header names are read.
      {"data file a block longer",
       [] {
         SetBytes s = WrittenSet();
         s.data += HandBlock({"stray"});
         return s;
       },
       kSound},
      {"data file 100 bytes longer",
       [] {
         SetBytes s = WrittenSet();
         s.data += std::string(100, '\x1A');
         return s;
       },
       kSound},
      // Records stored otherwise than our writer stores them, each decoded as stored.
      {"trailing zeros kept",
       [] {
         return WithThird(16, 0, {HandBlock({std::string("A\0\0\0", 4), "abc"})});
       },
       kSound},
      {"a record stored whole with its zeros",
       [] { return WithThird(16, 0, {HandBlock({std::string(16, '\0')})}); }, kSound},
      {"one byte stored",
       [] {
         return WithThird(16, 0, {HandBlock({"A", "xyz"})});
       },
       kSound},
      {"no byte stored",
       [] {
         return WithThird(16, 0, {HandBlock({"", "xyz"})});
       },
       kSound},
      {"keyed header stored with 20 bytes",
       [] {
         return WithKeyedHeader(std::string("\x2d\x01\0\0\x7f\0\0\0\0\0\0\0\0\x01junk!!", 20));
       },
       kSound},
      {"keyed header stored with 3 bytes",
       [] { return WithKeyedHeader(std::string("\x2d\x01\x05", 3)); }, kSound},
      {"keyed header stored whole", [] { return WithKeyedHeader(Record(507, "\x2d\x01")); },
       kSound},
      {"a block closed with room for another record",
       [] {
         return WithThird(16, 0, {HandBlock({"abc"}), HandBlock({"def"}), HandBlock({"g"})});
       },
       kSound},
      {"a record appended with fewer than its size and 3 bytes free",
       [] {
         std::string r(4000, 'x');
         return WithThird(6000, 0, {HandBlock({r, r, r})});
       },
       kSound},
      {"the last record ending at the block's end",
       [] {
         return WithThird(12283, 0, {HandBlock({kFull.substr(0, 6000), kFull.substr(0, 6280)})});
       },
       kSound},
      {"record size 2",
       [] {
         return WithThird(2, 0, {HandBlock({"ab", "c", ""})});
       },
       kSound},
      {"keyed record size 10",
       [] {
         return WithThird(10, 1, {HandBlock({"0123456789", "ab"})});
       },
       kSound},
      {"record size 12288 with a record filling the block",
       [] { return WithThird(12288, 0, {HandBlock({std::string(12284, 'z')})}); }, kSound},
      {"an empty file", [] { return WithThird(40, 0, {}); }, kSound},
      // Damage: the decoding would write wrong data or lose records.
      {"header file shorter than a record",
       [] {
         SetBytes s = WrittenSet();
         s.header.resize(2407);
         return s;
       },
       kUnreadable},
      {"51 files",
       [] {
         SetBytes s = WrittenSet();
         s.header[0] = 51;
         return s;
       },
       kDamaged},
      {"record count past the block", [] { return WithThird(12283, 0, {HandBlock({kFull}, 2)}); },
       kDamaged},
      {"stored length past the block",
       [] {
         SetBytes s = WithThird(12283, 0, {HandBlock({"abc"})});
         PutBe16(s.data, 2 * kBlockSize + 2, 12285);
         return s;
       },
       kDamaged},
      {"stored length above the record size",
       [] {
         return WithThird(16, 0, {HandBlock({"abc", std::string(17, 'x')})});
       },
       kDamaged},
      {"data file a byte shorter than its blocks",
       [] {
         SetBytes s = WrittenSet();
         s.data.pop_back();
         return s;
       },
       kDamaged},
      {"data file a block shorter than its blocks",
       [] {
         SetBytes s = WrittenSet();
         s.data.resize(2 * kBlockSize);
         return s;
       },
       kDamaged},
      {"a block without records",
       [] {
         return WithThird(16, 0, {HandBlock({"abc"}), std::string(kBlockSize, '\0')});
       },
       kDamaged},
      {"a stored path out of the data folder",
       [] { return WithThird(16, 0, {HandBlock({"abc"})}, "\\WKOLVAD\\MIT\\..\\EVIL.DAT"); },
       kDamaged},
      {"a stored path of 41 characters",
       [] {
         SetBytes s = WithThird(16, 0, {HandBlock({"abc"})});
         s.header[EntryAt(3) + 1] = 41;
         return s;
       },
       kDamaged},
      {"a path stored twice",
       [] { return WithThird(16, 0, {HandBlock({"abc"})}, "\\wkolvad\\mit\\mitdat.dat"); },
       kDamaged},
      {"no master record",
       [] {
         SetBytes s = WrittenSet();
         s.header.replace(EntryAt(1) + 2, kStamm.size(), "\\WKOLVAD\\MIT\\STAMM.OLD");
         return s;
       },
       kDamaged},
      {"record size 0 with records", [] { return WithThird(0, 0, {HandBlock({""})}); }, kDamaged},
      {"record size 12289 with records", [] { return WithThird(12289, 0, {HandBlock({"abc"})}); },
       kDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const SetBytes set = c.make();
    PutSet('C', 0, set, kMay1);

    RestoreBackup();

    const SetCheck check = CheckSet(set.header, set.data);
    if (c.verdict == kSound) {
      EXPECT_TRUE(RunOk);
      EXPECT_EQ(shown, std::vector<std::string>{kRestored0C});
      std::map<std::string, std::string> expected;
      for (const auto& [name, bytes] : Decoded(set)) expected["MIT/" + name] = bytes;
      EXPECT_EQ(Difference(expected, Written()), "");
      EXPECT_TRUE(check.Sound()) << check.faults.front().what;
    } else {
      EXPECT_FALSE(RunOk);
      EXPECT_EQ(shown, std::vector<std::string>{c.verdict == kDamaged ? kFailed : kCancelled});
      EXPECT_EQ(Difference({}, Written()), "");
      // The setup's restore refuses a set without a master record; the checker judges the set.
      if (std::string(c.name) != "no master record") {
        EXPECT_FALSE(check.Sound());
      }
    }
    EXPECT_EQ(OpenDescriptors(), descriptorsAtStart);
  }
}

}  // namespace
}  // namespace kolva::test
