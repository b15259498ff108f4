// Fault injection: --fault KIND[@PATTERN]:N:CODE makes the N-th matching file operation fail.
//
// KIND is open, create, read, write, seek, close, mkdir, delete, rename, find or any; PATTERN a
// case-insensitive glob (* and ?, separators included) over the operation's Windows path as
// resolved ("C:\WKOLVAD\MIT\mitdat.dat"), every path when left out; N counts from 1 over the
// whole run, and `N+` makes the N-th and every later match fail (a disk that stays broken); CODE is
// the result code the operation leaves (1..65535), or `kill`: the process writes the operation and
// its path to standard error and ends by SIGKILL on entry to the operation (a crash at a known
// moment, with no exit procedure and no flush). The failing operation touches nothing. Which calls
// count as which kind: FileRead/FileBlockRead read, FileWrite/FileBlockWrite/ FileTruncate write,
// EraseFile/RemoveDir delete, RenameFile rename, FindFirst find; FileSize, FilePos, FileEof and
// the existence tests never fail. A rename has two paths: a rule matches it when its pattern
// matches either, and counts it once (so `*\STAMM.DAT` matches STAMM.$$$ renamed to STAMM.DAT).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kolva {

// Rename comes last: the kinds before it keep their numbers.
enum class FileOp { Open, Create, Read, Write, Seek, Close, Mkdir, Delete, Find, Rename };

// Parses one --fault argument ("write@*\MIT\MITDAT.DAT:3:101"); false with a reason when malformed.
bool AddFault(std::string_view rule, std::string* error);
void ClearFaults();

// How many operations each rule has matched so far, in the order the rules were given. A rule whose
// N lies beyond the run never fires, so its count is the number of matching operations of a run
// without faults.
std::vector<long long> FaultMatchCounts();

// Called by each file operation before it touches anything: counts the operation against every
// rule of its kind (and of `any`) whose pattern matches the Windows path case-insensitively, and
// returns the code of the rule whose count reaches N, else 0. Costs one branch when no rule is set.
// otherPath: the second path of an operation that has two (a rename's new name), else empty.
inline int InjectedFault(FileOp op, std::string_view winPath, std::string_view otherPath = {});

namespace faults_detail {
extern bool g_anyRule;  // true once a rule is set
int Count(FileOp op, std::string_view winPath, std::string_view otherPath);
}  // namespace faults_detail

inline int InjectedFault(FileOp op, std::string_view winPath, std::string_view otherPath) {
  return faults_detail::g_anyRule ? faults_detail::Count(op, winPath, otherPath) : 0;
}

}  // namespace kolva
