// The two installations the fault sweep and the crash test run over and over: a first
// installation, which restores a small seed set, and an update over data of version 4.3, which
// converts them. The fixtures are small so that a run takes a few hundred file operations.
#pragma once

#include <string>

#include "setup_harness.h"

namespace kolva::test {

inline constexpr char kClosingText[] = "Die Installation von KOLVA ist abgeschlossen.";

struct Scenario {
  const char* name;
  // Lays out the drives before a run (the medium is already on M).
  void (*prepare)(Sandbox& box);
};

// [0] the first installation, [1] the update from 4.3.
extern const Scenario kScenarios[2];

// True when the run showed the closing information.
bool ShowedClosing(const ScriptedRun& r);

}  // namespace kolva::test
