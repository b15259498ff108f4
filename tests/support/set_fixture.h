// Backup sets built in memory for the tests: written by SetWriter from records, or put together by
// hand from stored bytes, so that a test can damage exactly one thing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backup/backupset.h"

namespace kolva::test {

struct SetBytes {
  std::string header;  // the set header file
  std::string data;    // the set data file
};

struct FileRecords {
  std::string storedPath;
  std::uint16_t recordSize = 0;
  bool keyed = false;
  std::vector<std::string> records;  // each recordSize bytes
};

// The set SetWriter writes from files (every call expected to succeed).
SetBytes WriteSet(const std::vector<FileRecords>& files, std::int32_t stamp = 0);

// One block holding the given stored records; count overrides RecordCountInBlock (-1: their
// number).
std::string HandBlock(const std::vector<std::string>& stored, int count = -1);

// A header file of the entries given, FileCount their number unless given.
std::string HandHeader(const std::vector<SetEntry>& entries, std::uint16_t divisor, int count = -1);
SetEntry Entry(const std::string& storedPath, std::uint16_t recordSize, bool keyed,
               std::uint16_t blocks);

// A record of size bytes: the given head, then zeros.
std::string Record(std::size_t size, const std::string& head);
// size random bytes ending in a non-zero byte, from the seed.
std::string RandomRecord(std::size_t size, std::uint32_t seed);

// Big-endian 16-bit value put into bytes at offset, and read from there.
void PutBe16(std::string& bytes, std::size_t offset, std::uint16_t value);
std::uint16_t GetBe16(const std::string& bytes, std::size_t offset);
// Little-endian.
void PutLe16(std::string& bytes, std::size_t offset, std::uint16_t value);

}  // namespace kolva::test
