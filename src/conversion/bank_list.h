// The bank list \WKOLVAD\TDB\bic.txt: the banks the bank file is rebuilt from.
//
// bic.txt, despite its name, holds fixed records of 49 bytes, without header or line ends, in code
// page 1252; the number of entries is the file size divided by 49, rounded down (bytes after the
// last whole entry are ignored):
//   OFFSET  SIZE   FIELD
//   0       1+8    bank code: length byte (0..8), characters, zero filler
//   9       1+11   BIC: length byte (0..11), characters, zero filler
//   21      1+27   bank name: length byte (0..27), characters, zero filler
// The setup reads the bank code and the name; the BIC travels along for the product. A length byte
// that claims more than its field reads as the whole field (record_text.h), so no text is read past
// its field.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/record_text.h"

namespace kolva {

inline constexpr std::string_view kBankListPath = "\\WKOLVAD\\TDB\\bic.txt";
inline constexpr int kBankListEntrySize = 49;

// One entry's texts, in code page 1252.
struct BankListEntry {
  std::string code;
  std::string bic;
  std::string name;
  bool operator==(const BankListEntry&) const = default;
};

// A field of an entry: what it holds (for messages), where it lies and its text in an entry.
struct BankListField {
  const char* what;
  TextField field;
  std::string BankListEntry::*text;
};

inline constexpr BankListField kBankListFields[] = {
    {"bank code", {0, 8}, &BankListEntry::code},
    {"BIC", {9, 11}, &BankListEntry::bic},
    {"bank name", {21, 27}, &BankListEntry::name},
};

using BankListEntryBytes = std::array<std::uint8_t, kBankListEntrySize>;

// The entry's texts; a length byte that claims more than its field reads as the whole field.
BankListEntry DecodeBankListEntry(const BankListEntryBytes& bytes);

// The whole entries of a list, in order; bytes after the last whole entry are ignored.
std::vector<BankListEntry> DecodeBankList(std::string_view bytes);

// The first field of the entry whose length byte claims more than the field holds; nullptr when
// every length byte fits.
const BankListField* OverlongBankListField(const BankListEntryBytes& bytes);

// The entry's 49 bytes: each field's length byte, its characters and zero filler. A text longer
// than its field is cut to the field's width (callers that must not lose characters check the
// lengths against kBankListFields first).
BankListEntryBytes EncodeBankListEntry(const BankListEntry& entry);

// The entries' records one after another: the bytes of a bic.txt.
std::string EncodeBankList(const std::vector<BankListEntry>& entries);

}  // namespace kolva
