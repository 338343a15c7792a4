#include "platform/ui/impl/PointerDevicePixels.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

#include "platform/ui/impl/Compositor.h"
#include "platform/ui/impl/DeviceScale.h"

namespace platform::ui::detail {
namespace {

struct ServerPointer {
  unsigned long time = 0;
  xcb_window_t window = XCB_NONE;  // the window the position is relative to
  QPoint local;                    // device pixels within that window
  QPoint root;                     // device pixels of the screen
  bool known = false;
};

ServerPointer& Last() {
  static ServerPointer last;
  return last;
}

int FixedToInt(xcb_input_fp1616_t value) { return value >> 16; }

class PointerFilter : public QAbstractNativeEventFilter {
 public:
  explicit PointerFilter(uint8_t inputOpcode) : m_inputOpcode(inputOpcode) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7F;
    ServerPointer& last = Last();
    switch (type) {
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE:
      case XCB_MOTION_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);  // same layout for all three
        last = ServerPointer{e->time, e->event, QPoint(e->event_x, e->event_y), QPoint(e->root_x, e->root_y), true};
        break;
      }
      case XCB_GE_GENERIC: {
        const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (m_inputOpcode == 0 || ge->extension != m_inputOpcode) break;
        if (ge->event_type != XCB_INPUT_BUTTON_PRESS && ge->event_type != XCB_INPUT_BUTTON_RELEASE &&
            ge->event_type != XCB_INPUT_MOTION)
          break;
        const auto* e = reinterpret_cast<const xcb_input_button_press_event_t*>(event);  // same for all three
        last = ServerPointer{e->time, e->event, QPoint(FixedToInt(e->event_x), FixedToInt(e->event_y)),
                             QPoint(FixedToInt(e->root_x), FixedToInt(e->root_y)), true};
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  uint8_t m_inputOpcode;
};

}  // namespace

void FollowPointerDevicePixels() {
  static bool following = false;
  xcb_connection_t* connection = XConnection();
  if (following || !connection) return;
  following = true;
  const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection, &xcb_input_id);
  // Lives as long as the application: the toolkit keeps a plain pointer to it.
  QCoreApplication::instance()->installNativeEventFilter(
      new PointerFilter(input && input->present ? input->major_opcode : 0));
}

std::optional<QPoint> LogicalPointerOf(const QWidget* widget, unsigned long timestamp) {
  const ServerPointer& last = Last();
  if (!widget || !last.known || last.time != timestamp) return std::nullopt;
  const QWidget* top = widget->window();
  const double ratio = RatioOf(top);
  const QPoint origin = top->geometry().topLeft();
  QPoint local = last.local;
  // Relative to another window (a stand-in, a grab): counted from where the toolkit put ours.
  if (!top->testAttribute(Qt::WA_WState_Created) || last.window != static_cast<xcb_window_t>(top->winId()))
    local = last.root - QPoint(DeviceEdge(origin.x(), ratio), DeviceEdge(origin.y(), ratio));
  return origin + QPoint(LogicalOfDevice(local.x(), ratio), LogicalOfDevice(local.y(), ratio));
}

}  // namespace platform::ui::detail
