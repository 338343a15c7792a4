// Video surfaces: what a window shows of the pictures an engine thread draws into it. The
// engine hands a picture (planar YUV 4:2:0 or BGRA) to the surface registered for a window
// handle; the surface copies it and the window shows the latest picture scaled to its client
// area on the UI thread. No engine thread ever touches a widget.
//
// Two kinds of surface: memory surfaces, which tests (and offscreen users) register for a
// handle of their own and read back, and window surfaces, which the UI layer supplies for its
// real windows through the window backend below.
//
// Thread: every function of the registry and of the surfaces may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/WinTypes.h"

struct SwsContext;

namespace platform::av {

enum class PixelLayout { Yuv420, Bgra };

// One picture, borrowed for the length of a call. Yuv420: planes Y, U, V; Bgra: one plane,
// top row first.
struct VideoFrame {
  PixelLayout layout = PixelLayout::Yuv420;
  int width = 0;
  int height = 0;
  const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
  int strides[3] = {0, 0, 0};
};

class IVideoSink {
 public:
  virtual ~IVideoSink() = default;
  // Copies the picture; the window shows it from then on. Engine threads.
  virtual void Present(const VideoFrame& frame) = 0;
};

// Scales a picture to BGRA of outWidth x outHeight (top row first), as a window shows it.
// Empty when the picture is not valid.
std::vector<std::uint8_t> ScaleToBgra(const VideoFrame& frame, int outWidth, int outHeight);

// Scales picture after picture to opaque BGRA, keeping its scaler while the sizes stay the
// same, so that a window showing a stream of pictures pays for the set-up once.
// Thread: one thread at a time.
class BgraScaler {
 public:
  BgraScaler() = default;
  ~BgraScaler();
  BgraScaler(const BgraScaler&) = delete;
  BgraScaler& operator=(const BgraScaler&) = delete;

  // Writes outWidth x outHeight pixels to out, outStride bytes a row, top row first, alpha
  // 255. False (and nothing written) when the picture or the target is not valid.
  bool Scale(const VideoFrame& frame, int outWidth, int outHeight, std::uint8_t* out, int outStride);

 private:
  SwsContext* m_scaler = nullptr;  // owned
};

// A surface in memory that keeps the latest picture as it was presented.
class MemorySurface final : public IVideoSink {
 public:
  struct Picture {
    PixelLayout layout = PixelLayout::Yuv420;
    int width = 0;
    int height = 0;
    // Tightly packed: Y, U, V planes one after another, or BGRA rows.
    std::vector<std::uint8_t> bytes;
    int presentedCount = 0;  // this picture was the n-th presented (from 1)

    // Copies a frame in, packed; false (and unchanged) when the frame is not valid.
    bool Assign(const VideoFrame& frame);
    VideoFrame View() const;
    // Luma of a YUV picture, or the BGRA bytes of a pixel; -1 outside.
    int Luma(int x, int y) const;
  };

  // clientWidth x clientHeight: the size a window would scale the picture to (0: the
  // picture's own size).
  explicit MemorySurface(int clientWidth = 0, int clientHeight = 0);

  void Present(const VideoFrame& frame) override;

  std::optional<Picture> Latest() const;
  int PresentedCount() const;
  // Waits until at least count pictures have been presented; false after limit.
  bool WaitForPresented(int count, std::chrono::milliseconds limit) const;
  // The latest picture scaled to the client size, BGRA top row first.
  std::vector<std::uint8_t> ClientBgra(int* width, int* height) const;

 private:
  const int m_clientWidth;
  const int m_clientHeight;
  mutable std::mutex m_lock;
  mutable std::condition_variable m_presented;
  // Guarded by m_lock:
  Picture m_latest;
  int m_count = 0;
};

// Something that happened to a window that its renderer wants to know (the window needs its
// picture again, or its client area changed size).
enum class WindowEvent { Paint, Resize };
using WindowEventFilter = std::function<void(HWND window, WindowEvent event)>;

// The UI layer's side of the seam: how a real window gets a surface, whether a handle is a
// live window, and how the window's events reach the filter installed for it.
struct WindowBackend {
  std::function<std::shared_ptr<IVideoSink>(HWND)> surfaceFor;
  std::function<bool(HWND)> isWindow;
};

class VideoSurfaces {
 public:
  static VideoSurfaces& Get();

  // A surface for a handle that the caller made up (tests, offscreen drawing); replaces any
  // earlier one for the handle.
  void Register(HWND window, std::shared_ptr<IVideoSink> surface);
  void Unregister(HWND window);

  // The registered surface, else the backend's surface for a real window, else none.
  std::shared_ptr<IVideoSink> Find(HWND window) const;
  bool IsWindow(HWND window) const;

  // Installed once by the UI layer; an empty backend removes it.
  void SetWindowBackend(WindowBackend backend);

  // One filter per window (a null filter removes it). The UI layer raises events on its
  // thread; tests raise them on theirs. The filter runs outside the registry's lock.
  void SetEventFilter(HWND window, WindowEventFilter filter);
  void RaiseEvent(HWND window, WindowEvent event) const;

 private:
  VideoSurfaces() = default;

  mutable std::mutex m_lock;
  // Guarded by m_lock:
  std::vector<std::pair<HWND, std::shared_ptr<IVideoSink>>> m_surfaces;
  std::vector<std::pair<HWND, std::shared_ptr<const WindowEventFilter>>> m_filters;
  WindowBackend m_backend;
};

}  // namespace platform::av
