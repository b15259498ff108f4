// A scripted user who answers every window a whole run of the setup waits in from one table: the
// way on towards the end of the installation. Which windows a run will wait in is found by running
// it: the answers of the previous run are tried first; where the run waits in another window, or
// in more windows than it was given, it is run again with the answers up to there and the window it
// waits in. The fault sweep and the crash test run the same installation over and over with this
// user, each run answering as the one before it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/scripted_run.h"

namespace kolva::test {

// The script line answering `window` (a class name, or "message" for a plain message box), ""
// for a window the table has no answer for. A question is cancelled: its "no" may ask again (no
// set found: look on the same drive once more); a backup window is left by its cancel button; the
// start window goes on; every report is acknowledged.
std::string AnswerFor(const std::string& window);

// Answers that replace the table's for some windows, by window: a choice other than the way on
// (the first row of the table viewer), one or more script lines each.
using AnswerChoices = std::map<std::string, std::string>;

// The script answering `windows` in order, each as `choices` say where they name it.
std::string ScriptAnswering(const std::vector<std::string>& windows,
                            const AnswerChoices& choices = {});

struct AnsweredRun {
  ScriptedRun run;  // the last run
  // False when the run still waited after `maxWindows` answers, or waited in a window the table
  // has no answer for, or the answers were not found in a few runs.
  bool settled = true;
};

// Runs `attempt(script)` until every window the run waits in is answered. `attempt` runs the
// installation over files laid out afresh each time it is called. `windows` holds the answers to
// try first and keeps those that were needed; answers left over at the end of a run are no error.
AnsweredRun RunAnswering(std::vector<std::string>& windows, std::size_t maxWindows,
                         const std::function<ScriptedRun(const std::string& script)>& attempt,
                         const AnswerChoices& choices = {});

}  // namespace kolva::test
