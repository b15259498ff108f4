// Full check of a message catalogue: records, categories, numbers and the texts asked for.
#include "shared/catalogue_check.h"

#include <set>

#include "shared/catalogue.h"
#include "shared/catalogue_file.h"

namespace kolva {

// Walks the bytes of a catalogue once, record by record, and collects every fault instead of
// stopping at the first. The walk fills per-category number sets, from which the ranges and the
// missing texts are worked out afterwards.
CatalogueCheck CheckCatalogue(std::string_view bytes) {
  CatalogueCheck c;
  auto fault = [&c](std::size_t offset, std::string what) {
    c.faults.push_back({offset, std::move(what)});
  };
  // A file of 200 bytes leaves a rest of 12, so the fault points at offset 188, where the third
  // record begins.
  if (std::size_t rest = bytes.size() % kCatalogueRecordSize)
    fault(bytes.size() - rest,
          "a partial record of " + std::to_string(rest) + " bytes (the load fails there)");
  c.records = bytes.size() / kCatalogueRecordSize;
  if (c.records > kTextIndexMax)
    fault(kTextIndexMax * kCatalogueRecordSize,
          std::to_string(c.records) + " records, more than the " + std::to_string(kTextIndexMax) +
              " the program indexes");

  // Slot 0 stays empty because records of an unknown category are skipped before they reach a set.
  std::array<std::set<std::uint16_t>, 8> numbers;  // by CategoryOf, 1..7
  int lastCategory = 0;
  std::string order;
  for (std::size_t r = 0; r < c.records; ++r) {
    const std::size_t at = r * kCatalogueRecordSize;
    const auto* rec = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
    CatalogueRecord decoded;
    DecodeCatalogueRecord(rec, decoded);
    const int cat = CategoryOf(decoded.letter);
    if (cat == 0) {
      fault(at, "unknown category byte " + std::to_string(rec[kCatalogueLetterOffset]));
      continue;
    }
    // lastCategory stays at the highest category met, so with E, H, F each F record is a fault
    // filed under H. It is at least 2 here, which keeps the index valid.
    if (cat < lastCategory) {
      const char filedUnder = kCatalogueCategories[lastCategory - 1];
      fault(at, std::string("category ") + decoded.letter + " after " + filedUnder +
                    " (the program files it under " + filedUnder + ", where it is never found)");
    } else if (cat > lastCategory) {
      order += decoded.letter;
      lastCategory = cat;
    }
    if (rec[kCatalogueTextOffset] > kCatalogueTextMax)
      fault(at, "length byte " + std::to_string(rec[kCatalogueTextOffset]) + " above " +
                    std::to_string(kCatalogueTextMax) + " (read as " +
                    std::to_string(kCatalogueTextMax) + ")");
    if (!numbers[cat].insert(decoded.number).second)
      fault(at, "duplicate " + std::string(1, decoded.letter) + " " +
                    std::to_string(decoded.number) + " (only the first is ever found)");
    CatalogueCategoryCount& count = c.categories[cat - 1];
    ++count.records;
  }
  // The sets are sorted, so their ends are the lowest and highest number. Empty ones are skipped
  // because they have no element to read.
  for (int cat = 1; cat <= 7; ++cat) {
    if (numbers[cat].empty()) continue;
    c.categories[cat - 1].lowest = *numbers[cat].begin();
    c.categories[cat - 1].highest = *numbers[cat].rbegin();
  }
  // A letter joins order only when the category rises, so E, H, F gives "EH" and fails the
  // comparison.
  if (order != kCatalogueCategories)
    fault(0, "categories " + order + ", the program needs exactly " +
                 std::string(kCatalogueCategories));
  for (const TextRef& t : RequiredCatalogueTexts())
    if (numbers[CategoryOf(t.letter)].count(t.number) == 0)
      fault(0, std::string("missing ") + t.letter + " " + std::to_string(t.number) +
                   ", which the program asks for");
  return c;
}

}  // namespace kolva
