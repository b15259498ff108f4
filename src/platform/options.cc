// Command-line options of the platform layer.
#include "platform/options.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/faults.h"
#include "platform/mutex.h"

namespace kolva {
namespace {

template <typename T>
bool ParseNumber(std::string_view s, T& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

bool ParsePlatformOptions(int argc, char** argv, PlatformOptions& out, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg, value;
    bool inlineValue = false;
    if (std::size_t eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    if (name == "--fast" || name == "--show") {
      if (inlineValue) return fail(std::string(name) + " takes no value");
      (name == "--fast" ? out.fast : out.show) = true;
      continue;
    }
    static constexpr const char* kWithValue[] = {
        "--drives", "--mutex-dir", "--fault",  "--ticks-start", "--sound",
        "--family", "--screen",    "--script", "--transcript",  "--shots"};
    bool known = false;
    for (const char* k : kWithValue) known = known || name == k;
    if (!known) return fail("unknown option " + std::string(arg));
    if (!inlineValue) {
      if (i + 1 >= argc) return fail(std::string(name) + " needs a value");
      value = argv[++i];
    }
    std::string v(value);
    if (name == "--drives") {
      out.drives = v;
    } else if (name == "--mutex-dir") {
      out.mutexDir = v;
    } else if (name == "--fault") {
      out.faults.push_back(v);
    } else if (name == "--ticks-start") {
      if (!ParseNumber(value, out.ticksStart)) return fail("--ticks-start: bad number " + v);
    } else if (name == "--sound") {
      if (v != "auto" && v != "none" && !(v.rfind("wav:", 0) == 0 && v.size() > 4))
        return fail("--sound: expected auto, none or wav:FILE, not " + v);
      out.sound = v;
    } else if (name == "--family") {
      if (v != "nt" && v != "9x") return fail("--family: expected nt or 9x, not " + v);
      out.family = v;
    } else if (name == "--screen") {
      std::size_t x = v.find('x');
      if (x == std::string::npos ||
          !ParseNumber(std::string_view(v).substr(0, x), out.screenWidth) ||
          !ParseNumber(std::string_view(v).substr(x + 1), out.screenHeight) ||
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

bool ApplyPlatformOptions(const PlatformOptions& opts, std::string* error) {
  ClearFaults();
  for (const auto& f : opts.faults)
    if (!AddFault(f, error)) return false;
  if (!LoadDriveMap(opts.drives.empty() ? DefaultDriveMapDir() : opts.drives, error)) return false;
  if (!opts.mutexDir.empty()) SetMutexDir(opts.mutexDir);
  SetFastClock(opts.fast);
  SetTicksStart(opts.ticksStart);
  return true;
}

}  // namespace kolva
