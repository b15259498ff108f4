// Builds keyed record files with the engine itself, for the maker's tools (kolva-tool mkdata) and
// the tests: a new data file whose records are appended in order (record numbers 1, 2, ...) and
// new index files whose entries are inserted one at a time. The program itself never builds
// member files; this is how the product would have written them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/keyed_store.h"

namespace kolva {

class KeyedFileBuilder {
 public:
  // Starts the instance's page cache anew and creates (or empties) the data file.
  KeyedFileBuilder(KeyedEngine& engine, std::string_view dataPath, int recordLength);
  ~KeyedFileBuilder();
  KeyedFileBuilder(const KeyedFileBuilder&) = delete;
  KeyedFileBuilder& operator=(const KeyedFileBuilder&) = delete;

  // Creates (or empties) an index file; returns its number for Insert.
  int AddIndex(std::string_view path, int keyLength, bool duplicates);
  // Appends the record (recordLength bytes; its status is set to 0); returns its record number.
  std::int32_t Append(std::uint8_t* record);
  // Inserts (key, recordNo) into index number index; the key is cut to the index's K.
  void Insert(int index, std::string_view key, std::int32_t recordNo);
  // Writes the index pages and the headers and closes every file. True when every step succeeded.
  bool Finish();

  // The first failure, as "PATH: WHAT" ("" while none).
  const std::string& Error() const { return error_; }

 private:
  void Check(std::string_view path, const char* step);

  KeyedEngine& engine_;
  std::string dataPath_;
  DataFileHandle data_;
  std::vector<std::unique_ptr<IndexFileHandle>> indexes_;
  std::vector<std::string> indexPaths_;
  bool finished_ = false;
  std::string error_;
};

}  // namespace kolva
