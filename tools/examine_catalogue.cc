// kolva-tool inspect catalogue FILE: the records of text.txt by category, checked as the program
// reads them and against the texts the program asks for.
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "examine.h"
#include "shared/catalogue.h"
#include "shared/catalogue_file.h"
#include "tool.h"

namespace kolva::tool {

// Loads a whole message catalogue and checks its records in file order, collecting per category
// the record count and the numbers seen. The categories must come in the order of
// kCatalogueCategories, which the loop follows with the highest category met so far. When all
// records are filed, the collected numbers are compared with the texts the program asks for, and a
// table is printed even if there were faults. Faults do not stop the checks; they make the exit
// status 1.
int InspectCatalogue(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: kolva-tool inspect catalogue FILE\n", stderr);
    return 2;
  }
  const std::string& path = args[0];
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(path, "cannot be read");
  std::string bytes(std::istreambuf_iterator<char>(in), {});

  int faults = 0;
  auto fault = [&](std::size_t offset, const std::string& what) {
    Fail(path, "offset " + std::to_string(offset) + ": " + what);
    ++faults;
  };
  // The fault is placed where the incomplete record begins: with 94-byte records a file of 200
  // bytes has 2 whole ones and 12 stray bytes at offset 188.
  if (bytes.size() % kCatalogueRecordSize != 0)
    fault(bytes.size() - bytes.size() % kCatalogueRecordSize,
          "a partial record of " + std::to_string(bytes.size() % kCatalogueRecordSize) +
              " bytes (the load fails there)");
  std::size_t records = bytes.size() / kCatalogueRecordSize;
  if (records > kTextIndexMax)
    fault(kTextIndexMax * kCatalogueRecordSize,
          std::to_string(records) + " records, more than the 5000 the program indexes");

  // The set is sorted and free of duplicates, so its ends are the lowest and highest number and a
  // failed insert reveals a repeated one.
  struct Category {
    std::size_t count = 0;
    std::set<std::uint16_t> numbers;
  };
  // Indexed by the result of CategoryOf: 1 to 7 for the known letters. Slot 0 stays empty because
  // records of unknown category are skipped.
  std::array<Category, 8> categories;
  int lastCategory = 0;
  std::string order;
  for (std::size_t r = 0; r < records; ++r) {
    std::size_t at = r * kCatalogueRecordSize;
    const auto* rec = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
    CatalogueRecord decoded;
    DecodeCatalogueRecord(rec, decoded);
    int cat = CategoryOf(decoded.letter);
    if (cat == 0) {
      fault(at, "unknown category byte " + std::to_string(rec[0]));
      continue;
    }
    // A step back leaves lastCategory and order alone. Categories met as 1, 3, 2 give a fault at
    // the third record and another below, since order then lacks the second letter.
    if (cat < lastCategory) {
      fault(at, std::string("category ") + decoded.letter + " after " +
                    kCatalogueCategories[lastCategory - 1] + " (the program files it under " +
                    kCatalogueCategories[lastCategory - 1] + ", where it is never found)");
    } else if (cat > lastCategory) {
      order += decoded.letter;
      lastCategory = cat;
    }
    if (rec[3] > kCatalogueTextMax)
      fault(at, "length byte " + std::to_string(rec[3]) + " above 90 (read as 90)");
    if (!categories[cat].numbers.insert(decoded.number).second)
      fault(at, "duplicate " + std::string(1, decoded.letter) + " " +
                    std::to_string(decoded.number) + " (only the first is ever found)");
    // Duplicates and misplaced records are included, so the count can exceed the size of the set.
    ++categories[cat].count;
  }
  if (order != kCatalogueCategories)
    fault(0, "categories " + order + ", the program needs exactly " +
                 std::string(kCatalogueCategories));
  // These faults carry offset 0 because a missing text has no place in the file.
  for (const TextRef& t : RequiredCatalogueTexts()) {
    int cat = CategoryOf(t.letter);
    if (categories[cat].numbers.count(t.number) == 0)
      fault(0, std::string("missing ") + t.letter + " " + std::to_string(t.number) +
                   ", which the program asks for");
  }

  std::printf("%s: %zu records of 94 bytes\n", path.c_str(), records);
  for (int cat = 1; cat <= 7; ++cat) {
    const Category& c = categories[cat];
    std::printf("  %c  %5zu", kCatalogueCategories[cat - 1], c.count);
    if (!c.numbers.empty())
      std::printf("  numbers %u..%u", *c.numbers.begin(), *c.numbers.rbegin());
    std::printf("\n");
  }
  return faults == 0 ? 0 : 1;
}

}  // namespace kolva::tool
