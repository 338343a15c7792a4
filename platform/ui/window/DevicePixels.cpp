#include "platform/ui/window/DevicePixels.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/impl/DeviceScale.h"

namespace platform::ui {

double ScreenDevicePixelRatio() { return detail::ScreenRatio(); }

RECT ScreenRectToDevice(const RECT& logical) {
  const double ratio = detail::ScreenRatio();
  return RECT{detail::DeviceEdge(logical.left, ratio), detail::DeviceEdge(logical.top, ratio),
              detail::DeviceEdge(logical.right, ratio), detail::DeviceEdge(logical.bottom, ratio)};
}

SIZE DeviceScreenSize() {
  const QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  if (!screen) return SIZE{};
  const double ratio = detail::ScreenRatio();
  const QRect r = screen->geometry();
  return SIZE{detail::DeviceEdge(r.width(), ratio), detail::DeviceEdge(r.height(), ratio)};
}

}  // namespace platform::ui
