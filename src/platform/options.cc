// Command-line options of the platform layer.
#include "platform/options.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/faults.h"
#include "platform/mutex.h"
#include "platform/parse.h"

namespace kolva {
namespace {

// Turns a command line into a PlatformOptions and then puts part of it into effect. One table of
// option records serves both the parser, which looks each name up in it and learns there whether a
// value follows, and the usage text. ParsePlatformOptions only fills the caller's struct;
// ApplyPlatformOptions comes after it and hands the faults, drive map, mutex folder and clock
// settings to their modules. The remaining fields are not read here.
struct OptionSpec {
  std::string_view name;
  std::string_view value;  // empty: the option takes no value
  std::string_view help;
};

// Every option, in the order the usage lists them.
constexpr OptionSpec kOptions[] = {
    {"--drives", "DIR", "the drive map (else $KOLVA_DRIVES, else the default folder)"},
    {"--mutex-dir", "DIR", "where the named mutexes of the product and its tools live"},
    {"--script", "FILE", "a scripted user instead of a person (offscreen unless --show)"},
    {"--show", "", "real windows even with a script"},
    {"--transcript", "FILE", "one JSON line per window, message, step, tone and the exit"},
    {"--shots", "DIR", "a PNG of every window as it closes"},
    {"--fast", "", "virtual clock: timers and pauses cost no wall time"},
    {"--ticks-start", "T", "start value of the millisecond tick counter"},
    {"--sound", "auto|none|wav:FILE", "where tones go (auto: the sound device, if any)"},
    {"--family", "nt|9x", "the platform family; 9x plays tones on the emulated PC speaker"},
    {"--screen", "WxH", "the screen's work area"},
    {"--fault", "KIND[@PATTERN]:N:CODE",
     "the N-th matching file operation fails with CODE (repeatable; N+: that one and every later "
     "one; CODE kill: SIGKILL on entry)"},
    {"--help", "", "this text"},
    {"--version", "", "the program's version"},
};

// kolva-setup's --help around its options: what it is and does, where it is started, the drive
// map, and after the options its exit statuses, environment, files and an example that runs from
// the installed package. The manual page is made from this text (help2man): "Exit status:",
// "Environment:", "Files:" and "Examples:" become its sections.
constexpr std::string_view kSetupAbout =
    "Installs KOLVA, the membership-management program for clubs, from its installation medium, "
    "or\n"
    "updates an installation. It asks for the target drive, extracts the program files from the\n"
    "medium's archive into \\WKOLVAD on that drive, and then restores the product data from the\n"
    "medium's backup set (a first installation) or converts the data found there to the current\n"
    "data version (an update); it ends with a closing message and the closing screen.\n"
    "\n"
    "Start it in the folder of the installation medium: the folder that holds the archive\n"
    "k_olvaD.000 and k_olvaD.dat, the documents and the backup set MIT00000. Without --script it\n"
    "shows its windows and waits for the user.\n"
    "\n"
    "Drives are folders of a drive map: each entry c, d, ... of the map's folder (a folder or a\n"
    "link to one) is the root of that drive, and an optional drives.ini in it gives a drive its\n"
    "free space (free = BYTES), takes its medium out (ready = no) or protects it (protected = "
    "yes).\n"
    "The medium's folder must lie on one of the drives. The map is the folder of --drives, else\n"
    "$KOLVA_DRIVES, else the default map $XDG_DATA_HOME/kolva-setup/drives\n"
    "(~/.local/share/kolva-setup/drives), which is made on first use with an empty drive c and a\n"
    "drive z that is the root folder / (so that every folder lies on drive Z).\n"
    "\n";
// Opens with a line break because the last option line already ends with one: together they leave
// a blank line before the exit statuses.
constexpr std::string_view kSetupAfter =
    "\n"
    "Exit status:\n"
    "  0  the run ended in order: installed, updated, cancelled by the user, or refused because\n"
    "     another run is installing on the same drive\n"
    "  1  a fatal error: the run showed its report (a file it could not read or write) and ended\n"
    "  2  a bad option, or the current folder lies on no drive of the drive map\n"
    "  3  a script that cannot be read, a step for a window that is not waiting, or a failed\n"
    "     expect (--script)\n"
    "  4  the script was done while a window still waited for the user (--script)\n"
    "\n"
    "Environment:\n"
    "  KOLVA_DRIVES     the drive map when --drives is not given\n"
    "  XDG_DATA_HOME    where the default drive map lies (else ~/.local/share)\n"
    "  KOLVA_MUTEX_DIR  the folder of the named mutexes when --mutex-dir is not given (else\n"
    "                   $XDG_RUNTIME_DIR/kolva-mutex-UID, else /tmp/kolva-mutex-UID)\n"
    "  DISPLAY          the X display of the windows; a scripted run without --show needs none\n"
    "  QT_NO_GLIB       unset: the windows run on Qt's own event dispatcher; set empty: on\n"
    "                   glib's main loop (slower by a system call per progress step)\n"
    "\n"
    "Files:\n"
    "  k_olvaD.000, k_olvaD.dat       the medium's archive: its directory and its chunks\n"
    "  MIT00000.W01, MIT00000.001     the medium's backup set, restored on a first installation\n"
    "  drives.ini                     in the drive map: free space, readiness, protection\n"
    "  /usr/share/kolva-setup/medium  the demo installation medium of the package, and beside it\n"
    "                                 demo-script.txt, the scripted user of the example below\n"
    "\n"
    "Examples:\n"
    "A first installation from the package's demo medium into a sandbox drive map (drive C a new\n"
    "empty folder, drive D the medium), answered by the demo's scripted user; the transcript\n"
    "tells what the run showed:\n"
    "  $ mkdir -p /tmp/kolva-demo/c && ln -sfn /usr/share/kolva-setup/medium /tmp/kolva-demo/d\n"
    "  $ cd /tmp/kolva-demo/d && kolva-setup --drives /tmp/kolva-demo --script "
    "/usr/share/kolva-setup/demo-script.txt --transcript /tmp/kolva-demo/transcript.jsonl\n"
    "  $ ls /tmp/kolva-demo/c/WKOLVAD\n";

// Matches the full name only, so an abbreviation such as --drive gives null. The result points
// into the constant table and stays valid for the whole run.
const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& o : kOptions)
    if (o.name == name) return &o;
  return nullptr;
}

// "/usr/bin/kolva-setup" gives "kolva-setup"; a name without a slash comes back whole.
std::string ProgramName(std::string_view argv0) {
  std::size_t slash = argv0.rfind('/');
  return std::string(slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1));
}

}  // namespace

// Works from left to right and writes into out as it goes: after a failure out keeps what the
// options before the bad one set. A repeated option replaces its earlier value, except --fault,
// which adds to the list.
bool ParsePlatformOptions(int argc, char** argv, PlatformOptions& out, std::string* error) {
  // With argc 0, argv[0] is a null pointer, from which no string_view may be built.
  const std::string program = ProgramName(argc > 0 ? argv[0] : "");
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg, value;
    bool inlineValue = false;
    // Only an argument that starts with "--" is split, and at its first '=': "--script=a=b.txt"
    // gives the name --script and the value "a=b.txt".
    if (std::size_t eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      // An empty value cannot stand for "none given": "--shots=" has one, and must not take the
      // next argument as its value.
      inlineValue = true;
    }
    const OptionSpec* known = FindOption(name);
    // Plain words end here too, since every name in the table starts with "--".
    if (!known) return fail("unknown option " + std::string(arg) + " (see " + program + " --help)");
    if (known->value.empty()) {
      if (inlineValue) return fail(std::string(name) + " takes no value");
      // The branch after this one takes every valueless option other than --fast for --show, so a
      // new one in the table needs a case of its own.
      if (name == "--help" || name == "--version") {
        (name == "--help" ? out.help : out.version) = true;
        // A bad argument before --help has already failed the parse by now; one after it goes
        // unnoticed.
        return true;
      }
      (name == "--fast" ? out.fast : out.show) = true;
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= argc) return fail(std::string(name) + " needs a value");
      // Takes the next argument whatever it looks like, so "--script --fast" names a script file
      // "--fast". Moving i keeps it from being read again as an option.
      value = argv[++i];
    }
    // The chain below has no final else: an option with a value that is in the table but has no
    // branch here would be accepted and its value dropped.
    std::string v(value);
    if (name == "--drives") {
      out.drives = v;
    } else if (name == "--mutex-dir") {
      out.mutexDir = v;
    } else if (name == "--fault") {
      // Kept as text; a fault that AddFault refuses is reported only by ApplyPlatformOptions.
      out.faults.push_back(v);
    } else if (name == "--ticks-start") {
      // The target is unsigned, so "-1" is refused, as are "12ms" and an empty value.
      if (!ParseDecimal(value, out.ticksStart)) return fail("--ticks-start: bad number " + v);
    } else if (name == "--sound") {
      // The size test refuses a bare "wav:", which names no file.
      if (v != "auto" && v != "none" && !(v.rfind("wav:", 0) == 0 && v.size() > 4))
        return fail("--sound: expected auto, none or wav:FILE, not " + v);
      out.sound = v;
    } else if (name == "--family") {
      if (v != "nt" && v != "9x") return fail("--family: expected nt or 9x, not " + v);
      out.family = v;
    } else if (name == "--screen") {
      std::size_t x = v.find('x');
      // The npos test must come first, because npos + 1 wraps to 0 and the height would be read
      // from the start of the text. "1024x768" splits at 4 into 1024 and 768; "1024x768x2" fails,
      // as "768x2" is no number. Zero is refused because it means "not given" in the struct.
      if (x == std::string::npos ||
          !ParseDecimal(std::string_view(v).substr(0, x), out.screenWidth) ||
          !ParseDecimal(std::string_view(v).substr(x + 1), out.screenHeight) ||
          out.screenWidth <= 0 || out.screenHeight <= 0)
        return fail("--screen: expected WIDTHxHEIGHT, not " + v);
    } else if (name == "--script") {
      out.script = v;
    } else if (name == "--transcript") {
      out.transcript = v;
    } else if (name == "--shots") {
      out.shots = v;
    }
  }
  return true;
}

std::string PlatformUsage(std::string_view program) {
  auto left = [](const OptionSpec& o) {
    return std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value));
  };
  std::size_t width = 0;
  for (const OptionSpec& o : kOptions) width = std::max(width, left(o).size());
  // Compares the name the program was started under, so a link with another name shows the options
  // alone.
  const bool setup = ProgramName(program) == "kolva-setup";
  std::string usage = "usage: " + ProgramName(program) + " [OPTION]...\n\n";
  if (setup) usage += kSetupAbout;
  usage += "Options (all programs on the platform layer take them):\n";
  for (const OptionSpec& o : kOptions) {
    std::string line = "  " + left(o);
    // The longest left part, that of --fault, has 29 characters, so each line is padded to 33 and
    // the help texts line up.
    line.resize(2 + width + 2, ' ');
    usage += line + std::string(o.help) + "\n";
  }
  if (setup) usage += kSetupAfter;
  return usage;
}

std::string PlatformVersion(std::string_view program) {
  return ProgramName(program) + " " KOLVA_VERSION "\n";
}

// Stops at the first failure without undoing earlier steps: when the drive map fails, the faults
// are already set, but the mutex folder and clock are untouched.
bool ApplyPlatformOptions(const PlatformOptions& opts, std::string* error) {
  ClearFaults();
  for (const auto& f : opts.faults)
    if (!AddFault(f, error)) return false;
  // An empty value, as from "--drives=", counts as not given.
  if (!LoadDriveMap(opts.drives.empty() ? DefaultDriveMapDir() : opts.drives, error)) return false;
  // When skipped, a folder set earlier in the process stays in force.
  if (!opts.mutexDir.empty()) SetMutexDir(opts.mutexDir);
  SetFastClock(opts.fast);
  SetTicksStart(opts.ticksStart);
  return true;
}

}  // namespace kolva
