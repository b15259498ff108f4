// The set checker: the header file's entries, then every block of the data file in entry order;
// faults and notes.
#include "backup/setcheck.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "backup/setblock.h"
#include "backup/setwriter.h"
#include "conversion/data_files.h"
#include "platform/cp1252.h"
#include "platform/names.h"

namespace kolva {
namespace {

// Judges a backup set from its raw bytes and gathers what deviates as lines of text. The
// constructor decodes the header and compares the blocks it names with the data file's size, each
// fed block is then decoded against the record size of its entry, and Finish tests the progress
// divisor last because that needs the record totals. A cursor alone ties a block to its entry, so
// blocks must arrive in file order without gaps. Finish moves the result out and is therefore
// called once.
std::string Num(std::uint64_t v) {
  return std::to_string(v);
}

// "1 byte", "2 bytes".
std::string Count(std::uint64_t v, const char* what) {
  return Num(v) + " " + what + (v == 1 ? "" : "s");
}

// A stored text as a fault line shows it: UTF-8, control characters as \xNN.
std::string Shown(std::string_view cp1252) {
  std::string out;
  for (char c : cp1252) {
    // Where plain char is signed, a byte above 0x7F would compare as negative and be escaped like
    // a control character.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += Cp1252ToUtf8(std::string_view(&c, 1));
    }
  }
  return out;
}

}  // namespace

// Kinds of notes in the blocks, each named once per file.
enum class BlockNote { kNoRoom, kKeyedHeader, kShort, kTrailingZeros, kClosedEarly, kKinds };

class SetChecker::Impl {
 public:
  Impl(const std::uint8_t* headerRecord, std::uint64_t headerFileSize, std::uint64_t dataFileSize)
      : headerSize_(headerFileSize), dataSize_(dataFileSize) {
    headerRead_ = CheckHeader(headerRecord);
    if (!headerRead_) return;
    CheckDataSize();
    out_.records.assign(out_.header.UsedEntries(), 0);
    blockNotes_.assign(out_.header.UsedEntries(), {});
  }

  std::uint64_t BlocksWanted() const {
    if (!headerRead_) return 0;
    return std::min<std::uint64_t>(NamedBlocks(), dataSize_ / kBlockSize);
  }

  // Blocks follow each other in entry order; entries without blocks have none to feed.
  void Block(const std::uint8_t* bytes) {
    const SetHeader& h = out_.header;
    while (entry_ < h.UsedEntries() && blockOfEntry_ >= h.entries[entry_].blockCount) {
      ++entry_;
      blockOfEntry_ = 0;
    }
    if (entry_ >= h.UsedEntries()) return;
    out_.blockPrints.push_back(BlockFingerprint(bytes));
    const SetEntry& e = h.entries[entry_];
    if (usable_[entry_])
      CheckBlock(bytes, entry_, block_, blockOfEntry_ + 1 == e.blockCount, out_.records[entry_]);
    ++blockOfEntry_;
    ++block_;
  }

  SetCheck Finish() {
    if (headerRead_) CheckProgressDivisor();
    for (const auto& kinds : blockNotes_) {
      for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (kinds[k].more == 0) continue;
        const bool perBlock = static_cast<BlockNote>(k) == BlockNote::kClosedEarly;
        out_.notes[kinds[k].note].what +=
            " (and " + Count(kinds[k].more, perBlock ? "more block" : "more record") +
            " of the file)";
      }
    }
    return std::move(out_);
  }

 private:
  struct Noted {
    std::size_t note = 0;    // index in out_.notes
    std::uint64_t more = 0;  // later records or blocks of the file showing it
    bool named = false;
  };

  void HeaderFault(std::string what) {
    out_.faults.push_back({SetFault::File::kHeader, std::move(what)});
  }
  void HeaderNote(std::string what) {
    out_.notes.push_back({SetFault::File::kHeader, std::move(what)});
  }
  void DataFault(std::string what) {
    out_.faults.push_back({SetFault::File::kData, std::move(what)});
    dataFaults_ = true;
  }
  // A note in the blocks of entry i, named at its first occurrence; the text is made only then (a
  // set may show it in every one of its records).
  template <typename Text>
  void DataNote(std::size_t i, BlockNote kind, Text text) {
    Noted& n = blockNotes_[i][static_cast<std::size_t>(kind)];
    if (n.named) {
      ++n.more;
      return;
    }
    n.named = true;
    n.note = out_.notes.size();
    out_.notes.push_back({SetFault::File::kData, text()});
  }

  std::uint64_t NamedBlocks() const {
    std::uint64_t named = 0;
    for (std::size_t i = 0; i < out_.header.UsedEntries(); ++i)
      named += out_.header.entries[i].blockCount;
    return named;
  }

  // False when the header is too short to be read at all.
  bool CheckHeader(const std::uint8_t* record) {
    if (headerSize_ < kSetHeaderSize || record == nullptr) {
      HeaderFault("size " + Num(headerSize_) + " bytes, shorter than its " + Num(kSetHeaderSize) +
                  "-byte record");
      return false;
    }
    if (headerSize_ > kSetHeaderSize)
      HeaderNote("size " + Num(headerSize_) + " bytes, not " + Num(kSetHeaderSize) +
                 "; its first " + Num(kSetHeaderSize) + " are read");
    DecodeSetHeader(record, out_.header);
    const SetHeader& h = out_.header;
    if (h.fileCount > kMaxSetFiles)
      HeaderFault("file count " + Num(h.fileCount) + " above " + Num(kMaxSetFiles));
    std::map<std::string, std::size_t> seen;
    names_.assign(h.UsedEntries(), "?");
    usable_.assign(h.UsedEntries(), true);
    for (std::size_t i = 0; i < h.UsedEntries(); ++i) {
      const SetEntry& e = h.entries[i];
      std::string label = "entry " + Num(i + 1) + ": ";
      if (e.rawPathLength > kStoredPathMax)
        HeaderFault(label + "path length " + Num(e.rawPathLength) + " above " +
                    Num(kStoredPathMax));
      std::string path = Shown(e.storedPath.view());
      std::string_view name;
      if (!DataFileNameOf(e.storedPath.view(), name)) {
        HeaderFault(label + "stored path \"" + path + "\" names no file of " +
                    std::string(kDataFolder));
      } else {
        names_[i] = Shown(name);
        auto [it, fresh] = seen.emplace(NameKey(name), i);
        if (!fresh)
          HeaderFault(label + "stored path \"" + path + "\" repeats entry " + Num(it->second + 1));
        if (NameKey(name) == NameKey(kMasterRestoringName))
          HeaderFault(label + "stored path \"" + path +
                      "\" is the name the restore writes the master record under");
      }
      if (e.headerRecord > 1)
        HeaderNote(label + "header flag " + Num(e.headerRecord) + " is neither 0 nor 1");
      if (e.blockCount == 0) continue;
      std::size_t least = e.headerRecord == 1 ? kKeyedHeaderLength : kMinStoredLength;
      if (e.recordSize == 0) {
        HeaderFault(label + "record size 0 with " + Count(e.blockCount, "block") +
                    ": no file has records of 0 bytes");
        usable_[i] = false;
      } else if (e.recordSize > kMaxRestoredRecordSize) {
        HeaderFault(label + "record size " + Num(e.recordSize) + " above " +
                    Num(kMaxRestoredRecordSize) + " with " + Count(e.blockCount, "block") +
                    ": more than the restore's record buffer holds");
        usable_[i] = false;
      } else if (e.recordSize > kMaxSetRecordSize) {
        HeaderNote(label + "record size " + Num(e.recordSize) + " above " + Num(kMaxSetRecordSize));
      } else if (e.recordSize < least) {
        HeaderNote(label + "record size " + Num(e.recordSize) + " below " + Num(least));
      }
    }
    return true;
  }

  // Only the blocks the entries name are read: a data file may hold more.
  void CheckDataSize() {
    const std::uint64_t named = NamedBlocks();
    const std::uint64_t whole = dataSize_ / kBlockSize;
    if (whole < named)
      DataFault("size " + Num(dataSize_) + " bytes holds " + Num(whole) + " whole " +
                Num(kBlockSize) + "-byte blocks, the header names " + Num(named));
    else if (dataSize_ > named * kBlockSize)
      out_.notes.push_back({SetFault::File::kData, "size " + Num(dataSize_) + " bytes, " +
                                                       Num(dataSize_ - named * kBlockSize) +
                                                       " more than the " + Num(named) +
                                                       " blocks the header names; those are read"});
  }

  void CheckBlock(const std::uint8_t* bytes, std::size_t i, std::uint64_t block, bool lastOfFile,
                  std::uint64_t& record) {
    const SetEntry& e = out_.header.entries[i];
    auto where = [&](std::size_t offset) {
      return "block " + Num(block + 1) + " (entry " + Num(i + 1) + " " + names_[i] + "), offset " +
             Num(offset) + ": ";
    };
    BlockDecoder d(bytes, e.recordSize);
    if (d.RecordCount() == 0) {
      DataFault(where(0) + "holds no record");
      return;
    }
    std::span<const std::uint8_t> stored;
    std::size_t start = d.Offset();
    // The first fault of a block is named; what follows it is not looked at.
    while (d.NextStored(stored)) {
      ++record;
      auto what = [&] { return where(start) + "record " + Num(record) + " "; };
      const std::size_t n = stored.size();
      const std::size_t free = kBlockSize - start;
      if (!RecordFits(start, e.recordSize))
        DataNote(i, BlockNote::kNoRoom, [&] {
          return what() + "starts with " + Num(free) + " bytes free, fewer than " +
                 Num(e.recordSize + kAppendReserve);
        });
      const bool keyedHeader = e.headerRecord == 1 && record == 1;
      if (!StoredAsEncoded(stored, keyedHeader)) {
        if (keyedHeader)
          DataNote(i, BlockNote::kKeyedHeader, [&] {
            return what() + "stores " + Count(n, "byte") +
                   "; our writer stores a keyed file's header "
                   "with " +
                   Num(kKeyedHeaderLength);
          });
        else if (n < kMinStoredLength)
          DataNote(i, BlockNote::kShort, [&] {
            return what() + "stores " + Count(n, "byte") + ", fewer than " + Num(kMinStoredLength);
          });
        else
          DataNote(i, BlockNote::kTrailingZeros,
                   [&] { return what() + "keeps trailing zero bytes"; });
      }
      start = d.Offset();
    }
    if (d.Fault() != BlockFault::kNone) {
      std::string what = where(d.Offset()) + "record " + Num(record + 1) + " of " +
                         Num(d.RecordCount()) + " in the block: " + DescribeBlockFault(d.Fault());
      if (d.Fault() == BlockFault::kLengthPastBlock ||
          d.Fault() == BlockFault::kLengthAboveRecordSize)
        what += " (" + Num(d.FaultyLength()) + " bytes, record size " + Num(e.recordSize) + ")";
      return DataFault(what);
    }
    if (!lastOfFile && RecordFits(d.Offset(), e.recordSize))
      DataNote(i, BlockNote::kClosedEarly, [&] {
        return where(d.Offset()) + "block closed with " + Num(kBlockSize - d.Offset()) +
               " bytes free, room for another record";
      });
  }

  // Only the progress display reads the divisor (a divisor of 0 counts as 1 there).
  void CheckProgressDivisor() {
    // The records were not all counted.
    if (dataFaults_ || std::find(usable_.begin(), usable_.end(), false) != usable_.end()) return;
    std::uint64_t counted = 0;
    for (std::uint64_t r : out_.records) counted += std::max<std::uint64_t>(r, 1);
    std::uint16_t expected = SetWriter::ProgressDivisorFor(counted);
    if (out_.header.progressDivisor != expected)
      HeaderNote("progress divisor " + Num(out_.header.progressDivisor) + ", the set's " +
                 Num(counted) + " records give " + Num(expected));
  }

  std::uint64_t headerSize_;
  std::uint64_t dataSize_;
  SetCheck out_;
  bool headerRead_ = false;
  std::vector<std::string> names_;  // per used entry: the file name (UTF-8), "?" when unusable
  std::vector<bool> usable_;        // per used entry: its blocks can be decoded
  std::vector<std::array<Noted, static_cast<std::size_t>(BlockNote::kKinds)>> blockNotes_;
  bool dataFaults_ = false;
  std::size_t entry_ = 0;           // entry of the next block
  std::uint64_t blockOfEntry_ = 0;  // its index among that entry's blocks
  std::uint64_t block_ = 0;         // its index in the data file
};

SetChecker::SetChecker(const std::uint8_t* headerRecord, std::uint64_t headerFileSize,
                       std::uint64_t dataFileSize)
    : impl_(std::make_unique<Impl>(headerRecord, headerFileSize, dataFileSize)) {}

// Defined here because unique_ptr can delete Impl only where its type is complete.
SetChecker::~SetChecker() = default;

std::uint64_t SetChecker::BlocksWanted() const {
  return impl_->BlocksWanted();
}

void SetChecker::Block(const std::uint8_t* bytes) {
  impl_->Block(bytes);
}

SetCheck SetChecker::Finish() {
  return impl_->Finish();
}

SetCheck CheckSet(std::string_view headerFile, std::string_view dataFile) {
  const auto* header = reinterpret_cast<const std::uint8_t*>(headerFile.data());
  const auto* data = reinterpret_cast<const std::uint8_t*>(dataFile.data());
  // A short header is passed as nullptr, so decoding cannot read past the end of the view.
  SetChecker checker(headerFile.size() >= kSetHeaderSize ? header : nullptr, headerFile.size(),
                     dataFile.size());
  // BlocksWanted never exceeds the whole blocks in dataFile, which keeps the pointer inside the
  // view.
  for (std::uint64_t b = 0; b < checker.BlocksWanted(); ++b) checker.Block(data + b * kBlockSize);
  return checker.Finish();
}

}  // namespace kolva
