// The dialog windows behind the operations of shared/dialogs.h, and what the three units share.
#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>

#include "platform/text.h"

namespace kolva {

// The T texts the dialog windows take their captions from.
inline constexpr std::uint16_t kErrorCaptionLabel = 9602;
inline constexpr std::uint16_t kCancelLabel = 9603;
inline constexpr std::uint16_t kCloseLabel = 9604;
inline constexpr std::uint16_t kQuestionCaptionLabel = 9605;
inline constexpr std::uint16_t kYesLabel = 9606;
inline constexpr std::uint16_t kNoLabel = 9607;
inline constexpr std::uint16_t kHelpLabel = 9608;
inline constexpr std::uint16_t kInfoCaptionLabel = 9609;

// "&" and the text of label: a button caption with its accelerator.
Text AcceleratedLabel(std::uint16_t label);
// The text of label, two blanks and the number in parentheses: the caption of a dialog that shows
// a text of the catalogue.
Text NumberedCaption(std::uint16_t label, std::uint16_t number);

// Makes ShowTextBox, ShowError, AskQuestion, ShowInfo and ShowHelp show their windows. The
// application calls it once at start-up, before the first dialog.
void InstallDialogWindows();

// The dialogs' symbol: a glyph on a coloured disc, 65 x 105 pixels with a transparent rest.
QImage DialogSymbol(char glyph, const QColor& disc);

}  // namespace kolva
