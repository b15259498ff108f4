// The dialog windows behind the operations of shared/dialogs.h, and what the three units share.
#pragma once

#include <QColor>
#include <QImage>

namespace kolva {

// Makes ShowTextBox, ShowError, AskQuestion, ShowInfo and ShowHelp show their windows. The
// application calls it once at start-up, before the first dialog.
void InstallDialogWindows();

// The dialogs' symbol: a glyph on a coloured disc, 65 x 105 pixels with a transparent rest.
QImage DialogSymbol(char glyph, const QColor& disc);

}  // namespace kolva
