// Small utilities used everywhere: numbers as fixed-width text, runs of blanks.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace kolva {

// The decimal digits of value (with "-" when negative), right-aligned with blanks in a field of
// width characters (0..255; 0: no padding). A number longer than width is given whole; the result
// is cut to 20 characters. NumberText(5, 4) == "   5", NumberText(123456, 3) == "123456".
ShortText<20> NumberText(std::int32_t value, int width);

// count blanks (0..255), at most 162.
ShortText<162> Blanks(int count);

}  // namespace kolva
