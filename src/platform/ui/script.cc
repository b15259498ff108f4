// Script parsing and the scripted user's steps.
#include "platform/ui/script.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QRadioButton>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/parse.h"
#include "platform/process.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/qtext.h"
#include "platform/ui/transcript.h"

namespace kolva::ui {
namespace {

// The line without its comment; quotes protect a "#".
std::string StripComment(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // A backslash inside quotes takes the next character with it, so the \" in "a \" # b" does not
    // end the quoted part and the "#" stays text.
    if (quoted && c == '\\' && i + 1 < line.size()) {
      ++i;
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '#' && (i == 0 || IsBlank(line[i - 1])))
      return std::string(line.substr(0, i));
  }
  return std::string(line);
}

// Takes the next word off rest.
std::string Word(std::string& rest) {
  // Blanks in front go first, so an empty word means that nothing but blanks was left. The blank
  // that ended the word stays in rest for the next call to trim.
  rest = std::string(Trim(rest));
  std::size_t n = 0;
  while (n < rest.size() && !IsBlank(rest[n])) ++n;
  std::string w = rest.substr(0, n);
  rest = rest.substr(n);
  return w;
}

// TEXT: the rest of the line, or a quoted string.
bool TextArgument(std::string rest, std::string& out, std::string& reason) {
  rest = std::string(Trim(rest));
  // Without an opening quote the text is literal: backslashes and later quotes are kept as they
  // stand. An empty rest is accepted as empty text; callers that need some text check for it.
  if (rest.empty() || rest[0] != '"') {
    out = rest;
    return true;
  }
  out.clear();
  for (std::size_t i = 1; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '\\') {
      if (i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
        out += rest[++i];
        continue;
      }
      reason = "bad escape in quoted text (only \\\" and \\\\)";
      return false;
    }
    if (c == '"') {
      if (!Trim(rest.substr(i + 1)).empty()) {
        reason = "text after the closing quote";
        return false;
      }
      return true;
    }
    out += c;
  }
  reason = "quoted text without its closing quote";
  return false;
}

// A number from 1, digits only.
bool Number(const std::string& word, int& out) {
  int value = 0;
  // On failure out keeps its value, so a refused word leaves step.number as it was.
  if (!ParseDecimal(word, value) || value < 1) return false;
  out = value;
  return true;
}

// The keys a script names, with the key and text they press.
struct NamedKey {
  const char* name;
  int key;
  const char* text;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", Qt::Key_Return, "\r"}, {"Esc", Qt::Key_Escape, "\x1b"},
    {"F1", Qt::Key_F1, ""},          {"Tab", Qt::Key_Tab, "\t"},
    {"Up", Qt::Key_Up, ""},          {"Down", Qt::Key_Down, ""},
    {"Home", Qt::Key_Home, ""},      {"End", Qt::Key_End, ""},
    {"PageUp", Qt::Key_PageUp, ""},  {"PageDown", Qt::Key_PageDown, ""}};

// Whether the UTF-8 text is exactly one character.
bool OneCharacter(const std::string& s) {
  QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  // QString counts UTF-16 units, so a character above U+FFFF has size 2 and starts with a high
  // surrogate. A letter followed by a combining accent also has size 2 but is refused.
  return q.size() == 1 || (q.size() == 2 && q.at(0).isHighSurrogate());
}

// ---- The run

std::vector<ScriptStep> g_steps;
std::size_t g_next = 0;

[[noreturn]] void Fail(int status, int line, const std::string& reason) {
  transcript::ScriptError(line, reason);
  std::fprintf(stderr, "script line %d: %s\n", line, reason.c_str());
  ExitProgram(status);
}

// Delivers a key release to whatever window has the focus when it is handled: a key that opened a
// window on top is released in that window, as a person's key is.
class KeyRelease : public QEvent {
 public:
  KeyRelease(int key, QString text) : QEvent(QEvent::User), key_(key), text_(std::move(text)) {}
  int key_;
  QString text_;
};

class KeyReleaser : public QObject {
 public:
  bool event(QEvent* e) override {
    // The cast below relies on KeyRelease being the only event of type User that is posted to this
    // object.
    if (e->type() != QEvent::User) return QObject::event(e);
    auto* r = static_cast<KeyRelease*>(e);
    const auto& shown = ShownForms();
    if (shown.empty()) return true;
    // The target is looked up now, not when the event was posted, since the press may have opened
    // or closed windows in between. With no form shown the release is dropped.
    Form* top = shown.back();
    QWidget* target = top->focusWidget() ? top->focusWidget() : top;
    QKeyEvent release(QEvent::KeyRelease, r->key_, Qt::NoModifier, r->text_);
    QApplication::sendEvent(target, &release);
    return true;
  }
};

// Created at first use and not deleted, so a posted release finds its receiver however late it is
// handled.
KeyReleaser* Releaser() {
  static auto* releaser = new KeyReleaser;
  return releaser;
}

// Names are tried first, so "Tab" is the key and not a text. Otherwise the first code point
// counts, with a to z raised to upper case as Qt numbers its letter keys: "a" (0x61) gives key
// 0x41 while the text stays "a".
void KeyOf(const std::string& name, int& key, QString& text) {
  for (const NamedKey& n : kNamedKeys) {
    if (name == n.name) {
      key = n.key;
      text = QString::fromLatin1(n.text);
      return;
    }
  }
  text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  char32_t u = text.toUcs4().value(0);
  if (u >= 'a' && u <= 'z') u -= 'a' - 'A';
  key = static_cast<int>(u);
}

// sendEvent runs the handlers before it returns; if one of them opens a modal window, this call
// lasts until that window is done.
void Press(QWidget* target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
}

Control* Need(Form& form, const ScriptStep& s) {
  Control* c = form.FindControl(s.control);
  if (!c) Fail(kScriptFailed, s.line, "no control " + s.control + " in " + form.ClassName());
  return c;
}

// Hidden is tested before disabled, so a control that is both is reported as hidden. Expect does
// not call this: it may compare the text of controls the user could not operate.
void NeedUsable(const ScriptStep& s, Control* c) {
  if (!c->IsShown()) Fail(kScriptFailed, s.line, s.control + " is hidden");
  if (!c->IsEnabled()) Fail(kScriptFailed, s.line, s.control + " is disabled");
}

// A row step names no control, so the first grid in the order of Controls() is taken; a second
// grid in the same form cannot be reached by it.
StringGrid* GridOf(Form& form, const ScriptStep& s) {
  for (Control* c : form.Controls())
    if (auto* g = dynamic_cast<StringGrid*>(c)) return g;
  Fail(kScriptFailed, s.line, form.ClassName() + " has no grid");
}

void Click(Form& form, const ScriptStep& s) {
  auto* b = dynamic_cast<Button*>(Need(form, s));
  if (!b) Fail(kScriptFailed, s.line, s.control + " is no button");
  NeedUsable(s, b);
  // The focus moves before the click, as it does under a real mouse, so click handlers do not find
  // it still on the control used before.
  b->setFocus(Qt::MouseFocusReason);
  b->click();
}

void Type(Form& form, const ScriptStep& s) {
  auto* e = dynamic_cast<Edit*>(Need(form, s));
  if (!e) Fail(kScriptFailed, s.line, s.control + " is no edit");
  NeedUsable(s, e);
  e->setFocus(Qt::MouseFocusReason);
  // With the old text selected, the first character typed replaces it, so a type step sets the
  // whole text instead of adding to it.
  e->selectAll();
  QString text = QString::fromUtf8(s.text.data(), static_cast<qsizetype>(s.text.size()));
  // Empty text has no character to replace the selection, so Delete removes it; "type CONTROL"
  // alone thus clears the edit.
  if (text.isEmpty()) {
    Press(e, Qt::Key_Delete, QString());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(e, &release);
  }
  // Going by code points keeps a character above U+FFFF as one key press instead of two surrogate
  // halves. Press and release both go straight to this edit, even if a handler moves the focus
  // meanwhile.
  for (char32_t u : text.toUcs4()) {
    QString one = QString::fromUcs4(&u, 1);
    int key = 0;
    QString dummy;
    KeyOf(one.toStdString(), key, dummy);
    Press(e, key, one);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, one);
    QApplication::sendEvent(e, &release);
  }
}

void Key(Form& form, const ScriptStep& s) {
  int key = 0;
  QString text;
  KeyOf(s.text, key, text);
  QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
  // The release is posted before the press is sent. Press may not return until a window it opened
  // has closed, and that window's loop must find the release already queued. Qt owns and deletes a
  // posted event, hence the plain new.
  QCoreApplication::postEvent(Releaser(), new KeyRelease(key, text));
  Press(target, key, text);
}

void Select(Form& form, const ScriptStep& s) {
  auto* g = dynamic_cast<RadioGroup*>(Need(form, s));
  if (!g) Fail(kScriptFailed, s.line, s.control + " is no radio group");
  NeedUsable(s, g);
  // Parsing has already refused numbers below 1, so only the upper end is checked. Items count
  // from 1 in the script and from 0 in the group: of 3 items, 3 becomes index 2 and 4 fails.
  if (s.number > g->ItemCount())
    Fail(kScriptFailed, s.line, s.control + " has " + std::to_string(g->ItemCount()) + " items");
  QRadioButton* b = g->ItemButton(s.number - 1);
  b->setFocus(Qt::MouseFocusReason);
  b->click();
}

void Row(Form& form, const ScriptStep& s) {
  StringGrid* g = GridOf(form, s);
  NeedUsable(s, g);
  // Row 0 is not counted, so the number is used without subtracting 1. With a RowCount of 5, rows
  // 1 to 4 are accepted and 5 is refused with "has 4 rows".
  if (s.number >= g->RowCount())
    Fail(kScriptFailed, s.line, "the grid has " + std::to_string(g->RowCount() - 1) + " rows");
  g->setFocus(Qt::MouseFocusReason);
  g->SetCurrentRow(s.number);
}

// The step carries no row: the double click goes to the current one, which a row step before it
// can choose.
void DoubleClick(Form& form, const ScriptStep& s) {
  auto* g = dynamic_cast<StringGrid*>(Need(form, s));
  if (!g) Fail(kScriptFailed, s.line, s.control + " cannot be double-clicked");
  NeedUsable(s, g);
  g->setFocus(Qt::MouseFocusReason);
  g->DoubleClickCurrent();
}

void CloseWindow(Form& form, const ScriptStep&) {
  form.CloseByWindowSystem();
}

void Expect(Form& form, const ScriptStep& s) {
  std::string actual;
  // "caption" is reserved for the window title, so a control of that name cannot be checked.
  if (s.control == "caption")
    actual = ToUtf8(form.windowTitle());
  else
    actual = Need(form, s)->TextUtf8();
  // The comparison is exact, including case and blanks. Unquoted TEXT has lost the blanks at its
  // ends, so a text that ends in a blank must be quoted in the script.
  if (actual != s.text)
    Fail(kScriptFailed, s.line,
         "expected " + s.control + " \"" + s.text + "\", found \"" + actual + "\"");
}

void Shot(Form& form, const ScriptStep& s) {
  QPixmap shot = form.Shot();
  // The format is given explicitly, so the file is a PNG whatever its extension.
  if (!shot.save(QString::fromUtf8(s.text.data(), static_cast<qsizetype>(s.text.size())), "PNG"))
    Fail(kScriptFailed, s.line, "cannot write " + s.text);
}

// The actions of a script line: what each takes after its name, and what it does.
enum class Takes {
  kControl,           // click, dblclick: one control
  kControlAndText,    // type, expect: a control, then TEXT
  kKey,               // a key name or one character
  kControlAndNumber,  // select: a control and an item number from 1
  kNumber,            // row: a row number from 1
  kNothing,           // close
  kFile,              // shot: a file
};

struct Action {
  const char* name;
  Takes takes;
  void (*act)(Form& form, const ScriptStep& s);
};

// Parsing and execution both use this table. A new action needs a row here, and a new Takes value
// with its case in ParseArguments only if its arguments have a new shape.
constexpr Action kActions[] = {
    {"click", Takes::kControl, Click},
    {"type", Takes::kControlAndText, Type},
    {"key", Takes::kKey, Key},
    {"select", Takes::kControlAndNumber, Select},
    {"row", Takes::kNumber, Row},
    {"dblclick", Takes::kControl, DoubleClick},
    {"close", Takes::kNothing, CloseWindow},
    {"expect", Takes::kControlAndText, Expect},
    {"shot", Takes::kFile, Shot},
};

const Action* FindAction(const std::string& name) {
  for (const Action& a : kActions)
    if (name == a.name) return &a;
  return nullptr;
}

// The arguments of the line after its action, as the action takes them.
bool ParseArguments(Takes takes, std::string rest, ScriptStep& step, std::string& reason) {
  const std::string& a = step.action;
  switch (takes) {
    case Takes::kControl:
      step.control = Word(rest);
      if (!step.control.empty() && Trim(rest).empty()) return true;
      reason = a + " takes one control";
      return false;
    case Takes::kControlAndText:
      step.control = Word(rest);
      // The text may be empty here: "expect CONTROL" alone demands an empty text.
      if (!step.control.empty()) return TextArgument(rest, step.text, reason);
      reason = a + " needs a control";
      return false;
    case Takes::kKey:
      // Quotes make blanks and "#" usable as keys: in key "#" the sign survives, while an unquoted
      // one after a blank is stripped as a comment and leaves an empty, unknown key.
      if (!TextArgument(rest, step.text, reason)) return false;
      for (const NamedKey& k : kNamedKeys)
        if (step.text == k.name) return true;
      if (OneCharacter(step.text)) return true;
      reason = "unknown key '" + step.text + "'";
      return false;
    case Takes::kControlAndNumber: {
      step.control = Word(rest);
      std::string n = Word(rest);
      if (!step.control.empty() && Number(n, step.number) && Trim(rest).empty()) return true;
      reason = a + " takes a control and an item number from 1";
      return false;
    }
    case Takes::kNumber: {
      std::string n = Word(rest);
      if (Number(n, step.number) && Trim(rest).empty()) return true;
      reason = a + " takes a row number from 1";
      return false;
    }
    case Takes::kNothing:
      if (Trim(rest).empty()) return true;
      reason = a + " takes no arguments";
      return false;
    case Takes::kFile:
      if (!TextArgument(rest, step.text, reason)) return false;
      if (!step.text.empty()) return true;
      reason = a + " needs a file";
      return false;
  }
  return false;
}

bool ParseLine(int lineNo, const std::string& content, ScriptStep& step, std::string& reason) {
  std::string rest = content;
  step.line = lineNo;
  step.window = Word(rest);
  // Kept before the action is taken off, so for "main type Name x" the transcript shows "type Name
  // x" while action becomes "type".
  step.actionText = std::string(Trim(rest));
  step.action = Word(rest);
  if (step.action.empty()) {
    reason = "no action after the window";
    return false;
  }
  const Action* action = FindAction(step.action);
  if (!action) {
    reason = "unknown action '" + step.action + "'";
    return false;
  }
  return ParseArguments(action->takes, rest, step, reason);
}

void Act(Form& form, const ScriptStep& s) {
  if (const Action* action = FindAction(s.action)) action->act(form, s);
}

}  // namespace

// Steps are appended, not replaced, and those before a bad line stay in the vector when it returns
// false.
bool ParseScript(std::string_view content, std::vector<ScriptStep>& steps, ScriptProblem& problem) {
  std::istringstream in{std::string(content)};
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so that reported numbers match the file.
    ++lineNo;
    std::string body(Trim(StripComment(line)));
    if (body.empty()) continue;
    ScriptStep step;
    std::string reason;
    if (!ParseLine(lineNo, body, step, reason)) {
      problem = {lineNo, reason};
      return false;
    }
    steps.push_back(std::move(step));
  }
  return true;
}

// The whole script is parsed before any step is taken, so a syntax error near its end stops the
// run before a window is touched. The transcript must be open by then for the error to appear in
// it.
void StartScriptedUser(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(kScriptFailed, 0, "cannot read the script " + path);
  std::stringstream content;
  content << in.rdbuf();
  ScriptProblem problem;
  g_steps.clear();
  g_next = 0;
  if (!ParseScript(content.str(), g_steps, problem))
    Fail(kScriptFailed, problem.line, problem.reason);
}

bool TakeScriptStep(Form& waiting) {
  if (g_next >= g_steps.size())
    Fail(kScriptExhausted, g_steps.empty() ? 0 : g_steps.back().line,
         waiting.ClassName() + " waits and the script has no step left");
  // The index advances before the action runs, because the action may open a window whose own loop
  // takes the following steps before this call returns. g_steps must not change meanwhile, as s
  // refers into it.
  const ScriptStep& s = g_steps[g_next++];
  // Written before the window is compared, so a step meant for another window still appears,
  // followed by its error.
  transcript::Step(s.line, s.window, s.actionText);
  if (s.window != waiting.ClassName())
    Fail(kScriptFailed, s.line, waiting.ClassName() + " is waiting, not " + s.window);
  Act(waiting, s);
  return true;
}

}  // namespace kolva::ui
