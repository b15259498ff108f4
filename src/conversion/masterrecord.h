// The master record file "\WKOLVAD\MIT\stamm.dat": fixed records of 3024 bytes, no header; only
// record 0 is used (its fields: shared/masterfields.h). The record is always read and written
// whole, so every byte this system does not know keeps its value.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files.h"
#include "shared/globals.h"
#include "shared/masterfields.h"

namespace kolva {

constexpr std::string_view kMasterFilePath = "\\WKOLVAD\\MIT\\stamm.dat";
static_assert(kMasterFilePath.starts_with(kProductFolder));

// Location codes of the fatal I/O reports on the master record file.
constexpr std::int32_t kMasterOpenLocation = 1;
constexpr std::int32_t kMasterReadLocation = 2;
constexpr std::int32_t kMasterSeekLocation = 49;
constexpr std::int32_t kMasterWriteLocation = 50;

// Whole-record transfer with a file open on stamm.dat with record length kMasterRecordSize. Both
// leave their result code pending for the caller's CheckIo.
// Reads the record at the current position (record 0 right after opening) into MasterRecord; a
// short or failed read leaves MasterRecord as it was.
void ReadMasterRecord(File& f);
// Writes all of MasterRecord at the current position (the caller positions at record 0 first).
void WriteMasterRecord(File& f);

}  // namespace kolva
