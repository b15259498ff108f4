// Subcommands of kolva-tool. Each subcommand's file registers itself with a static Subcommand.
#pragma once

#include <string>
#include <vector>

namespace kolva::tool {

// Runs a subcommand with its arguments (the subcommand's name not included); returns the exit
// status: 0 done, 1 bad input (one line on stderr naming file, offset or entry and the fault),
// 2 wrong usage.
using SubcommandFn = int (*)(const std::vector<std::string>& args);

struct Subcommand {
  Subcommand(const char* name, const char* summary, const char* help, SubcommandFn run);
};

// Prints "kolva-tool: FILE: WHAT" to stderr and returns 1.
int Fail(const std::string& file, const std::string& what);

// The whole file at path into bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// The bank list CSV at csvPath (the format of kolva-tool bic compile) as the 49-byte records of
// bic.txt; 0, or the exit status after the one line on stderr that names the fault.
int CompileBankList(const std::string& csvPath, std::string& records);

// True when args holds --help or -h.
bool WantsHelp(const std::vector<std::string>& args);

}  // namespace kolva::tool
