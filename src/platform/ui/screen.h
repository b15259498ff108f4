// The screen as the windows see it: its work area, the screen cursor and the application title.
#pragma once

#include <QRect>
#include <string>
#include <string_view>

namespace kolva::ui {

// The work area (the screen less the task bar): --screen WxH when given, else the primary screen's
// available geometry.
QRect WorkArea();
// Sets the work area (0 × 0: the real one again).
void SetWorkArea(int width, int height);

enum class ScreenCursor { kArrow, kHourglass };
void SetScreenCursor(ScreenCursor cursor);
ScreenCursor CurrentScreenCursor();

// The application title, code page 1252 (the caption of plain message boxes).
void SetApplicationTitle(std::string_view cp1252);
const std::string& ApplicationTitle();

}  // namespace kolva::ui
