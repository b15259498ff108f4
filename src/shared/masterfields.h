// The in-memory master record: the product's single record of installation-wide settings and
// state, as the program holds it (its file: conversion/masterrecord.h). The shared services note
// fatal errors in it and follow its signal switch; the setup and the conversion read its data
// version.
//
// Record 0 of "\WKOLVAD\MIT\stamm.dat", 3024 bytes, little-endian and unaligned. Fields known here:
//
//   OFFSET  SIZE  FIELD
//   16      1     LastErrorKind      1 member file, 2 file I/O at a location, 4 internal stop,
//                                    8 bank file
//   19      2     LastErrorCode      result code of the last fatal report (unsigned)
//   31      1     set to 0 by conversion step 1
//   32      1     set to 1 by conversion step 1
//   127     2     set to 0 by conversion step 1
//   129     1     set to 3 by conversion step 4
//   1123    1+4   DataVersion        length byte and characters ("4.71"); 1128 is never touched
//   1129    1     SignalsOn          nonzero: acoustic signals are played
//   1617    4     LastErrorLocation  location code of the last fatal report (signed)
//
// Every other byte belongs to the product and is carried through unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace kolva {

constexpr std::size_t kMasterRecordSize = 3024;
constexpr std::size_t kLastErrorKindOffset = 16;
constexpr std::size_t kLastErrorCodeOffset = 19;
constexpr std::size_t kDataVersionOffset = 1123;
constexpr std::size_t kSignalsOnOffset = 1129;
constexpr std::size_t kLastErrorLocationOffset = 1617;

constexpr std::string_view kCurrentDataVersion = "4.71";

// The in-memory copy of record 0; zero bytes until it is read.
extern std::array<std::uint8_t, kMasterRecordSize> MasterRecord;

// Named fields of the in-memory copy.
std::uint8_t LastErrorKind();
void SetLastErrorKind(std::uint8_t kind);
std::uint16_t LastErrorCode();
void SetLastErrorCode(std::uint16_t code);
std::int32_t LastErrorLocation();
void SetLastErrorLocation(std::int32_t location);
// The stored version text (its length byte may say more than four characters).
Text DataVersion();
// Writes the five bytes 4, "4.71" at 1123..1127; byte 1128 and the rest stay.
void SetCurrentDataVersion();
bool SignalsOn();

}  // namespace kolva
