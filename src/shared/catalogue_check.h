// Full check of a message catalogue held in memory (format in catalogue_file.h), for the inspector
// and the tests: each fault says what the program's load or lookup would make of it.
//
// Checked: whole records; at most 5000 records (a longer file is not loaded); known category
// letters in the order E F H I K T U, all seven present; length bytes of at most 90; no number
// twice in a category; every text the program asks for (RequiredCatalogueTexts) present.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolva {

struct CatalogueFault {
  std::size_t offset;  // of the record at fault; 0 for faults of the whole file
  std::string what;
};

struct CatalogueCategoryCount {
  std::size_t records = 0;
  std::uint16_t lowest = 0;  // numbers seen, when records > 0
  std::uint16_t highest = 0;
};

struct CatalogueCheck {
  std::vector<CatalogueFault> faults;  // in the order found
  std::size_t records = 0;             // whole records
  // By category E F H I K T U (kCatalogueCategories), each record counted where it lies.
  std::array<CatalogueCategoryCount, 7> categories{};
};

CatalogueCheck CheckCatalogue(std::string_view bytes);

}  // namespace kolva
