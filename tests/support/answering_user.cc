// The answering user: one table of answers, and the runs that find which windows need them.
#include "support/answering_user.h"

#include <algorithm>
#include <map>

namespace kolva::test {
namespace {

// Runs of one installation while its answers are found. A run that needs more answers than it was
// given is given as many again, so that a long row of reports takes a few runs, not one per report.
constexpr int kMaxAttempts = 16;

}  // namespace

std::string AnswerFor(const std::string& window) {
  static const std::map<std::string, std::string> kAnswers = {
      {"Tsetupfrm", "click k_ok"},
      {"Tinfofrm", "key Enter"},
      {"message", "key Enter"},
      {"Tfragefrm", "key Esc"},
      {"Thilfefrm", "key Enter"},
      {"Tdatensicherlwfrm", "click abbrechen"},
      {"Tinputzeiglwsfrm", "click button_ok"},
      {"Tsetupzeiglwsfrm", "click button_ok"},
      {"Tbtabfrm", "key Enter"}};
  auto it = kAnswers.find(window);
  return it == kAnswers.end() ? "" : window + " " + it->second + "\n";
}

namespace {

std::string AnswerWith(const std::string& window, const AnswerChoices& choices) {
  auto it = choices.find(window);
  return it == choices.end() ? AnswerFor(window) : it->second;
}

// How many of `windows` the script answers before its line `line` (counted from 1).
std::size_t AnsweredBefore(const std::vector<std::string>& windows, const AnswerChoices& choices,
                           int line) {
  int next = 1;  // the first line of the next answer
  for (std::size_t i = 0; i < windows.size(); ++i) {
    std::string answer = AnswerWith(windows[i], choices);
    next += static_cast<int>(std::count(answer.begin(), answer.end(), '\n'));
    if (line < next) return i;
  }
  return windows.size();
}

}  // namespace

std::string ScriptAnswering(const std::vector<std::string>& windows, const AnswerChoices& choices) {
  std::string script;
  for (const auto& w : windows) script += AnswerWith(w, choices);
  return script;
}

AnsweredRun RunAnswering(std::vector<std::string>& windows, std::size_t maxWindows,
                         const std::function<ScriptedRun(const std::string& script)>& attempt,
                         const AnswerChoices& choices) {
  AnsweredRun out;
  for (int n = 0;; ++n) {
    out.run = attempt(ScriptAnswering(windows, choices));
    auto errors = out.run.Of("script-error");
    if (errors.empty() || (out.run.status != 3 && out.run.status != 4)) return out;
    // "W waits and the script has no step left", "W is waiting, not V": W waits at that line.
    std::string reason = errors[0]["reason"].toString().toStdString();
    std::string waiting = reason.substr(0, reason.find(' '));
    bool exhausted = out.run.status == 4;
    bool mismatch = reason.find(" is waiting, not ") != std::string::npos;
    // The answers the run took before it waited there.
    std::size_t taken =
        exhausted ? windows.size() : AnsweredBefore(windows, choices, errors[0]["line"].toInt());
    if ((!exhausted && !mismatch) || AnswerWith(waiting, choices).empty() || n >= kMaxAttempts ||
        taken >= maxWindows) {
      out.settled = false;
      return out;
    }
    if (exhausted) {
      std::size_t more = std::min(std::max<std::size_t>(taken, 1), maxWindows - taken);
      windows.insert(windows.end(), more, waiting);
    } else {
      windows.resize(taken);
      windows.push_back(waiting);
    }
  }
}

}  // namespace kolva::test
