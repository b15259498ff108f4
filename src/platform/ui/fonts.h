// Fonts by the family names of the window designs. "MS Sans Serif" and "Arial" become the
// sans-serif family and "Lucida Console" the fixed-pitch family that Debian ships (package
// fonts-dejavu-core); this is the one place that maps them.
#pragma once

#include <QFont>
#include <string_view>

namespace kolva::ui {

inline constexpr const char* kSansFamily = "DejaVu Sans";
inline constexpr const char* kFixedFamily = "DejaVu Sans Mono";

// The host family for a design family; unknown names count as sans-serif.
const char* HostFamily(std::string_view designFamily);

// A font of the design family with its height in pixels.
QFont MakeFont(std::string_view designFamily, int pixelSize);

}  // namespace kolva::ui
