// The system's icons (IDI_APPLICATION, IDI_ERROR, IDI_QUESTION, IDI_WARNING and
// IDI_INFORMATION), drawn by the layer so that they look the same on every desktop and fit
// the suite's own pictures. Each is drawn once per size and shared.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <map>
#include <mutex>

#include "platform/ui/gdi/Icon.h"
#include "platform/ui/impl/GdiObjects.h"
#include "platform/ui/impl/IconData.h"

namespace platform::ui::detail {
namespace {

constexpr qreal kDesign = 32;  // the pictures are laid out on a 32 x 32 grid

enum class Kind { Application = 32512, Error = 32513, Question = 32514, Warning = 32515, Information = 32516 };

bool Known(std::uintptr_t id) { return id >= 32512 && id <= 32517; }

QLinearGradient Vertical(QColor top, QColor bottom) {
  QLinearGradient gradient(0, 2, 0, 30);
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  return gradient;
}

QPen RoundPen(QColor color, qreal width) { return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void Disc(QPainter& p, QColor top, QColor bottom, QColor rim) {
  p.setPen(QPen(rim, 1));
  p.setBrush(Vertical(top, bottom));
  p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
}

void DrawError(QPainter& p) {
  Disc(p, QColor(236, 88, 74), QColor(196, 38, 26), QColor(158, 28, 18));
  p.setPen(RoundPen(Qt::white, 3.4));
  p.drawLine(QPointF(11, 11), QPointF(21, 21));
  p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

void DrawInformation(QPainter& p) {
  Disc(p, QColor(70, 160, 240), QColor(22, 100, 198), QColor(16, 78, 160));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(16, 9.2), 2.2, 2.2);
  p.drawRoundedRect(QRectF(14.1, 13.2, 3.8, 11.6), 1.4, 1.4);
}

void DrawQuestion(QPainter& p) {
  Disc(p, QColor(70, 160, 240), QColor(22, 100, 198), QColor(16, 78, 160));
  QPainterPath hook;
  hook.moveTo(11.8, 12.2);
  hook.cubicTo(11.8, 8.7, 14.1, 7.0, 16.2, 7.0);
  hook.cubicTo(18.8, 7.0, 20.6, 8.9, 20.6, 11.2);
  hook.cubicTo(20.6, 13.5, 18.9, 14.6, 17.6, 15.5);
  hook.cubicTo(16.4, 16.3, 16.0, 17.1, 16.0, 18.6);
  p.setPen(RoundPen(Qt::white, 3.3));
  p.setBrush(Qt::NoBrush);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(16, 23.7), 2.1, 2.1);
}

void DrawWarning(QPainter& p) {
  QPainterPath triangle;
  triangle.moveTo(16, 3.6);
  triangle.lineTo(29.4, 27.6);
  triangle.lineTo(2.6, 27.6);
  triangle.closeSubpath();
  // The wide round-joined outline rounds the corners.
  p.setPen(RoundPen(QColor(222, 146, 10), 2.6));
  p.setBrush(Vertical(QColor(255, 212, 74), QColor(246, 168, 24)));
  p.drawPath(triangle);
  const QColor mark(62, 46, 18);
  p.setPen(Qt::NoPen);
  p.setBrush(mark);
  p.drawRoundedRect(QRectF(14.4, 10.4, 3.2, 10.2), 1.6, 1.6);
  p.drawEllipse(QPointF(16, 23.6), 1.9, 1.9);
}

void DrawApplication(QPainter& p) {
  const QRectF frame(3.5, 5.5, 25, 21);
  p.setPen(QPen(QColor(112, 112, 112), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(frame, 2.5, 2.5);
  QPainterPath bar;
  bar.addRoundedRect(frame, 2.5, 2.5);
  p.save();
  p.setClipPath(bar);
  p.fillRect(QRectF(frame.left(), frame.top(), frame.width(), 6), QColor(0, 120, 215));
  p.restore();
  p.setPen(QPen(QColor(112, 112, 112), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(frame, 2.5, 2.5);
}

QImage Draw(Kind kind, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / kDesign, size / kDesign);
  switch (kind) {
    case Kind::Error: DrawError(p); break;
    case Kind::Question: DrawQuestion(p); break;
    case Kind::Warning: DrawWarning(p); break;
    case Kind::Information: DrawInformation(p); break;
    default: DrawApplication(p); break;
  }
  return image;
}

}  // namespace

HICON SystemIcon(std::uintptr_t id, int size) {
  if (!Known(id) || size <= 0) return nullptr;
  // The Windows logo has no picture of its own here.
  if (id == 32517) id = static_cast<std::uintptr_t>(Kind::Application);
  static std::mutex lock;
  static std::map<std::pair<std::uintptr_t, int>, HICON> made;
  std::lock_guard guard(lock);
  HICON& icon = made[{id, size}];
  if (!icon) {
    icon = AddIcon(Draw(static_cast<Kind>(id), size), QPoint(), false);
    if (auto object = LookupIcon(icon)) object->stock = true;
  }
  return icon;
}

}  // namespace platform::ui::detail
