// Subcommands of kolva-tool and the kit they share. Each subcommand's file registers itself with a
// static Subcommand.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/parse.h"

namespace kolva::tool {

// Runs a subcommand with its arguments (the subcommand's name not included); returns the exit
// status: 0 done, 1 bad input (one line on stderr naming file, offset or entry and the fault),
// 2 wrong usage.
using SubcommandFn = int (*)(const std::vector<std::string>& args);

struct Subcommand {
  Subcommand(const char* name, const char* summary, const char* help, SubcommandFn run);
};

// One option of a subcommand, as the platform layer's options are described: its name and the
// word its value goes by in the usage; an empty word makes it a switch.
struct ToolOption {
  std::string_view name;   // "--key"
  std::string_view value;  // "K"; empty: a switch, given without a value
};

// A subcommand's arguments as its option table reads them.
struct ToolArgs {
  std::vector<std::string> words;  // the arguments that are no option, in order
  std::vector<std::pair<std::string, std::string>>
      options;  // name and value (a switch: ""), in order

  bool Has(std::string_view name) const;
  // The value of the last --name given; nullptr when it was not given.
  const std::string* Value(std::string_view name) const;
};

// Reads args by table: "--NAME VALUE" or "--NAME=VALUE" for an option with a value, "--NAME" for a
// switch; an argument not beginning with "--" is a word. On an unknown option, a missing value or a
// switch given a value prints "kolva-tool COMMAND: REASON" and usage to stderr and returns 2 (the
// reasons in the words of the platform layer's options: "unknown option --x (see kolva-tool
// SUBCOMMAND --help)", "--key needs a value", "--dups takes no value"); else 0. command: the
// subcommand and, for a subcommand of several actions, the action ("inspect keyed").
int ReadToolArgs(const std::vector<std::string>& args, std::span<const ToolOption> table,
                 std::string_view command, std::string_view usage, ToolArgs& out);

// Prints "kolva-tool COMMAND: WHAT" and usage to stderr; returns 2.
int UsageError(std::string_view command, const std::string& what, std::string_view usage);

// The whole of text as a decimal number of low..high (ParseDecimal's rules: digits only, a leading
// '-' for a signed T). False, with out unchanged, for anything else.
template <typename T>
bool ParseRanged(std::string_view text, T low, T high, T& out) {
  T value{};
  if (!ParseDecimal(text, value) || value < low || value > high) return false;
  out = value;
  return true;
}

// Prints "kolva-tool: FILE: WHAT" to stderr and returns 1.
int Fail(const std::string& file, const std::string& what);

// The whole file at path into bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// bytes as the whole file at path, replacing what it held; false when it cannot be written.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

// The bank list CSV at csvPath (the format of kolva-tool bic compile) as the 49-byte records of
// bic.txt; 0, or the exit status after the one line on stderr that names the fault.
int CompileBankList(const std::string& csvPath, std::string& records);

// True when args holds --help or -h.
bool WantsHelp(const std::vector<std::string>& args);

}  // namespace kolva::tool
