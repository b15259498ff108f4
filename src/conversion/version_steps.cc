// The conversion to data version "4.71": decision, steps and the master record written last.
#include "conversion/version_steps.h"

#include <string>

#include "conversion/bank_rebuild.h"
#include "conversion/bankndb.h"
#include "conversion/masterrecord.h"
#include "conversion/member_check.h"
#include "conversion/mitdb.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/fatal.h"
#include "shared/globals.h"

namespace kolva {
namespace {

constexpr std::int32_t kLookupBankLoc = 130007;
constexpr std::int32_t kReadBankLoc = 130008;
constexpr std::int32_t kWriteBankLoc = 130009;
constexpr std::int32_t kAddBankRecordLoc = 130010;
constexpr std::int32_t kAddBankKeyLoc = 130011;

// Member operations of the conversion report nothing.
constexpr std::int32_t kMemberLoc = 0;

constexpr int kReadWriteMode = 2;

// Master record fields set by the steps.
constexpr std::size_t kStep1ZeroWordOffset = 127;
constexpr std::size_t kStep1OneOffset = 32;
constexpr std::size_t kStep1ZeroOffset = 31;
constexpr std::size_t kStep4Offset = 129;
constexpr std::uint8_t kStep4Value = 3;

// A composed name text: the first text, a space when it has at most 25 characters, the second.
constexpr std::size_t kSpaceUpTo = 25;
constexpr std::size_t kCopiedLength = 25;

// One visit of all members in the order of mitdat.ix2. visit(member) runs for each member that was
// read; it writes the member through WriteVisited. A member that could not be read is skipped: the
// buffer still holds the previous member under the new key, and writing it would copy one member
// over another.
class MemberVisit {
 public:
  // False when a member of the visit could not be read or written, or the visit could not open,
  // read the header of, or step through the data file and mitdat.ix2, or a write of the member
  // files failed up to now (closing them included).
  bool complete() const { return complete_ && MemberEngine.lostWrites == lostWritesAtStart_; }

  template <typename Visit>
  void Run(Visit visit) {
    lostWritesAtStart_ = MemberEngine.lostWrites;
    OpenMemberFiles();
    // A file whose header could not be read is open but cannot be walked: mitdat.ix2 would show
    // no members at all.
    if (!MemberDataFile.file.isOpen() || !MemberIndex2.file.isOpen() ||
        !MemberDataFile.headerKnown || !MemberIndex2.headerKnown)
      complete_ = false;
    MemberEngine.EngineResult = 0;
    FirstMember(kMemberLoc);
    while (LastOpOk) {
      ReadMember(kMemberLoc);
      if (MemberEngine.EngineResult != 0) {
        complete_ = false;
      } else {
        visit();
      }
      MemberEngine.EngineResult = 0;
      NextMember(kMemberLoc);
    }
    // The end of the entries leaves the result as it was; a failed index step does not.
    if (MemberEngine.EngineResult != 0) complete_ = false;
  }

  void WriteVisited() {
    WriteMember(kMemberLoc);
    if (MemberEngine.EngineResult != 0) complete_ = false;
  }

 private:
  bool complete_ = true;
  std::uint64_t lostWritesAtStart_ = 0;
};

void ComposeNameText(MemberVisit& visit) {
  if (MemberRecord[kMemberKindOffset] != kMemberKindComposedName) return;
  if (!FieldText(MemberRecord, kMemberNameField).empty()) return;
  Text name = FieldText(MemberRecord, kMemberNamePart1Field);
  if (name.size() <= kSpaceUpTo) name += " ";
  name += FieldText(MemberRecord, kMemberNamePart2Field);
  SetFieldText(MemberRecord, kMemberNameField, name.view());
  visit.WriteVisited();
}

// The member's bank is marked in use; a code the bank file lacks is added with an empty name.
// False when a bank operation failed (reported at its location): the caller then does no more
// bank operations, so that a lasting fault of the bank files is reported once.
bool MarkMemberBank() {
  Text code = FieldText(MemberRecord, kMemberBankCodeField).head(kBankCodeLength);
  if (code.empty()) return true;
  SetFieldText(BankRecord, kBankCodeField, code.view());
  BankEngine.EngineResult = 0;
  LookupBank(kLookupBankLoc);
  if (BankEngine.EngineResult != 0) return false;
  if (LastOpOk) {
    ReadBank(kReadBankLoc);
    if (BankEngine.EngineResult != 0) return false;
    BankRecord[kBankInUseOffset] = 1;
    WriteBank(kWriteBankLoc);
  } else {
    SetFieldText(BankRecord, kBankCodeField, code.view());
    SetFieldText(BankRecord, kBankNameField, "");
    BankRecord[kBankInUseOffset] = 1;
    AddBank(kAddBankRecordLoc, kAddBankKeyLoc);
    // The lookup missed the code: an insertion that finds it present means a damaged index.
    if (!LastOpOk || BankRecordNo == 0) return false;
  }
  return BankEngine.EngineResult == 0;
}

// Set when there are no members (member_check.h): the passes then have nothing to visit.
bool g_noMembers = false;

// What a run converted whole so far: the member files, and the bank list with the bank files.
struct Converted {
  bool members = true;
  bool banks = true;
  bool whole() const { return members && banks; }
};

// A pass of steps 2, 3 or 5: change each member and write it.
template <typename Change>
bool MemberPass(Change change) {
  if (g_noMembers) return true;
  MemberVisit visit;
  visit.Run([&] {
    change();
    visit.WriteVisited();
  });
  CloseMemberFiles();
  return visit.complete();
}

struct ConversionPlan {
  bool current = false;  // V is "4.71": nothing to do
  bool tooOld = false;   // V is older than "4.3"
  bool step[6] = {};     // step[1..5]: the conversion steps that run
};

// Closes the master file; its result is not needed.
void CloseMaster(File& master) {
  FileClose(master);
  ClearIoResult();
}

ConversionPlan PlanConversion(std::string_view version) {
  ConversionPlan plan;
  Text v(version);
  if (v == kCurrentDataVersion) {
    plan.current = true;
    return plan;
  }
  if (v.head(3) < "4.3") {
    plan.tooOld = true;
    return plan;
  }
  plan.step[1] = v <= "4.4";
  int entry = 2;
  if (v == "4.5")
    entry = 3;
  else if (v == "4.51")
    entry = 4;
  else if (v >= "4.7")
    entry = 6;
  else if (v >= "4.6")
    entry = 5;
  else if (v >= "4.5")
    entry = 3;
  for (int s = entry; s <= 5; ++s) plan.step[s] = true;
  return plan;
}

void SetStep1MasterFields() {
  MasterRecord[kStep1ZeroWordOffset] = 0;
  MasterRecord[kStep1ZeroWordOffset + 1] = 0;
  MasterRecord[kStep1OneOffset] = 1;
  MasterRecord[kStep1ZeroOffset] = 0;
}

// The bank part of step 1 is whole when the bank file was rebuilt from the whole list, every
// member's bank was marked or added, and no write of the bank files was lost (closing included);
// otherwise the step is incomplete and the next run rebuilds the bank file.
Converted ConversionStep1() {
  const std::uint64_t bankLostAtStart = BankEngine.lostWrites;
  bool banksWhole = RebuildBankFile();
  if (g_noMembers) {
    SetStep1MasterFields();
    return {true, banksWhole && BankEngine.lostWrites == bankLostAtStart};
  }
  if (banksWhole) {
    OpenBankFiles();
    banksWhole = BankDataFile.file.isOpen() && BankIndex.file.isOpen() &&
                 BankDataFile.headerKnown && BankIndex.headerKnown;
  }
  MemberVisit visit;
  visit.Run([&] {
    ComposeNameText(visit);
    if (banksWhole) banksWhole = MarkMemberBank();
  });
  CloseMemberFiles();
  // Files the rebuild closed are not closed again.
  if (BankDataFile.file.isOpen() || BankIndex.file.isOpen()) CloseBankFiles();
  SetStep1MasterFields();
  banksWhole = banksWhole && BankEngine.lostWrites == bankLostAtStart;
  return {visit.complete(), banksWhole};
}

bool ConversionStep2() {
  return MemberPass([] {
    MemberRecord[kMemberStep2FlagOffset] = 0;
    for (int i = 0; i < kMemberStep2ValueSize; ++i) MemberRecord[kMemberStep2ValueOffset + i] = 0;
  });
}

bool ConversionStep3() {
  return MemberPass([] { MemberRecord[kMemberStep3FlagOffset] = 0; });
}

void ConversionStep4() {
  MasterRecord[kStep4Offset] = kStep4Value;
}

bool ConversionStep5() {
  return MemberPass([] {
    Text copied = FieldText(MemberRecord, kMemberCopySourceField).head(kCopiedLength);
    SetFieldText(MemberRecord, kMemberCopyTargetField, copied.view());
  });
}

}  // namespace

void RunConversion(const ConversionHooks& hooks) {
  SetOpenMode(kReadWriteMode);
  RunOk = true;
  File master;
  FileOpen(master, kMasterFilePath, kMasterRecordSize);
  CheckIo(kMasterOpenLocation);
  ReadMasterRecord(master);
  CheckIo(kMasterReadLocation);

  ConversionPlan plan = PlanConversion(DataVersion().view());
  if (plan.current) {
    CloseMaster(master);
    return;
  }
  if (plan.tooOld) {
    RunOk = false;
    hooks.showMessage(kTooOldMessage);
    CloseMaster(master);
    return;
  }

  StartMemberEngine();
  Converted converted;
  bool damaged = false;
  g_noMembers = false;
  if (plan.step[1] || plan.step[2] || plan.step[3] || plan.step[5]) {
    MemberFilesCheck members = CheckMemberFiles();
    damaged = members.state == MemberFiles::kDamaged;
    g_noMembers = members.state == MemberFiles::kNoMembers;
    // Each pass would report its failed opens again; once says it.
    if (g_noMembers) {
      MemberEngine.EngineResult = members.failedOpenCode;
      ReportEngineError(MemberEngine, members.failedOpenLocation);
      MemberEngine.EngineResult = 0;
    }
    converted.members = members.state == MemberFiles::kSound || g_noMembers;
  }
  // Files that cannot be vouched for are not converted at all. A step left incomplete ends the
  // conversion: the steps after it would meet a lasting fault again and report it once more, and
  // the next run converts from the first step anyway, since every step gives the same files when
  // run again over its own result.
  if (converted.whole() && plan.step[1]) converted = ConversionStep1();
  if (converted.whole() && plan.step[2]) converted.members = ConversionStep2();
  if (converted.whole() && plan.step[3]) converted.members = ConversionStep3();
  if (converted.whole() && plan.step[4]) ConversionStep4();
  if (converted.whole() && plan.step[5]) converted.members = ConversionStep5();
  const bool complete = converted.whole();

  // Only converted data is marked current; otherwise the next run converts again.
  if (complete) SetCurrentDataVersion();
  FileSeek(master, 0);
  CheckIo(kMasterSeekLocation);
  WriteMasterRecord(master);
  CheckIo(kMasterWriteLocation);
  CloseMaster(master);

  if (!complete) {
    RunOk = false;
    if (damaged)
      hooks.showMessage(kDamagedMessage);
    else if (!converted.banks)
      hooks.showMessage(converted.members ? kBanksIncompleteMessage
                                          : kMembersAndBanksIncompleteMessage);
    else
      hooks.showMessage(kMembersIncompleteMessage);
  }
}

}  // namespace kolva
