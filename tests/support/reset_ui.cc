// Reset of the window layer: no hooks, the real work area, the arrow cursor, no application title.
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "support/system_reset.h"

namespace kolva::test {
namespace {

void ResetUiState() {
  ui::SetFormHooks({});
  ui::SetWorkArea(0, 0);
  ui::SetScreenCursor(ui::ScreenCursor::kArrow);
  ui::SetApplicationTitle("");
}

const ResetStep kStep(ResetUiState);

}  // namespace
}  // namespace kolva::test
