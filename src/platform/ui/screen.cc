// Work area, screen cursor, application title.
#include "platform/ui/screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace kolva::ui {
namespace {

// Holds process-wide screen settings behind plain accessors; a set work area counts only while
// both its sides are above 0, and otherwise the primary screen or a fixed 800 × 600 is used.
int g_width = 0;
int g_height = 0;
ScreenCursor g_cursor = ScreenCursor::kArrow;
std::string g_title;

}  // namespace

QRect WorkArea() {
  if (g_width > 0 && g_height > 0) return QRect(0, 0, g_width, g_height);
  if (QScreen* s = QGuiApplication::primaryScreen()) return s->availableGeometry();
  return QRect(0, 0, 800, 600);
}

void SetWorkArea(int width, int height) {
  g_width = width;
  g_height = height;
}

void SetScreenCursor(ScreenCursor cursor) {
  // Qt stacks override cursors, so setting the hourglass twice would push two, and the one restore
  // would leave the wait cursor showing.
  if (cursor == g_cursor) return;
  if (cursor == ScreenCursor::kHourglass)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
  g_cursor = cursor;
}

ScreenCursor CurrentScreenCursor() {
  return g_cursor;
}

void SetApplicationTitle(std::string_view cp1252) {
  g_title = std::string(cp1252);
}

const std::string& ApplicationTitle() {
  return g_title;
}

}  // namespace kolva::ui
