// kolva-tool inspect keyed: prints a keyed record file and checks every rule of its format. Status
// 0 for a sound file (with a note line for each deviation from the files this program writes),
// 1 for a damaged one (a line on standard error for each fault).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/keyed_check.h"
#include "examine.h"
#include "tool.h"

namespace kolva::tool {
namespace {

constexpr char kUsage[] =
    "usage: kolva-tool inspect keyed FILE --key K [--dups] [--entries]\n"
    "       kolva-tool inspect keyed FILE [--record-length L]\n";

constexpr ToolOption kOptions[] = {
    {"--key", "K"},
    {"--dups", ""},
    {"--entries", ""},
    {"--record-length", "L"},
};

int Usage(const std::string& what) {
  return UsageError("inspect keyed", what, kUsage);
}

}  // namespace

int InspectKeyed(const std::vector<std::string>& args) {
  ToolArgs a;
  if (int status = ReadToolArgs(args, kOptions, "inspect keyed", kUsage, a)) return status;
  if (a.words.empty()) return Usage("no FILE given");
  if (a.words.size() > 1) return Usage("unexpected argument '" + a.words[1] + "'");
  const std::string& file = a.words[0];
  int key = -1;
  int recordLength = 0;
  const bool dups = a.Has("--dups");
  const bool entries = a.Has("--entries");
  if (const std::string* v = a.Value("--key"); v && !ParseRanged(*v, 0, 255, key))
    return Usage("--key " + *v + ": not a valid number");
  if (const std::string* v = a.Value("--record-length");
      v && !ParseRanged(*v, 14, 65535, recordLength))
    return Usage("--record-length " + *v + ": not a valid number");
  if (key < 0 && (dups || entries)) return Usage("--dups and --entries need --key");

  std::string bytes;
  if (!ReadWholeFile(file, bytes))
    return Fail(file, std::string("cannot open: ") + std::strerror(errno));

  KeyedCheck check = key >= 0 ? CheckIndexFile(bytes, key, dups,
                                               entries ? KeyedListing::Entries : KeyedListing::Tree)
                              : CheckDataFile(bytes, recordLength, KeyedListing::Tree);
  std::fputs(check.listing.c_str(), stdout);
  // Sound deviations from the files this program writes: one line each, and the file stays sound.
  for (const std::string& note : check.notes)
    std::printf("%s: note: %s\n", file.c_str(), note.c_str());
  std::fflush(stdout);
  for (const std::string& fault : check.faults) Fail(file, fault);
  if (!check.faults.empty()) return 1;
  std::printf("%s: sound%s\n", file.c_str(), check.notes.empty() ? "" : ", with notes");
  return 0;
}

}  // namespace kolva::tool
