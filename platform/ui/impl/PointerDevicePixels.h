// The device pixel under the pointer, as the X server reported it. The toolkit hands mouse
// events to widgets in logical pixels rounded to whole ones; on a scaled screen that loses
// which device pixel the pointer is on, and with it the logical pixel the window's painting
// shows there. The server's own event still has it: the layer keeps the latest one.
// Only platform/ui includes this header. Thread: the UI thread only.
#pragma once

#include <QPoint>
#include <optional>

class QWidget;

namespace platform::ui::detail {

// Starts listening to the server's pointer events (once; nothing without an X server).
void FollowPointerDevicePixels();

// The logical screen point of the mouse event with that time stamp that reached `widget`:
// the logical pixel of its top-level window that the window's own mapping draws on the
// event's device pixel. None when the server's event is not known (synthetic input).
std::optional<QPoint> LogicalPointerOf(const QWidget* widget, unsigned long timestamp);

}  // namespace platform::ui::detail
