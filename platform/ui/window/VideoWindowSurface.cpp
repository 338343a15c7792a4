// Pictures go from the engine thread into a buffer under the surface's lock; one toolkit
// event per batch carries them to the UI thread, which scales the newest straight into the
// window's surface and shows that part.
#include "platform/ui/window/VideoWindowSurface.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <unordered_map>
#include <utility>

#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/DeviceScale.h"
#include "platform/ui/impl/Runtime.h"
#include "platform/ui/impl/VideoWindows.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

namespace platform::ui {
namespace {

using platform::av::VideoSurfaces;
using platform::av::WindowEvent;

const QEvent::Type kShowEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class ShowEvent : public QEvent {
 public:
  explicit ShowEvent(std::weak_ptr<VideoWindowSurface> surface) : QEvent(kShowEvent), m_surface(std::move(surface)) {}
  std::shared_ptr<VideoWindowSurface> Surface() const { return m_surface.lock(); }

 private:
  std::weak_ptr<VideoWindowSurface> m_surface;
};

// Lives on the UI thread and receives the surfaces' wakes.
class ShowReceiver : public QObject {
 protected:
  bool event(QEvent* event) override {
    if (event->type() != kShowEvent) return QObject::event(event);
    if (auto surface = static_cast<ShowEvent*>(event)->Surface()) surface->ShowLatest();
    return true;
  }
};

// The surfaces of live windows and the receiver of their wakes. A surface enters only while
// its window is in the window registry (checked under this lock) and leaves when the window
// is taken out, so no entry outlives its window.
std::mutex g_lock;
// Guarded by g_lock:
std::unordered_map<HWND, std::shared_ptr<VideoWindowSurface>> g_surfaces;
ShowReceiver* g_receiver = nullptr;  // null while the runtime is not running

std::shared_ptr<VideoWindowSurface> Lookup(HWND hwnd) {
  std::lock_guard guard(g_lock);
  auto it = g_surfaces.find(hwnd);
  return it == g_surfaces.end() ? nullptr : it->second;
}

void QueueShow(std::weak_ptr<VideoWindowSurface> surface) {
  std::lock_guard guard(g_lock);
  if (g_receiver) QCoreApplication::postEvent(g_receiver, new ShowEvent(std::move(surface)));
}

}  // namespace

void VideoWindowSurface::Present(const platform::av::VideoFrame& frame) {
  bool wake = false;
  {
    std::lock_guard guard(m_lock);
    if (m_closed || !m_incoming.Assign(frame)) return;
    m_fresh = true;
    ++m_counts.presented;
    if (!m_wakeQueued) {
      m_wakeQueued = true;
      ++m_counts.wakes;
      wake = true;
    }
  }
  // Outside the surface's lock: the wake takes the registry's lock and the toolkit's own.
  if (wake) QueueShow(weak_from_this());
}

VideoSurfaceCounts VideoWindowSurface::Counts() const {
  std::lock_guard guard(m_lock);
  return m_counts;
}

void VideoWindowSurface::Close() {
  std::lock_guard guard(m_lock);
  m_closed = true;
  m_fresh = false;
  m_incoming = Picture{};
}

void VideoWindowSurface::ShowLatest() {
  ASSERT_UI_THREAD();
  {
    std::lock_guard guard(m_lock);
    m_wakeQueued = false;
    if (!m_fresh) return;
    // The kept picture's buffer goes back for the next present to fill: no allocation per picture.
    std::swap(m_incoming, m_kept);
    m_fresh = false;
  }
  Redraw();
}

void VideoWindowSurface::Redraw() {
  ASSERT_UI_THREAD();
  detail::WndState* state = detail::StateOf(m_window);
  // A hidden window is drawn when it shows again: showing it repaints it.
  if (!state || m_kept.bytes.empty() || !::IsWindowVisible(m_window)) return;
  const QRect client = state->client & QRect(QPoint(0, 0), state->surface.size());
  if (client.isEmpty()) return;
  QImage& surface = state->surface;
  const int stride = static_cast<int>(surface.bytesPerLine());
  std::uint8_t* corner = surface.bits() + static_cast<std::ptrdiff_t>(client.top()) * stride + client.left() * 4;
  if (!m_scaler.Scale(m_kept.View(), client.width(), client.height(), corner, stride)) return;
  {
    std::lock_guard guard(m_lock);
    ++m_counts.shown;
  }
  detail::SurfaceChanged(state, client);
  // On a scaled screen the picture is shown at the device pixels of the client area, not
  // enlarged from the logical ones: a 4K camera on a 4K panel shows 1:1.
  if (state->widget && detail::RatioOf(state->widget) != 1.0) {
    const QRect device = detail::TopLevelDeviceRect(state->widget, client);
    if (state->videoPicture.size() != device.size())
      state->videoPicture = QImage(device.size(), QImage::Format_ARGB32_Premultiplied);
    if (m_deviceScaler.Scale(m_kept.View(), device.width(), device.height(), state->videoPicture.bits(),
                             static_cast<int>(state->videoPicture.bytesPerLine()))) {
      state->videoAt = device.topLeft();
    } else {
      state->videoPicture = QImage();
    }
  }
}

std::shared_ptr<VideoWindowSurface> VideoSurfaceOf(HWND window) {
  if (!window) return nullptr;
  std::lock_guard guard(g_lock);
  auto it = g_surfaces.find(window);
  if (it != g_surfaces.end()) return it->second;
  if (!::IsWindow(window)) return nullptr;
  auto surface = std::make_shared<VideoWindowSurface>(window);
  g_surfaces.emplace(window, surface);
  return surface;
}

namespace detail {

void InstallVideoWindows() {
  ASSERT_UI_THREAD();
  {
    std::lock_guard guard(g_lock);
    if (!g_receiver) g_receiver = new ShowReceiver;
  }
  VideoSurfaces::Get().SetWindowBackend(
      {[](HWND hwnd) -> std::shared_ptr<platform::av::IVideoSink> { return VideoSurfaceOf(hwnd); },
       [](HWND hwnd) { return ::IsWindow(hwnd) != FALSE; }});
  AtRuntimeStop([] {
    VideoSurfaces::Get().SetWindowBackend({});
    std::unordered_map<HWND, std::shared_ptr<VideoWindowSurface>> left;
    ShowReceiver* receiver = nullptr;
    {
      std::lock_guard guard(g_lock);
      left.swap(g_surfaces);
      receiver = std::exchange(g_receiver, nullptr);
    }
    for (auto& entry : left) entry.second->Close();
    // Wakes still queued for it go with it.
    delete receiver;
  });
}

void VideoWindowPainted(HWND hwnd) {
  auto surface = Lookup(hwnd);
  if (!surface) return;
  surface->Redraw();
  VideoSurfaces::Get().RaiseEvent(hwnd, WindowEvent::Paint);
}

void VideoWindowResized(HWND hwnd) {
  auto surface = Lookup(hwnd);
  if (!surface) return;
  surface->Redraw();
  VideoSurfaces::Get().RaiseEvent(hwnd, WindowEvent::Resize);
}

void VideoWindowDestroyed(HWND hwnd) {
  std::shared_ptr<VideoWindowSurface> surface;
  {
    std::lock_guard guard(g_lock);
    auto it = g_surfaces.find(hwnd);
    if (it == g_surfaces.end()) return;
    surface = std::move(it->second);
    g_surfaces.erase(it);
  }
  surface->Close();
}

}  // namespace detail
}  // namespace platform::ui
