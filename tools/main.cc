// kolva-tool: the maker's command-line tools for installation media and product data.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/options.h"
#include "tool.h"

namespace kolva::tool {
namespace {

// Keeps a table of subcommands by name and runs the one named on the command line. Subcommand
// objects fill the table from their constructors during static initialisation, and main then looks
// up argv[1] in it. General help, the version and a subcommand's own help are answered here
// without calling its function. Otherwise the function gets the arguments after its name, and its
// result becomes the exit status.
struct Entry {
  const char* summary;
  const char* help;
  SubcommandFn run;
};

// The map is a local static, so it is constructed on the first call. Subcommand objects in
// different source files are initialised in no fixed relative order, and a namespace-level map
// might not exist yet when one of them registers.
std::map<std::string, Entry>& Registry() {
  static std::map<std::string, Entry> registry;
  return registry;
}

// The usage: what the tool is, its subcommands (the manual page takes them from the "  NAME
// SUMMARY" lines), and its exit statuses, environment, files and examples, which help2man makes
// sections of the manual page.
void Usage(FILE* out) {
  std::fprintf(
      out,
      "usage: kolva-tool SUBCOMMAND [ARGS...]   (SUBCOMMAND --help for its usage)\n"
      "       kolva-tool --help | --version\n\n"
      "The maker's tools for KOLVA installation media and product data: they build the\n"
      "archive, the message catalogue and the bank list of a medium, write, list, verify\n"
      "and extract backup sets, check and print the files of an installation, and make\n"
      "synthetic product data of any data version for demos and tests. Bad input gets one\n"
      "line naming the file, the offset or entry, and what is wrong; wrong usage one line\n"
      "naming the fault and the subcommand's usage.\n\n"
      "Subcommands:\n");
  // std::map iterates in key order, so the list is sorted by name whatever the order of
  // registration.
  for (const auto& [name, e] : Registry())
    std::fprintf(out, "  %-10s %s\n", name.c_str(), e.summary);
  std::fputs(
      "\n"
      "Exit status:\n"
      "  0  done; for inspect and backup verify: the file or set is sound\n"
      "  1  bad input, or a file that cannot be read or written; for inspect and backup verify:\n"
      "     the file or set is damaged\n"
      "  2  wrong usage: an unknown subcommand or option, a missing or bad argument\n"
      "\n"
      "Environment:\n"
      "  KOLVA_DRIVES   the drive map of kolva-tool drives when --drives is not given\n"
      "  XDG_DATA_HOME  where the default drive map lies (else ~/.local/share)\n"
      "\n"
      "Files:\n"
      "  /usr/share/kolva-setup/medium  the demo installation medium of the package\n"
      "\n"
      "Examples:\n"
      "Check the package's demo medium: its archive, and its backup set 0:\n"
      "  $ kolva-tool inspect archive /usr/share/kolva-setup/medium\n"
      "  $ kolva-tool backup verify /usr/share/kolva-setup/medium 0\n"
      "Product data of version 4.3 with 500 members, laid out as drive C of a drive map, and its\n"
      "master record:\n"
      "  $ kolva-tool mkdata /tmp/kolva-old/c --version 4.3 --members 500\n"
      "  $ kolva-tool inspect master /tmp/kolva-old/c/WKOLVAD/MIT/stamm.dat\n",
      out);
}

}  // namespace

// Stores the pointers without copying the text, so name's characters are copied into the key but
// summary and help must outlive the registry's use. Registering a name twice replaces the earlier
// entry.
Subcommand::Subcommand(const char* name, const char* summary, const char* help, SubcommandFn run) {
  Registry()[name] = Entry{summary, help, run};
}

}  // namespace kolva::tool

int main(int argc, char** argv) {
  using namespace kolva::tool;
  // argc is tested first, so argv[1] is not read when it is absent. A bare call is wrong usage,
  // with the text on stderr and status 2; a request for help prints the same text to stdout with
  // status 0.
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
  // argc is at least 2 here, so the range is valid; "kolva-tool inspect" alone gives an empty
  // vector, which the subcommand has to handle.
  std::vector<std::string> args(argv + 2, argv + argc);
  // Looks through all the arguments before the subcommand parses any, so "inspect master --help"
  // prints the help of inspect and returns 0 without reaching Run.
  if (WantsHelp(args)) {
    std::fputs(it->second.help, stdout);
    return 0;
  }
  return it->second.run(args);
}
