// The member and bank families: the operations of units mitdb and bankndb on their files.
#include <gtest/gtest.h>

#include <filesystem>

#include "conversion/bank_rebuild.h"
#include "conversion/bankndb.h"
#include "conversion/mitdb.h"
#include "conversion_fixture.h"
#include "platform/files.h"

namespace kolva::test {
namespace {

class Families : public ConversionTest {
 protected:
  // The open mode is set after the base set-up, so nothing done there can replace it before a test
  // body runs.
  void SetUp() override {
    ConversionTest::SetUp();
    SetOpenMode(2);
  }
};

// The key is a length byte at 4 followed by its characters from 5. Ten digits go in but the index
// takes eight, so "12345678" finds record 1 and the length byte in the buffer drops from 10 to 8.
TEST_F(Families, LookupBankCutsTheCodeInTheBufferItself) {
  PutBankList({{"12345678", "Bank A"}});
  RebuildBankFile();
  StartBankEngine();
  OpenBankFiles();
  const std::string code = "1234567890";
  BankRecord[4] = static_cast<std::uint8_t>(code.size());
  std::copy(code.begin(), code.end(), &BankRecord[5]);

  LookupBank(0);

  EXPECT_TRUE(LastOpOk);
  EXPECT_EQ(BankRecordNo, 1);
  EXPECT_EQ(BankRecord[4], 8);
  CloseBankFiles();
}

TEST_F(Families, VisitInTheOrderOfTheSecondIndex) {
  // Only records 1 and 3 have an entry in the second index. A001 sorts before B002, so the visit
  // runs 3, 1 and the third step fails.
  PutMembers({{.namePart1 = "Ahrens", .key2 = "B002"},
              {.namePart1 = "Brandt"},
              {.namePart1 = "Claasen", .key2 = "A001"}});
  StartMemberEngine();
  OpenMemberFiles();
  ASSERT_TRUE(LastOpOk);
  MemberRecord.fill(0x5A);

  FirstMember(0);
  // NextMember puts the entry's key into bytes 4..8 and touches nothing else.
  ASSERT_TRUE(LastOpOk);
  EXPECT_EQ(MemberRecordNo, 3);
  // The octal escape ends after three digits, so the A of the key is not drawn into it.
  EXPECT_EQ(std::string(&MemberRecord[4], &MemberRecord[9]), "\004A001");
  EXPECT_TRUE(std::all_of(&MemberRecord[9], MemberRecord.end(), [](auto b) { return b == 0x5A; }));
  // ReadMember replaces the whole buffer with the record as stored.
  ReadMember(0);
  EXPECT_EQ(MemberRecord, StoredMember(3));

  NextMember(0);
  ASSERT_TRUE(LastOpOk);
  EXPECT_EQ(MemberRecordNo, 1);
  NextMember(0);
  EXPECT_FALSE(LastOpOk);
  CloseMemberFiles();
}

TEST_F(Families, FirstMemberOfAnEmptySecondIndexReadsNothing) {
  PutMembers({{.namePart1 = "Ahrens"}});
  StartMemberEngine();
  OpenMemberFiles();
  MemberRecord.fill(0x5A);
  // No record has the number 7 here, so it survives only if the failed call leaves the number
  // alone.
  MemberRecordNo = 7;

  FirstMember(0);

  EXPECT_FALSE(LastOpOk);
  EXPECT_EQ(MemberRecordNo, 7);
  EXPECT_TRUE(
      std::all_of(MemberRecord.begin(), MemberRecord.end(), [](auto b) { return b == 0x5A; }));
  CloseMemberFiles();
}

TEST_F(Families, ClosingTheMemberFilesRewritesEveryHeader) {
  PutMembers({{.namePart1 = "Ahrens", .key2 = "A001"}});
  struct File {
    const char* name;
    std::size_t length;
  } files[] = {{"mitdat.dat", 507}, {"mitdat.ix1", 481}, {"mitdat.ix2", 187}, {"mitdat.ix3", 593}};
  std::map<std::string, std::string> sound;
  for (const File& f : files) {
    sound[f.name] = Get(Mit(f.name));
    std::string bytes = sound[f.name];
    // The header fields fill bytes 0 to 13. The rest of the header record is spoiled up to the
    // file's record length, and only a close that writes the record whole brings back the saved
    // bytes.
    std::fill(bytes.begin() + 14, bytes.begin() + static_cast<std::ptrdiff_t>(f.length), '\xEE');
    drives.Put('c', Mit(f.name), bytes);
  }
  StartMemberEngine();
  OpenMemberFiles();
  CloseMemberFiles();
  for (const File& f : files) EXPECT_EQ(Get(Mit(f.name)), sound[f.name]) << f.name;
}

TEST_F(Families, OpenMemberFilesGoesOnPastAFailure) {
  PutMembers({{.namePart1 = "Ahrens", .key2 = "A001"}});
  std::filesystem::remove(Host(Mit("mitdat.ix1")));
  StartMemberEngine();
  OpenMemberFiles();
  EXPECT_FALSE(LastOpOk);
  EXPECT_TRUE(MemberFilesOpen);
  EXPECT_EQ(Reports(), (std::vector<Report>{{50012, 55, 1, 2}}));
  // The walk goes through the second index, so the missing first one does not matter, and LastOpOk
  // now tells of this call alone.
  FirstMember(0);
  EXPECT_TRUE(LastOpOk);
  EXPECT_EQ(MemberRecordNo, 1);
  CloseMemberFiles();
}

}  // namespace
}  // namespace kolva::test
