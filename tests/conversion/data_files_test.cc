// The product's data files: the record size and kind a set stores each of them with, found by
// name in any case, and nothing for any other name.
#include "conversion/data_files.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace kolva::test {
namespace {

TEST(DataFiles, EachProductFileIsFoundInAnyCaseWithItsRecordSize) {
  struct Case {
    const char* name;
    std::size_t recordSize;  // 0: not one of the product's files
    bool keyed;
    std::size_t order;
  } cases[] = {
      {"STAMM.DAT", 3024, false, 0},
      {"stamm.dat", 3024, false, 0},
      {"MITDAT.DAT", 507, true, 1},
      {"Mitdat.Ix1", 481, true, 2},
      {"mitdat.ix2", 187, true, 3},
      {"MITDAT.IX3", 593, true, 4},
      {"bankdat.dat", 52, true, 5},
      {"BANKDAT.IX1", 243, true, 6},
      {"STAMM.$$$", 0, false, 0},
      {"MITDAT.IX4", 0, false, 0},
      {"STAMM.DA", 0, false, 0},
      {"STAMM.DAT ", 0, false, 0},
      {"\\WKOLVAD\\MIT\\STAMM.DAT", 0, false, 0},
      {"", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProductDataFile* file = FindProductDataFile(c.name);
    if (c.recordSize == 0) {
      EXPECT_EQ(file, nullptr);
      continue;
    }
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->recordSize, c.recordSize);
    EXPECT_EQ(file->keyed, c.keyed);
    EXPECT_EQ(static_cast<std::size_t>(file - kProductDataFiles), c.order);
  }
  EXPECT_EQ(std::size(kProductDataFiles), 7u);
}

TEST(DataFiles, PathsLieInTheDataFolder) {
  EXPECT_EQ(DataFilePath(kMasterFileName), "\\WKOLVAD\\MIT\\STAMM.DAT");
  EXPECT_EQ(DataFilePath("STAMM.$$$"), "\\WKOLVAD\\MIT\\STAMM.$$$");
}

}  // namespace
}  // namespace kolva::test
