// The scripted user (--script FILE). One step a line, "WINDOW ACTION [ARGUMENTS]"; "#" at the start
// of a word outside quotes starts a comment; blank lines are skipped. Actions:
//
//   click CONTROL        type CONTROL TEXT     key KEY            select CONTROL N
//   row N                dblclick CONTROL      close              expect CONTROL TEXT
//   shot FILE
//
// TEXT and FILE are the rest of the line without blanks at its ends, or a double-quoted string with
// \" and \\ escapes. KEY is Enter, Esc, F1, Tab, Up, Down, Home, End, PageUp, PageDown or one
// character. A step is taken when its window waits for the user (its loop is idle and none of its
// timers runs), from the loop itself, never from inside another handler. A step for another window,
// an action that cannot be done or a failed expect ends the run with status 3; a window waiting
// when no step is left ends it with status 4. Each is written to the transcript first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kolva::ui {

class Form;

inline constexpr int kScriptFailed = 3;
inline constexpr int kScriptExhausted = 4;

struct ScriptStep {
  int line = 0;
  std::string window;
  std::string action;      // click, type, key, select, row, dblclick, close, expect, shot
  std::string control;     // click, type, select, dblclick, expect
  std::string text;        // type and expect: the text; key: the key; shot: the file (UTF-8)
  int number = 0;          // select, row
  std::string actionText;  // the line after WINDOW, as the transcript shows it
};

struct ScriptProblem {
  int line = 0;
  std::string reason;
};

// Parses a whole script; false with the first bad line.
bool ParseScript(std::string_view content, std::vector<ScriptStep>& steps, ScriptProblem& problem);

// The scripted user of this run: reads the script (a bad script ends the run with status 3) and
// takes its steps from then on.
void StartScriptedUser(const std::string& path);
// Takes the next step in the waiting window; ends the run as above.
bool TakeScriptStep(Form& waiting);

}  // namespace kolva::ui
