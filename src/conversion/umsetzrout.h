// The conversion window's entry point.
#pragma once

namespace kolva::ui {
class Form;
}

namespace kolva {

// Creates the conversion window with owner, shows it modally (it converts the data to the current
// data version) and releases it. RunOk afterwards: true when the conversion finished.
void RunConversionWindow(ui::Form* owner);

}  // namespace kolva
