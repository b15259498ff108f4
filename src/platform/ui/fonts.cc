// Design font families mapped to the host's fonts.
#include "platform/ui/fonts.h"

namespace kolva::ui {

// Builds fonts from two host families; design names are compared exactly, so another letter case
// falls back to sans-serif.
const char* HostFamily(std::string_view designFamily) {
  if (designFamily == "Lucida Console" || designFamily == "Courier New" ||
      designFamily == "Courier") {
    return kFixedFamily;
  }
  return kSansFamily;
}

QFont MakeFont(std::string_view designFamily, int pixelSize) {
  QFont font(QString::fromLatin1(HostFamily(designFamily)));
  font.setPixelSize(pixelSize);
  // This compares addresses, not characters, and relies on HostFamily returning the constant
  // itself.
  if (HostFamily(designFamily) == kFixedFamily) {
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
  } else {
    font.setStyleHint(QFont::SansSerif);
  }
  return font;
}

}  // namespace kolva::ui
