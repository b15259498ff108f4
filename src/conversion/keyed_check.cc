// Full check of keyed record files: header, free chain, tree shape and key order.
#include "conversion/keyed_check.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "conversion/keyed_store.h"
#include "platform/cp1252.h"
#include "platform/little_endian.h"
#include "platform/text.h"

namespace kolva {
namespace {

// Checks a keyed file held in memory and gathers its faults as text. Checker reads the header from
// record 0 and marks the free chain's records in state_. For an index, IndexChecker then walks the
// tree from the root, marks its pages and compares each entry with the one before it; for a data
// file, the status words are scanned. The free chain has to be marked first, since both later
// passes consult those marks. CheckFreeChain gets its links through a callback, so it does not
// depend on where the records are kept.
constexpr std::size_t kMaxFaults = 200;  // further faults are counted in one closing line

// A key for people: code page 1252 shown as UTF-8, controls, quote and backslash as \xNN.
std::string Quote(std::string_view key) {
  // Escapes go in before the conversion to UTF-8; being plain ASCII, they pass through it
  // unchanged. A byte 0x0A shows as \x0A, four characters plus the terminator in esc.
  std::string s;
  for (char c : key) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '"' || c == '\\') {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\x%02X", u);
      s += esc;
    } else {
      s += c;
    }
  }
  return "\"" + Cp1252ToUtf8(s) + "\"";
}

class Checker {
 public:
  Checker(std::string_view bytes, int length) : bytes_(bytes), length_(length) {}

  KeyedCheck out;

  void Fault(const std::string& what) {
    // With 203 faults, the first 200 are kept and Finish adds a line for the other 3.
    if (out.faults.size() < kMaxFaults)
      out.faults.push_back(what);
    else
      ++dropped_;
  }

  void Note(const std::string& what) { out.notes.push_back(what); }

  // Reads the frame; false when not even the header record is there. mismatchCode: what the
  // engine reports on opening a file whose header names another record length.
  bool ReadFrame(KeyedListing listing, const char* thirdName, int mismatchCode) {
    if (length_ < 1 || bytes_.size() < static_cast<std::size_t>(length_)) {
      Fault("shorter than one record of " + std::to_string(length_) + " bytes");
      return false;
    }
    records_ = static_cast<std::int64_t>(bytes_.size() / static_cast<std::size_t>(length_));
    if (std::size_t rest = bytes_.size() % static_cast<std::size_t>(length_))
      Note(std::to_string(rest) + " bytes past the last whole record (not counted as a record)");
    const std::uint8_t* h = Record(0);
    head_ = GetI32Le(h + kHeaderFreeHead);
    freeCount_ = GetI32Le(h + kHeaderFreeCount);
    third_ = GetI32Le(h + kHeaderThirdWord);
    headerLength_ = GetU16Le(h + kHeaderRecordLength);
    if (listing != KeyedListing::None) {
      out.listing += "header: free chain head " + std::to_string(head_) + ", free records " +
                     std::to_string(freeCount_) + ", " + thirdName + " " + std::to_string(third_) +
                     ", record length " + std::to_string(headerLength_) + "\n";
      out.listing +=
          "records: " + std::to_string(records_) + " of " + std::to_string(length_) + " bytes\n";
    }
    if (headerLength_ != length_)
      Note("header: record length " + std::to_string(headerLength_) + ", expected " +
           std::to_string(length_) + " (reported as " + std::to_string(mismatchCode) +
           " on opening; the records are read with " + std::to_string(length_) + ")");
    for (int i = kSmallestRecordLength; i < length_; ++i)
      if (h[i] != 0) {
        Note("header: byte " + std::to_string(i) + " and on not all zero (nothing reads them)");
        break;
      }
    state_.assign(static_cast<std::size_t>(records_), kUnseen);
    return true;
  }

  // Walks the free chain and marks its records.
  void WalkFreeChain() {
    FreeChainCheck chain =
        CheckFreeChain(head_, freeCount_, records_, [this](std::int32_t n, std::int32_t& link) {
          link = GetI32Le(Record(n) + kRecordStatus);
          return true;
        });
    for (const std::string& f : chain.faults) Fault(f);
    for (const std::string& n : chain.notes) Note(n);
    for (std::int32_t n : chain.chain) state_[n] = kFree;
  }

  void Finish() {
    if (dropped_) out.faults.push_back("... and " + std::to_string(dropped_) + " more faults");
  }

  // Does not test n; callers keep it from 0 to records_ - 1.
  const std::uint8_t* Record(std::int64_t n) const {
    return reinterpret_cast<const std::uint8_t*>(bytes_.data()) + n * length_;
  }

  enum : std::uint8_t { kUnseen, kFree, kInTree };

  std::string_view bytes_;
  int length_;
  std::int64_t records_ = 0;
  // third_ is the root page in an index; for a data file it is only listed.
  std::int32_t head_ = 0, freeCount_ = 0, third_ = 0;
  int headerLength_ = 0;
  std::vector<std::uint8_t> state_;
  std::size_t dropped_ = 0;
};

// Where a page was reached from, or where an entry lies. Spelt out only for a fault's text, so
// that a check without faults and without a listing makes no text per page or entry.
struct Place {
  enum Kind : std::uint8_t { kRoot, kLeftmostChild, kItem, kItemChild };
  Kind kind = kRoot;
  std::int32_t page = 0;
  int item = 0;

  std::string Text() const {
    if (kind == kRoot) return "header: root";
    std::string text = "page " + std::to_string(page);
    if (kind == kLeftmostChild) return text + " leftmost child";
    text += " item " + std::to_string(item);
    return kind == kItemChild ? text + " child" : text;
  }
};

class IndexChecker : public Checker {
 public:
  IndexChecker(std::string_view bytes, int k, bool dups, KeyedListing listing)
      : Checker(bytes, IndexRecordLength(k)), k_(k), dups_(dups), listing_(listing) {}

  void Run() {
    if (!ReadFrame(listing_, "root", kEngineIndexLengthMismatch)) return Finish();
    if (listing_ != KeyedListing::None)
      out.listing += "index: key length " + std::to_string(k_) + ", duplicates " +
                     (dups_ ? "allowed" : "not allowed") + "\n";
    if (records_ - 1 > kLargestPageNumber)
      Fault("holds " + std::to_string(records_ - 1) + " pages, more than " +
            std::to_string(kLargestPageNumber));
    WalkFreeChain();
    if (third_ != 0) Walk(third_, 1, Place{});
    for (std::int64_t p = 1; p < records_; ++p)
      if (state_[p] == kUnseen)
        Fault("page " + std::to_string(p) + " is neither in the tree nor on the free chain");
    if (listing_ != KeyedListing::None)
      out.listing += "entries: " + std::to_string(out.entries) + ", height " +
                     std::to_string(out.height) + "\n";
    Finish();
  }

 private:
  // Checks page p, reached from `from` at `level` (the root is 1), and the subtree below it: each
  // page in the file, reached once, off the free chain, at most kPathEntries levels down, with
  // kPageOrder to kItemsPerPage items (the root from 1), its children all 0 (a leaf; every leaf at
  // one level) or none; the entries go to Entry in key order. A page too deep or with an item
  // count outside the limits is named and not looked into, which also bounds the recursion.
  void Walk(std::int32_t p, int level, const Place& from) {
    if (p < 1 || p >= records_) {
      Fault(from.Text() + ": page " + std::to_string(p) + " outside the file");
      return;
    }
    auto name = [p] { return "page " + std::to_string(p); };
    if (state_[p] == kInTree) {
      Fault(name() + " reached a second time, from " + from.Text());
      return;
    }
    if (state_[p] == kFree) Fault(name() + " is in the tree and on the free chain");
    state_[p] = kInTree;
    if (p > kLargestPageNumber)
      Fault(name() + " lies past page " + std::to_string(kLargestPageNumber));
    if (level > kPathEntries) {
      Fault(name() + ": level " + std::to_string(level) + ", deeper than " +
            std::to_string(kPathEntries) + " levels");
      return;
    }
    out.height = std::max(out.height, level);
    const std::uint8_t* page = Record(p);
    int n = page[kPageCount];
    if (n < 1 || n > kItemsPerPage) {
      Fault(name() + ": item count " + std::to_string(n) + " outside 1 to " +
            std::to_string(kItemsPerPage));
      return;
    }
    if (level > 1 && n < kPageOrder)
      Fault(name() + ": " + std::to_string(n) + " items, fewer than " + std::to_string(kPageOrder) +
            " outside the root");
    const int stride = ItemStride(k_);
    auto itemAt = [&](int i) { return page + ItemOffset(i, stride); };
    auto child = [&](int i) {
      return GetI32Le(i == 0 ? page + kPageLeftmost : itemAt(i) + kItemChild);
    };
    int zeros = 0;
    for (int i = 0; i <= n; ++i) zeros += child(i) == 0;
    bool leaf = zeros == n + 1;
    if (zeros != 0 && !leaf) Fault(name() + ": some children 0, others not");
    if (leaf) {
      if (leafLevel_ == 0) leafLevel_ = level;
      if (leafLevel_ != level)
        Fault(name() + ": leaf at level " + std::to_string(level) + ", other leaves at level " +
              std::to_string(leafLevel_));
    }
    // The page whole first (the listing goes down the tree page by page), then its entries in
    // order with the subtrees between them.
    if (listing_ == KeyedListing::Tree) {
      out.listing +=
          name() + " (level " + std::to_string(level) + "): " + std::to_string(n) + " items, " +
          (leaf ? std::string("leaf") : "leftmost child " + std::to_string(child(0))) + "\n";
      for (int i = 1; i <= n; ++i) {
        const std::uint8_t* item = itemAt(i);
        out.listing += "  " + std::to_string(i) + "  " + Quote(KeyAt(item, nullptr)) + "  record " +
                       std::to_string(GetI32Le(item + kItemRecord)) +
                       (leaf ? std::string() : "  child " + std::to_string(child(i))) + "\n";
      }
    }
    if (child(0) != 0) Walk(child(0), level + 1, Place{Place::kLeftmostChild, p, 0});
    for (int i = 1; i <= n; ++i) {
      const std::uint8_t* item = itemAt(i);
      const Place where{Place::kItem, p, i};
      Entry(KeyAt(item, &where), GetI32Le(item + kItemRecord), where);
      if (child(i) != 0) Walk(child(i), level + 1, Place{Place::kItemChild, p, i});
    }
  }

  // The key of an item, at most K characters of it; a longer length is a fault of `where` when
  // that is given.
  std::string_view KeyAt(const std::uint8_t* item, const Place* where) {
    int len = item[kItemKey];
    if (len > k_) {
      if (where)
        Fault(where->Text() + ": key length " + std::to_string(len) + " above " +
              std::to_string(k_));
      len = k_;
    }
    return {reinterpret_cast<const char*>(item + kItemKey + 1), static_cast<std::size_t>(len)};
  }

  // key points into the file's bytes, which outlive the check.
  void Entry(std::string_view key, std::int32_t rec, const Place& where) {
    ++out.entries;
    out.records.push_back(rec);
    if (listing_ == KeyedListing::Entries)
      out.listing += Quote(key) + "  " + std::to_string(rec) + "\n";
    if (haveLast_) {
      int c = CompareText(key, lastKey_);
      bool ordered = c > 0 || (dups_ && c == 0 && rec > lastRec_);
      if (!ordered)
        Fault(where.Text() + ": key " + Quote(key) + " record " + std::to_string(rec) +
              (c == 0 && !dups_ ? " repeats" : " does not order after") + " key " +
              Quote(lastKey_) + " record " + std::to_string(lastRec_) + " of " + lastWhere_.Text());
    }
    haveLast_ = true;
    lastKey_ = key;
    lastRec_ = rec;
    lastWhere_ = where;
  }

  int k_;
  bool dups_;
  KeyedListing listing_;
  int leafLevel_ = 0;
  bool haveLast_ = false;
  std::string_view lastKey_;
  std::int32_t lastRec_ = 0;
  Place lastWhere_;
};

}  // namespace

FreeChainCheck CheckFreeChain(std::int32_t head, std::int32_t count, std::int64_t records,
                              const std::function<bool(std::int32_t, std::int32_t&)>& link) {
  FreeChainCheck out;
  std::vector<bool> onChain(static_cast<std::size_t>(records > 0 ? records : 0), false);
  std::int32_t cur = head;
  std::int32_t previous = 0;  // the record whose link led to cur; 0: the header's head
  auto from = [&previous] {
    return previous == 0 ? std::string("header: free chain head")
                         : "free record " + std::to_string(previous) + ": link";
  };
  while (cur != -1) {
    if (cur < 1 || cur >= records) {
      out.faults.push_back(from() + " " + std::to_string(cur) + " is no record of the file");
      return out;
    }
    if (onChain[static_cast<std::size_t>(cur)]) {
      out.faults.push_back(from() + " " + std::to_string(cur) + " closes a loop");
      return out;
    }
    onChain[static_cast<std::size_t>(cur)] = true;
    out.chain.push_back(cur);
    previous = cur;
    if (!link(cur, cur)) {
      out.readFailed = true;
      return out;
    }
  }
  if (out.chain.empty() && count != 0)
    out.notes.push_back("header: free count " + std::to_string(count) +
                        " beside an empty free chain (nothing reads it)");
  else if (static_cast<std::int64_t>(out.chain.size()) != count)
    out.faults.push_back("free chain holds " + std::to_string(out.chain.size()) +
                         " records, header says " + std::to_string(count));
  return out;
}

KeyedCheck CheckIndexFile(std::string_view bytes, int keyLength, bool duplicates,
                          KeyedListing listing) {
  IndexChecker c(bytes, keyLength, duplicates, listing);
  c.Run();
  return std::move(c.out);
}

KeyedCheck CheckDataFile(std::string_view bytes, int recordLength, KeyedListing listing) {
  int length = recordLength;
  if (length == 0 && bytes.size() >= static_cast<std::size_t>(kSmallestRecordLength))
    length = GetU16Le(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kHeaderRecordLength);
  Checker c(bytes, length);
  if (length < kSmallestRecordLength) {
    c.Fault("record length " + std::to_string(length) + " below 14");
    c.Finish();
    return std::move(c.out);
  }
  if (c.ReadFrame(listing, "third word", kEngineDataLengthMismatch)) {
    c.WalkFreeChain();
    for (std::int64_t n = 1; n < c.records_; ++n) {
      std::int32_t status = GetI32Le(c.Record(n) + kRecordStatus);
      if (c.state_[n] != Checker::kFree && status != 0)
        c.Fault("record " + std::to_string(n) + ": status " + std::to_string(status) +
                " but not on the free chain");
    }
  }
  c.Finish();
  return std::move(c.out);
}

}  // namespace kolva
