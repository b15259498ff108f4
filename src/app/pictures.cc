// Pictures drawn with QPainter.
#include "app/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kolva {
namespace {

// Draws a head and a rounded body about the vertical axis x, from y down to y + h. With h = 100
// the head spans 2 to 28 below y, and the body 32 to 100 at a width of 44.
void Figure(QPainter& p, double x, double y, double h, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(x, y + h * 0.15), h * 0.13, h * 0.13);
  QPainterPath body;
  body.moveTo(x - h * 0.22, y + h);
  // Two curves meet at the top of the body, with their control points at its upper corners; that
  // rounds the shoulders.
  body.quadTo(x - h * 0.22, y + h * 0.32, x, y + h * 0.32);
  body.quadTo(x + h * 0.22, y + h * 0.32, x + h * 0.22, y + h);
  body.closeSubpath();
  p.drawPath(body);
}

}  // namespace

QImage MakerLogo(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so the background must be cleared before painting.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(255, 204, 0));
  // The pen is centred on the outline. At size 64 it is 4 wide, so 2 pixels fall outside the
  // circle, just filling the inset of 2.
  p.setPen(QPen(Qt::white, size / 16.0));
  p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
  QFont f("DejaVu Sans");
  f.setPixelSize(size * 6 / 10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0, 0, 128));
  p.drawText(img.rect(), Qt::AlignCenter, "T");
  return img;
}

// Painted from back to front: sky, ground, house, roof, figures. The sky fill covers the whole
// image, so no undefined pixels remain.
QImage ClubPicture(int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor(90, 150, 220));
  sky.setColorAt(1, QColor(200, 225, 250));
  p.fillRect(img.rect(), sky);
  p.setBrush(QColor(70, 150, 70));
  p.setPen(Qt::NoPen);
  p.drawRect(0, height * 2 / 3, width, height / 3);
  // A club house and a row of members in front of it.
  p.setBrush(QColor(180, 60, 40));
  // The house stands on the horizon: at height 240 it runs from 80 to 160, where the ground
  // begins.
  p.drawRect(width / 10, height / 3, width / 3, height / 3);
  QPolygonF roof;
  roof << QPointF(width / 10 - 10, height / 3) << QPointF(width / 10 + width / 6, height / 6)
       << QPointF(width / 10 + width / 3 + 10, height / 3);
  p.setBrush(QColor(90, 40, 30));
  p.drawPolygon(roof);
  const QColor colours[] = {QColor(0, 0, 128), QColor(200, 40, 40), QColor(250, 200, 0),
                            QColor(30, 120, 30), QColor(120, 0, 120)};
  // Seven figures share five colours, so the last two repeat the first two. At 340 x 240 they
  // stand about 24 apart and are about 37 wide, so each overlaps the one before it.
  for (int i = 0; i < 7; ++i)
    Figure(p, width * (0.5 + i * 0.07), height * 0.5, height * 0.35, colours[i % 5]);
  return img;
}

QImage MembersEmblem(int width, int height) {
  QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colours[] = {QColor(255, 255, 0), QColor(255, 255, 255), QColor(255, 204, 0)};
  // At 200 x 120 the axes lie at 50, 100 and 150 and each figure is about 45 wide, so they do not
  // touch.
  for (int i = 0; i < 3; ++i)
    Figure(p, width * (0.25 + i * 0.25), height * 0.1, height * 0.85, colours[i]);
  return img;
}

QImage SetupDecoration(int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, width, height);
  g.setColorAt(0, QColor(0, 0, 128));
  g.setColorAt(1, QColor(60, 110, 200));
  p.fillRect(img.rect(), g);
  // Top and height add up to 0.85 of the image height for all three figures, so they share one
  // ground line while getting smaller to the right.
  Figure(p, width * 0.3, height * 0.25, height * 0.6, QColor(255, 204, 0));
  Figure(p, width * 0.55, height * 0.3, height * 0.55, QColor(255, 255, 255));
  Figure(p, width * 0.78, height * 0.35, height * 0.5, QColor(255, 204, 0));
  return img;
}

}  // namespace kolva
