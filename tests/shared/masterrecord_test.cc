// The master record: its named fields, and the record read and written whole.
#include "conversion/masterrecord.h"

#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/io_result.h"
#include "support/master_layout.h"
#include "support/shared_fixture.h"

namespace kolva {
namespace {

// Both helpers reach the file by its host path, so a test can lay down a file of any length and
// compare the stored bytes without the File calls under test.
class MasterRecordTest : public test::SharedTest {
 protected:
  void PutMaster(const std::string& bytes) const {
    test::WriteHostFile(HostC("WKOLVAD/MIT/stamm.dat"), bytes);
  }
  std::string GetMaster() const { return test::ReadHostFile(HostC("WKOLVAD/MIT/stamm.dat")); }
};

std::string Pattern(std::size_t n, int seed) {
  std::string s(n, '\0');
  // Since 7 is odd, 256 neighbouring bytes all differ, and two seeds below 256 differ at every
  // position, so shifted or mixed-up data shows. Seed 1 starts 1, 8, 15.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return s;
}

TEST_F(MasterRecordTest, NamedFieldsLieAtTheirOffsetsLittleEndian) {
  SetLastErrorKind(8);
  SetLastErrorCode(0x1234);
  SetLastErrorLocation(-2);
  EXPECT_EQ(MasterRecord[test::kMasterErrorKindAt], 8);
  EXPECT_EQ(MasterRecord[test::kMasterErrorCodeAt], 0x34);
  EXPECT_EQ(MasterRecord[20], 0x12);
  EXPECT_EQ(MasterRecord[test::kMasterErrorLocationAt], 0xFE);
  EXPECT_EQ(MasterRecord[1620], 0xFF);
  EXPECT_EQ(LastErrorKind(), 8);
  EXPECT_EQ(LastErrorCode(), 0x1234);
  EXPECT_EQ(LastErrorLocation(), -2);
  EXPECT_FALSE(SignalsOn());
  // Any value but 1 serves here, to show that the flag is not compared with 1.
  MasterRecord[test::kMasterSignalsAt] = 7;
  EXPECT_TRUE(SignalsOn());
}

TEST_F(MasterRecordTest, CurrentVersionWritesFiveBytesAndKeepsTheRest) {
  // The version is a length byte followed by its characters. Six characters reach two bytes beyond
  // "4.71", so the '2' at 1128 and the '3' in the signals byte reveal a write longer than five
  // bytes.
  MasterRecord[test::kMasterVersionAt] = 6;
  std::memcpy(&MasterRecord[1124], "4.5123", 6);
  EXPECT_EQ(DataVersion().str(), "4.5123");
  SetCurrentDataVersion();
  EXPECT_EQ(DataVersion().str(), "4.71");
  EXPECT_EQ(MasterRecord[1128], '2');
  EXPECT_EQ(MasterRecord[test::kMasterSignalsAt], '3');
}

TEST_F(MasterRecordTest, RecordIsReadAndWrittenWholeAndLaterRecordsStay) {
  std::string record0 = Pattern(kMasterRecordSize, 1);
  std::string record1 = Pattern(kMasterRecordSize, 2);
  PutMaster(record0 + record1);
  File f;
  FileOpen(f, kMasterFilePath, kMasterRecordSize);
  ReadMasterRecord(f);
  ASSERT_EQ(IoResult(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MasterRecord.data()), kMasterRecordSize),
            record0);
  SetLastErrorKind(2);
  SetCurrentDataVersion();
  // Reading has moved the file past record 0; without going back, the write would land on record1.
  FileSeek(f, 0);
  WriteMasterRecord(f);
  FileClose(f);
  ASSERT_EQ(IoResult(), 0);
  std::string want = record0;
  want[test::kMasterErrorKindAt] = 2;
  // The literal is split so that the "4" of the version is not read as part of the hex escape for
  // the length byte.
  want.replace(test::kMasterVersionAt, 5,
               std::string("\x04"
                           "4.71"));
  EXPECT_EQ(GetMaster(), want + record1);
}

TEST_F(MasterRecordTest, ShortReadGivesHundredAndLeavesTheRecordAsItWas) {
  // A file of 1200 bytes that holds "4.71" at the version's offset must not pass for current data.
  std::string holdsVersion = Pattern(1200, 4);
  holdsVersion.replace(kDataVersionOffset, 5,
                       std::string("\x04"
                                   "4.71"));
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"one byte short", Pattern(kMasterRecordSize - 1, 3)},
      {"1200 bytes holding 4.71", holdsVersion},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PutMaster(c.file);
    std::string before = Pattern(kMasterRecordSize, 9);
    // Seed 9 differs from the files' seeds at every position, so even a partly copied record would
    // be noticed.
    std::memcpy(MasterRecord.data(), before.data(), kMasterRecordSize);
    File f;
    FileOpen(f, kMasterFilePath, kMasterRecordSize);
    ASSERT_EQ(IoResult(), 0);
    ReadMasterRecord(f);
    EXPECT_EQ(IoResult(), 100);
    FileClose(f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(MasterRecord.data()), kMasterRecordSize),
              before);
  }
}

}  // namespace
}  // namespace kolva
