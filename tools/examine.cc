// kolva-tool inspect: dispatches to the inspector of each file kind (examine.h).
#include <cstdio>
#include <string>
#include <vector>

#include "examine.h"
#include "tool.h"

namespace kolva::tool {
namespace {

// Picks an inspector by the first argument and hands it the remaining ones. A single table of
// names, usage lines and functions drives both the lookup and the help text, so a kind added there
// is found and listed together. The help is built during static initialisation and passed to the
// object that registers the subcommand; Run is then reached through that registration.
struct Kind {
  const char* name;
  const char* usage;
  int (*run)(const std::vector<std::string>& args);
};

// One line per file kind.
const Kind kKinds[] = {
    {"keyed", "keyed FILE --key K [--dups] [--entries] | keyed FILE [--record-length L]",
     InspectKeyed},
    {"archive", "archive DIR", InspectArchive},
    {"master", "master FILE", InspectMaster},
    {"catalogue", "catalogue FILE", InspectCatalogue},
};

std::string HelpText() {
  std::string help =
      "usage: kolva-tool inspect KIND ARGS...\n"
      "Prints a file of the product and checks it; exit 0 sound, 1 damaged (one line per fault),\n"
      "2 wrong usage. A sound file unlike the ones this program writes, in bytes the program\n"
      "reads past, gets a line \"FILE: note: ...\" per deviation and exit 0. Kinds:\n";
  // The usage lines come from kKinds, but the paragraphs on what is checked are fixed text and
  // have to be kept in step by hand.
  for (const Kind& k : kKinds) help += std::string("  inspect ") + k.usage + "\n";
  help +=
      "keyed: an index file (--key K: its key length; --dups: duplicates allowed) is printed as\n"
      "its tree, or with --entries as its entries in key order; without --key, FILE is a data\n"
      "file. Checked: record length, free chain, item counts, key order, reachability, depth.\n"
      "archive: the installation archive in DIR, listed by entry. Checked: entry count 1..30,\n"
      "name lengths, the catalogue as named entry 1, every chunk's length and presence.\n"
      "master: the named fields of record 0. Checked: at least one whole record of 3024 bytes.\n"
      "catalogue: records per category. Checked: record size, category letters and order (all\n"
      "seven), length bytes, duplicates, at most 5000 records, every text the program asks for.\n";
  return help;
}

// Has to be defined before kInspect: objects in one file are initialised in order of definition,
// and kInspect hands on the pointer from c_str(), which holds only while this string lives
// unchanged.
const std::string kHelp = HelpText();

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError("inspect", "no KIND given", kHelp);
  // The arguments {"master", "f"} reach InspectMaster as {"f"}; a kind given alone yields an empty
  // vector, as args has at least one element here.
  for (const Kind& k : kKinds)
    if (args[0] == k.name) return k.run(std::vector<std::string>(args.begin() + 1, args.end()));
  return UsageError("inspect", "unknown kind '" + args[0] + "'", kHelp);
}

const Subcommand kInspect("inspect",
                          "print and check master record, keyed files, catalogue, archive",
                          kHelp.c_str(), Run);

}  // namespace
}  // namespace kolva::tool
