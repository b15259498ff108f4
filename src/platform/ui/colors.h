// The named colours of the windows, as red, green, blue.
#pragma once

#include <QColor>

namespace kolva::ui::color {

inline const QColor kBlack{0, 0, 0};
inline const QColor kNavy{0, 0, 128};
inline const QColor kGreen{0, 128, 0};
inline const QColor kMaroon{128, 0, 0};
inline const QColor kWhite{255, 255, 255};
inline const QColor kRed{255, 0, 0};
inline const QColor kYellow{255, 255, 0};
inline const QColor kSkyBlue{166, 202, 240};
// The face colour of buttons and dialogs.
inline const QColor kBtnFace{240, 240, 240};
// The platform's selection colours (highlight and its text).
inline const QColor kHighlight{0, 120, 215};
inline const QColor kHighlightText{255, 255, 255};

}  // namespace kolva::ui::color
