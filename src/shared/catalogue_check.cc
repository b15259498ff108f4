// Full check of a message catalogue: the load and the lookups followed record by record.
#include "shared/catalogue_check.h"

#include "shared/catalogue.h"
#include "shared/catalogue_file.h"

namespace kolva {
namespace {

// A category letter for people: the letter, or its byte value when it is no printable ASCII.
std::string LetterName(char letter) {
  auto u = static_cast<unsigned char>(letter);
  if (u > 0x20 && u < 0x7F) return std::string(1, letter);
  return "byte " + std::to_string(u);
}

// A category as the load meets it: a letter above every letter before it opens it.
struct MetCategory {
  char letter;
  std::vector<std::size_t> records;  // in file order
};

}  // namespace

CatalogueCheck CheckCatalogue(std::string_view bytes) {
  CatalogueCheck c;
  auto fault = [&c](std::size_t offset, std::string what) {
    c.faults.push_back({offset, std::move(what)});
  };
  auto note = [&c](std::size_t offset, std::string what) {
    c.notes.push_back({offset, std::move(what)});
  };
  const std::size_t rest = bytes.size() % kCatalogueRecordSize;
  c.records = bytes.size() / kCatalogueRecordSize;
  std::vector<CatalogueRecord> recs(c.records);
  for (std::size_t r = 0; r < c.records; ++r)
    DecodeCatalogueRecord(
        reinterpret_cast<const std::uint8_t*>(bytes.data() + r * kCatalogueRecordSize), recs[r]);
  auto offsetOf = [](std::size_t r) { return r * kCatalogueRecordSize; };

  // The load: categories opened by a rising letter; records before the first belong to none.
  std::vector<MetCategory> met;
  std::vector<int> filedUnder(c.records, -1);  // index into met
  unsigned char lastLetter = 'A';
  for (std::size_t r = 0; r < c.records; ++r) {
    const auto letter = static_cast<unsigned char>(recs[r].letter);
    if (letter > lastLetter) {
      met.push_back({recs[r].letter, {}});
      lastLetter = letter;
    }
    if (!met.empty()) {
      met.back().records.push_back(r);
      filedUnder[r] = static_cast<int>(met.size()) - 1;
    }
    if (static_cast<unsigned char>(bytes[offsetOf(r) + kCatalogueTextOffset]) > kCatalogueTextMax)
      note(offsetOf(r), "length byte " +
                            std::to_string(static_cast<unsigned char>(
                                bytes[offsetOf(r) + kCatalogueTextOffset])) +
                            " above " + std::to_string(kCatalogueTextMax) + " (read as " +
                            std::to_string(kCatalogueTextMax) + ")");
    const int cat = CategoryOf(recs[r].letter);
    if (cat != 0) {
      CatalogueCategoryCount& count = c.categories[cat - 1];
      if (count.records == 0 || recs[r].number < count.lowest) count.lowest = recs[r].number;
      if (count.records == 0 || recs[r].number > count.highest) count.highest = recs[r].number;
      ++count.records;
    }
  }
  // A file of records ends after its last whole record: the load reads no further.
  if (rest != 0)
    note(bytes.size() - rest,
         "a partial record of " + std::to_string(rest) + " bytes after the last (never read)");
  if (c.records > kTextIndexMax)
    fault(offsetOf(kTextIndexMax), std::to_string(c.records) + " records, more than the " +
                                       std::to_string(kTextIndexMax) + " the program indexes");
  std::string order;
  for (const MetCategory& m : met) order += (order.empty() ? "" : " ") + LetterName(m.letter);
  if (met.size() != kCatalogueCategories.size())
    fault(0, "categories " + order + ": the program needs exactly seven, " +
                 std::string(kCatalogueCategories));
  c.loads = c.records <= kTextIndexMax && met.size() == kCatalogueCategories.size();

  // A lookup: the first record of that number in the category the letter names (the n-th met),
  // found when its letter is the one asked for. Returns the record, or c.records for none.
  auto lookup = [&](char letter, std::uint16_t number) {
    const int cat = CategoryOf(letter);
    if (cat == 0 || static_cast<std::size_t>(cat) > met.size()) return c.records;
    for (std::size_t r : met[static_cast<std::size_t>(cat) - 1].records)
      if (recs[r].number == number) return recs[r].letter == letter ? r : c.records;
    return c.records;
  };
  for (std::size_t r = 0; r < c.records; ++r) {
    const CatalogueRecord& rec = recs[r];
    if (lookup(rec.letter, rec.number) == r) continue;
    const std::string name = LetterName(rec.letter) + " " + std::to_string(rec.number);
    const int cat = CategoryOf(rec.letter);
    if (filedUnder[r] < 0) {
      note(offsetOf(r), name + " before the first category (the program files it nowhere)");
    } else if (cat == 0) {
      note(offsetOf(r), "unknown category " + name + " (never found)");
    } else if (filedUnder[r] != cat - 1) {
      const std::string under = LetterName(met[static_cast<std::size_t>(filedUnder[r])].letter);
      note(offsetOf(r), "category " + LetterName(rec.letter) + " after " + under +
                            " (the program files it under " + under + ", where it is never found)");
    } else {
      std::size_t first = r;
      for (std::size_t e : met[static_cast<std::size_t>(filedUnder[r])].records)
        if (recs[e].number == rec.number) {
          first = e;
          break;
        }
      if (recs[first].letter == rec.letter)
        note(offsetOf(r), "duplicate " + name + " (only the first is ever found)");
      else
        note(offsetOf(r), name + " hidden by the record at offset " +
                              std::to_string(offsetOf(first)) + " (never found)");
    }
  }

  for (const TextRef& t : RequiredCatalogueTexts()) {
    bool present = false;
    for (const CatalogueRecord& rec : recs)
      present = present || (rec.letter == t.letter && rec.number == t.number);
    const std::string name = std::string(1, t.letter) + " " + std::to_string(t.number);
    if (!present)
      fault(0, "missing " + name + ", which the program asks for");
    else if (c.loads && lookup(t.letter, t.number) == c.records)
      fault(0, name + ", which the program asks for, is never found where the program looks");
  }
  return c;
}

}  // namespace kolva
