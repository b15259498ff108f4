// The bank file rebuilt from the bank list.
#include "conversion/bank_rebuild.h"

#include <cstdint>

#include "conversion/bankndb.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/globals.h"

namespace kolva {
namespace {

constexpr std::int32_t kAddRecordLoc = 1;
constexpr std::int32_t kAddKeyLoc = 2;

// A bank record holds a list entry's code and name whole.
static_assert(kBankListFields[0].field.width == kBankCodeField.width &&
              kBankListFields[2].field.width == kBankNameField.width);

// The list is only read: opened read-write, a read-only or shared-locked list would count as
// missing after the bank file was emptied.
void OpenBankList(File& list) {
  FileOpenForReading(list, kBankListPath, kBankListEntrySize);
  IoStatus = IoResult();
}

// Reports a fault of the bank list as a fault of the bank files (their text and error kind).
void ReportListFault(int code) {
  BankEngine.EngineResult = static_cast<std::uint16_t>(code);
  ReportEngineError(BankEngine, kBankListReadLoc);
  BankEngine.EngineResult = 0;
}

// Reads the entry at the current position, a second time when the first read fails. False when
// both failed (the result of the second is in IoStatus); the position is then past the entry.
bool ReadEntry(File& list, BankListEntryBytes& entry) {
  const std::int64_t position = FilePos(list);
  ClearIoResult();
  for (int attempt = 0; attempt < 2; ++attempt) {
    FileSeek(list, position);
    ClearIoResult();
    FileRead(list, entry.data());
    IoStatus = IoResult();
    if (IoStatus == 0) return true;
  }
  FileSeek(list, position + 1);
  ClearIoResult();
  return false;
}

bool BankFilesUsable() {
  return BankDataFile.file.isOpen() && BankIndex.file.isOpen();
}

// Adds the entry; false when that failed for another reason than a code already in the index.
bool AddEntry(const BankListEntryBytes& bytes) {
  const BankListEntry entry = DecodeBankListEntry(bytes);
  SetFieldText(BankRecord, kBankCodeField, entry.code);
  SetFieldText(BankRecord, kBankNameField, entry.name);
  BankRecord[kBankInUseOffset] = 0;
  BankEngine.EngineResult = 0;
  AddBank(kAddRecordLoc, kAddKeyLoc);
  return BankEngine.EngineResult == 0 && BankRecordNo != 0;
}

}  // namespace

bool RebuildBankFile() {
  StartBankEngine();
  const std::uint64_t lostAtStart = BankEngine.lostWrites;
  CreateBankFiles();
  bool whole = BankFilesUsable();

  File list;
  if (whole) {
    OpenBankList(list);
    if (IoStatus != 0 && IoStatus != 2) {
      ReportListFault(IoStatus);
      whole = false;
    }
  }
  // A list that failed to open has no entries (size and position of a closed file are 0).
  std::int64_t entries = list.isOpen() ? FileSize(list) : 0;
  ClearIoResult();
  BankListEntryBytes entry{};
  while (whole && FilePos(list) < entries) {
    if (!ReadEntry(list, entry)) {
      ReportListFault(IoStatus);
      whole = false;
    } else {
      whole = AddEntry(entry) && BankEngine.lostWrites == lostAtStart;
    }
  }
  ClearIoResult();
  if (list.isOpen()) FileClose(list);
  ClearIoResult();

  CloseBankFiles();
  return whole && BankEngine.lostWrites == lostAtStart;
}

}  // namespace kolva
