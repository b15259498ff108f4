// Dispatch of the dialog operations, and their headless form for runs without windows.
#include "shared/dialogs.h"

#include <cstdio>
#include <string>

#include "platform/cp1252.h"
#include "shared/catalogue.h"

namespace kolva {

// Each public operation forwards to a function pointer in one shared table, which starts out with
// the headless functions and can be replaced by SetDialogProcs. The operations return nothing;
// results travel through these three globals. A caller must read ExitKey and AnswerYes before the
// next dialog overwrites them.
std::uint8_t ExitKey = 0;
std::uint8_t AnswerYes = 0;
std::uint16_t HelpNumber = 0;

namespace {

void Print(std::string_view caption, std::string_view text) {
  std::string line = Cp1252ToUtf8(caption) + ": " + Cp1252ToUtf8(text) + "\n";
  std::fputs(line.c_str(), stderr);
}

void HeadlessTextBox(std::string_view title, std::string_view message, std::uint16_t helpTopic) {
  HelpNumber = helpTopic;
  Print(title, message);
  ExitKey = kExitKeyConfirmed;
}

void HeadlessError(std::uint16_t number, std::uint16_t helpTopic) {
  // The text is fetched before HelpNumber is set, because a missing text can itself open a text
  // box, which sets HelpNumber to 0 and ExitKey to 13.
  ShortText<80> text = ErrorText(number);
  HelpNumber = helpTopic;
  Print("E " + std::to_string(number), text);
  ExitKey = kExitKeyConfirmed;
}

void HeadlessQuestion(std::uint16_t number, std::uint16_t helpTopic, bool presetYes, bool) {
  AnswerYes = presetYes ? 1 : 0;
  ShortText<164> text = QuestionText(number);
  text += "?";
  HelpNumber = helpTopic;
  Print("F " + std::to_string(number), text);
  // Set last, so that the 13 left by a box for a missing text does not replace the 0 of an
  // answered question.
  ExitKey = kExitKeyAnswered;
}

void HeadlessInfo(std::uint16_t number, std::uint16_t helpTopic, bool) {
  ShortText<164> text = InfoText(number);
  HelpNumber = helpTopic;
  Print("I " + std::to_string(number), text);
  ExitKey = kExitKeyConfirmed;
}

// Prints nothing and leaves ExitKey alone; only the default topic is filled in.
void HeadlessHelp() {
  if (HelpNumber == 0) HelpNumber = kGeneralHelpTopic;
}

// The table is created on first use, so it is ready even for a call made while other globals are
// still being initialised.
DialogProcs& Procs() {
  static DialogProcs procs = HeadlessDialogProcs();
  return procs;
}

}  // namespace

DialogProcs HeadlessDialogProcs() {
  return {HeadlessTextBox, HeadlessError, HeadlessQuestion, HeadlessInfo, HeadlessHelp};
}

// The old table is copied before it is overwritten, so passing the returned value back in restores
// it.
DialogProcs SetDialogProcs(const DialogProcs& procs) {
  DialogProcs before = Procs();
  Procs() = procs;
  return before;
}

void ShowTextBox(std::string_view title, std::string_view message, std::uint16_t helpTopic) {
  Procs().textBox(title.substr(0, 40), message.substr(0, 80), helpTopic);
}

void ShowError(std::uint16_t number, std::uint16_t helpTopic) {
  Procs().error(number, helpTopic);
}

void AskQuestion(std::uint16_t number, std::uint16_t helpTopic, bool presetYes,
                 bool cancelAllowed) {
  Procs().question(number, helpTopic, presetYes, cancelAllowed);
}

void ShowInfo(std::uint16_t number, std::uint16_t helpTopic, bool cancelAllowed) {
  Procs().info(number, helpTopic, cancelAllowed);
}

void ShowHelp() {
  Procs().help();
}

}  // namespace kolva
