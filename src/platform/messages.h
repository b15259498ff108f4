// Processing of the window system's pending messages, for code that must keep the windows alive
// while it works (Pause) without knowing the window layer. The window layer installs the processor
// at start-up; without one (programs and tests without windows) processing does nothing.
#pragma once

namespace kolva {

// Lets the window system handle every pending message once (repaints, clicks, due timers), then
// returns; never waits for new messages.
void ProcessMessages();

void SetMessageProcessor(void (*processor)());

}  // namespace kolva
