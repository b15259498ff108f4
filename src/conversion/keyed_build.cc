// Keyed record files built with the engine.
#include "conversion/keyed_build.h"

#include <cstring>

#include "conversion/keyed_tree.h"

namespace kolva {

// Builds a data file and its indexes by driving the engine step by step, with Check after the
// steps to keep the first failure as text. The constructor creates the data file, AddIndex adds
// indexes, Append yields the record numbers that Insert ties to keys, and Finish closes
// everything. A failure does not stop later calls, so callers look at Finish's result or Error.
KeyedFileBuilder::KeyedFileBuilder(KeyedEngine& engine, std::string_view dataPath, int recordLength)
    : engine_(engine), dataPath_(dataPath) {
  engine_.EngineResult = 0;
  InitPageCache(engine_, 0);
  Check(dataPath_, "page cache");
  CreateDataFile(engine_, data_, dataPath_, recordLength, 0);
  Check(dataPath_, "create");
}

KeyedFileBuilder::~KeyedFileBuilder() {
  // Closes the files when the caller did not; a failure found here can no longer be read.
  if (!finished_) Finish();
}

void KeyedFileBuilder::Check(std::string_view path, const char* step) {
  if (engine_.EngineResult != 0 && error_.empty())
    error_ = std::string(path) + ": " + step + " failed, engine result " +
             std::to_string(engine_.EngineResult);
}

int KeyedFileBuilder::AddIndex(std::string_view path, int keyLength, bool duplicates) {
  // Held by pointer, so a handle keeps its address when the vector grows.
  indexes_.push_back(std::make_unique<IndexFileHandle>());
  indexPaths_.emplace_back(path);
  CreateIndexFile(engine_, *indexes_.back(), path, keyLength, 0, duplicates);
  Check(path, "create");
  return static_cast<int>(indexes_.size()) - 1;
}

std::int32_t KeyedFileBuilder::Append(std::uint8_t* record) {
  // The status is cleared in the caller's own buffer.
  std::memset(record, 0, 4);
  std::int32_t n = 0;
  LastOpOk = true;
  AppendRecord(engine_, data_, n, record, 0);
  if (n == 0 && error_.empty()) error_ = dataPath_ + ": no record number to append at";
  Check(dataPath_, "append");
  return n;
}

void KeyedFileBuilder::Insert(int index, std::string_view key, std::int32_t recordNo) {
  std::uint8_t bytes[256] = {};
  // The length must fit one byte: a 300-character key goes in as its first 255 characters, filling
  // the 256-byte buffer with its length byte.
  std::size_t length = key.size() < 255 ? key.size() : 255;
  bytes[0] = static_cast<std::uint8_t>(length);
  std::memcpy(bytes + 1, key.data(), length);
  // Cleared so that a failed insertion with result 0 can be told from an engine fault: it means
  // the entry is already there.
  engine_.EngineResult = 0;
  InsertKey(engine_, *indexes_[static_cast<std::size_t>(index)], recordNo, KeyText{bytes, 255}, 0);
  if (!LastOpOk && engine_.EngineResult == 0 && error_.empty())
    error_ = indexPaths_[static_cast<std::size_t>(index)] + ": entry for record " +
             std::to_string(recordNo) + " already present";
  Check(indexPaths_[static_cast<std::size_t>(index)], "insert");
}

bool KeyedFileBuilder::Finish() {
  // Set before closing, so the destructor does not close the files again.
  finished_ = true;
  CloseDataFile(engine_, data_, 0);
  Check(dataPath_, "close");
  for (std::size_t i = 0; i < indexes_.size(); ++i) {
    CloseIndexFile(engine_, *indexes_[i], 0);
    Check(indexPaths_[i], "close");
  }
  return error_.empty();
}

}  // namespace kolva
