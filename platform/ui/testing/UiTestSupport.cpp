#include "platform/ui/testing/UiTestSupport.h"

#include <QApplication>
#include <QBackingStore>
#include <QEventLoop>
#include <QTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/DcObject.h"
#include "platform/ui/impl/InputState.h"
#include "platform/ui/impl/MenuTracking.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

using namespace platform::ui::detail;

// The toolkit's entry for input from the window system, which its own test library uses too.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace platform::ui::testing {
namespace {

// The widget a held button went down on: the window system keeps sending it the mouse.
QPointer<QWidget> g_grab;
Qt::MouseButtons g_buttons;
Qt::KeyboardModifiers g_modifiers;

Qt::MouseButton ToQt(Button b) {
  switch (b) {
    case Button::Right: return Qt::RightButton;
    case Button::Middle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
  }
}

// The deepest widget of an open popup at a point (the popup itself outside it); an open
// popup takes all of the mouse, as it grabs it on a real screen.
QWidget* PopupWidgetAt(POINT screen) {
  QWidget* popup = QApplication::activePopupWidget();
  if (!popup) return nullptr;
  QWidget* child = popup->childAt(popup->mapFromGlobal(QPoint(screen.x, screen.y)));
  return child ? child : popup;
}

QWidget* WidgetAt(POINT screen, QPoint* local) {
  QWidget* widget = PopupWidgetAt(screen);
  if (!widget) {
    if (HWND capture = GetCapture()) {
      if (WndState* state = StateOf(capture)) widget = state->widget;
    }
  }
  if (!widget && g_grab) widget = g_grab;
  if (!widget) {
    WndState* state = StateOf(WindowFromPoint(screen));
    if (state) widget = state->widget;
  }
  if (widget && local) *local = widget->mapFromGlobal(QPoint(screen.x, screen.y));
  return widget;
}

void SendMouse(QEvent::Type type, POINT screen, Qt::MouseButton button) {
  QPoint local;
  QWidget* widget = WidgetAt(screen, &local);
  SetLastMousePosition(QPoint(screen.x, screen.y));
  if (!widget) return;
  QMouseEvent event(type, QPointF(local), QPointF(local), QPointF(screen.x, screen.y), button, g_buttons, g_modifiers);
  QApplication::sendEvent(widget, &event);
}

Qt::Key QtKeyFor(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<Qt::Key>(vk);
  if (vk >= VK_F1 && vk <= VK_F24) return static_cast<Qt::Key>(Qt::Key_F1 + (vk - VK_F1));
  switch (vk) {
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_TAB: return Qt::Key_Tab;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_SPACE: return Qt::Key_Space;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_CAPITAL: return Qt::Key_CapsLock;
    case VK_OEM_PLUS: return Qt::Key_Equal;
    case VK_OEM_MINUS: return Qt::Key_Minus;
    default: return Qt::Key_unknown;
  }
}

QString TextFor(int vk, bool shift, bool control) {
  if (control && vk >= 'A' && vk <= 'Z') return QString(QChar(vk - 'A' + 1));
  if (vk >= 'A' && vk <= 'Z') return QString(QChar(shift ? vk : vk + 32));
  if (vk >= '0' && vk <= '9') return QString(QChar(vk));
  switch (vk) {
    case VK_RETURN: return QStringLiteral("\r");
    case VK_ESCAPE: return QString(QChar(0x1B));
    case VK_TAB: return QStringLiteral("\t");
    case VK_BACK: return QString(QChar(0x08));
    case VK_SPACE: return QStringLiteral(" ");
    default: return QString();
  }
}

QWidget* FocusWidget() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  HWND focus = GetFocus();
  if (!focus) focus = GetActiveWindow();
  WndState* state = StateOf(focus);
  return state ? state->widget.data() : nullptr;
}

void SendKey(QEvent::Type type, int vk, bool shift, bool control, bool alt) {
  QWidget* widget = FocusWidget();
  if (!widget) return;
  Qt::KeyboardModifiers modifiers;
  if (shift) modifiers |= Qt::ShiftModifier;
  if (control) modifiers |= Qt::ControlModifier;
  if (alt) modifiers |= Qt::AltModifier;
  QKeyEvent event(type, QtKeyFor(vk), modifiers, 0, 0, 0, TextFor(vk, shift, control));
  QApplication::sendEvent(widget, &event);
}

}  // namespace

void EnsureUiRuntime() {
  if (IsUiRuntimeStarted()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    // The toolkit wants a private runtime folder; a test's own is kept in its HOME.
    const char* home = std::getenv("HOME");
    if (home && *home) {
      const std::filesystem::path folder = std::filesystem::path(home) / ".velmar-runtime";
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
      if (!ec) setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
  }
  // The runtime lives until the process ends; tests never stop it.
  static int argc = 1;
  static char name[] = "velmar-ui-test";
  static char* argv[] = {name, nullptr};
  StartUiRuntime(argc, argv);
}

void ProcessMessages() {
  for (int round = 0; round < 5; ++round) {
    ProcessPendingMessages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  // A real loop that waits, as the program's does (so that idle processing runs too).
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(2);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  poll.start();
  loop.exec();
  return done();
}

void RunFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

std::size_t LiveWindowCount() {
  ProcessMessages();
  return GetLiveWindowCount();
}

std::size_t LiveWidgetCount() {
  ProcessMessages();
  return static_cast<std::size_t>(WndWidget::LiveCount());
}

bool SaveSurface(HWND hwnd, const std::filesystem::path& png) {
  if (IsWindowVisible(hwnd)) UpdateWindow(hwnd);
  WndState* state = StateOf(hwnd);
  return state && state->surface.save(QString::fromStdString(png.string()), "PNG");
}

namespace {

// A top-level window as it shows, children included, with what its shape leaves out cleared.
std::optional<QImage> ShownImage(HWND hwnd) {
  WndState* state = StateOf(hwnd);
  if (!state || !state->widget) return std::nullopt;
  ProcessMessages();
  QImage shown = state->widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // What the window's shape leaves out is shown as it is on the screen: not at all.
  if (const std::optional<QRegion> shape = ShapeOf(state)) {
    const QRegion hidden = QRegion(shown.rect()) - *shape;
    for (const QRect& r : hidden) {
      for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
        std::fill(row + r.left(), row + r.right() + 1, 0u);
      }
    }
  }
  return shown;
}

}  // namespace

bool SaveWindow(HWND hwnd, const std::filesystem::path& png) {
  const std::optional<QImage> shown = ShownImage(hwnd);
  return shown && shown->save(QString::fromStdString(png.string()), "PNG");
}

ShownPicture GrabShown(HWND hwnd) {
  ShownPicture picture;
  const std::optional<QImage> shown = ShownImage(hwnd);
  if (!shown) return picture;
  picture.width = shown->width();
  picture.height = shown->height();
  picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(shown->constScanLine(y));
    for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(ToColorRef(row[x]));
  }
  return picture;
}

std::size_t ShownPicture::Colours() const {
  // One bit per 24-bit colour: sorting a whole screen's pixels took seconds per picture in the
  // Debug build the tests run in.
  std::vector<std::uint64_t> seen(std::size_t{1} << 18, 0);
  std::uint64_t* bits = seen.data();
  std::vector<COLORREF> others;  // anything wider than 24 bits, counted the slow way
  std::size_t count = 0;
  const COLORREF* p = pixels.data();
  for (const COLORREF* end = p + pixels.size(); p != end; ++p) {
    const COLORREF c = *p;
    if (c >> 24) {
      others.push_back(c);
      continue;
    }
    const std::uint64_t bit = std::uint64_t{1} << (c & 63);
    if (!(bits[c >> 6] & bit)) {
      bits[c >> 6] |= bit;
      ++count;
    }
  }
  std::sort(others.begin(), others.end());
  return count + static_cast<std::size_t>(std::unique(others.begin(), others.end()) - others.begin());
}

COLORREF ShownPicture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  return pixels[static_cast<std::size_t>(y) * width + x];
}

bool SaveWindow(HWND hwnd, std::initializer_list<HWND> popups, const std::filesystem::path& png) {
  WndState* state = StateOf(hwnd);
  if (!state || !state->widget) return false;
  ProcessMessages();
  QImage shown = state->widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  RECT frame;
  ::GetWindowRect(hwnd, &frame);
  QPainter painter(&shown);
  for (HWND popup : popups) {
    WndState* popupState = StateOf(popup);
    if (!popupState || !popupState->widget || !::IsWindowVisible(popup)) continue;
    RECT at;
    ::GetWindowRect(popup, &at);
    painter.drawImage(QPoint(at.left - frame.left, at.top - frame.top), popupState->widget->grab().toImage());
  }
  painter.end();
  return shown.save(QString::fromStdString(png.string()), "PNG");
}

bool SaveBitmap(HBITMAP bitmap, const std::filesystem::path& png) {
  auto object = LookupBitmap(bitmap);
  return object && object->image.save(QString::fromStdString(png.string()), "PNG");
}

COLORREF SurfacePixel(HWND hwnd, int x, int y) {
  WndState* state = StateOf(hwnd);
  if (!state || !state->surface.rect().contains(x, y)) return CLR_INVALID;
  return ToColorRef(qUnpremultiply(state->surface.pixel(x, y)));
}

const void* SurfaceMemory(HWND hwnd) {
  WndState* state = StateOf(hwnd);
  return state && !state->surface.isNull() ? state->surface.constBits() : nullptr;
}

std::pair<const void*, std::size_t> StoreMemory(HWND hwnd) {
  WndState* state = StateOf(hwnd);
  QBackingStore* store = state && state->widget && !state->IsChild() ? state->widget->backingStore() : nullptr;
  if (!store) return {nullptr, 0};
  if (store->size() != state->widget->size()) store->resize(state->widget->size());
  store->beginPaint(QRegion());
  std::pair<const void*, std::size_t> memory{nullptr, 0};
  if (const QPaintDevice* device = store->paintDevice(); device && device->devType() == QInternal::Image) {
    const auto* image = static_cast<const QImage*>(device);
    memory = {image->constBits(), static_cast<std::size_t>(image->sizeInBytes())};
  }
  store->endPaint();
  return memory;
}

int SurfaceAlpha(HWND hwnd, int x, int y) {
  WndState* state = StateOf(hwnd);
  if (!state || !state->surface.rect().contains(x, y)) return -1;
  return qAlpha(state->surface.pixel(x, y));
}

COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
  auto object = LookupBitmap(bitmap);
  if (!object || !object->image.rect().contains(x, y)) return CLR_INVALID;
  return ToColorRef(qUnpremultiply(object->image.pixel(x, y)));
}

int BitmapAlpha(HBITMAP bitmap, int x, int y) {
  auto object = LookupBitmap(bitmap);
  if (!object || !object->image.rect().contains(x, y)) return -1;
  return qAlpha(object->image.pixel(x, y));
}

COLORREF ShownPixel(HWND hwnd, int x, int y) {
  WndState* state = StateOf(hwnd);
  if (!state || !state->widget) return CLR_INVALID;
  ProcessMessages();
  const QImage shown = state->widget->grab().toImage();
  if (!shown.rect().contains(x, y)) return CLR_INVALID;
  return ToColorRef(shown.pixel(x, y));
}

POINT ScreenPoint(HWND hwnd, int clientX, int clientY) {
  POINT p{clientX, clientY};
  ClientToScreen(hwnd, &p);
  return p;
}

void MouseMove(POINT screen) { SendMouse(QEvent::MouseMove, screen, Qt::NoButton); }

void MouseDown(POINT screen, Button button) {
  QPoint local;
  if (!g_buttons) g_grab = WidgetAt(screen, &local);
  g_buttons |= ToQt(button);
  SendMouse(QEvent::MouseButtonPress, screen, ToQt(button));
}

void MouseUp(POINT screen, Button button) {
  g_buttons &= ~ToQt(button);
  SendMouse(QEvent::MouseButtonRelease, screen, ToQt(button));
  if (!g_buttons) g_grab = nullptr;
}

void Click(POINT screen, Button button) {
  MouseDown(screen, button);
  MouseUp(screen, button);
}

void DoubleClick(POINT screen, Button button) {
  Click(screen, button);
  Click(screen, button);
}

void WindowSystemClick(POINT screen, Button button) {
  // Qt tells double clicks apart by these stamps, as it does with a real server's.
  static int stamp = 1000;
  QWidget* widget = WidgetAt(screen, nullptr);
  QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
  if (!window) return;
  const QPointF global(screen.x, screen.y);
  const QPointF local = global - QPointF(window->geometry().topLeft());
  const Qt::MouseButton qt = ToQt(button);
  SetLastMousePosition(QPoint(screen.x, screen.y));
  qt_handleMouseEvent(window, local, global, qt, qt, QEvent::MouseButtonPress, Qt::NoModifier,
                      stamp += 20);
  qt_handleMouseEvent(window, local, global, Qt::NoButton, qt, QEvent::MouseButtonRelease, Qt::NoModifier,
                      stamp += 20);
}

void Wheel(POINT screen, int delta) {
  QPoint local;
  QWidget* widget = WidgetAt(screen, &local);
  if (!widget) return;
  QWheelEvent event(QPointF(local), QPointF(screen.x, screen.y), QPoint(), QPoint(0, delta), g_buttons, g_modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

void MouseAway() {
  for (HWND hwnd = WindowFromPoint(POINT{LastMousePosition().x(), LastMousePosition().y()}); hwnd;
       hwnd = ::GetParent(hwnd)) {
    WndState* state = StateOf(hwnd);
    if (!state || !state->widget) break;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(state->widget, &leave);
    if (!state->IsChild()) break;
  }
  SetLastMousePosition(QPoint(-10000, -10000));
}

void KeyDown(int vk, bool shift, bool control, bool alt) { SendKey(QEvent::KeyPress, vk, shift, control, alt); }

void KeyUp(int vk, bool shift, bool control, bool alt) { SendKey(QEvent::KeyRelease, vk, shift, control, alt); }

void TypeText(const std::string& utf8) {
  QWidget* widget = FocusWidget();
  if (!widget) return;
  for (QChar c : QString::fromUtf8(utf8.c_str())) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

void CommitText(const std::string& utf8) {
  QWidget* widget = FocusWidget();
  if (!widget) return;
  QInputMethodEvent event;
  event.setCommitString(QString::fromUtf8(utf8.c_str()));
  QApplication::sendEvent(widget, &event);
}

void ComposeText(const std::string& utf8) {
  QWidget* widget = FocusWidget();
  if (!widget) return;
  const QString text = QString::fromUtf8(utf8.c_str());
  QList<QInputMethodEvent::Attribute> attributes;
  attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, static_cast<int>(text.size()), 1));
  QInputMethodEvent event(text, attributes);
  QApplication::sendEvent(widget, &event);
}

RECT InputMethodCursorRect() {
  QWidget* widget = FocusWidget();
  if (!widget) return RECT{0, 0, 0, 0};
  const QRect local = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  const QPoint topLeft = widget->mapToGlobal(local.topLeft());
  return RECT{topLeft.x(), topLeft.y(), topLeft.x() + local.width(), topLeft.y() + local.height()};
}

void WhenMenuOpens(std::function<void(HMENU)> act) {
  if (!act) {
    SetMenuShownHook(nullptr);
    return;
  }
  auto shared = std::make_shared<std::function<void(HMENU)>>(std::move(act));
  SetMenuShownHook([shared](HMENU menu) {
    SetMenuShownHook(nullptr);
    (*shared)(menu);
  });
}

HMENU OpenMenu() { return OpenPopupMenu(); }

bool ChooseMenuItem(UINT id) { return ChooseOpenMenuItem(id, false); }

bool ChooseMenuItemAt(UINT position) { return ChooseOpenMenuItem(position, true); }

bool SaveOpenMenu(const std::filesystem::path& png) {
  QWidget* popup = OpenPopupWidget();
  return popup && popup->grab().toImage().save(QString::fromStdString(png.string()), "PNG");
}

COLORREF OpenMenuPixel(POINT screen) {
  QWidget* popup = OpenPopupWidget();
  if (!popup) return CLR_INVALID;
  const QImage shown = popup->grab().toImage();
  const QPoint p = popup->mapFromGlobal(QPoint(screen.x, screen.y));
  if (!shown.rect().contains(p)) return CLR_INVALID;
  const QRgb rgb = shown.pixel(p);
  return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

}  // namespace platform::ui::testing
