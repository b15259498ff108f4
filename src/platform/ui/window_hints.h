// What a form's real window tells the window manager beyond Qt's own hints, on X only (elsewhere,
// the offscreen platform included, nothing is done):
//   - the title: an empty caption is an empty title (Qt would put the program's name there);
//   - the Motif hints of its border icons: the window can be moved; closed only with the system
//     menu; minimised and maximised only with those icons. The border is fixed, never resized.
#pragma once

class QWidget;

namespace kolva::ui {

// After the window's native window exists (and again whenever its caption changes).
void ApplyWindowHints(QWidget& window, unsigned borderIcons);

}  // namespace kolva::ui
