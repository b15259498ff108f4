// The message, question and help dialogs as the rest of the program calls them.
//
// The operations dispatch to the dialog windows (units info, frage, hilfe) once the application has
// installed them (InstallDialogWindows in shared/dialogwindows.h); code that builds without the
// window layer calls the same operations. Until windows are installed the operations run headless:
// each writes its caption and text as one line on standard error and takes the confirming answer
// (ExitKey 13; a question takes its preset with ExitKey 0).
#pragma once

#include <cstdint>
#include <string_view>

namespace kolva {

// How the last dialog or window was left: one of the values below.
extern std::uint8_t ExitKey;
inline constexpr std::uint8_t kExitKeyAnswered = 0;      // a question answered
inline constexpr std::uint8_t kExitKeyConfirmed = 13;    // confirmed, or a row chosen
inline constexpr std::uint8_t kExitKeyCancelled = 27;    // cancelled or ended
inline constexpr std::uint8_t kExitKeyExtraButton = 30;  // the table viewer's extra button
// Question dialog: before the call the preset (1 yes), after it the answer (1 yes, 0 no/cancel).
extern std::uint8_t AnswerYes;
// Help topic of the dialog being shown; 0 none (the help window then shows topic 965).
extern std::uint16_t HelpNumber;

constexpr std::uint16_t kGeneralHelpTopic = 965;

// The plain box: title (first 40 characters), message (first 80), OK only; short signal.
void ShowTextBox(std::string_view title, std::string_view message, std::uint16_t helpTopic);
// Error text E number, red and bold; five-tone signal. ExitKey 13.
void ShowError(std::uint16_t number, std::uint16_t helpTopic);
// Question F number + "?"; presetYes decides where the focus starts. AnswerYes and ExitKey.
void AskQuestion(std::uint16_t number, std::uint16_t helpTopic, bool presetYes, bool cancelAllowed);
// Information text I number. ExitKey 13, or 27 when cancelled (only when allowed).
void ShowInfo(std::uint16_t number, std::uint16_t helpTopic, bool cancelAllowed);
// The help window for HelpNumber (965 when 0; HelpNumber keeps it).
void ShowHelp();

// The implementations behind the operations; the window units provide the real ones. textBox
// receives the title and the message already cut to 40 and 80 characters.
struct DialogProcs {
  void (*textBox)(std::string_view title, std::string_view message, std::uint16_t helpTopic);
  void (*error)(std::uint16_t number, std::uint16_t helpTopic);
  void (*question)(std::uint16_t number, std::uint16_t helpTopic, bool presetYes,
                   bool cancelAllowed);
  void (*info)(std::uint16_t number, std::uint16_t helpTopic, bool cancelAllowed);
  void (*help)();
};

// Installs procs (every member set); returns the ones installed before.
DialogProcs SetDialogProcs(const DialogProcs& procs);
// The headless implementations described above.
DialogProcs HeadlessDialogProcs();

}  // namespace kolva
