// Test fixture for the keyed record engine: a drive map in a fresh temporary folder whose drive C
// holds the folder \T, a fresh engine instance with its page cache, and a recording reporter.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/engine_report.h"
#include "conversion/keyed_store.h"
#include "platform/little_endian.h"
#include "support/temp_drive_map.h"

namespace kolva::test {

struct Report {
  std::int32_t location;
  int textNumber;
  int kind;
  int code;
  bool operator==(const Report&) const = default;
};

inline std::vector<Report>& Reports() {
  static std::vector<Report> reports;
  return reports;
}

inline void RecordReport(std::int32_t location, int textNumber, int kind, int code) {
  Reports().push_back(Report{location, textNumber, kind, code});
}

inline std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << "{loc " << r.location << ", text " << r.textNumber << ", kind " << r.kind
            << ", code " << r.code << "}";
}

// The four bytes at `at` (checked to lie in b).
inline std::int32_t I32(const std::vector<std::uint8_t>& b, std::size_t at) {
  (void)b.at(at + 3);
  return GetI32Le(b.data() + at);
}

inline void PutI32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
  (void)b.at(at + 3);
  PutI32Le(b.data() + at, v);
}

// A header record of length l: free head, free count, third word, l, zeros (cut to l bytes).
inline std::vector<std::uint8_t> HeaderRecord(int l, std::int32_t head, std::int32_t count,
                                              std::int32_t third) {
  std::vector<std::uint8_t> r(static_cast<std::size_t>(std::max(l, kSmallestRecordLength)), 0);
  PutI32(r, kHeaderFreeHead, head);
  PutI32(r, kHeaderFreeCount, count);
  PutI32(r, kHeaderThirdWord, third);
  PutU16Le(&r[kHeaderRecordLength], static_cast<std::uint16_t>(l));
  r.resize(static_cast<std::size_t>(l));
  return r;
}

// One index page of key length k in file form: items are (key, record, child).
struct TestItem {
  std::string key;
  std::int32_t record;
  std::int32_t child;
};

inline std::vector<std::uint8_t> PageRecord(int k, std::int32_t leftmost,
                                            const std::vector<TestItem>& items, int count = -1) {
  std::vector<std::uint8_t> r(static_cast<std::size_t>(IndexRecordLength(k)), 0);
  r[kPageCount] = static_cast<std::uint8_t>(count >= 0 ? count : static_cast<int>(items.size()));
  PutI32(r, kPageLeftmost, leftmost);
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto at = static_cast<std::size_t>(ItemOffset(static_cast<int>(i) + 1, ItemStride(k)));
    PutI32(r, at + kItemRecord, items[i].record);
    PutI32(r, at + kItemChild, items[i].child);
    r[at + kItemKey] = static_cast<std::uint8_t>(items[i].key.size());
    std::memcpy(&r[at + kItemKey + 1], items[i].key.data(), items[i].key.size());
  }
  return r;
}

class KeyedTest : public ::testing::Test {
 public:
  explicit KeyedTest(const EngineConfig& config) : engine(config) {}

  void SetUp() override {
    ASSERT_EQ(mkdir(map.Host('c', "T").c_str(), 0755), 0);
    Reports().clear();
    SetFileErrorReporter(RecordReport);
    InitPageCache(engine, 2711);
    ASSERT_EQ(engine.EngineResult, 0);
  }

  // Host path of a file in C:\T.
  std::string Host(const std::string& name) const { return map.Host('c', "T/" + name); }
  static std::string Win(const std::string& name) { return "C:\\T\\" + name; }

  std::vector<std::uint8_t> Bytes(const std::string& name) const {
    std::string bytes = ReadHostFile(Host(name));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }

  void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    WriteHostFile(Host(name), std::string(bytes.begin(), bytes.end()));
  }

  // Writes a file of records.
  void WriteRecords(const std::string& name,
                    const std::vector<std::vector<std::uint8_t>>& records) const {
    std::vector<std::uint8_t> all;
    for (const auto& r : records) all.insert(all.end(), r.begin(), r.end());
    WriteBytes(name, all);
  }

  TempDriveMap map;
  KeyedEngine engine;
};

}  // namespace kolva::test
