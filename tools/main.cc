// kolva-tool: the maker's command-line tools for installation media and product data.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/options.h"
#include "tool.h"

namespace kolva::tool {
namespace {

// Holds the table of subcommands and starts the one named on the command line. Subcommand objects
// in the tools' own files add themselves during static initialization, so the table is filled
// before main runs and no list of tools is kept here. main answers the general options, looks up
// the name, and handles help itself before calling run.
struct Entry {
  const char* summary;
  const char* help;
  SubcommandFn run;
};

// A static inside the function is built on first use. The order of initialization between source
// files is not fixed, so a map at namespace scope might not exist yet when the first Subcommand
// registers.
std::map<std::string, Entry>& Registry() {
  static std::map<std::string, Entry> registry;
  return registry;
}

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: kolva-tool SUBCOMMAND [ARGS...]   (SUBCOMMAND --help for its usage)\n"
               "       kolva-tool --help | --version\n\n");
  for (const auto& [name, e] : Registry())
    std::fprintf(out, "  %-10s %s\n", name.c_str(), e.summary);
}

}  // namespace

// The texts are stored as pointers and must outlive the registry's use. A second registration of
// the same name replaces the first.
Subcommand::Subcommand(const char* name, const char* summary, const char* help, SubcommandFn run) {
  Registry()[name] = Entry{summary, help, run};
}

}  // namespace kolva::tool

int main(int argc, char** argv) {
  using namespace kolva::tool;
  // Calling without arguments is an error (usage on stderr, status 2); asking for help is not
  // (stdout, status 0).
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    Usage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  if (std::string(argv[1]) == "--version") {
    std::fputs(kolva::PlatformVersion(argv[0]).c_str(), stdout);
    return 0;
  }
  auto it = Registry().find(argv[1]);
  if (it == Registry().end()) {
    std::fprintf(stderr, "kolva-tool: unknown subcommand '%s'\n", argv[1]);
    Usage(stderr);
    return 2;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  if (WantsHelp(args)) {
    std::fputs(it->second.help, stdout);
    return 0;
  }
  return it->second.run(args);
}
