#include "platform/ui/impl/NativeShape.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/impl/Compositor.h"
#include "platform/ui/impl/DeviceScale.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

namespace platform::ui::detail {
namespace {

enum class Way {
  Plain,        // no shape at all
  Composited,   // the window region bounds it, the drawn pixels take input
  Bounding,     // the drawn pixels bound it
  InputStandIn  // shows nothing; an input-only window takes its clicks
};

struct Entry {
  QPointer<QWidget> widget;
  const QObject* widgetIdentity = nullptr;  // compared only, never used
  xcb_window_t window = XCB_NONE;           // the X window the shape went to
  Way way = Way::Plain;
  xcb_window_t standIn = XCB_NONE;
  // Changes not yet sent: what goes, then what comes. Every shape change makes the server
  // revalidate the window and those below it against the whole shape, however small the
  // change; the changes of one turn of the event loop go out as one.
  QRegion pendingRemoved;
  QRegion pendingAdded;
  // Drawing held back while the server is behind (window coordinates): it goes after the
  // shape changes that let it show.
  QRegion heldPaint;
  std::chrono::steady_clock::time_point inputShapeSent;  // of a composited window
  // The window manager's frame around the window, once known to copy the window's shape
  // onto itself: what shows is then what the frame's shape lets through.
  xcb_window_t frame = XCB_NONE;
  xcb_window_t frameOf = XCB_NONE;  // the native window `frame` was looked up for
  bool frameFollows = false;
  // The last shape change the frame has yet to follow: its request's sequence number as
  // events carry it, and when it went out.
  std::optional<std::pair<uint16_t, std::chrono::steady_clock::time_point>> frameAwaited;
};

std::unordered_map<HWND, Entry>& Entries() {
  static std::unordered_map<HWND, Entry> entries;
  return entries;
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A constant alpha this low is invisible on Windows; drawn opaque, it would be a veil.
constexpr BYTE kFaintAlpha = 16;

bool IsFaint(const WndState* state) {
  if (!state->IsLayered() || state->alpha >= kFaintAlpha) return false;
  return state->perPixelAlpha || (state->hasLayeredAttributes && (state->layeredFlags & LWA_ALPHA));
}

bool TakesNoInput(const WndState* state) { return state->IsLayered() && (state->exStyle & WS_EX_TRANSPARENT); }

Way WayOf(const WndState* state) {
  if (!state->IsLayered()) return state->windowRegion ? Way::Bounding : Way::Plain;
  // A compositor would blend even a faint window in at its opacity: a veil of a few levels
  // over everything below. Shown as nothing, it leaves the screen as it is.
  if (IsFaint(state)) return Way::InputStandIn;
  return Compositor::Instance().Active() ? Way::Composited : Way::Bounding;
}

xcb_window_t WindowOf(const WndState* state) {
  if (!state->widget || !state->widget->testAttribute(Qt::WA_WState_Created)) return XCB_NONE;
  return static_cast<xcb_window_t>(state->widget->winId());
}

// How many rectangles one shape request carries. The X server reads a shape request of more
// than the plain request length (one that needs BIG-REQUESTS) as an empty region, without an
// error, and later unions with that shape stay empty: a busy full-screen canvas has tens of
// thousands of rectangles and vanished from the screen.
std::size_t RectanglesPerRequest(xcb_connection_t* connection) {
  // In 4-byte units; the request's own fields take 4 of them, a rectangle 2.
  const std::size_t plain = xcb_get_setup(connection)->maximum_request_length;
  return plain > 6 ? (plain - 4) / 2 : 1;
}

// Keeps what goes to the X server within what it has done. On a busy shaped window a shape
// change costs the server milliseconds, whatever its size; sent as fast as pen samples come,
// the changes would queue up there with every pixel behind them, and the toolkit would stall
// the program at its next paint over pixels still queued. A marker request with a reply goes
// after each batch; until it is answered the server is behind, and the changes and drawing
// of shaped windows gather to go out together.
class ServerPace {
 public:
  static ServerPace& Instance() {
    static ServerPace pace;
    return pace;
  }

  bool Behind(xcb_connection_t* connection) {
    if (!m_marker) return false;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    const bool answered = xcb_poll_for_reply(connection, *m_marker, &reply, &error) != 0;
    std::free(reply);
    std::free(error);
    // A server that answers nothing for this long is not kept up with by waiting.
    if (answered || xcb_connection_has_error(connection) || Clock::now() - m_sent > kGiveUp) {
      if (!answered) xcb_discard_reply(connection, *m_marker);
      m_marker.reset();
      return false;
    }
    return true;
  }

  // Call after sending a batch, before the flush that sends it.
  void Mark(xcb_connection_t* connection) {
    if (m_marker) xcb_discard_reply(connection, *m_marker);
    m_marker = xcb_get_input_focus(connection).sequence;
    m_sent = Clock::now();
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kGiveUp = std::chrono::milliseconds(250);
  std::optional<unsigned> m_marker;
  Clock::time_point m_sent;
};

// A window manager that copies a window's shape onto its frame does so once for every change
// it is told of, each copy as dear to the server as the change. Left to itself it falls
// behind a pen, and everything on the screen waits behind its copies: the server is also
// behind while a frame has yet to follow a change. A frame that does not follow within the
// give-up time is not waited for again until it shows that it follows.
bool ServerBehind(xcb_connection_t* connection) {
  if (ServerPace::Instance().Behind(connection)) return true;
  constexpr auto kFrameGiveUp = std::chrono::milliseconds(250);
  const auto now = std::chrono::steady_clock::now();
  bool behind = false;
  for (auto& [hwnd, entry] : Entries()) {
    if (!entry.frameAwaited) continue;
    if (now - entry.frameAwaited->second > kFrameGiveUp) {
      entry.frameAwaited.reset();
      entry.frameFollows = false;
    } else {
      behind = true;
    }
  }
  return behind;
}

uint8_t ShapeNotifyType(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
  return shape && shape->present ? static_cast<uint8_t>(shape->first_event + XCB_SHAPE_NOTIFY) : 0;
}

// The sequence number of the last request sent.
// `logical` is in the window's logical pixels; the server gets the device pixels the window's
// painting maps it to.
unsigned SendRegion(xcb_connection_t* connection, xcb_shape_op_t op, xcb_shape_kind_t kind, xcb_window_t window,
                    const QRegion& logical, double ratio) {
  const QRegion region = ToDevice(logical, ratio);
  std::vector<xcb_rectangle_t> rects;
  rects.reserve(static_cast<std::size_t>(region.rectCount()));
  for (const QRect& r : region) {
    rects.push_back(xcb_rectangle_t{static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                                    static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
  }
  const std::size_t perRequest = RectanglesPerRequest(connection);
  std::size_t sent = 0;
  unsigned sequence = 0;
  do {
    const std::size_t count = std::min(perRequest, rects.size() - sent);
    // A set in parts: the first part sets, the rest join it.
    const xcb_shape_op_t partOp =
        (op == XCB_SHAPE_SO_SET && sent > 0) ? static_cast<xcb_shape_op_t>(XCB_SHAPE_SO_UNION) : op;
    // QRegion hands its rectangles out in y-x bands, and so does each run of them, which
    // spares the server a sort.
    sequence = xcb_shape_rectangles(connection, partOp, kind, XCB_CLIP_ORDERING_YX_BANDED, window, 0, 0,
                                    static_cast<uint32_t>(count), rects.data() + sent)
                   .sequence;
    sent += count;
  } while (sent < rects.size());
  return sequence;
}

unsigned SendShape(xcb_connection_t* connection, xcb_shape_kind_t kind, xcb_window_t window,
                   const std::optional<QRegion>& shape, double ratio) {
  if (shape) return SendRegion(connection, XCB_SHAPE_SO_SET, kind, window, *shape, ratio);
  return xcb_shape_mask(connection, XCB_SHAPE_SO_SET, kind, window, 0, 0, XCB_NONE).sequence;
}

// The window's ancestor that is a child of the root: a window manager may have framed it,
// and only siblings can be stacked against each other.
xcb_window_t RootChildOf(xcb_connection_t* connection, xcb_window_t window) {
  for (int depth = 0; depth < 4 && window != XCB_NONE; ++depth) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr),
                                       &std::free);
    if (!tree) return XCB_NONE;
    if (tree->parent == tree->root || tree->parent == XCB_NONE) return window;
    window = tree->parent;
  }
  return XCB_NONE;
}

// Finds the frame a window manager put around the entry's window, and listens to its shape.
void LearnFrame(xcb_connection_t* connection, Entry& entry) {
  entry.frameOf = entry.window;
  const xcb_window_t top = entry.window == XCB_NONE ? XCB_NONE : RootChildOf(connection, entry.window);
  const xcb_window_t frame = top == entry.window ? XCB_NONE : top;
  if (frame == entry.frame) return;
  entry.frame = frame;
  entry.frameFollows = false;
  entry.frameAwaited.reset();
  if (frame == XCB_NONE) return;
  xcb_shape_select_input(connection, frame, 1);
  // A frame shaped already has taken ours, as far as can be told before a change; one that
  // is not is taken to follow once its shape is seen to change.
  Reply<xcb_shape_query_extents_reply_t> extents(
      xcb_shape_query_extents_reply(connection, xcb_shape_query_extents(connection, frame), nullptr), &std::free);
  entry.frameFollows = extents && extents->bounding_shaped;
}

// The frame's shape changed after our request `event->sequence` was done.
void FrameShaped(const xcb_shape_notify_event_t* event) {
  if (event->shape_kind != XCB_SHAPE_SK_BOUNDING) return;
  for (auto& [hwnd, entry] : Entries()) {
    if (entry.frame != event->affected_window) continue;
    entry.frameFollows = true;
    if (entry.frameAwaited && static_cast<int16_t>(event->sequence - entry.frameAwaited->first) >= 0)
      entry.frameAwaited.reset();
  }
}

Entry* EntryOfWindow(xcb_window_t window) {
  for (auto& [hwnd, entry] : Entries()) {
    if (entry.window == window) return &entry;
  }
  return nullptr;
}

void StackStandIn(xcb_connection_t* connection, const Entry& entry, const WndState* state) {
  if (entry.standIn == XCB_NONE) return;
  // Right above the owner, where the window itself belongs: windows that lie above the
  // owner (tool bars, menus) stay above the stand-in.
  xcb_window_t below = XCB_NONE;
  if (const WndState* owner = StateOf(state->owner)) below = WindowOf(owner);
  if (below == XCB_NONE) below = entry.window;
  below = RootChildOf(connection, below);
  if (below == XCB_NONE) return;
  const uint32_t values[] = {below, XCB_STACK_MODE_ABOVE};
  xcb_configure_window(connection, entry.standIn, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
}

void PlaceStandIn(xcb_connection_t* connection, const Entry& entry) {
  if (entry.standIn == XCB_NONE || !entry.widget) return;
  // Where the toolkit put the window on the server: its device pixels.
  const double ratio = RatioOf(entry.widget);
  const QRect logical = entry.widget->geometry();
  const QRect r(DeviceEdge(logical.x(), ratio), DeviceEdge(logical.y(), ratio), DeviceEdge(logical.width(), ratio),
                DeviceEdge(logical.height(), ratio));
  const uint32_t values[] = {static_cast<uint32_t>(r.x()), static_cast<uint32_t>(r.y()),
                             static_cast<uint32_t>(std::max(1, r.width())), static_cast<uint32_t>(std::max(1, r.height()))};
  xcb_configure_window(connection, entry.standIn,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       values);
}

void SyncStandIn(xcb_connection_t* connection, const Entry& entry, const WndState* state) {
  if (entry.standIn == XCB_NONE || !entry.widget) return;
  PlaceStandIn(connection, entry);
  if (entry.widget->isVisible()) {
    xcb_map_window(connection, entry.standIn);
    StackStandIn(connection, entry, state);
  } else {
    xcb_unmap_window(connection, entry.standIn);
  }
}

void DropStandIn(xcb_connection_t* connection, Entry& entry) {
  if (entry.standIn == XCB_NONE) return;
  xcb_destroy_window(connection, entry.standIn);
  entry.standIn = XCB_NONE;
}

xcb_window_t MakeStandIn(xcb_connection_t* connection, xcb_window_t window) {
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
  if (!geometry) return XCB_NONE;
  const xcb_window_t standIn = xcb_generate_id(connection);
  // Override-redirect: a window manager must neither frame nor move it, it only follows.
  const uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                    XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                    XCB_EVENT_MASK_LEAVE_WINDOW};
  xcb_create_window(connection, 0, standIn, geometry->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  return standIn;
}

HWND OwnerOfStandIn(xcb_window_t window) {
  for (const auto& [hwnd, entry] : Entries()) {
    if (entry.standIn == window) return hwnd;
  }
  return nullptr;
}

Qt::KeyboardModifiers ModifiersOf(uint16_t state) {
  Qt::KeyboardModifiers modifiers;
  if (state & XCB_MOD_MASK_SHIFT) modifiers |= Qt::ShiftModifier;
  if (state & XCB_MOD_MASK_CONTROL) modifiers |= Qt::ControlModifier;
  if (state & XCB_MOD_MASK_1) modifiers |= Qt::AltModifier;
  return modifiers;
}

Qt::MouseButtons ButtonsOf(uint16_t state) {
  Qt::MouseButtons buttons;
  if (state & XCB_BUTTON_MASK_1) buttons |= Qt::LeftButton;
  if (state & XCB_BUTTON_MASK_2) buttons |= Qt::MiddleButton;
  if (state & XCB_BUTTON_MASK_3) buttons |= Qt::RightButton;
  return buttons;
}

Qt::MouseButton ButtonOf(xcb_button_t button) {
  switch (button) {
    case 1: return Qt::LeftButton;
    case 2: return Qt::MiddleButton;
    case 3: return Qt::RightButton;
    default: return Qt::NoButton;
  }
}

// Hands the mouse events of a stand-in to its window as if its own widget had them.
void RouteToWindow(const xcb_generic_event_t* event) {
  const int type = event->response_type & 0x7F;
  const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);  // same layout for all five
  const HWND hwnd = OwnerOfStandIn(button->event);
  WndState* state = StateOf(hwnd);
  if (!state || !state->widget) return;
  QWidget* widget = state->widget;
  // The server speaks device pixels, the toolkit's events logical ones.
  const double ratio = RatioOf(widget);
  const QPointF local(button->event_x / ratio, button->event_y / ratio);
  const QPointF global(button->root_x / ratio, button->root_y / ratio);
  const Qt::KeyboardModifiers modifiers = ModifiersOf(button->state);
  Qt::MouseButtons buttons = ButtonsOf(button->state);
  if (type == XCB_LEAVE_NOTIFY) {
    WidgetLeave(hwnd);
    return;
  }
  if ((type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) && button->detail >= 4 && button->detail <= 7) {
    if (type == XCB_BUTTON_RELEASE) return;
    const int step = (button->detail == 4 || button->detail == 6) ? 120 : -120;
    const QPoint angle = button->detail <= 5 ? QPoint(0, step) : QPoint(step, 0);
    QWheelEvent wheel(local, global, QPoint(), angle, buttons, modifiers, Qt::NoScrollPhase, false);
    WidgetWheel(hwnd, widget, &wheel);
    return;
  }
  QEvent::Type qtType = QEvent::MouseMove;
  Qt::MouseButton which = Qt::NoButton;
  if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
    which = ButtonOf(button->detail);
    qtType = type == XCB_BUTTON_PRESS ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
    // X reports the buttons as they were before the event.
    buttons = type == XCB_BUTTON_PRESS ? (buttons | which) : (buttons & ~which);
  }
  QMouseEvent mouse(qtType, local, global, which, buttons, modifiers);
  // The time stamp ties the event to the server's, whose device pixel the layer keeps.
  mouse.setTimestamp(button->time);
  WidgetMouse(hwnd, widget, &mouse);
}

class StandInFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7F;
    if (type != 0 && type == m_shapeNotify) {
      FrameShaped(reinterpret_cast<const xcb_shape_notify_event_t*>(event));
      return false;
    }
    switch (type) {
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE:
      case XCB_MOTION_NOTIFY:
      case XCB_ENTER_NOTIFY:
      case XCB_LEAVE_NOTIFY: {
        const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
        if (!OwnerOfStandIn(button->event)) return false;
        RouteToWindow(event);
        return true;
      }
      case XCB_CONFIGURE_NOTIFY: {
        // Something of ours moved in the stacking order: the stand-ins follow their owners
        // (never on news of a stand-in itself, which a restack of it would bring again).
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (!OwnerOfStandIn(configure->window)) RestackStandIns();
        return false;
      }
      case XCB_REPARENT_NOTIFY: {
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        xcb_connection_t* connection = XConnection();
        if (!connection) return false;
        for (auto& [hwnd, entry] : Entries()) {
          if (entry.window != reparent->window) continue;
          LearnFrame(connection, entry);
          // A window manager frames a window with the frame's own input shape, which takes
          // the clicks on the window's input holes for the frame (openbox learns a client's
          // input shape only from a change it is told of after framing it). Sent again once
          // framed, the frame takes it over and key pixels pass clicks to the window below.
          const WndState* state = StateOf(hwnd);
          if (entry.way == Way::Composited && state && state->widget && !TakesNoInput(state)) {
            SendShape(connection, XCB_SHAPE_SK_INPUT, entry.window, ShapeOf(state), RatioOf(state->widget));
            xcb_flush(connection);
          }
          break;
        }
        return false;
      }
      case XCB_UNMAP_NOTIFY: {
        // A window manager drops the frame of a hidden window: it follows nothing.
        const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        if (Entry* entry = EntryOfWindow(unmap->window)) entry->frameAwaited.reset();
        return false;
      }
      default:
        return false;
    }
  }

  static void RestackStandIns() {
    xcb_connection_t* connection = XConnection();
    if (!connection) return;
    bool any = false;
    for (const auto& [hwnd, entry] : Entries()) {
      const WndState* state = StateOf(hwnd);
      if (entry.standIn == XCB_NONE || !state || !entry.widget || !entry.widget->isVisible()) continue;
      StackStandIn(connection, entry, state);
      any = true;
    }
    if (any) xcb_flush(connection);
  }

 private:
  const uint8_t m_shapeNotify = XConnection() ? ShapeNotifyType(XConnection()) : 0;
};

// Follows the widget of a shaped window: a new native window needs the shape anew, and a
// stand-in shows, hides and moves with it.
class WidgetWatcher : public QObject {
 public:
  explicit WidgetWatcher(HWND hwnd, QObject* parent) : QObject(parent), m_hwnd(hwnd) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::WinIdChange:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize:
        break;
      default:
        return false;
    }
    WndState* state = StateOf(m_hwnd);
    auto it = Entries().find(m_hwnd);
    if (!state || state->widget != watched || it == Entries().end()) return false;
    xcb_connection_t* connection = XConnection();
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) {
      if (it->second.window != WindowOf(state)) SetNativeShape(state);
    }
    if (it->second.standIn != XCB_NONE && connection) {
      SyncStandIn(connection, it->second, state);
      xcb_flush(connection);
    }
    return false;
  }

 private:
  HWND m_hwnd;
};

Entry& Watch(WndState* state) {
  static bool filterInstalled = false;
  if (!filterInstalled) {
    filterInstalled = true;
    // Lives as long as the application: the toolkit keeps a plain pointer to it.
    QCoreApplication::instance()->installNativeEventFilter(new StandInFilter);
    Compositor::Instance().AddOnChange([] {
      for (auto& [hwnd, entry] : Entries()) {
        if (WndState* shaped = StateOf(hwnd)) {
          SetNativeShape(shaped);
          // Key pixels are painted differently for a compositor.
          if (shaped->widget) shaped->widget->update();
        }
      }
    });
  }
  Entry& entry = Entries()[state->hwnd];
  QWidget* widget = state->widget;
  if (entry.widgetIdentity != widget) {
    if (xcb_connection_t* connection = XConnection()) DropStandIn(connection, entry);
    entry = Entry{};
    entry.widget = widget;
    entry.widgetIdentity = widget;
    widget->installEventFilter(new WidgetWatcher(state->hwnd, widget));
    const HWND hwnd = state->hwnd;
    QObject::connect(widget, &QObject::destroyed, [hwnd, widget](QObject*) {
      auto it = Entries().find(hwnd);
      if (it == Entries().end() || it->second.widgetIdentity != widget) return;
      if (xcb_connection_t* connection = XConnection()) {
        DropStandIn(connection, it->second);
        xcb_flush(connection);
      }
      Entries().erase(it);
    });
  }
  return entry;
}

bool SendPending(xcb_connection_t* connection, WndState* state, Entry& entry);

// What shows of a window whose frame copies its shape waits for the copy.
void AwaitFrame(Entry& entry, unsigned sequence) {
  if (entry.way == Way::Bounding && entry.frameFollows && entry.widget && entry.widget->isVisible())
    entry.frameAwaited.emplace(static_cast<uint16_t>(sequence), std::chrono::steady_clock::now());
}

// Sends the changes gathered during a turn of the event loop. Posted at low priority, it
// runs after the messages already queued: a backlog of pen samples costs one change. While
// the server is behind, it looks again every millisecond.
class ShapeFlusher : public QObject {
 public:
  static ShapeFlusher& Instance() {
    static auto* flusher = new ShapeFlusher;  // lives as long as the application
    return *flusher;
  }
  void Schedule() {
    if (m_posted || m_retry.isActive()) return;
    m_posted = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
  }
  void Retry() {
    if (!m_retry.isActive()) m_retry.start();
  }
  void Later(std::chrono::milliseconds wait) {
    if (!m_later.isActive() || m_later.remainingTime() > wait.count()) m_later.start(wait);
  }

 protected:
  void customEvent(QEvent*) override {
    m_posted = false;
    FlushAll();
  }

 private:
  ShapeFlusher() {
    m_retry.setInterval(1);
    m_retry.setTimerType(Qt::PreciseTimer);
    connect(&m_retry, &QTimer::timeout, this, [this] { FlushAll(); });
    m_later.setSingleShot(true);
    connect(&m_later, &QTimer::timeout, this, [this] { FlushAll(); });
  }

  void FlushAll() {
    xcb_connection_t* connection = XConnection();
    if (connection && ServerBehind(connection)) {
      Retry();
      return;
    }
    m_retry.stop();
    std::vector<HWND> waiting;
    for (const auto& [hwnd, entry] : Entries()) {
      if (!entry.pendingAdded.isEmpty() || !entry.pendingRemoved.isEmpty() || !entry.heldPaint.isEmpty())
        waiting.push_back(hwnd);
    }
    bool sent = false;
    for (HWND hwnd : waiting) {
      auto it = Entries().find(hwnd);
      if (it == Entries().end()) continue;
      if (!it->second.heldPaint.isEmpty()) {
        // Painted at once, while the server has nothing of ours queued: the toolkit waits for
        // the server before painting over pixels it still has to send, and behind new shape
        // changes that wait would be theirs. The paint sends the window's changes first.
        const QPointer<QWidget> widget = it->second.widget;
        const QRegion held = std::exchange(it->second.heldPaint, QRegion());
        if (widget) widget->repaint(held);
        it = Entries().find(hwnd);
        if (it == Entries().end()) continue;
      }
      WndState* state = StateOf(hwnd);
      if (state && connection) sent = SendPending(connection, state, it->second) || sent;
    }
    if (sent) {
      ServerPace::Instance().Mark(connection);
      xcb_flush(connection);
    }
  }

  bool m_posted = false;
  QTimer m_retry;
  QTimer m_later;
};

void ScheduleShapeFlush() { ShapeFlusher::Instance().Schedule(); }

// Sends what the window gathered; false when nothing went out.
bool SendPending(xcb_connection_t* connection, WndState* state, Entry& entry) {
  if (entry.pendingAdded.isEmpty() && entry.pendingRemoved.isEmpty()) return false;
  if (entry.way == Way::Composited) {
    // An input shape only steers clicks, and a window manager may copy all of it onto its
    // frame at every change (openbox does, a few milliseconds a time on a busy canvas, in
    // the way of every pen segment): it follows the drawing at most every 50 ms.
    constexpr auto kInputShapeEvery = std::chrono::milliseconds(50);
    const auto now = std::chrono::steady_clock::now();
    if (now - entry.inputShapeSent < kInputShapeEvery) {
      ShapeFlusher::Instance().Later(std::chrono::ceil<std::chrono::milliseconds>(entry.inputShapeSent +
                                                                                 kInputShapeEvery - now));
      return false;
    }
    entry.inputShapeSent = now;
  }
  const QRegion removed = std::exchange(entry.pendingRemoved, QRegion());
  const QRegion added = std::exchange(entry.pendingAdded, QRegion());
  // A window whose way or native window changed since got its whole shape anew.
  if (entry.window == XCB_NONE || entry.window != WindowOf(state) || entry.way != WayOf(state)) return false;
  xcb_window_t target = entry.window;
  xcb_shape_kind_t kind = XCB_SHAPE_SK_BOUNDING;
  if (entry.way == Way::Composited) kind = XCB_SHAPE_SK_INPUT;
  else if (entry.way == Way::InputStandIn) target = entry.standIn;
  if (target == XCB_NONE) return false;
  unsigned last = 0;
  const double ratio = RatioOf(entry.widget);
  if (!removed.isEmpty()) last = SendRegion(connection, XCB_SHAPE_SO_SUBTRACT, kind, target, removed, ratio);
  if (!added.isEmpty()) last = SendRegion(connection, XCB_SHAPE_SO_UNION, kind, target, added, ratio);
  AwaitFrame(entry, last);
  return true;
}

}  // namespace

bool NativeShapesAvailable() { return XConnection() != nullptr; }

void SetNativeShape(WndState* state) {
  xcb_connection_t* connection = XConnection();
  if (!connection || state->IsChild() || !state->widget) return;
  const Way way = WayOf(state);
  auto found = Entries().find(state->hwnd);
  if (way == Way::Plain && (found == Entries().end() || found->second.way == Way::Plain)) return;
  Entry& entry = Watch(state);
  const xcb_window_t window = WindowOf(state);
  entry.window = window;
  entry.way = way;
  // The whole shape holds every change not yet sent.
  entry.pendingRemoved = QRegion();
  entry.pendingAdded = QRegion();
  // Without a native window yet, the shape goes out when the toolkit makes one.
  if (window == XCB_NONE) return;
  if (entry.frameOf != window) LearnFrame(connection, entry);

  const std::optional<QRegion> shape = ShapeOf(state);
  const double ratio = RatioOf(state->widget);
  const bool noInput = TakesNoInput(state);
  switch (way) {
    case Way::Plain:
    case Way::Bounding:
      AwaitFrame(entry, SendShape(connection, XCB_SHAPE_SK_BOUNDING, window, shape, ratio));
      // The toolkit owns the input shape of a window that takes no input.
      if (!noInput) SendShape(connection, XCB_SHAPE_SK_INPUT, window, std::nullopt, ratio);
      break;
    case Way::Composited:
      SendShape(connection, XCB_SHAPE_SK_BOUNDING, window, state->windowRegion, ratio);
      if (!noInput) SendShape(connection, XCB_SHAPE_SK_INPUT, window, shape, ratio);
      break;
    case Way::InputStandIn:
      SendShape(connection, XCB_SHAPE_SK_BOUNDING, window, QRegion(), ratio);
      if (noInput) {
        DropStandIn(connection, entry);
      } else {
        if (entry.standIn == XCB_NONE) entry.standIn = MakeStandIn(connection, window);
        if (entry.standIn != XCB_NONE) {
          SendShape(connection, XCB_SHAPE_SK_BOUNDING, entry.standIn, shape, ratio);
          SyncStandIn(connection, entry, state);
        }
      }
      break;
  }
  if (way != Way::InputStandIn) DropStandIn(connection, entry);
  ServerPace::Instance().Mark(connection);
  xcb_flush(connection);
}

void ChangeNativeShape(WndState* state, const QRegion& added, const QRegion& removed) {
  xcb_connection_t* connection = XConnection();
  if (!connection || state->IsChild() || !state->widget) return;
  auto found = Entries().find(state->hwnd);
  const Way way = WayOf(state);
  if (found == Entries().end() || found->second.window == XCB_NONE || found->second.window != WindowOf(state) ||
      found->second.way != way) {
    SetNativeShape(state);
    return;
  }
  if (way == Way::Plain || (way == Way::Composited && TakesNoInput(state))) return;
  Entry& entry = found->second;
  const QRegion gained = state->windowRegion ? (added & *state->windowRegion) : added;
  entry.pendingRemoved = (entry.pendingRemoved | removed) - gained;
  entry.pendingAdded = (entry.pendingAdded - removed) | gained;
  ScheduleShapeFlush();
}

void FlushNativeShape(WndState* state) {
  auto found = Entries().find(state->hwnd);
  xcb_connection_t* connection = XConnection();
  if (found == Entries().end() || !connection) return;
  if (SendPending(connection, state, found->second)) {
    ServerPace::Instance().Mark(connection);
    xcb_flush(connection);
  }
}

namespace {
std::size_t g_heldPaints = 0;
}  // namespace

bool PresentShaped(WndState* state, const QRect& windowRect) {
  if (state->IsChild()) return false;
  auto found = Entries().find(state->hwnd);
  if (found == Entries().end() || found->second.way != Way::Bounding || !found->second.widget) return false;
  xcb_connection_t* connection = XConnection();
  if (!connection) return false;
  if (ServerBehind(connection)) {
    found->second.heldPaint |= windowRect;
    ++g_heldPaints;
    ShapeFlusher::Instance().Retry();
    return true;
  }
  // Painted now, while the server has nothing of ours queued (see FlushAll); a paint later in
  // the turn could find this turn's shape changes sent ahead of it and wait for them. A paint
  // message still due goes the usual way: it must not run inside whatever drew.
  if (state->frameDirty || !state->updateRegion.isEmpty()) return false;
  const QPointer<QWidget> widget = found->second.widget;
  widget->repaint(windowRect);
  // What else is drawn before the server has this waits and goes out in one paint.
  ServerPace::Instance().Mark(connection);
  xcb_flush(connection);
  return true;
}

bool KeyPixelsOutsideShape(const WndState* state) {
  if (!NativeShapesAvailable() || state->IsChild() || !state->IsLayered()) return false;
  const Way way = WayOf(state);
  return way == Way::Bounding || way == Way::InputStandIn;
}

std::size_t HeldPaintCount() { return g_heldPaints; }

unsigned NativeWindowOf(const WndState* state) { return state ? WindowOf(state) : 0; }

unsigned InputStandInOf(const WndState* state) {
  if (!state) return 0;
  auto found = Entries().find(state->hwnd);
  return found == Entries().end() ? 0 : found->second.standIn;
}

}  // namespace platform::ui::detail
