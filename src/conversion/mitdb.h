// Member file family (unit mitdb): the member instance of the keyed record engine, its files, the
// record buffer and the operations the conversion visits members with.
//
// Files on the installation drive (no drive letter):
//   \WKOLVAD\MIT\mitdat.dat   data, records of 507 bytes
//   \WKOLVAD\MIT\mitdat.ix1   index, K = 25, duplicates allowed (only opened and closed here)
//   \WKOLVAD\MIT\mitdat.ix2   index, K = 4, unique: the order in which members are visited
//   \WKOLVAD\MIT\mitdat.ix3   index, K = 33, duplicates allowed (only opened and closed here)
//
// MemberRecord, the positions this program reads or writes (every other byte is carried through):
//   OFFSET  SIZE   FIELD
//   0       4      status (keyed_store.h)
//   4       1+4    key text of mitdat.ix2; NextMember places each entry's key here
//   9       1+51   text, first part of a composed name text
//   61      1      3: the name text at 272 is composed when it is empty
//   62      1+189  text, second part of a composed name text
//   252     1+19   bank code; length 0 means none; at most its first 8 characters are used
//   272     1+27   name text
//   404     1+50   text copied by conversion step 5 (its first 25 characters)
//   455     1      cleared by conversion step 2
//   456     8      numeric value, zeroed by conversion step 2
//   464     1      cleared by conversion step 3
//   465     1+25   text, target of conversion step 5
// A text field's width runs to the next known position; a length byte that claims more is read as
// the width, so no text is ever read past its field.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "conversion/keyed_store.h"
#include "conversion/record_text.h"

namespace kolva {

// Member records of up to 507 bytes, keys of up to 33 characters; reported as file text T 55,
// error kind 1; started at location 2710.
inline constexpr EngineConfig kMemberEngineConfig{507, 33, 55, 1, 2710};

inline constexpr int kMemberRecordSize = 507;
inline constexpr int kMemberKey1Length = 25;
inline constexpr int kMemberKey2Length = 4;
inline constexpr int kMemberKey3Length = 33;

inline constexpr std::string_view kMemberDataPath = "\\WKOLVAD\\MIT\\mitdat.dat";
inline constexpr std::string_view kMemberIndex1Path = "\\WKOLVAD\\MIT\\mitdat.ix1";
inline constexpr std::string_view kMemberIndex2Path = "\\WKOLVAD\\MIT\\mitdat.ix2";
inline constexpr std::string_view kMemberIndex3Path = "\\WKOLVAD\\MIT\\mitdat.ix3";

inline constexpr TextField kMemberKey2Field{4, kMemberKey2Length};
inline constexpr TextField kMemberNamePart1Field{9, 51};
inline constexpr int kMemberKindOffset = 61;
inline constexpr TextField kMemberNamePart2Field{62, 189};
inline constexpr TextField kMemberBankCodeField{252, 19};
inline constexpr TextField kMemberNameField{272, 27};
inline constexpr TextField kMemberCopySourceField{404, 50};
inline constexpr int kMemberStep2FlagOffset = 455;
inline constexpr int kMemberStep2ValueOffset = 456;
inline constexpr int kMemberStep2ValueSize = 8;
inline constexpr int kMemberStep3FlagOffset = 464;
inline constexpr TextField kMemberCopyTargetField{465, 25};

// The value at kMemberKindOffset that asks for a composed name text.
inline constexpr std::uint8_t kMemberKindComposedName = 3;

// The member instance: its result code, header buffer and page cache.
extern KeyedEngine MemberEngine;

extern DataFileHandle MemberDataFile;
extern IndexFileHandle MemberIndex1;
extern IndexFileHandle MemberIndex2;
extern IndexFileHandle MemberIndex3;

// The shared record buffer of the family (zero at program start) and its record number.
extern std::array<std::uint8_t, kMemberRecordSize> MemberRecord;
extern std::int32_t MemberRecordNo;

// Set when the family's files were opened; CloseMemberFiles acts only when it is set.
extern bool MemberFilesOpen;

// LastOpOk := true; EngineResult := 0; InitPageCache at 2710; MemberFilesOpen := false.
void StartMemberEngine();
// Opens mitdat.dat (50009, a failure reported at 50010) and mitdat.ix1 (50011/50012), .ix2
// (50013/50014) and .ix3 (50015/50016); then MemberFilesOpen := true. A failure leaves LastOpOk
// false after the open; the files that opened stay open.
void OpenMemberFiles();
// When MemberFilesOpen: closes mitdat.dat, then the three indexes, all with location 0.
void CloseMemberFiles();
// Record MemberRecordNo into MemberRecord, and back.
void ReadMember(std::int32_t loc);
void WriteMember(std::int32_t loc);
// The next entry of mitdat.ix2: its record number into MemberRecordNo, its key into bytes 4..8.
void NextMember(std::int32_t loc);
// The first entry of mitdat.ix2.
void FirstMember(std::int32_t loc);

}  // namespace kolva
