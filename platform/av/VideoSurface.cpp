/*
 * Checks, copies and scales video frames, and maps windows to the sinks that show them.
 * MemorySurface keeps a packed copy of the last valid frame, counts frames to wake waiting
 * threads, and scales the copy to client size on request. VideoSurfaces answers lookups from its
 * own list first and from the window backend otherwise. Its callbacks are copied or shared under
 * the lock and run after it is released, so they can call back into the registry.
 */
#include "platform/av/VideoSurface.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

namespace platform::av {
namespace {

// Gatekeeper for the copying and scaling code, which trusts sizes and strides after it. Strides
// must be positive, so pictures stored bottom row first are refused.
bool IsValid(const VideoFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0 || !frame.planes[0] || frame.strides[0] <= 0) return false;
  if (frame.layout == PixelLayout::Bgra) return frame.strides[0] >= frame.width * 4;
  return frame.planes[1] && frame.planes[2] && frame.strides[0] >= frame.width && frame.strides[1] >= frame.width / 2 &&
         frame.strides[2] >= frame.width / 2;
}

}  // namespace

// Returns an empty vector on failure. It sets up a scaler for each call; for a run of frames, a
// kept BgraScaler reuses its context.
std::vector<std::uint8_t> ScaleToBgra(const VideoFrame& frame, int outWidth, int outHeight) {
  if (!IsValid(frame) || outWidth <= 0 || outHeight <= 0) return {};
  std::vector<std::uint8_t> out(static_cast<std::size_t>(outWidth) * outHeight * 4);
  BgraScaler scaler;
  if (!scaler.Scale(frame, outWidth, outHeight, out.data(), outWidth * 4)) return {};
  return out;
}

BgraScaler::~BgraScaler() { sws_freeContext(m_scaler); }

bool BgraScaler::Scale(const VideoFrame& frame, int outWidth, int outHeight, std::uint8_t* out, int outStride) {
  if (!IsValid(frame) || outWidth <= 0 || outHeight <= 0 || !out || outStride < outWidth * 4) return false;
  // The fourth byte of a presented BGRA picture is not trusted: windows show pictures opaque,
  // and read as BGR0 the scaler writes alpha 255 on its own.
  const AVPixelFormat source = frame.layout == PixelLayout::Bgra ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
  // The cached context is reused while sizes and formats stay the same and replaced when they
  // change. The old one may be freed in the process, so the result must go straight back into
  // m_scaler, even when it is null. One scaler therefore serves one thread at a time.
  m_scaler = sws_getCachedContext(m_scaler, frame.width, frame.height, source, outWidth, outHeight, AV_PIX_FMT_BGRA,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!m_scaler) return false;
  std::uint8_t* dst[4] = {out, nullptr, nullptr, nullptr};
  int dstStrides[4] = {outStride, 0, 0, 0};
  return sws_scale(m_scaler, frame.planes, frame.strides, 0, frame.height, dst, dstStrides) > 0;
}

// Leaves the previous picture untouched when the frame is not valid. Otherwise it copies the
// pixels, so the frame's memory is not needed after the return.
bool MemorySurface::Picture::Assign(const VideoFrame& frame) {
  if (!IsValid(frame)) return false;
  layout = frame.layout;
  width = frame.width;
  height = frame.height;
  auto copyPlane = [](std::uint8_t* to, const std::uint8_t* from, int stride, int rowBytes, int rows) {
    // Copies row by row because the source rows may carry padding, while the stored rows are
    // packed without any.
    for (int r = 0; r < rows; ++r) {
      std::memcpy(to + static_cast<std::size_t>(r) * rowBytes, from + static_cast<std::ptrdiff_t>(r) * stride,
                  static_cast<std::size_t>(rowBytes));
    }
  };
  if (frame.layout == PixelLayout::Bgra) {
    bytes.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
    copyPlane(bytes.data(), frame.planes[0], frame.strides[0], frame.width * 4, frame.height);
    return true;
  }
  const std::size_t luma = static_cast<std::size_t>(frame.width) * frame.height;
  const std::size_t chroma = static_cast<std::size_t>(frame.width / 2) * (frame.height / 2);
  // The planes lie one after another: a 4x2 picture takes 8 luma bytes and 2 for each chroma
  // plane, 12 in all. View computes the same offsets and must change together with this.
  bytes.resize(luma + 2 * chroma);
  copyPlane(bytes.data(), frame.planes[0], frame.strides[0], frame.width, frame.height);
  copyPlane(bytes.data() + luma, frame.planes[1], frame.strides[1], frame.width / 2, frame.height / 2);
  copyPlane(bytes.data() + luma + chroma, frame.planes[2], frame.strides[2], frame.width / 2, frame.height / 2);
  return true;
}

// The returned planes point into bytes, so the view holds only while this picture lives and is not
// assigned again. An empty picture gives a frame without planes, which IsValid refuses.
VideoFrame MemorySurface::Picture::View() const {
  VideoFrame frame;
  frame.layout = layout;
  frame.width = width;
  frame.height = height;
  if (bytes.empty()) return frame;
  if (layout == PixelLayout::Bgra) {
    frame.planes[0] = bytes.data();
    frame.strides[0] = width * 4;
    return frame;
  }
  const std::size_t luma = static_cast<std::size_t>(width) * height;
  const std::size_t chroma = static_cast<std::size_t>(width / 2) * (height / 2);
  frame.planes[0] = bytes.data();
  frame.planes[1] = bytes.data() + luma;
  frame.planes[2] = bytes.data() + luma + chroma;
  frame.strides[0] = width;
  frame.strides[1] = frame.strides[2] = width / 2;
  return frame;
}

// Returns -1 outside the picture or when there is none, which no real brightness can be.
int MemorySurface::Picture::Luma(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || bytes.empty()) return -1;
  if (layout == PixelLayout::Yuv420) return bytes[static_cast<std::size_t>(y) * width + x];
  const std::uint8_t* p = bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  // The weights for blue, green and red add up to 256, so white stays 255; adding 128 rounds
  // before the shift. Pure red gives (77 * 255 + 128) >> 8 = 77.
  return (29 * p[0] + 150 * p[1] + 77 * p[2] + 128) >> 8;
}

MemorySurface::MemorySurface(int clientWidth, int clientHeight)
    : m_clientWidth(clientWidth), m_clientHeight(clientHeight) {}

void MemorySurface::Present(const VideoFrame& frame) {
  std::lock_guard guard(m_lock);
  // A refused frame neither raises the count nor wakes a waiter.
  if (!m_latest.Assign(frame)) return;
  m_latest.presentedCount = ++m_count;
  m_presented.notify_all();
}

std::optional<MemorySurface::Picture> MemorySurface::Latest() const {
  std::lock_guard guard(m_lock);
  if (m_count == 0) return std::nullopt;
  // Hands out a full copy, so the caller can read it without the lock while new frames arrive.
  return m_latest;
}

int MemorySurface::PresentedCount() const {
  std::lock_guard guard(m_lock);
  return m_count;
}

// The count is a total since the surface was made, not a number of further frames: to wait for the
// next one, pass PresentedCount() + 1. Returns at once when the total is already reached.
bool MemorySurface::WaitForPresented(int count, std::chrono::milliseconds limit) const {
  std::unique_lock guard(m_lock);
  return m_presented.wait_for(guard, limit, [&] { return m_count >= count; });
}

std::vector<std::uint8_t> MemorySurface::ClientBgra(int* width, int* height) const {
  std::lock_guard guard(m_lock);
  // Width and height are left unwritten when nothing has been presented.
  if (m_count == 0) return {};
  *width = m_clientWidth > 0 ? m_clientWidth : m_latest.width;
  *height = m_clientHeight > 0 ? m_clientHeight : m_latest.height;
  // Each side falls back to the picture's own size separately, so a 640x0 client and a 320x240
  // picture give 640x240. The lock is held while scaling, because the view points into m_latest.
  return ScaleToBgra(m_latest.View(), *width, *height);
}

VideoSurfaces& VideoSurfaces::Get() {
  static VideoSurfaces surfaces;
  return surfaces;
}

// A window has at most one entry: registering it again replaces its surface.
void VideoSurfaces::Register(HWND window, std::shared_ptr<IVideoSink> surface) {
  if (!window) return;
  std::lock_guard guard(m_lock);
  for (auto& entry : m_surfaces) {
    if (entry.first == window) {
      entry.second = std::move(surface);
      return;
    }
  }
  m_surfaces.emplace_back(window, std::move(surface));
}

void VideoSurfaces::Unregister(HWND window) {
  std::lock_guard guard(m_lock);
  std::erase_if(m_surfaces, [window](const auto& entry) { return entry.first == window; });
}

// The returned pointer shares ownership, so the sink outlives an Unregister that comes while it is
// in use. A registered entry decides the answer even if its surface is null; the backend is asked
// only for windows not in the list.
std::shared_ptr<IVideoSink> VideoSurfaces::Find(HWND window) const {
  if (!window) return nullptr;
  std::function<std::shared_ptr<IVideoSink>(HWND)> surfaceFor;
  {
    std::lock_guard guard(m_lock);
    for (const auto& entry : m_surfaces) {
      if (entry.first == window) return entry.second;
    }
    surfaceFor = m_backend.surfaceFor;
  }
  return surfaceFor ? surfaceFor(window) : nullptr;
}

// Being registered is enough to count as a window, whatever the backend would say. Without a
// backend, other handles are not windows.
bool VideoSurfaces::IsWindow(HWND window) const {
  if (!window) return false;
  std::function<bool(HWND)> isWindow;
  {
    std::lock_guard guard(m_lock);
    for (const auto& entry : m_surfaces) {
      if (entry.first == window) return true;
    }
    isWindow = m_backend.isWindow;
  }
  return isWindow && isWindow(window);
}

void VideoSurfaces::SetWindowBackend(WindowBackend backend) {
  std::lock_guard guard(m_lock);
  m_backend = std::move(backend);
}

void VideoSurfaces::SetEventFilter(HWND window, WindowEventFilter filter) {
  if (!window) return;
  std::lock_guard guard(m_lock);
  // Removing the old entry first keeps one filter per window, and an empty filter thus simply
  // clears it.
  std::erase_if(m_filters, [window](const auto& entry) { return entry.first == window; });
  if (filter) m_filters.emplace_back(window, std::make_shared<const WindowEventFilter>(std::move(filter)));
}

void VideoSurfaces::RaiseEvent(HWND window, WindowEvent event) const {
  std::shared_ptr<const WindowEventFilter> filter;
  {
    std::lock_guard guard(m_lock);
    for (const auto& entry : m_filters) {
      if (entry.first == window) filter = entry.second;
    }
  }
  // The shared pointer keeps the filter alive during the call even if another thread replaces it,
  // so a filter can still be running just after its removal.
  if (filter) (*filter)(window, event);
}

}  // namespace platform::av
