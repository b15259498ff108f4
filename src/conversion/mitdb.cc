// Member file family (unit mitdb): the member instance, its files and the visit in the order of the
// second member index.
#include "conversion/mitdb.h"

#include "conversion/keyed_tree.h"

namespace kolva {

// Keeps the single member engine, its four file handles and one record buffer that all member
// operations share. The engine is started first, then the files are opened, visited and closed.
// Stepping through the second index sets MemberRecordNo, which the following read and write use to
// find the record. Success of an open or a step is passed on in LastOpOk.
KeyedEngine MemberEngine(kMemberEngineConfig);

DataFileHandle MemberDataFile;
IndexFileHandle MemberIndex1;
IndexFileHandle MemberIndex2;
IndexFileHandle MemberIndex3;

std::array<std::uint8_t, kMemberRecordSize> MemberRecord{};
std::int32_t MemberRecordNo = 0;
bool MemberFilesOpen = false;

namespace {

constexpr std::int32_t kOpenData = 50009;
constexpr std::int32_t kOpenDataFailed = 50010;
constexpr std::int32_t kOpenIndex1 = 50011;
constexpr std::int32_t kOpenIndex1Failed = 50012;
constexpr std::int32_t kOpenIndex2 = 50013;
constexpr std::int32_t kOpenIndex2Failed = 50014;
constexpr std::int32_t kOpenIndex3 = 50015;
constexpr std::int32_t kOpenIndex3Failed = 50016;

// Opens one index; a failed open is reported at its second code. Returns whether it opened.
bool OpenMemberIndex(IndexFileHandle& h, std::string_view path, int keyLength, bool duplicates,
                     std::int32_t loc, std::int32_t failedLoc) {
  OpenIndexFile(MemberEngine, h, path, keyLength, loc, duplicates);
  if (!LastOpOk) ReportEngineError(MemberEngine, failedLoc);
  return LastOpOk;
}

}  // namespace

void StartMemberEngine() {
  LastOpOk = true;
  MemberEngine.EngineResult = 0;
  InitPageCache(MemberEngine, MemberEngine.config.startLocation);
  MemberFilesOpen = false;
}

void OpenMemberFiles() {
  bool ok = true;
  OpenDataFile(MemberEngine, MemberDataFile, kMemberDataPath, kMemberRecordSize, kOpenData);
  if (!LastOpOk) {
    ReportEngineError(MemberEngine, kOpenDataFailed);
    ok = false;
  }
  // The call stands left of && so that this index is tried even when an earlier open failed.
  ok = OpenMemberIndex(MemberIndex1, kMemberIndex1Path, kMemberKey1Length, true, kOpenIndex1,
                       kOpenIndex1Failed) &&
       ok;
  ok = OpenMemberIndex(MemberIndex2, kMemberIndex2Path, kMemberKey2Length, false, kOpenIndex2,
                       kOpenIndex2Failed) &&
       ok;
  ok = OpenMemberIndex(MemberIndex3, kMemberIndex3Path, kMemberKey3Length, true, kOpenIndex3,
                       kOpenIndex3Failed) &&
       ok;
  // Set even after a failure, so that closing still reaches the files that did open.
  MemberFilesOpen = true;
  // Each open overwrites LastOpOk: if only the data file failed, the last index would leave it
  // true.
  LastOpOk = ok;
}

void CloseMemberFiles() {
  if (!MemberFilesOpen) return;
  CloseDataFile(MemberEngine, MemberDataFile, 0);
  CloseIndexFile(MemberEngine, MemberIndex1, 0);
  CloseIndexFile(MemberEngine, MemberIndex2, 0);
  CloseIndexFile(MemberEngine, MemberIndex3, 0);
}

void ReadMember(std::int32_t loc) {
  ReadRecordAt(MemberEngine, MemberDataFile, MemberRecordNo, MemberRecord.data(), loc);
}

void WriteMember(std::int32_t loc) {
  // Only the data record is written, so changing its key text would leave the index entry with the
  // old key.
  WriteRecordAt(MemberEngine, MemberDataFile, MemberRecordNo, MemberRecord.data(), loc);
}

void NextMember(std::int32_t loc) {
  // The key lands in the shared buffer before the record is read, so until ReadMember succeeds the
  // other bytes still belong to the previous member.
  NextIndexEntry(MemberEngine, MemberIndex2, MemberRecordNo,
                 KeyText{&MemberRecord[kMemberKey2Field.offset], kMemberKey2Field.width}, loc);
}

void FirstMember(std::int32_t loc) {
  RewindIndex(MemberIndex2);
  NextMember(loc);
}

}  // namespace kolva
