// The conversion's test fixture.
#include "conversion_fixture.h"

#include <filesystem>

#include "conversion/bankndb.h"
#include "conversion/keyed_build.h"
#include "conversion/keyed_tree.h"
#include "conversion/masterrecord.h"
#include "conversion/version_steps.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/globals.h"
#include "support/master_layout.h"

namespace kolva::test {
namespace {

// Builds the conversion's input files on the mapped drives and reads its results back for the
// tests to compare. Byte builders lay out single records at fixed offsets, and the Put methods
// write those bytes directly or feed them to the engine's file builder with the target drive
// current. Convert then runs on whichever drive is current, filling messages, and the reading
// methods decode the stored files. Offsets here must agree between writers and readers, since both
// sides use plain numbers. Texts are stored as a length byte followed by their characters.
void PutText(std::uint8_t* at, const std::string& text) {
  at[0] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), at + 1);
}

// Runs body with drive as the current drive, then makes C current again.
template <typename Body>
void OnDrive(char drive, Body body) {
  ChangeDir(std::string(1, drive) + ":\\");
  ClearIoResult();
  body();
  ChangeDir("C:\\");
  ClearIoResult();
}

}  // namespace

// Starts from a pattern that depends on n, so records of different members differ even in bytes no
// field covers, and a record written to the wrong place shows up. For n = 1, byte 8 is 31 + 40 =
// 71. The fields then overwrite the pattern, so the order of the writes matters.
MemberBytes MemberRecordOf(const TestMember& m, int n) {
  MemberBytes r;
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(n * 31 + i * 5);
  std::fill_n(r.begin(), 4, 0);  // status: in use
  PutText(&r[4], m.key2.value_or("none"));
  PutText(&r[9], m.namePart1);
  r[61] = m.kind;
  PutText(&r[62], m.namePart2);
  PutText(&r[252], m.bankCode);
  PutText(&r[272], m.nameText);
  PutText(&r[404], m.note);
  // The old values from here to 465 are all different from what the conversion leaves: steps 2 and
  // 3 zero 455..463 and 464, and step 5 replaces "alt" with the note. That is how a test tells
  // which steps ran.
  r[455] = 1;
  for (int i = 456; i < 464; ++i) r[i] = static_cast<std::uint8_t>(0xA0 + i - 456);
  r[464] = 2;
  PutText(&r[465], "alt");
  // Last, so that a raw byte can override a length byte already written: {9, 255} makes the text
  // at 9 claim 255 characters.
  for (auto [offset, value] : m.raw) r[static_cast<std::size_t>(offset)] = value;
  return r;
}

std::string BankListEntry(const std::string& code, const std::string& name,
                          const std::string& bic) {
  std::string e(49, '\0');
  e[0] = static_cast<char>(code.size());
  e.replace(1, code.size(), code);
  e[9] = static_cast<char>(bic.size());
  e.replace(10, bic.size(), bic);
  e[21] = static_cast<char>(name.size());
  e.replace(22, name.size(), name);
  // A name longer than 27 characters makes the string grow, as only 27 bytes follow offset 22.
  // With 30 characters it reaches 52 bytes and is cut back to 49, while the length byte still says
  // 30.
  return e.substr(0, 49);
}

std::string MasterBytes(const std::string& version) {
  std::string r(kMasterRecordSize, '\0');
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>(i * 7 + 3);
  for (std::size_t i :
       {kMasterErrorKindAt, kMasterErrorCodeAt, kMasterErrorCodeAt + 1, kMasterErrorLocationAt,
        kMasterErrorLocationAt + 1, kMasterErrorLocationAt + 2, kMasterErrorLocationAt + 3})
    r[i] = 0;
  // Written after the pattern, which stays in place behind the version. "4.3" puts 3 at the offset
  // and its characters in the next three bytes.
  r[kDataVersionOffset] = static_cast<char>(version.size());
  r.replace(kDataVersionOffset + 1, version.size(), version);
  return r;
}

::testing::AssertionResult SameFiles(const std::map<std::string, std::string>& got,
                                     const std::map<std::string, std::string>& want) {
  bool same = true;
  std::string why;
  for (const auto& [name, bytes] : want) {
    auto it = got.find(name);
    if (it == got.end()) {
      why += " " + name + " missing;";
    } else if (it->second != bytes) {
      // Stops at the first unequal byte, or at the shorter length when one file is the start of
      // the other: "abc" against "abcd" gives 3.
      std::size_t at = 0;
      while (at < bytes.size() && at < it->second.size() && bytes[at] == it->second[at]) ++at;
      why += " " + name + " differs from byte " + std::to_string(at) + ";";
    } else {
      continue;
    }
    same = false;
  }
  // The first loop sees only the wanted names, so files that exist only in got need this second
  // pass.
  for (const auto& entry : got)
    if (!want.count(entry.first)) {
      why += " " + entry.first + " is new;";
      same = false;
    }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

void ConversionTest::SetUp() {
  for (char drive : {'c', 'd'})
    for (const char* folder : {"WKOLVAD/MIT", "WKOLVAD/TDB"})
      std::filesystem::create_directories(Host(folder, drive));
  SetOpenMode(0);  // as the extraction leaves it
  // The report list is reached through a free function and not held by the fixture, so entries
  // from an earlier test are dropped here.
  Reports().clear();
  SetFileErrorReporter(RecordReport);
}

std::string ConversionTest::Host(const std::string& rel, char drive) const {
  return drives.Host(drive, rel);
}

void ConversionTest::PutMaster(const std::string& version, char drive) const {
  drives.Put(drive, Mit("stamm.dat"), MasterBytes(version));
}

void ConversionTest::PutMembers(const std::vector<TestMember>& members, char drive) const {
  OnDrive(drive, [&] {
    KeyedFileBuilder files(MemberEngine, kMemberDataPath, kMemberRecordSize);
    int ix1 = files.AddIndex(kMemberIndex1Path, kMemberKey1Length, true);
    int ix2 = files.AddIndex(kMemberIndex2Path, kMemberKey2Length, false);
    int ix3 = files.AddIndex(kMemberIndex3Path, kMemberKey3Length, true);
    int n = 0;
    for (const TestMember& m : members) {
      MemberBytes record = MemberRecordOf(m, ++n);
      std::int32_t recordNo = files.Append(record.data());
      files.Insert(ix1, m.namePart1 + " " + m.namePart2, recordNo);
      // A member without key2 still gets its record and its other two index entries. The
      // conversion visits members through this index, so it passes such a member by.
      if (m.key2) files.Insert(ix2, *m.key2, recordNo);
      files.Insert(ix3, "12345" + m.namePart1, recordNo);
    }
    // A failed assertion returns from the lambda only, so OnDrive still makes C current again.
    ASSERT_TRUE(files.Finish()) << files.Error();
  });
}

void ConversionTest::PutBankList(const std::vector<BankEntryBytes>& entries, char drive) const {
  std::string bytes;
  for (const auto& e : entries) bytes += BankListEntry(e.code, e.name);
  drives.Put(drive, "WKOLVAD/TDB/bic.txt", bytes);
}

void ConversionTest::PutBankFiles(const std::vector<BankEntryBytes>& banks, char drive) const {
  OnDrive(drive, [&] {
    KeyedFileBuilder files(BankEngine, kBankDataPath, kBankRecordSize);
    int ix = files.AddIndex(kBankIndexPath, kBankCodeLength, false);
    for (const auto& b : banks) {
      // Zeroed, so the in-use flag at 41 starts as 0 and a 1 found later comes from the
      // conversion.
      std::array<std::uint8_t, kBankRecordSize> record{};
      PutText(&record[4], b.code);
      PutText(&record[13], b.name);
      files.Insert(ix, b.code, files.Append(record.data()));
    }
    ASSERT_TRUE(files.Finish()) << files.Error();
  });
}

void ConversionTest::PutInstallation(const std::string& version,
                                     const std::vector<TestMember>& members,
                                     const std::vector<BankEntryBytes>& list, char drive) const {
  PutMaster(version, drive);
  PutMembers(members, drive);
  PutBankList(list, drive);
  // This bank is there whatever the list holds; if its code is still stored after a run, step 1
  // did not rebuild the bank file.
  PutBankFiles({{"70000000", "Alte Bank"}}, drive);
}

// Slot 0 of the file is its header, so record n starts at n times the record size. A file too
// short to hold the whole record gives all zeros instead of an error.
MemberBytes ConversionTest::StoredMember(int n, char drive) const {
  std::string bytes = Get(Mit("mitdat.dat"), drive);
  MemberBytes r{};
  std::size_t at = static_cast<std::size_t>(n) * kMemberRecordSize;
  if (bytes.size() >= at + kMemberRecordSize)
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kMemberRecordSize, r.begin());
  return r;
}

std::vector<BankRecordView> ConversionTest::StoredBanks(char drive) const {
  std::string bytes = Get(Mit("bankdat.dat"), drive);
  std::vector<BankRecordView> banks;
  // Skips the header slot and ignores an incomplete record at the end: 156 bytes give two banks,
  // at 52 and 104.
  for (std::size_t at = kBankRecordSize; at + kBankRecordSize <= bytes.size();
       at += kBankRecordSize) {
    BankRecordView b;
    b.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + kBankRecordSize));
    b.code.assign(bytes, at + 5, static_cast<std::uint8_t>(bytes[at + 4]));
    b.name.assign(bytes, at + 14, static_cast<std::uint8_t>(bytes[at + 13]));
    b.inUse = static_cast<std::uint8_t>(bytes[at + 41]);
    banks.push_back(b);
  }
  return banks;
}

std::vector<std::pair<std::string, std::int32_t>> ConversionTest::IndexEntries(
    const std::string& name, int k, bool duplicates, char drive) const {
  std::vector<std::pair<std::string, std::int32_t>> entries;
  KeyedEngine engine(kMemberEngineConfig);
  InitPageCache(engine, 0);
  IndexFileHandle h;
  std::string path = std::string(1, drive) + ":\\WKOLVAD\\MIT\\" + name;
  OpenIndexFile(engine, h, path, k, 0, duplicates);
  // An index that does not open gives the same empty list as one without entries.
  if (!LastOpOk) return entries;
  // One length byte and up to 33 characters.
  std::uint8_t key[34] = {};
  std::int32_t recordNo = 0;
  for (NextIndexEntry(engine, h, recordNo, KeyText{key, 33}, 0); LastOpOk;
       NextIndexEntry(engine, h, recordNo, KeyText{key, 33}, 0))
    entries.emplace_back(std::string(reinterpret_cast<char*>(key + 1), key[0]), recordNo);
  FileClose(h.file);
  ClearIoResult();
  return entries;
}

// Names are relative to the drive's root, so snapshots of C and D can be compared directly.
// Folders themselves are not recorded.
std::map<std::string, std::string> ConversionTest::Snapshot(char drive) const {
  std::map<std::string, std::string> files;
  std::string root = Host("", drive);
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file())
      files[std::filesystem::relative(e.path(), root).string()] =
          drives.Get(drive, std::filesystem::relative(e.path(), root).string());
  return files;
}

void ConversionTest::Convert() {
  ConversionHooks hooks;
  // Copies the text into a string, since a view does not own its characters. Messages add up over
  // several runs until the test clears them.
  hooks.showMessage = [this](std::string_view text) { messages.emplace_back(text); };
  RunConversion(hooks);
}

}  // namespace kolva::test
