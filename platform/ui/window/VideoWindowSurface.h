// The video surface of a real window: what the media engine draws into when it is given a
// window handle of this layer. Engine threads present pictures; the window shows the latest
// one stretched over its client area, drawn into its surface on the UI thread, so that the
// picture is part of what the window shows, reads back and repaints.
//
// The layer installs these surfaces as the video surfaces' window backend when its runtime
// starts: the first picture presented to a window makes its surface. When the window
// repaints itself the picture is drawn again over what it painted, and the window's event
// filter hears of it (WindowEvent::Paint), as it hears of every change of the client size
// (WindowEvent::Resize): a renderer that is not running then draws its picture again.
//
// A surface outlives its window while an engine thread still holds it; pictures presented
// after the window is gone are dropped.
#pragma once

#include <memory>
#include <mutex>

#include "platform/av/VideoSurface.h"
#include "platform/base/WinTypes.h"

namespace platform::ui {

// What a surface has done so far.
struct VideoSurfaceCounts {
  int presented = 0;  // pictures taken from engine threads
  int wakes = 0;      // wakes queued to the UI thread (at most one waits at a time)
  int shown = 0;      // pictures drawn into the window
};

// Thread: Present, Counts and Close from any thread; ShowLatest and Redraw on the UI thread.
class VideoWindowSurface final : public platform::av::IVideoSink,
                                 public std::enable_shared_from_this<VideoWindowSurface> {
 public:
  explicit VideoWindowSurface(HWND window) : m_window(window) {}

  HWND Window() const { return m_window; }

  // Copies the picture and, unless a wake is already queued, asks the UI thread to show it.
  void Present(const platform::av::VideoFrame& frame) override;
  VideoSurfaceCounts Counts() const;
  // The window is gone: the pictures are let go and later ones dropped.
  void Close();

  // Takes the picture presented last, if any is new, and draws it.
  void ShowLatest();
  // Draws the kept picture again, at the window's present client size.
  void Redraw();

 private:
  using Picture = platform::av::MemorySurface::Picture;

  const HWND m_window;

  mutable std::mutex m_lock;
  // Guarded by m_lock:
  Picture m_incoming;  // the latest picture presented; the UI thread swaps it out
  bool m_fresh = false;
  bool m_wakeQueued = false;
  bool m_closed = false;
  VideoSurfaceCounts m_counts;

  // UI thread only:
  Picture m_kept;  // the picture on show, drawn again on every repaint
  platform::av::BgraScaler m_scaler;
  platform::av::BgraScaler m_deviceScaler;  // to the device pixels of a scaled screen
};

// The window's video surface, made on first use; null when the handle is no live window.
// Any thread.
std::shared_ptr<VideoWindowSurface> VideoSurfaceOf(HWND window);

}  // namespace platform::ui
