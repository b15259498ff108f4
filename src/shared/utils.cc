// Number texts and blanks.
#include "shared/utils.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace kolva {

// Formats numbers and runs of blanks as texts of fixed capacity for messages and captions.
ShortText<20> NumberText(std::int32_t value, int width) {
  char digits[16];
  // The longest value, -2147483648, takes 11 characters, so 16 are enough and ec needs no check.
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  std::size_t len = static_cast<std::size_t>(end - digits);
  // In width 4, 12 gets two blanks and 12345 none.
  std::size_t pad = width > 0 && static_cast<std::size_t>(width) > len ? width - len : 0;
  std::string s(pad, ' ');
  s.append(digits, len);
  return ShortText<20>(s);
}

ShortText<162> Blanks(int count) {
  static const std::string kBlanks(162, ' ');
  // A negative count gives an empty text, one above 162 gives 162 blanks.
  return ShortText<162>(std::string_view(kBlanks).substr(0, std::clamp(count, 0, 162)));
}

}  // namespace kolva
