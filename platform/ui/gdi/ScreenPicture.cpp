// Reading the screen for copies from the screen DC.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "platform/av/ScreenGrabber.h"
#include "platform/ui/impl/Compositor.h"
#include "platform/ui/impl/DcObject.h"
#include "platform/ui/impl/DeviceScale.h"
#include "platform/ui/impl/WindowRegistry.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

namespace platform::ui::detail {
namespace {

QImage GrabX() {
  // One grabber for the program's life: setting up its shared memory costs more than a grab.
  static std::unique_ptr<platform::av::ScreenGrabber> grabber;
  if (!grabber) {
    auto opened = platform::av::ScreenGrabber::Open();
    if (!opened) return {};
    grabber = std::move(*opened);
  }
  QImage::Format format = QImage::Format_RGB32;
  switch (grabber->BitsPerPixel()) {
    case 32: format = QImage::Format_RGB32; break;
    case 24: format = QImage::Format_BGR888; break;
    case 16: format = grabber->Is565() ? QImage::Format_RGB16 : QImage::Format_RGB555; break;
    default: return {};
  }
  QImage picture(grabber->Width(), grabber->Height(), format);
  if (!grabber->Grab(0, 0, picture.width(), picture.height(), picture.bits(), picture.bytesPerLine())) {
    grabber.reset();  // the server went; the next read connects again
    return {};
  }
  if (format == QImage::Format_RGB32) {
    // The unused byte may hold anything; the DCs take it for alpha.
    for (int y = 0; y < picture.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x) row[x] |= 0xFF000000u;
    }
    return picture;
  }
  return picture.convertToFormat(QImage::Format_RGB32);
}

// Without a window system our visible top-level windows are composed, bottom first, on black.
QImage ComposeOwnWindows() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  QImage picture(screen->geometry().size(), QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter painter(&picture);
  for (HWND hwnd : WindowRegistry::Instance().TopLevels()) {
    WndState* state = StateOf(hwnd);
    if (!state || !state->widget || !(state->style & WS_VISIBLE) || state->messageOnly) continue;
    const QImage shown = state->widget->grab().toImage();
    const QPoint at = state->rect.topLeft();
    painter.save();
    if (state->windowRegion) painter.setClipRegion(state->windowRegion->translated(at));
    painter.drawImage(at, shown);
    painter.restore();
  }
  return picture;
}

}  // namespace

QImage ReadScreenPicture() {
  xcb_connection_t* connection = XConnection();
  if (!connection) return ComposeOwnWindows();
  // On Windows a painted window is on the screen at once; here its surface reaches the server
  // with the next update request. Deliver those now and wait until the server has drawn them,
  // so the picture shows our windows as they stand (a button released before a click's
  // handler takes the picture).
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // allocated by xcb
  QImage picture = GrabX();
  // The server has device pixels; the screen DC reads logical ones, as its callers measure.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (picture.isNull() || !screen || ScreenRatio() == 1.0) return picture;
  return picture.scaled(screen->geometry().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace platform::ui::detail
