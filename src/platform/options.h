// The command-line options every program built on the platform layer takes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kolva {

struct PlatformOptions {
  std::string drives;               // --drives DIR (else KOLVA_DRIVES, else the default folder)
  std::string mutexDir;             // --mutex-dir DIR (else KOLVA_MUTEX_DIR, else the default)
  std::vector<std::string> faults;  // --fault KIND[@PATTERN]:N:CODE, repeatable
  bool fast = false;                // --fast: virtual clock
  unsigned ticksStart = 0;          // --ticks-start T
  std::string sound = "auto";       // --sound auto | none | wav:FILE
  std::string family = "nt";        // --family nt | 9x
  int screenWidth = 0;              // --screen WxH (0: the real work area)
  int screenHeight = 0;
  std::string script;      // --script FILE
  std::string transcript;  // --transcript FILE
  bool show = false;       // --show: real windows even with a script
  std::string shots;       // --shots DIR: a PNG of every window as it closes (or the run ends)
  bool help = false;       // --help: print PlatformUsage and end
  bool version = false;    // --version: print PlatformVersion and end
};

// Parses argv (argv[0] names the program). Returns false with a one-line reason for an unknown
// option or a bad value; an unknown option's reason points at --help. Unknown options are errors
// so that a typo never runs a real installation. --help and --version end the parse: the options
// after them are not looked at.
bool ParsePlatformOptions(int argc, char** argv, PlatformOptions& out, std::string* error);

// The usage of a program on the platform layer with every option, one per line (kolva-setup's
// also says what it is and does, its exit statuses, environment, files and an example); its version
// line ("kolva-setup 0.1"). program: argv[0] (its folder is dropped).
std::string PlatformUsage(std::string_view program);
std::string PlatformVersion(std::string_view program);

// Applies the Qt-free options: loads the drive map, sets the mutex folder, the faults and the
// clock. Returns false with a reason when the drive map cannot be used.
bool ApplyPlatformOptions(const PlatformOptions& opts, std::string* error);

}  // namespace kolva
