// Test fixture of the conversion: a drive map whose drives C and D hold \WKOLVAD\MIT and
// \WKOLVAD\TDB (C current, at its root; open mode read-only, as the extraction leaves it), a
// recording reporter for the keyed record files, and builders of the product files the conversion
// reads.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/mitdb.h"
#include "support/keyed_fixture.h"
#include "support/temp_drive_map.h"

namespace kolva::test {

using MemberBytes = std::array<std::uint8_t, kMemberRecordSize>;

// A member as the tests lay it out: status 0, every other byte a pattern of its record number,
// then the fields.
struct TestMember {
  std::string namePart1{};             // text at 9
  std::string namePart2 = "Anna";      // text at 62
  std::uint8_t kind = 3;               // byte 61
  std::string nameText{};              // text at 272
  std::string bankCode{};              // text at 252
  std::string note = "Ehrenmitglied";  // text at 404
  std::optional<std::string> key2{};   // entry of mitdat.ix2; none: not in that index
  // Raw bytes written last (damaged records).
  std::vector<std::pair<int, std::uint8_t>> raw{};
};

// The record of a test member with record number n (old values in 455..490).
MemberBytes MemberRecordOf(const TestMember& m, int n);

struct BankEntryBytes {
  std::string code;
  std::string name;
};

// A 49-byte bank list entry, laid out by hand: each field's length byte and characters, zeros
// elsewhere.
std::string BankListEntry(const std::string& code, const std::string& name,
                          const std::string& bic = "MUSTZZ01XXX");

// A master record of 3024 bytes: byte i holds (i * 7 + 3) mod 256, error fields 0, the version at
// 1123 (its length byte, then its characters).
std::string MasterBytes(const std::string& version);

struct BankRecordView {
  std::string code;
  std::string name;
  std::uint8_t inUse;
  std::vector<std::uint8_t> bytes;  // all 52
};

// The same files with the same bytes; otherwise which file differs, and from which byte on.
::testing::AssertionResult SameFiles(const std::map<std::string, std::string>& got,
                                     const std::map<std::string, std::string>& want);

class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Host path of rel below drive's root; files of \WKOLVAD\MIT by name.
  std::string Host(const std::string& rel, char drive = 'c') const;
  std::string Mit(const std::string& name) const { return "WKOLVAD/MIT/" + name; }

  void PutMaster(const std::string& version, char drive = 'c') const;
  // Builds mitdat.dat and its three indexes with the engine (record numbers 1.. in order).
  void PutMembers(const std::vector<TestMember>& members, char drive = 'c') const;
  void PutBankList(const std::vector<BankEntryBytes>& entries, char drive = 'c') const;
  // Bank files with one record per entry (in-use flag 0), as the product keeps them.
  void PutBankFiles(const std::vector<BankEntryBytes>& banks, char drive = 'c') const;
  // A whole installation of the given version: master record, members, bank list, bank files.
  void PutInstallation(const std::string& version, const std::vector<TestMember>& members,
                       const std::vector<BankEntryBytes>& list, char drive = 'c') const;

  std::string Get(const std::string& rel, char drive = 'c') const { return drives.Get(drive, rel); }
  // Record n (from 1) of mitdat.dat as stored.
  MemberBytes StoredMember(int n, char drive = 'c') const;
  std::vector<BankRecordView> StoredBanks(char drive = 'c') const;
  // Entries of an index file in key order, through the engine: (key, record number).
  std::vector<std::pair<std::string, std::int32_t>> IndexEntries(const std::string& name, int k,
                                                                 bool duplicates,
                                                                 char drive = 'c') const;
  // Every file under the drive's root with its bytes.
  std::map<std::string, std::string> Snapshot(char drive = 'c') const;

  // RunConversion with a hook that records the messages.
  void Convert();

  TempDriveMap drives{"cd"};
  std::vector<std::string> messages;
};

}  // namespace kolva::test
