// Start-up and run of a program built on the window layer.
//
//   int main(int argc, char** argv) {
//     kolva::ui::StartApplication(argc, argv);
//     auto form = std::make_unique<Tsetupfrm>();
//     kolva::ui::RunApplication(*form);   // ends the process with status 0
//   }
//
// StartApplication parses and applies the platform options (--help and --version: the answer on
// standard output, status 0; a bad option: one line on standard error, status 2), sets up the
// sound, chooses Qt's offscreen platform when a script runs without
// --show, creates the application object, opens the transcript with its exit event for every
// ExitProgram, applies --screen and starts the scripted user (a bad script: status 3).
#pragma once

#include "platform/options.h"

namespace kolva::ui {

class Form;

inline constexpr int kBadOptions = 2;

const PlatformOptions& StartApplication(int& argc, char** argv);

// Before the application object exists: Qt's own event dispatcher instead of glib's, unless the
// user's environment names one (QT_NO_GLIB set, even empty, stands), behind the front that ends a
// pass with nothing pending at once (dispatcher.h). A restore's progress step passes the window
// messages once per record; nothing of the windows depends on glib.
void ChooseEventDispatcher();

// Shows the main window, runs the message loop until it is closed and ends the process with 0.
[[noreturn]] void RunApplication(Form& mainForm);

}  // namespace kolva::ui
