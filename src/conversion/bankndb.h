// Bank file family (unit bankndb): the bank instance of the keyed record engine, its files, the
// record buffer and the operations of the bank list rebuild and the conversion.
//
// Files on the installation drive (no drive letter):
//   \WKOLVAD\MIT\bankdat.dat   data, records of 52 bytes
//   \WKOLVAD\MIT\bankdat.ix1   index over the bank code, K = 8, unique
//
// BankRecord:
//   OFFSET  SIZE   FIELD
//   0       4      status: 0, a record in use (keyed_store.h)
//   4       1+8    bank code: the key of bankdat.ix1
//   13      1+27   bank name
//   41      1      in-use flag: 1 when a member record carries the code, 0 for list entries only
//   42      10     not used here; zero in every record this program writes
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "conversion/keyed_store.h"
#include "conversion/record_text.h"

namespace kolva {

// Bank records of up to 52 bytes, keys of up to 8 characters; reported as file text T 9939, error
// kind 8; started at location 2711.
inline constexpr EngineConfig kBankEngineConfig{52, 8, 9939, 8, 2711};

inline constexpr int kBankRecordSize = 52;
inline constexpr int kBankCodeLength = 8;

inline constexpr std::string_view kBankDataPath = "\\WKOLVAD\\MIT\\bankdat.dat";
inline constexpr std::string_view kBankIndexPath = "\\WKOLVAD\\MIT\\bankdat.ix1";

inline constexpr TextField kBankCodeField{4, kBankCodeLength};
inline constexpr TextField kBankNameField{13, 27};
inline constexpr int kBankInUseOffset = 41;

// The bank instance: its result code, header buffer and page cache.
extern KeyedEngine BankEngine;

extern DataFileHandle BankDataFile;
extern IndexFileHandle BankIndex;

// The shared record buffer of the family (zero at program start) and its record number.
extern std::array<std::uint8_t, kBankRecordSize> BankRecord;
extern std::int32_t BankRecordNo;

// Set when the family's files were created or opened; CloseBankFiles acts only when it is set.
extern bool BankFilesOpen;

// LastOpOk := true; EngineResult := 0; InitPageCache at 2711; BankFilesOpen := false.
void StartBankEngine();
// Creates (or empties) bankdat.dat at 50001 (a failure reported at 50002) and bankdat.ix1 at
// 50003; BankFilesOpen := true.
void CreateBankFiles();
// Opens bankdat.dat (50009, a failure reported at 50010) and bankdat.ix1 (50011/50012);
// BankFilesOpen := true.
void OpenBankFiles();
// When BankFilesOpen: closes the data file, then the index (its pages written), location 0.
void CloseBankFiles();
// Appends BankRecord (status 0) at recordLoc into BankRecordNo and inserts its code at keyLoc; a
// code already in the index is reported at keyLoc with the current EngineResult. No key is
// inserted for a record that got no record number (reported at recordLoc).
void AddBank(std::int32_t recordLoc, std::int32_t keyLoc);
// Looks up the bank code of BankRecord (cut to 8 characters in BankRecord itself): LastOpOk and
// BankRecordNo.
void LookupBank(std::int32_t loc);
// Record BankRecordNo into BankRecord, and back.
void ReadBank(std::int32_t loc);
void WriteBank(std::int32_t loc);

}  // namespace kolva
