// Qt keys <-> virtual-key numbers.
#include "platform/ui/keys.h"

#include <array>
#include <utility>

namespace kolva::ui {
namespace {

// Translates key codes both ways, with one table for the irregular keys and arithmetic or plain
// copying for the regular ranges. Both directions search the table from the top before trying the
// ranges, so the order of rows matters: where two Qt keys share a number, the upper row decides
// the way back. Key_Enter gives 13, and 13 gives Key_Return. A result of 0 means that no rule
// matched.
constexpr std::array<std::pair<int, int>, 18> kKeys = {{
    {Qt::Key_Backspace, kVkBack},
    {Qt::Key_Tab, kVkTab},
    {Qt::Key_Backtab, kVkTab},
    {Qt::Key_Return, kVkReturn},
    {Qt::Key_Enter, kVkReturn},
    {Qt::Key_Shift, kVkShift},
    {Qt::Key_Control, kVkControl},
    {Qt::Key_Alt, kVkMenu},
    {Qt::Key_Escape, kVkEscape},
    {Qt::Key_Space, kVkSpace},
    {Qt::Key_PageUp, kVkPrior},
    {Qt::Key_PageDown, kVkNext},
    {Qt::Key_End, kVkEnd},
    {Qt::Key_Home, kVkHome},
    {Qt::Key_Left, kVkLeft},
    {Qt::Key_Up, kVkUp},
    {Qt::Key_Right, kVkRight},
    {Qt::Key_Down, kVkDown},
}};

}  // namespace

int VirtualKey(int qtKey) {
  for (auto [q, vk] : kKeys)
    if (q == qtKey) return vk;
  if (qtKey == Qt::Key_Delete) return kVkDelete;
  // Both ranges are consecutive, so the distance from F1 carries over: Key_F5 lies 4 above Key_F1
  // and gives 0x70 + 4 = 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return kVkF1 + (qtKey - Qt::Key_F1);
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return qtKey;  // Qt uses the ASCII codes of upper-case letters and digits, as the platform
  return 0;
}

int QtKey(int virtualKey) {
  for (auto [q, vk] : kKeys)
    if (vk == virtualKey) return q;
  if (virtualKey == kVkDelete) return Qt::Key_Delete;
  if (virtualKey >= kVkF1 && virtualKey < kVkF1 + 24) return Qt::Key_F1 + (virtualKey - kVkF1);
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
    return virtualKey;
  return 0;
}

ShiftState ShiftOf(Qt::KeyboardModifiers m) {
  return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier),
          m.testFlag(Qt::AltModifier)};
}

}  // namespace kolva::ui
