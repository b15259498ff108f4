// Decoding and encoding of the bank list's entries.
#include "conversion/bank_list.h"

#include <cstddef>

namespace kolva {

// Turns 49-byte list records into entries of three strings and back. Both directions run over
// kBankListFields, which pairs a field's place in the record with its member in BankListEntry. The
// list functions work record by record through the single-entry ones, and no state is kept between
// calls.
BankListEntry DecodeBankListEntry(const BankListEntryBytes& bytes) {
  BankListEntry entry;
  for (const BankListField& f : kBankListFields) entry.*f.text = FieldText(bytes, f.field).str();
  return entry;
}

std::vector<BankListEntry> DecodeBankList(std::string_view bytes) {
  std::vector<BankListEntry> entries;
  BankListEntryBytes record{};
  // at moves in whole records and never passes bytes.size(), so the unsigned subtraction cannot
  // wrap. 100 bytes give records at 0 and 49; the last 2 bytes are left.
  for (std::size_t at = 0; bytes.size() - at >= record.size(); at += record.size()) {
    for (std::size_t i = 0; i < record.size(); ++i)
      record[i] = static_cast<std::uint8_t>(bytes[at + i]);
    entries.push_back(DecodeBankListEntry(record));
  }
  return entries;
}

const BankListField* OverlongBankListField(const BankListEntryBytes& bytes) {
  for (const BankListField& f : kBankListFields)
    if (bytes[static_cast<std::size_t>(f.field.offset)] > f.field.width) return &f;
  return nullptr;
}

BankListEntryBytes EncodeBankListEntry(const BankListEntry& entry) {
  BankListEntryBytes bytes{};
  for (const BankListField& f : kBankListFields) SetFieldText(bytes, f.field, entry.*f.text);
  return bytes;
}

std::string EncodeBankList(const std::vector<BankListEntry>& entries) {
  std::string out;
  out.reserve(entries.size() * kBankListEntrySize);
  for (const BankListEntry& entry : entries) {
    BankListEntryBytes bytes = EncodeBankListEntry(entry);
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return out;
}

}  // namespace kolva
