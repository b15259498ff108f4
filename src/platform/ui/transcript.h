// The transcript (--transcript FILE): one JSON object per line, UTF-8, written and flushed as
// things happen, so that it is complete whenever the process ends.
//
//   {"event":"window","class":C,"caption":T,"width":W,"height":H,"controls":[...]}  first shown
//   {"event":"closed","class":C,"caption":T,"width":W,"height":H,"controls":[...]}  its last state
//   {"event":"message","caption":T,"text":T}                                          message box
//   {"event":"step","line":N,"window":C,"action":A}                                  scripted step
//   {"event":"tone","hz":F,"ms":D}                                                    every tone
//   {"event":"script-error","line":N,"reason":R}
//   {"event":"exit","status":S}                      with --fault also "faults":[M,...]: the
//                                                     operations each rule matched, in order
//
// A control: {"name","kind","text","visible","enabled"} and where they apply "focused", "items" and
// "checked" (radio group: the item counted from 1, 0 for none), "position" (progress bar), "rows"
// (every cell, header row first), "current" and "top" (grid rows; the header row is 0).
#pragma once

#include <string>
#include <string_view>

namespace kolva::ui {

class Form;

namespace transcript {

// Starts the transcript in the file (created or truncated); false with a reason when it cannot.
bool Open(const std::string& path, std::string* error);
bool IsOpen();

void WindowShown(const Form& form);
void WindowClosed(const Form& form);
void Message(std::string_view captionUtf8, std::string_view textUtf8);
void Step(int line, std::string_view window, std::string_view action);
void Tone(unsigned hz, unsigned ms);
void ScriptError(int line, std::string_view reason);
void Exit(int status);

// The JSON object of a window event (without the line end), for the transcript and for tests.
std::string WindowJson(const Form& form, std::string_view event);
// A JSON string literal of UTF-8 text.
std::string Quote(std::string_view utf8);

}  // namespace transcript
}  // namespace kolva::ui
