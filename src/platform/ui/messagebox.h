// The plain message box: the text, one OK button, the application title as caption. The scripted
// user knows it as the window "message" with the controls "text" and "OK".
#pragma once

#include <string_view>

namespace kolva::ui {

inline constexpr const char* kMessageClass = "message";

// Shows the text (code page 1252) modally; returns when the user has pressed OK (or Enter, Esc,
// or closed it).
void ShowMessage(std::string_view cp1252);

}  // namespace kolva::ui
