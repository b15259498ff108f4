// Fault injection: --fault KIND[@PATTERN]:N:CODE makes the N-th matching file operation fail.
#pragma once

#include <string>
#include <string_view>

namespace kolva {

enum class FileOp { Open, Create, Read, Write, Seek, Close, Mkdir, Delete, Find };

// Parses one --fault argument ("write@*\MIT\MITDAT.DAT:3:101"); false with a reason when malformed.
bool AddFault(std::string_view spec, std::string* error);
void ClearFaults();

// Called by each file operation before it touches anything: counts the operation against every
// rule of its kind (and of `any`) whose pattern matches the Windows path case-insensitively, and
// returns the code of the rule whose count reaches N, else 0. Costs one branch when no rule is set.
int InjectedFault(FileOp op, std::string_view winPath);

}  // namespace kolva
