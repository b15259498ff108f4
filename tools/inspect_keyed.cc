// kolva-tool inspect keyed: prints a keyed record file and checks every rule of its format.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/keyed_check.h"
#include "inspect.h"
#include "platform/parse.h"
#include "tool.h"

namespace kolva::tool {
namespace {

// Parses the arguments in one pass, reads the whole file, and checks it as an index file when a
// key length was given or as a data file otherwise. The checker returns its listing and faults as
// text, which are printed in that order. Usage mistakes end with status 2 before the file is
// opened; an unreadable file or any fault gives 1.
int Usage(const char* what) {
  std::fprintf(stderr,
               "kolva-tool inspect keyed: %s\n"
               "usage: kolva-tool inspect keyed FILE --key K [--dups] [--entries]\n"
               "       kolva-tool inspect keyed FILE [--record-length L]\n",
               what);
  return 2;
}

// Both bounds are inclusive, and *out is written only on success: "255" passes for 0..255, while
// "256" returns false and leaves the caller's value alone.
bool ParseNumber(const std::string& s, int low, int high, int* out) {
  int v = 0;
  if (!ParseDecimal(s, v) || v < low || v > high) return false;
  *out = v;
  return true;
}

}  // namespace

int InspectKeyed(const std::vector<std::string>& args) {
  std::string file;
  // -1 means that no --key was given; 0 cannot serve for that because it is an accepted key
  // length.
  int key = -1;
  int recordLength = 0;
  bool dups = false;
  bool entries = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--dups") {
      dups = true;
    } else if (a == "--entries") {
      entries = true;
    } else if (a == "--key" || a == "--record-length") {
      // This test must precede the ++i below, which would otherwise index past the end when the
      // option is the last argument.
      if (i + 1 == args.size()) return Usage((a + " needs a number").c_str());
      // ++i consumes the value, so the loop does not take it for a file name. Afterwards args[i]
      // is the value while a still refers to the option, which is how the message below names
      // both.
      bool ok = a == "--key" ? ParseNumber(args[++i], 0, 255, &key)
                             : ParseNumber(args[++i], 14, 65535, &recordLength);
      if (!ok) return Usage((a + " " + args[i] + ": not a valid number").c_str());
    } else if (a.rfind("--", 0) == 0 || !file.empty()) {
      return Usage(("unexpected argument '" + a + "'").c_str());
    } else {
      file = a;
    }
  }
  if (file.empty()) return Usage("no FILE given");
  // Tested after the loop because options may come in any order, so --dups may stand before --key.
  if (key < 0 && (dups || entries)) return Usage("--dups and --entries need --key");

  std::string bytes;
  if (!ReadWholeFile(file, bytes))
    return Fail(file, std::string("cannot open: ") + std::strerror(errno));

  KeyedCheck check = key >= 0 ? CheckIndexFile(bytes, key, dups,
                                               entries ? KeyedListing::Entries : KeyedListing::Tree)
                              : CheckDataFile(bytes, recordLength, KeyedListing::Tree);
  std::fputs(check.listing.c_str(), stdout);
  // Pushes the listing out before the faults go to stderr, so the two keep their order when both
  // streams share one destination.
  std::fflush(stdout);
  for (const std::string& fault : check.faults) Fail(file, fault);
  if (!check.faults.empty()) return 1;
  std::printf("%s: sound\n", file.c_str());
  return 0;
}

}  // namespace kolva::tool
