// Bank file family (unit bankndb): the bank instance, its files and its operations.
#include "conversion/bankndb.h"

#include "conversion/keyed_tree.h"

namespace kolva {

// Keeps one bank record in a shared buffer and moves it between the data file and the index over
// the bank code. Callers fill BankRecord or BankRecordNo, call an operation and find the outcome
// in the same globals, in LastOpOk and in the engine's result. StartBankEngine comes first, then
// CreateBankFiles or OpenBankFiles, then the record operations, and CloseBankFiles last.
KeyedEngine BankEngine(kBankEngineConfig);

DataFileHandle BankDataFile;
IndexFileHandle BankIndex;

std::array<std::uint8_t, kBankRecordSize> BankRecord{};
std::int32_t BankRecordNo = 0;
bool BankFilesOpen = false;

namespace {

constexpr std::int32_t kCreateData = 50001;
constexpr std::int32_t kCreateDataFailed = 50002;
constexpr std::int32_t kCreateIndex = 50003;
constexpr std::int32_t kOpenData = 50009;
constexpr std::int32_t kOpenDataFailed = 50010;
constexpr std::int32_t kOpenIndex = 50011;
constexpr std::int32_t kOpenIndexFailed = 50012;

// The key is a view into BankRecord, not a copy, so the code must be in the buffer before a lookup
// or an insertion.
KeyText BankKey() {
  return KeyText{&BankRecord[kBankCodeField.offset], kBankCodeField.width};
}

}  // namespace

// Call this only with the family's files closed: it clears BankFilesOpen, and CloseBankFiles would
// then leave open files alone.
void StartBankEngine() {
  LastOpOk = true;
  BankEngine.EngineResult = 0;
  InitPageCache(BankEngine, BankEngine.config.startLocation);
  BankFilesOpen = false;
}

void CreateBankFiles() {
  CreateDataFile(BankEngine, BankDataFile, kBankDataPath, kBankRecordSize, kCreateData);
  if (!LastOpOk) ReportEngineError(BankEngine, kCreateDataFailed);
  CreateIndexFile(BankEngine, BankIndex, kBankIndexPath, kBankCodeLength, kCreateIndex, false);
  // Set even when a creation failed, so a caller has to test the handles themselves, as
  // RebuildBankFile does.
  BankFilesOpen = true;
}

void OpenBankFiles() {
  OpenDataFile(BankEngine, BankDataFile, kBankDataPath, kBankRecordSize, kOpenData);
  if (!LastOpOk) ReportEngineError(BankEngine, kOpenDataFailed);
  OpenIndexFile(BankEngine, BankIndex, kBankIndexPath, kBankCodeLength, kOpenIndex, false);
  if (!LastOpOk) ReportEngineError(BankEngine, kOpenIndexFailed);
  BankFilesOpen = true;
}

void CloseBankFiles() {
  if (!BankFilesOpen) return;
  CloseDataFile(BankEngine, BankDataFile, 0);
  CloseIndexFile(BankEngine, BankIndex, 0);
}

void AddBank(std::int32_t recordLoc, std::int32_t keyLoc) {
  LastOpOk = true;
  for (int i = 0; i < 4; ++i) BankRecord[i] = 0;
  // The append comes first because the index entry needs the record number it yields. When the
  // code is already in the index, the appended record stays.
  AppendRecord(BankEngine, BankDataFile, BankRecordNo, BankRecord.data(), recordLoc);
  // Record 0 is the header: a key must never lead there.
  if (BankRecordNo == 0) return;
  InsertKey(BankEngine, BankIndex, BankRecordNo, BankKey(), keyLoc);
  if (!LastOpOk) ReportEngineError(BankEngine, keyLoc);
}

void LookupBank(std::int32_t loc) {
  LookupKey(BankEngine, BankIndex, BankRecordNo, BankKey(), loc);
}

void ReadBank(std::int32_t loc) {
  ReadRecordAt(BankEngine, BankDataFile, BankRecordNo, BankRecord.data(), loc);
}

// Writes the whole buffer, so a caller changing one field reads the record with ReadBank first to
// keep the others.
void WriteBank(std::int32_t loc) {
  WriteRecordAt(BankEngine, BankDataFile, BankRecordNo, BankRecord.data(), loc);
}

}  // namespace kolva
