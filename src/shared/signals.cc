// Pause and the acoustic signals.
#include "shared/signals.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/sound/ports.h"
#include "platform/sound/sound.h"
#include "shared/masterfields.h"

namespace kolva {
namespace {

// Longest sleep between two rounds of message processing, in milliseconds.
constexpr std::uint32_t kPauseSlice = 10;

bool NtFamily() {
  return sound::PlatformFamily() == sound::Family::kNt;
}

}  // namespace

void Pause(std::int32_t ms) {
  // No wait: one round of message processing, without asking the clock (a restore pauses so once
  // per record).
  if (ms <= 0) return ProcessMessages();
  const std::uint32_t start = GetTickCount();
  for (;;) {
    ProcessMessages();
    const std::uint32_t elapsed = GetTickCount() - start;
    if (ms <= 0 || elapsed >= static_cast<std::uint32_t>(ms)) return;
    WaitMs(std::min(static_cast<std::uint32_t>(ms) - elapsed, kPauseSlice));
  }
}

void PortWrite(std::uint16_t port, std::uint8_t value) {
  sound::WritePort(port, value);
}

std::uint8_t PortRead(std::uint16_t port) {
  return sound::ReadPort(port);
}

void SpeakerOn(std::uint16_t hz) {
  if (hz <= 18) return;
  const std::uint32_t divisor = sound::kTimerClockHz / hz;
  const std::uint8_t control = PortRead(0x61);
  if ((control & 3) == 0) {
    PortWrite(0x61, control | 3);
    PortWrite(0x43, 0xB6);  // channel 2, low then high byte, square wave, binary
  }
  PortWrite(0x42, static_cast<std::uint8_t>(divisor & 0xFF));
  PortWrite(0x42, static_cast<std::uint8_t>((divisor >> 8) & 0xFF));
}

void SpeakerOff() {
  if (NtFamily()) return;
  PortWrite(0x61, PortRead(0x61) & 0xFC);
}

void Tone(std::uint32_t hz, std::uint32_t ms) {
  if (NtFamily()) {
    sound::Beep(hz, ms);
    return;
  }
  SpeakerOn(static_cast<std::uint16_t>(hz));
  Pause(static_cast<std::int32_t>(ms));
}

void Signal(std::uint32_t hz, std::uint32_t ms) {
  if (SignalsOn()) Tone(hz, ms);
}

void AlertSound(bool shortSignal) {
  if (shortSignal) {
    Signal(300, 100);
  } else {
    for (std::uint32_t hz = 100; hz <= 500; hz += 100) Signal(hz, 300);
  }
  SpeakerOff();
}

}  // namespace kolva
