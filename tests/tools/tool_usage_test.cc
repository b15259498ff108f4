// kolva-tool's subcommands read their arguments by their option tables: wrong usage gets one line
// naming the fault and the subcommand's usage on stderr, and status 2; the numbers they take are
// read whole and within their bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/host_files.h"
#include "support/program_run.h"
#include "tools/tool.h"

namespace kolva::test {
namespace {

// The first line of text, and what follows it.
std::pair<std::string, std::string> FirstLine(const std::string& text) {
  // The line end belongs to neither part: "a\nb" gives "a" and "b". Text without a line end comes
  // back whole as the first part, with an empty second.
  std::size_t end = text.find('\n');
  if (end == std::string::npos) return {text, ""};
  return {text.substr(0, end), text.substr(end + 1)};
}

TEST(ToolUsage, EachSubcommandNamesTheFaultAndShowsItsUsage) {
  // The first line must match in full, the usage only by its beginning, so usage texts can grow
  // without a change here. The names --stamps and --keys are near misses of real options and must
  // not be taken for them. Once inspect knows its kind, the kind joins the prefix of the message,
  // yet the hint still points to the help of inspect itself.
  struct Case {
    // The list starts with the subcommand; RunTool is not given a program name in it.
    std::vector<std::string> args;
    const char* says;   // the first line of stderr
    const char* usage;  // how the usage after it begins
  } cases[] = {
      {{"pack", "--force", "m", "o"},
       "kolva-tool pack: unknown option --force (see kolva-tool pack --help)",
       "usage: kolva-tool pack MANIFEST OUTDIR"},
      {{"pack", "m"}, "kolva-tool pack: expected MANIFEST OUTDIR", "usage: kolva-tool pack"},
      {{"textdat", "compile", "--strict", "s", "t"},
       "kolva-tool textdat: unknown option --strict (see kolva-tool textdat --help)",
       "usage: kolva-tool textdat compile"},
      {{"textdat", "compile", "s"},
       "kolva-tool textdat: expected compile SOURCE TEXTFILE or decompile TEXTFILE",
       "usage: kolva-tool textdat compile"},
      {{"bic", "decompile", "--csv=x", "b"},
       "kolva-tool bic: unknown option --csv=x (see kolva-tool bic --help)",
       "usage: kolva-tool bic compile"},
      {{"bic"},
       "kolva-tool bic: expected compile CSV BICFILE or decompile BICFILE",
       "usage: kolva-tool bic compile"},
      {{"backup", "create", "d", "s", "1", "--stamp"},
       "kolva-tool backup: --stamp needs a value",
       "usage: kolva-tool backup create"},
      {{"backup", "create", "d", "s", "1", "--file"},
       "kolva-tool backup: --file needs a value",
       "usage: kolva-tool backup create"},
      {{"backup", "create", "d", "s", "1", "--stamps", "3"},
       "kolva-tool backup: unknown option --stamps (see kolva-tool backup --help)",
       "usage: kolva-tool backup create"},
      {{"backup", "create", "d", "s"},
       "kolva-tool backup: create needs DATADIR SETDIR NUMBER",
       "usage: kolva-tool backup create"},
      {{"backup", "verify", "--all", "s", "1"},
       "kolva-tool backup: unknown option --all (see kolva-tool backup --help)",
       "usage: kolva-tool backup create"},
      {{"backup", "extract", "s", "1"},
       "kolva-tool backup: extract needs SETDIR NUMBER OUTDIR",
       "usage: kolva-tool backup create"},
      {{"backup", "list"}, "kolva-tool backup: list needs SETDIR", "usage: kolva-tool backup"},
      {{"backup", "copy", "s"},
       "kolva-tool backup: unknown action 'copy'",
       "usage: kolva-tool backup"},
      {{"inspect"}, "kolva-tool inspect: no KIND given", "usage: kolva-tool inspect KIND"},
      {{"inspect", "index", "f"},
       "kolva-tool inspect: unknown kind 'index'",
       "usage: kolva-tool inspect KIND"},
      {{"inspect", "keyed", "f", "--key"},
       "kolva-tool inspect keyed: --key needs a value",
       "usage: kolva-tool inspect keyed FILE"},
      {{"inspect", "keyed", "f", "--key", "4", "--dups=yes"},
       "kolva-tool inspect keyed: --dups takes no value",
       "usage: kolva-tool inspect keyed FILE"},
      {{"inspect", "keyed", "f", "--keys", "4"},
       "kolva-tool inspect keyed: unknown option --keys (see kolva-tool inspect --help)",
       "usage: kolva-tool inspect keyed FILE"},
      {{"inspect", "keyed", "f", "--dups"},
       "kolva-tool inspect keyed: --dups and --entries need --key",
       "usage: kolva-tool inspect keyed FILE"},
      {{"inspect", "archive", "--deep", "d"},
       "kolva-tool inspect archive: unknown option --deep (see kolva-tool inspect --help)",
       "usage: kolva-tool inspect archive DIR"},
      {{"inspect", "master"},
       "kolva-tool inspect master: expected FILE",
       "usage: kolva-tool inspect master FILE"},
      {{"inspect", "catalogue", "a", "b"},
       "kolva-tool inspect catalogue: expected FILE",
       "usage: kolva-tool inspect catalogue FILE"},
      {{"mkdata", "o", "--version", "4.3", "--members"},
       "kolva-tool mkdata: --members needs a value",
       "usage: kolva-tool mkdata OUTDIR"},
      {{"mkdata", "o", "--version", "4.3", "--members", "1", "--fast"},
       "kolva-tool mkdata: unknown option --fast (see kolva-tool mkdata --help)",
       "usage: kolva-tool mkdata OUTDIR"},
      {{"mkdata", "o", "p", "--version", "4.3", "--members", "1"},
       "kolva-tool mkdata: unexpected argument 'p'",
       "usage: kolva-tool mkdata OUTDIR"},
      {{"drives", "--drives"},
       "kolva-tool drives: --drives needs a value",
       "usage: kolva-tool drives [--drives DIR]"},
      {{"drives", "--map", "m"},
       "kolva-tool drives: unknown option --map (see kolva-tool drives --help)",
       "usage: kolva-tool drives [--drives DIR]"},
      {{"drives", "m"},
       "kolva-tool drives: unexpected argument 'm'",
       "usage: kolva-tool drives [--drives DIR]"},
  };
  for (const Case& c : cases) {
    ProgramResult r = RunTool(c.args);
    auto [first, rest] = FirstLine(r.err);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_EQ(first, c.says);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix. If rest begins otherwise, the result is npos and not 0.
    EXPECT_EQ(rest.rfind(c.usage, 0), 0u) << c.says << "\n" << rest;
    // Here the usage is an error text and belongs on stderr. The help that a user asks for goes to
    // stdout instead.
    EXPECT_EQ(r.out, "") << c.says;
  }
}

TEST(ToolUsage, ARangedNumberIsReadWholeAndWithinItsBounds) {
  // A refused text must leave the output as it was, which shows as the 7 set before the call.
  // "007" is read as decimal 7, so in that row it is the returned true that shows it was taken.
  // Signs, blanks, trailing letters and a hexadecimal prefix are refused rather than skipped, and
  // the eleven nines do not even fit an int.
  struct Case {
    const char* text;
    bool taken;
    int value;
  } small[] = {
      {"0", true, 0},   {"255", true, 255}, {"256", false, 7}, {"-1", false, 7},
      {"", false, 7},   {"+1", false, 7},   {" 1", false, 7},  {"1 ", false, 7},
      {"1x", false, 7}, {"0x1", false, 7},  {"007", true, 7},  {"99999999999", false, 7},
  };
  for (const Case& c : small) {
    // Set anew for each case, or a number taken earlier would be mistaken for one written by a
    // refused call.
    int out = 7;
    EXPECT_EQ(tool::ParseRanged(c.text, 0, 255, out), c.taken) << '"' << c.text << '"';
    EXPECT_EQ(out, c.value) << '"' << c.text << '"';
  }
  std::int32_t stamp = 5;
  // The lowest 32-bit number has no positive counterpart, so a parser that read the digits first
  // and negated them afterwards would overflow on it.
  EXPECT_TRUE(tool::ParseRanged<std::int32_t>("-2147483648", INT32_MIN, INT32_MAX, stamp));
  EXPECT_EQ(stamp, INT32_MIN);
  // One above the highest value. The variable still holds the lowest value from the call before,
  // which proves that the refusal did not write to it.
  EXPECT_FALSE(tool::ParseRanged<std::int32_t>("2147483648", INT32_MIN, INT32_MAX, stamp));
  EXPECT_EQ(stamp, INT32_MIN);
  std::uint32_t seed = 5;
  // The type is named in the call because the bounds differ in type: 0 is an int and UINT32_MAX is
  // unsigned.
  EXPECT_TRUE(tool::ParseRanged<std::uint32_t>("4294967295", 0, UINT32_MAX, seed));
  EXPECT_EQ(seed, UINT32_MAX);
  EXPECT_FALSE(tool::ParseRanged<std::uint32_t>("4294967296", 0, UINT32_MAX, seed));
  // A negative text must not wrap round to 4294967295. As seed holds that very value already, the
  // returned false is what tells a refusal from a wrap.
  EXPECT_FALSE(tool::ParseRanged<std::uint32_t>("-1", 0, UINT32_MAX, seed));
  EXPECT_EQ(seed, UINT32_MAX);
}

// Each subcommand's numbers at their bounds: the last value inside is taken (the run goes on past
// its arguments), the first outside is wrong usage.
TEST(ToolUsage, TheSubcommandsTakeTheirNumbersUpToTheirBounds) {
  TempDir dir;
  // One file in the data directory is what the backup cases below work on.
  WriteHostFile(dir / "data/STAMM.DAT", std::string(3024, 'm'));
  const std::string data = dir / "data";
  const std::string sets = dir / "sets";
  // This file is never created. Numbers within bounds therefore end in status 1, when the file
  // cannot be read, and numbers out of bounds in status 2, so the two are told apart without a
  // real index file.
  const std::string missing = dir / "missing.ix1";
  // The cases run in order and share the same directories, so a later one may depend on what an
  // earlier one wrote. A negative stamp given as its own argument must be taken as the option's
  // value, not as another option. In the --file value the middle number is refused at 0 and at
  // 65536, and the last one is taken as 1 but refused as 2.
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"backup", "create", data, sets, "99999"}, 0},
      {{"backup", "create", data, sets, "100000"}, 2},
      {{"backup", "create", data, sets, "-1"}, 2},
      {{"backup", "create", data, sets, "1", "--stamp", "-2147483648"}, 0},
      {{"backup", "create", data, sets, "1", "--stamp", "2147483647"}, 0},
      {{"backup", "create", data, sets, "1", "--stamp", "2147483648"}, 2},
      {{"backup", "create", data, sets, "1", "--file", "X.DAT:65535:1"}, 0},
      {{"backup", "create", data, sets, "1", "--file", "X.DAT:65536:1"}, 2},
      {{"backup", "create", data, sets, "1", "--file", "X.DAT:0:1"}, 2},
      {{"backup", "create", data, sets, "1", "--file", "X.DAT:1:2"}, 2},
      {{"backup", "verify", sets, "99999"}, 0},  // the set the first case wrote
      {{"backup", "verify", sets, "100000"}, 2},
      {{"inspect", "keyed", missing, "--key", "255"}, 1},
      {{"inspect", "keyed", missing, "--key", "256"}, 2},
      {{"inspect", "keyed", missing, "--record-length", "14"}, 1},
      {{"inspect", "keyed", missing, "--record-length", "13"}, 2},
      {{"inspect", "keyed", missing, "--record-length", "65536"}, 2},
      {{"mkdata", dir / "out", "--version", "4.3", "--members", "0", "--seed", "4294967295"}, 0},
      {{"mkdata", dir / "out", "--version", "4.3", "--members", "0", "--seed", "4294967296"}, 2},
      {{"mkdata", dir / "out", "--version", "4.3", "--members", "0", "--banks", "65535"}, 2},
      {{"mkdata", dir / "out", "--version", "4.3", "--members", "-1"}, 2},
  };
  for (const Case& c : cases) {
    ProgramResult r = RunTool(c.args);
    // The last two arguments name the failing case. This needs at least two arguments in each row,
    // as size() - 2 is unsigned and would wrap below that.
    EXPECT_EQ(r.status, c.status) << c.args[c.args.size() - 2] << " " << c.args.back() << "\n"
                                  << r.err;
  }
  // The stamp at its lowest bound is the one the set's header holds.
  ASSERT_EQ(RunTool({"backup", "create", data, sets, "7", "--stamp=-2147483648"}).status, 0);
  ProgramResult listed = RunTool({"backup", "list", sets});
  // The set number is padded to five digits, which matches the highest number allowed, 99999. The
  // line end in the search text makes sure that nothing follows the name.
  EXPECT_NE(listed.out.find("MIT00007\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("stamp -2147483648"), std::string::npos) << listed.out;
}

}  // namespace
}  // namespace kolva::test
