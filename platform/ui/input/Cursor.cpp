#include "platform/ui/input/Cursor.h"

#include <xcb/xcb.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/impl/Compositor.h"
#include "platform/ui/impl/DeviceScale.h"
#include "platform/ui/impl/GdiObjects.h"
#include "platform/ui/impl/IconData.h"
#include "platform/ui/impl/InputState.h"

using namespace platform::ui::detail;

namespace {

HCURSOR g_cursor = nullptr;  // UI thread only

int ShapeFor(std::uintptr_t id) {
  switch (id) {
    case 32512: return Qt::ArrowCursor;
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32640:
    case 32646: return Qt::SizeAllCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    default: return -1;
  }
}

HCURSOR StandardCursor(std::uintptr_t id) {
  static std::mutex lock;
  static std::unordered_map<std::uintptr_t, HCURSOR> made;
  const int shape = ShapeFor(id);
  if (shape < 0) return nullptr;
  std::lock_guard guard(lock);
  if (auto it = made.find(id); it != made.end()) return it->second;
  auto cursor = std::make_shared<IconObject>();
  cursor->cursor = true;
  cursor->standardShape = shape;
  cursor->stock = true;
  auto handle = static_cast<HCURSOR>(GdiTable::Instance().Add(std::move(cursor)));
  made.emplace(id, handle);
  return handle;
}

}  // namespace

namespace platform::ui::detail {

QCursor CursorFor(HCURSOR handle) {
  auto cursor = LookupIcon(handle);
  if (!cursor) return QCursor(Qt::BlankCursor);
  if (cursor->standardShape >= 0) return QCursor(static_cast<Qt::CursorShape>(cursor->standardShape));
  const double ratio = ScreenRatio();
  if (ratio == 1.0 || cursor->image.isNull())
    return QCursor(QPixmap::fromImage(cursor->image), cursor->hotspot.x(), cursor->hotspot.y());
  // A cursor keeps its logical size on a scaled screen: its picture grows to the device
  // pixels, and so does its hot spot, which the X server takes as given. Art drawn at twice the size gives those
  // pixels at 200 % as they are, and smoothly made smaller between 100 and 200 %.
  const QSize device(DeviceEdge(cursor->image.width(), ratio), DeviceEdge(cursor->image.height(), ratio));
  const bool fromTwice = !cursor->twice.isNull() && ratio > 1.0;
  const QImage& source = fromTwice ? cursor->twice : cursor->image;
  QPixmap picture = QPixmap::fromImage(source.size() == device ? source
                                       : source.scaled(device, Qt::IgnoreAspectRatio,
                                                       fromTwice ? Qt::SmoothTransformation : Qt::FastTransformation));
  picture.setDevicePixelRatio(ratio);
  return QCursor(picture, static_cast<int>(std::lround(cursor->hotspot.x() * ratio)),
                 static_cast<int>(std::lround(cursor->hotspot.y() * ratio)));
}

}  // namespace platform::ui::detail

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
  if (!name) return nullptr;
  if (IS_INTRESOURCE(name) && (!instance || ShapeFor(reinterpret_cast<std::uintptr_t>(name)) >= 0)) {
    if (HCURSOR standard = StandardCursor(reinterpret_cast<std::uintptr_t>(name))) return standard;
  }
  // Cursor resources are loaded once and shared, as LoadCursor's are.
  static std::mutex lock;
  static std::unordered_map<const void*, HCURSOR> loaded;
  HRSRC resource = FindResource(instance, name, RT_GROUP_CURSOR);
  if (!resource) return nullptr;
  std::lock_guard guard(lock);
  if (auto it = loaded.find(resource); it != loaded.end()) return it->second;
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(instance, resource)));
  HCURSOR cursor = DecodeIconFile(QByteArray::fromRawData(bytes, static_cast<qsizetype>(SizeofResource(instance, resource))),
                                  QSize(32, 32), true);
  if (auto object = LookupIcon(cursor)) object->stock = true;
  loaded.emplace(resource, cursor);
  return cursor;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = g_cursor;
  g_cursor = cursor;
  if (QWidget* widget = WidgetUnderMouse()) widget->setCursor(CursorFor(cursor));
  return previous;
}

HCURSOR GetCursor() { return g_cursor; }

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  const QPoint p = MouseIsSynthetic() ? LastMousePosition() : QCursor::pos();
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  SetLastMousePosition(QPoint(x, y));
  if (MouseIsSynthetic()) return TRUE;
  // The toolkit asks the server where the pointer is before every move, a round trip each
  // time; a pen tablet moves it with every sample, hundreds a second. Where the toolkit draws
  // in device pixels the move goes to the server at once.
  xcb_connection_t* connection = XConnection();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const std::uint32_t root = XRootWindow();
  if (connection && root && screen && screen->devicePixelRatio() == 1.0) {
    xcb_warp_pointer(connection, XCB_NONE, root, 0, 0, 0, 0, static_cast<std::int16_t>(x),
                     static_cast<std::int16_t>(y));
    xcb_flush(connection);
    return TRUE;
  }
  QCursor::setPos(x, y);
  return TRUE;
}
