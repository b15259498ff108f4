// Installs the dialog windows behind the dialog operations; the symbol the three windows show.
#include "shared/dialogwindows.h"

#include <QFont>
#include <QPainter>

#include "platform/ui/fonts.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/frage.h"
#include "shared/hilfe.h"
#include "shared/info.h"
#include "shared/utils.h"

namespace kolva {

// Hands the five window functions to the dialog operations in a single call, matched by position,
// and supplies what their windows share. Captions are put together from catalogue label texts, and
// the symbol is painted afresh on each request.
void InstallDialogWindows() {
  SetDialogProcs(
      {ShowTextBoxWindow, ShowErrorWindow, AskQuestionWindow, ShowInfoWindow, ShowHelpWindow});
}

Text AcceleratedLabel(std::uint16_t label) {
  Text caption = "&";
  caption += LabelText(label);
  return caption;
}

Text NumberedCaption(std::uint16_t label, std::uint16_t number) {
  Text caption = LabelText(label);
  caption += "  (";
  // Width 0 asks for no padding, so number 12 adds "  (12)" to the label text.
  caption += NumberText(number, 0);
  caption += ")";
  return caption;
}

QImage DialogSymbol(char glyph, const QColor& disc) {
  QImage image(65, 105, QImage::Format_ARGB32_Premultiplied);
  // A new QImage starts with undefined pixels, so the fill has to come before any painting.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(disc);
  // The disc covers x 12 to 52 and y 16 to 56; the glyph is centred in the same rectangle.
  const QRectF circle(12, 16, 40, 40);
  p.drawEllipse(circle);
  p.setPen(Qt::white);
  QFont font = ui::MakeFont("Arial", 30);
  font.setBold(true);
  p.setFont(font);
  p.drawText(circle, Qt::AlignCenter, QString(QChar(glyph)));
  return image;
}

}  // namespace kolva
