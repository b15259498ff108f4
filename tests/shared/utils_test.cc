/*
 * Checks the number and blank helpers of shared/utils.h at their limits: zero and oversized
 * widths, the ends of the 32-bit range, and counts above the capacity.
 */
#include "shared/utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace kolva {
namespace {

TEST(NumberText, RightAlignsAndNeverCutsToTheWidth) {
  // The width is only a minimum, but 20 characters is a hard limit that keeps the left end.
  struct Case {
    std::int32_t value;
    int width;
    const char* want;
  } cases[] = {
      {5, 4, "   5"},
      {-12, 4, " -12"},
      {123456, 3, "123456"},
      {42, 0, "42"},
      {0, 0, "0"},
      {-7, 1, "-7"},
      {INT32_MIN, 0, "-2147483648"},
      {INT32_MAX, 11, " 2147483647"},
      {1, 20, "                   1"},
      {1, 25, "                    "},  // cut to 20 characters: the digit falls off
      {-3, 255, "                    "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberText(c.value, c.width).str(), c.want) << c.value << " in " << c.width;
}

TEST(Blanks, GivesCountBlanksUpTo162) {
  EXPECT_EQ(Blanks(0).str(), "");
  EXPECT_EQ(Blanks(3).str(), "   ");
  // 162 is the last count given in full.
  EXPECT_EQ(Blanks(162).str(), std::string(162, ' '));
  EXPECT_EQ(Blanks(200).str(), std::string(162, ' '));
  EXPECT_EQ(Blanks(255).size(), 162u);
}

}  // namespace
}  // namespace kolva
