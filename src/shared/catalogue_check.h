// Full check of a message catalogue held in memory (format in catalogue_file.h), for the inspector
// and the tests: it follows the program's load and lookups (catalogue.h) and says what they make
// of each record.
//
// Damage (faults): the load refuses the file (more than 5000 records, other than exactly seven
// categories as the load counts them), or a text the program asks for (RequiredCatalogueTexts) is
// never found. Sound, unlike the files the compiler writes (notes): a record no lookup ever finds
// (a letter out of order, an unknown letter, a number already given in its category), a length
// byte above 90 (read as 90), a partial record at the end (the file of records ends after its
// last whole record).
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
  std::vector<CatalogueFault> faults;  // damage, in the order found
  std::vector<CatalogueFault> notes;   // sound deviations, in file order
  std::size_t records = 0;             // whole records
  bool loads = false;                  // the load accepts the file (CatalogueOk)
  // By category E F H I K T U (kCatalogueCategories), each record counted by its letter.
  std::array<CatalogueCategoryCount, 7> categories{};
};

CatalogueCheck CheckCatalogue(std::string_view bytes);

}  // namespace kolva
