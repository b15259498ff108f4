// The bank file rebuilt from the bank list.
#include "conversion/bank_rebuild.h"

#include <array>
#include <cstdint>

#include "conversion/bankndb.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/globals.h"

namespace kolva {
namespace {

constexpr std::int32_t kAddRecordLoc = 1;
constexpr std::int32_t kAddKeyLoc = 2;

constexpr TextField kEntryCodeField{0, kBankCodeLength};
constexpr TextField kEntryNameField{21, 27};

using BankListEntry = std::array<std::uint8_t, kBankListEntrySize>;

// The list is only read: opened read-write, a read-only or shared-locked list would count as
// missing after the bank file was emptied.
void OpenBankListReadOnly(File& list) {
  int mode = GetOpenMode();
  SetOpenMode(0);
  FileOpen(list, kBankListPath, kBankListEntrySize);
  SetOpenMode(mode);
  IoStatus = IoResult();
}

}  // namespace

void RebuildBankFile() {
  StartBankEngine();
  CreateBankFiles();

  File list;
  OpenBankListReadOnly(list);
  // A list that failed to open has no entries (size and position of a closed file are 0).
  std::int64_t entries = FileSize(list);
  ClearIoResult();
  BankListEntry entry{};
  for (std::int64_t position = FilePos(list); position < entries; position = FilePos(list)) {
    FileRead(list, entry.data());
    IoStatus = IoResult();
    // A failed read leaves the position where it was: move on, or a lasting fault would read the
    // same entry for ever.
    if (FilePos(list) == position) {
      FileSeek(list, position + 1);
      ClearIoResult();
    }
    SetFieldText(BankRecord, kBankCodeField, FieldText(entry, kEntryCodeField));
    SetFieldText(BankRecord, kBankNameField, FieldText(entry, kEntryNameField));
    BankRecord[kBankInUseOffset] = 0;
    AddBank(kAddRecordLoc, kAddKeyLoc);
  }
  ClearIoResult();
  FileClose(list);
  ClearIoResult();

  CloseBankFiles();
}

}  // namespace kolva
