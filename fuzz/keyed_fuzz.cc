// Fuzz target: keyed record files (index files and data files) through the index checker and the
// engine. The input's first byte chooses the kind; the rest is the file:
//
//   bit 0     0 an index file, 1 a data file
//   bits 1-2  index: key length K 4, 8, 25 or 33 (the bank instance for 4 and 8, else the member)
//   bit 3     index: duplicates allowed
//   bits 4-5  listing: none, tree, entries (2 and 3 both entries)
//
// Checked: the checker reports on every file. The engine opens and reads every file without a
// fault of the process, reporting damage through its reporter. In the program a report ends the
// process, so here the engine's file is given up at the first report. On a file the checker finds
// sound the engine reports nothing (but a header record length unlike the index's, which it reports
// on opening and reads past): an index is walked in key order with exactly the checker's
// number of entries and every entry is found again by its key; a data file's records all read.
// Every file the engine opened is closed again.
#include <string>
#include <vector>

#include "conversion/bankndb.h"
#include "conversion/engine_report.h"
#include "conversion/keyed_check.h"
#include "conversion/keyed_store.h"
#include "conversion/keyed_tree.h"
#include "conversion/mitdb.h"
#include "fuzz_target.h"
#include "platform/io_result.h"
#include "support/temp_drive_map.h"

namespace {

using namespace kolva;
using fuzz::Require;

constexpr int kKeyLengths[] = {4, 8, 25, 33};
constexpr KeyedListing kListings[] = {KeyedListing::None, KeyedListing::Tree, KeyedListing::Entries,
                                      KeyedListing::Entries};
constexpr std::int32_t kLocation = 130007;
// Steps of a walk through a damaged index before it is given up (a sound one takes its entries).
constexpr int kWalkLimit = 20000;
constexpr int kKeyBytes = 1 + 33;

int reports = 0;
void CountReport(std::int32_t, int, int, int) {
  ++reports;
}

// After a report: what the end of the process would do to the engine's open file.
void Abandon(DataFileHandle& h) {
  if (h.file.isOpen()) FileClose(h.file);
  ClearIoResult();
}

struct Entry {
  std::vector<std::uint8_t> key;  // length byte and characters
  std::int32_t record;
};

void FuzzIndex(KeyedEngine& engine, const KeyedCheck& check, int k, bool duplicates) {
  const bool sound = check.faults.empty();
  IndexFileHandle h;
  OpenIndexFile(engine, h, "C:\\T\\FILE.IX1", k, kLocation, duplicates);
  // A header naming another record length is reported on opening and read past (a note of the
  // checker): the engine goes on with its own length.
  if (LastOpOk && reports == 1 && engine.EngineResult == kEngineIndexLengthMismatch) reports = 0;
  if (!LastOpOk || reports > 0) {
    Require(!sound, "a sound index did not open");
    return Abandon(h);
  }
  std::vector<Entry> walked;
  RewindIndex(h);
  for (int step = 0; step < kWalkLimit; ++step) {
    std::uint8_t key[kKeyBytes] = {};
    std::int32_t record = 0;
    NextIndexEntry(engine, h, record, KeyText{key, kKeyBytes - 1}, kLocation);
    if (reports > 0) {
      Require(!sound, "the engine reported damage in a sound index");
      return Abandon(h);
    }
    if (!LastOpOk) break;
    walked.push_back(Entry{std::vector<std::uint8_t>(key, key + 1 + key[0]), record});
  }
  if (sound) {
    Require(reports == 0, "the engine reported damage in a sound index");
    Require(static_cast<std::int64_t>(walked.size()) == check.entries,
            "walk gave " + std::to_string(walked.size()) + " entries, the checker " +
                std::to_string(check.entries));
    for (std::size_t i = 1; i < walked.size(); ++i)
      Require(CompareKeys(walked[i - 1].key.data(), walked[i].key.data(), walked[i - 1].record,
                          walked[i].record, duplicates) < 0,
              "walk out of order at entry " + std::to_string(i + 1));
    for (const Entry& e : walked) {
      std::uint8_t key[kKeyBytes] = {};
      std::copy(e.key.begin(), e.key.end(), key);
      std::int32_t record = 0;
      LookupKey(engine, h, record, KeyText{key, kKeyBytes - 1}, kLocation);
      Require(LastOpOk, "an entry of the walk was not found by its key");
      if (!duplicates) Require(record == e.record, "a key was found with another record");
    }
    Require(reports == 0, "the engine reported damage in a sound index");
  }
  CloseIndexFile(engine, h, kLocation);
}

void FuzzData(KeyedEngine& engine, const std::string& file, const KeyedCheck& check) {
  const bool sound = check.faults.empty();
  const int length = file.size() >= 14 ? static_cast<std::uint8_t>(file[12]) |
                                             (static_cast<std::uint8_t>(file[13]) << 8)
                                       : 0;
  const bool fits = length >= kSmallestRecordLength && length <= engine.config.largestRecordLength;
  DataFileHandle h;
  OpenDataFile(engine, h, "C:\\T\\FILE.DAT", length, kLocation);
  if (!LastOpOk || reports > 0) {
    Require(!(sound && fits), "a sound data file did not open");
    return Abandon(h);
  }
  std::vector<std::uint8_t> record(static_cast<std::size_t>(length));
  for (std::int32_t n = 1; n < h.recordCount && n <= kWalkLimit; ++n) {
    ReadRecordAt(engine, h, n, record.data(), kLocation);
    if (reports > 0) {
      Require(!(sound && fits), "the engine reported damage in a sound data file");
      return Abandon(h);
    }
  }
  std::int32_t taken = 0;
  TakeRecordNumber(engine, h, taken, kLocation);
  if (reports > 0) {
    Require(!(sound && fits), "the engine reported damage in a sound data file");
    return Abandon(h);
  }
  Require(LastOpOk && taken > 0, "no record number taken from a data file");
  CloseDataFile(engine, h, kLocation);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool isData = mode & 1;
  const int k = kKeyLengths[(mode >> 1) & 3];
  const bool duplicates = mode & 8;
  const KeyedListing listing = kListings[(mode >> 4) & 3];

  const KeyedCheck check =
      isData ? CheckDataFile(file, 0, listing) : CheckIndexFile(file, k, duplicates, listing);
  Require(check.faults.empty() || !check.faults[0].empty(), "a fault without text");

  test::TempDriveMap drives("c");
  drives.Put('c', isData ? "T/FILE.DAT" : "T/FILE.IX1", file);
  KeyedEngine engine(isData || k > kBankEngineConfig.largestKeyLength ? kMemberEngineConfig
                                                                      : kBankEngineConfig);
  reports = 0;
  SetFileErrorReporter(CountReport);
  LastOpOk = true;
  InitPageCache(engine, kLocation);
  const int descriptors = fuzz::OpenDescriptors();
  if (isData)
    FuzzData(engine, file, check);
  else
    FuzzIndex(engine, check, k, duplicates);
  ClearIoResult();
  Require(fuzz::OpenDescriptors() == descriptors, "the engine left a file open");
  SetFileErrorReporter(nullptr);
  return 0;
}
