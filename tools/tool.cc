// The kit of kolva-tool's subcommands: their option tables, usage errors and whole-file reads and
// writes.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tool.h"

namespace kolva::tool {

// Gives the subcommands one way to read arguments, report faults and move whole files. Arguments
// are sorted into words and name-value pairs, which are then looked up by name. The reporting
// functions return the exit status themselves, so a caller can print and leave in one return
// statement.
bool ToolArgs::Has(std::string_view name) const {
  return Value(name) != nullptr;
}

// Searches backwards so that a repeated option overrides the earlier one: "--key A --key=B" yields
// B. The pointer refers into options and is valid only while that list is unchanged.
const std::string* ToolArgs::Value(std::string_view name) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->first == name) return &it->second;
  return nullptr;
}

int ReadToolArgs(const std::vector<std::string>& args, std::span<const ToolOption> table,
                 std::string_view command, std::string_view usage, ToolArgs& out) {
  // Without a blank, find gives npos and substr keeps the whole command; "inspect keyed" becomes
  // "inspect".
  const std::string_view subcommand = command.substr(0, command.find(' '));
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg.substr(0, 2) != "--") {
      out.words.emplace_back(arg);
      continue;
    }
    std::string_view name = arg;
    std::string_view value;
    // Only the first '=' splits, so "--key=a=b" has the value "a=b".
    const std::size_t eq = arg.find('=');
    if (eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const ToolOption* known = nullptr;
    for (const ToolOption& o : table)
      if (o.name == name) known = &o;
    if (!known)
      return UsageError(command,
                        "unknown option " + std::string(arg) + " (see kolva-tool " +
                            std::string(subcommand) + " --help)",
                        usage);
    if (known->value.empty()) {
      // Looks for the '=' and not for a value, so "--dups=" is refused too.
      if (eq != std::string_view::npos)
        return UsageError(command, std::string(name) + " takes no value", usage);
    } else if (eq == std::string_view::npos) {
      if (i + 1 == args.size())
        return UsageError(command, std::string(name) + " needs a value", usage);
      // The next argument is taken as it stands, even if it begins with "--".
      value = args[++i];
    }
    out.options.emplace_back(name, value);
  }
  return 0;
}

int UsageError(std::string_view command, const std::string& what, std::string_view usage) {
  std::fprintf(stderr, "kolva-tool %.*s: %s\n%.*s", static_cast<int>(command.size()),
               command.data(), what.c_str(), static_cast<int>(usage.size()), usage.data());
  return 2;
}

int Fail(const std::string& file, const std::string& what) {
  std::fprintf(stderr, "kolva-tool: %s: %s\n", file.c_str(), what.c_str());
  return 1;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test, so that a failure to flush the last bytes counts; a failed open also
  // leaves the stream in a failed state.
  out.close();
  return static_cast<bool>(out);
}

bool WantsHelp(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

}  // namespace kolva::tool
