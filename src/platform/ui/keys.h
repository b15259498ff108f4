// Key codes the windows' key handlers receive: the virtual-key numbers of the original platform, so
// that handlers compare with kVkF1, kVkReturn, ... as the system's code does.
#pragma once

#include <Qt>

namespace kolva::ui {

inline constexpr int kVkBack = 8;
inline constexpr int kVkTab = 9;
inline constexpr int kVkReturn = 13;
inline constexpr int kVkShift = 16;
inline constexpr int kVkControl = 17;
inline constexpr int kVkMenu = 18;
inline constexpr int kVkEscape = 27;
inline constexpr int kVkSpace = 32;
inline constexpr int kVkPrior = 33;  // PageUp
inline constexpr int kVkNext = 34;   // PageDown
inline constexpr int kVkEnd = 35;
inline constexpr int kVkHome = 36;
inline constexpr int kVkLeft = 37;
inline constexpr int kVkUp = 38;
inline constexpr int kVkRight = 39;
inline constexpr int kVkDown = 40;
inline constexpr int kVkDelete = 46;
inline constexpr int kVkF1 = 0x70;

// Shift state of a key event.
struct ShiftState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The virtual-key number of a Qt key (letters and digits keep their ASCII upper-case code); 0 for a
// key without one.
int VirtualKey(int qtKey);
// The Qt key of a virtual-key number (the inverse of VirtualKey).
int QtKey(int virtualKey);
ShiftState ShiftOf(Qt::KeyboardModifiers modifiers);

}  // namespace kolva::ui
