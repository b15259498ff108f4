/*
 * Feeds command lines to the option parser and checks the struct it fills, then applies a struct
 * to the process-wide drive map, mutex folder and fault list. The two steps are tested apart: the
 * test of the second fills its struct by hand instead of parsing. Both report failure by returning
 * false and describe it in an error string.
 */
#include "platform/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/mutex.h"
#include "support/temp_drive_map.h"

namespace kolva {
namespace {

// Puts a program name in front, as in a real argv. The pointers are collected only after that
// insert, because it can move the strings they point into.
bool Parse(std::vector<std::string> args, PlatformOptions& out, std::string* error) {
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return ParsePlatformOptions(static_cast<int>(argv.size()), argv.data(), out, error);
}

TEST(PlatformOptions, ParsesEveryOption) {
  PlatformOptions o;
  std::string error;
  // A value may be the next argument or follow "=". A repeated --fault adds to the list in the
  // order given.
  ASSERT_TRUE(Parse({"--drives",
                     "/d",
                     "--mutex-dir=/m",
                     "--fault",
                     "write@*\\X:3:101",
                     "--fault=open:1:2",
                     "--fast",
                     "--ticks-start",
                     "4294967000",
                     "--sound",
                     "wav:/t.wav",
                     "--family",
                     "9x",
                     "--screen",
                     "1024x768",
                     "--script",
                     "s.txt",
                     "--transcript",
                     "t.txt",
                     "--show"},
                    o, &error))
      << error;
  EXPECT_EQ(o.drives, "/d");
  EXPECT_EQ(o.mutexDir, "/m");
  EXPECT_EQ(o.faults, (std::vector<std::string>{"write@*\\X:3:101", "open:1:2"}));
  EXPECT_TRUE(o.fast);
  // This is 296 below 2^32, so it fits an unsigned 32-bit number but not a signed one.
  EXPECT_EQ(o.ticksStart, 4294967000u);
  EXPECT_EQ(o.sound, "wav:/t.wav");
  EXPECT_EQ(o.family, "9x");
  EXPECT_EQ(o.screenWidth, 1024);
  EXPECT_EQ(o.screenHeight, 768);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.transcript, "t.txt");
  EXPECT_TRUE(o.show);
}

TEST(PlatformOptions, RefusesWhatItDoesNotKnow) {
  // The rows cover a misspelt name, a missing value, a negative number, unknown words, a width
  // without a height, a value given to a plain switch and an argument that is no option.
  const std::vector<std::vector<std::string>> bad = {
      {"--drive", "/d"},   {"--drives"},       {"--ticks-start", "-1"},
      {"--sound", "loud"}, {"--family", "me"}, {"--screen", "800"},
      {"--fast=1"},        {"stray"},
  };
  for (const auto& args : bad) {
    PlatformOptions o;
    std::string error;
    EXPECT_FALSE(Parse(args, o, &error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(PlatformOptions, HelpAndVersionEndTheParseAndUnknownOptionsPointAtHelp) {
  PlatformOptions help;
  std::string error;
  // The parse stops at --help, so --bogus behind it is not seen. Below, --bogus stands first and
  // fails before --help is reached.
  ASSERT_TRUE(Parse({"--fast", "--help", "--bogus"}, help, &error)) << error;
  EXPECT_TRUE(help.help);
  EXPECT_FALSE(help.version);
  PlatformOptions version;
  ASSERT_TRUE(Parse({"--version", "--sound", "loud"}, version, &error)) << error;
  EXPECT_TRUE(version.version);
  PlatformOptions unknown;
  EXPECT_FALSE(Parse({"--bogus=1", "--help"}, unknown, &error));
  EXPECT_EQ(error, "unknown option --bogus=1 (see prog --help)");
}

TEST(PlatformOptions, ApplyLoadsTheDriveMapAndChecksFaults) {
  test::TempDriveMap map("cd", "[d]\nfree = 77\n");
  PlatformOptions o;
  o.drives = map.dir();
  o.mutexDir = "/some/where";
  std::string error;
  ASSERT_TRUE(ApplyPlatformOptions(o, &error)) << error;
  // Drives count from 1 for A, so 4 is D with the 77 from its section of the map.
  EXPECT_EQ(DiskFree(4), 77);
  EXPECT_EQ(MutexDir(), "/some/where");
  o.faults = {"bogus:1:2"};
  EXPECT_FALSE(ApplyPlatformOptions(o, &error));
  EXPECT_NE(error.find("bogus"), std::string::npos);
  // With the bad fault gone, the missing folder is the only cause left for the next refusal.
  o.faults.clear();
  o.drives = map.dir() + "/none";
  EXPECT_FALSE(ApplyPlatformOptions(o, &error));
  // The folder set above outlives the struct, so it is reset for later tests in this process.
  SetMutexDir("");
}

}  // namespace
}  // namespace kolva
