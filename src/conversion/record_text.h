// Text fields of fixed records: a length byte followed by the characters the field can hold.
//
// Reading takes min(length byte, width) characters, so a length byte that claims more than its
// field never leads past the field (or the record). Storing writes the length byte and the
// characters and leaves the bytes after them as they were, as the product's run-time library
// copies only the text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace kolva {

// A text field of a record: its offset (the length byte) and the characters it can hold.
struct TextField {
  int offset;
  int width;
};

template <std::size_t N>
Text FieldText(const std::array<std::uint8_t, N>& record, TextField field) {
  int length = record[field.offset] < field.width ? record[field.offset] : field.width;
  return Text(std::string_view(reinterpret_cast<const char*>(&record[field.offset + 1]),
                               static_cast<std::size_t>(length)));
}

template <std::size_t N>
void SetFieldText(std::array<std::uint8_t, N>& record, TextField field, std::string_view text) {
  std::size_t length = text.size() < static_cast<std::size_t>(field.width)
                           ? text.size()
                           : static_cast<std::size_t>(field.width);
  record[field.offset] = static_cast<std::uint8_t>(length);
  for (std::size_t i = 0; i < length; ++i)
    record[field.offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
}

}  // namespace kolva
