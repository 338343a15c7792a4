// One caret per program, blinking on a toolkit timer; drawn by the window's widget after its
// surface, so the window's own painting never has to hide it.
#include "platform/ui/input/Caret.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QTimer>

#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/CaretState.h"
#include "platform/ui/impl/GdiObjects.h"
#include "platform/ui/impl/WndState.h"
#include "platform/ui/impl/WndWidget.h"

namespace platform::ui::detail {
namespace {

constexpr UINT kBlinkMs = 530;

struct Caret {
  HWND owner = nullptr;
  QSize size;
  QPoint position;  // client coordinates
  int hideLevel = 1;  // shown at 0
  bool lit = true;
  QTimer* blink = nullptr;  // lives as long as the program
  // The input method's composition, for whichever window has the focus.
  HWND preeditWindow = nullptr;
  QString preedit;
  int preeditCursor = 0;
};

Caret& TheCaret() {
  static Caret caret;
  return caret;
}

QRect WindowRectOf(const Caret& caret) {
  const WndState* state = StateOf(caret.owner);
  if (!state) return {};
  return QRect(state->client.topLeft() + caret.position, caret.size);
}

// The caret's part of the owner's widget shows again.
void Repaint(const Caret& caret) {
  const WndState* state = StateOf(caret.owner);
  if (!state || !state->widget) return;
  QRect area = WindowRectOf(caret);
  if (!caret.preedit.isEmpty()) area = state->widget->rect();
  state->widget->update(area.adjusted(-1, -1, 1, 1));
}

void TellInputMethod(const Caret& caret) {
  const WndState* state = StateOf(caret.owner);
  if (state && state->widget && state->widget->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void Blink() {
  Caret& caret = TheCaret();
  if (!caret.owner || caret.hideLevel > 0) return;
  caret.lit = !caret.lit;
  Repaint(caret);
}

void StartBlinking(Caret& caret) {
  if (!caret.blink) {
    caret.blink = new QTimer();  // the program's; never deleted
    QObject::connect(caret.blink, &QTimer::timeout, &Blink);
  }
  caret.lit = true;
  caret.blink->start(static_cast<int>(kBlinkMs));
}

bool Owns(HWND hwnd) { return hwnd == nullptr || hwnd == TheCaret().owner; }

}  // namespace

QRect CaretRectInWindow(HWND hwnd) {
  const Caret& caret = TheCaret();
  return caret.owner && caret.owner == hwnd ? WindowRectOf(caret) : QRect();
}

void PaintCaretOverlay(HWND hwnd, QPainter& painter) {
  const Caret& caret = TheCaret();
  const WndState* state = StateOf(hwnd);
  if (!state) return;
  if (caret.preeditWindow == hwnd && !caret.preedit.isEmpty()) {
    // The composition stands at the caret (or the client's top left), underlined, on the
    // window's colour, in the window's font.
    QFont font;
    if (auto object = LookupFont(state->font)) font = object->Font();
    const QFontMetrics metrics(font);
    QPoint at = state->client.topLeft();
    if (caret.owner == hwnd) at = WindowRectOf(caret).topLeft();
    const QRect box(at, QSize(metrics.horizontalAdvance(caret.preedit) + 2, metrics.height()));
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(box, Qt::white);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(box.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caret.preedit);
    painter.drawLine(box.left() + 1, box.bottom(), box.right() - 1, box.bottom());
    const int cursorX = box.left() + 1 + metrics.horizontalAdvance(caret.preedit.left(caret.preeditCursor));
    painter.drawLine(cursorX, box.top(), cursorX, box.bottom());
    painter.restore();
    return;
  }
  if (caret.owner != hwnd || caret.hideLevel > 0 || !caret.lit) return;
  painter.save();
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(WindowRectOf(caret), Qt::white);
  painter.restore();
}

void SetPreedit(HWND hwnd, const QString& text, int cursor) {
  Caret& caret = TheCaret();
  const HWND before = caret.preeditWindow;
  caret.preeditWindow = text.isEmpty() ? nullptr : hwnd;
  caret.preedit = text;
  caret.preeditCursor = std::clamp(cursor, 0, static_cast<int>(text.size()));
  for (HWND shown : {before, hwnd}) {
    const WndState* state = StateOf(shown);
    if (state && state->widget) state->widget->update();
  }
}

QString PreeditOf(HWND hwnd) {
  const Caret& caret = TheCaret();
  return caret.preeditWindow == hwnd ? caret.preedit : QString();
}

void ForgetCaret(HWND hwnd) {
  Caret& caret = TheCaret();
  if (caret.preeditWindow == hwnd) {
    caret.preeditWindow = nullptr;
    caret.preedit.clear();
  }
  if (caret.owner == hwnd) {
    caret.owner = nullptr;
    if (caret.blink) caret.blink->stop();
  }
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  if (!StateOf(hwnd)) return FALSE;
  Caret& caret = TheCaret();
  if (caret.owner) Repaint(caret);
  caret.owner = hwnd;
  caret.size = QSize(std::max(width, 1), std::max(height, 1));
  caret.position = QPoint();
  caret.hideLevel = 1;
  StartBlinking(caret);
  TellInputMethod(caret);
  return TRUE;
}

BOOL DestroyCaret() {
  Caret& caret = TheCaret();
  if (!caret.owner) return FALSE;
  Repaint(caret);
  caret.owner = nullptr;
  if (caret.blink) caret.blink->stop();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Caret& caret = TheCaret();
  if (!caret.owner) return FALSE;
  if (caret.position == QPoint(x, y)) return TRUE;
  Repaint(caret);
  caret.position = QPoint(x, y);
  caret.lit = true;
  if (caret.blink && caret.blink->isActive()) caret.blink->start(static_cast<int>(kBlinkMs));
  Repaint(caret);
  TellInputMethod(caret);
  return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
  const Caret& caret = TheCaret();
  if (!point) return FALSE;
  point->x = caret.position.x();
  point->y = caret.position.y();
  return caret.owner ? TRUE : FALSE;
}

BOOL ShowCaret(HWND hwnd) {
  Caret& caret = TheCaret();
  if (!caret.owner || !Owns(hwnd) || caret.hideLevel == 0) return FALSE;
  if (--caret.hideLevel == 0) {
    caret.lit = true;
    Repaint(caret);
  }
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  Caret& caret = TheCaret();
  if (!caret.owner || !Owns(hwnd)) return FALSE;
  if (caret.hideLevel++ == 0) Repaint(caret);
  return TRUE;
}

UINT GetCaretBlinkTime() { return kBlinkMs; }
