// The X server's screen as pictures: rectangles of the root window (through shared memory when
// the server is on this machine), the mouse cursor's image and hot spot, and whether the left
// and right pointer buttons are down. Each grabber has its own connection. Thread: one owner
// thread at a time.
//
// On a Wayland desktop the X server (Xwayland) holds only X programs' windows, and its root
// shows black where native windows are: the desktop's pictures then come from the ScreenCast
// portal's stream, with the cursor drawn in by the desktop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Result.h"

namespace platform::av {

class ScreenGrabber {
 public:
  enum class Source {
    X11,      // the X server's root window
    Desktop,  // what the teacher sees: the ScreenCast portal on a Wayland desktop, the X server otherwise
  };
  // Error codes of Open on a Wayland desktop, beside the X server's.
  static constexpr int kPortalMissing = 101;  // no portal or none offering ScreenCast
  static constexpr int kPortalRefused = 102;  // the desktop or the teacher refused
  static constexpr int kPortalFailed = 103;   // the portal or its stream failed
  // display empty: $DISPLAY. With Source::Desktop on a Wayland desktop the portal may ask the
  // teacher first; it never falls back to the X server there, whose pictures would be black.
  static Result<std::unique_ptr<ScreenGrabber>> Open(const std::string& display = "", Source source = Source::X11);
  // Whether Source::Desktop takes the portal here.
  static bool DesktopIsWayland();
  struct Size {
    int width = 0;
    int height = 0;
  };
  // The size of the screen, asked without setting up a grabber.
  static Result<Size> ScreenSize(const std::string& display = "");
  ~ScreenGrabber();
  ScreenGrabber(const ScreenGrabber&) = delete;
  ScreenGrabber& operator=(const ScreenGrabber&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // 32 (blue, green, red, unused bytes), 24 (blue, green, red) or 16 (see Is565).
  int BitsPerPixel() const { return m_bitsPerPixel; }
  // A 16-bit screen with 6 green bits; otherwise 5 bits for each colour.
  bool Is565() const { return m_is565; }
  bool UsesSharedMemory() const { return m_shmUsable; }
  // Pictures from the ScreenCast portal: the cursor is already in them (ReadCursor shows none).
  bool FromPortal() const { return m_portal != nullptr; }
  // The portal was offered a kept permission and did not ask the teacher.
  bool PortalUsedKeptPermission() const { return m_portalKept; }

  // Copies the rectangle (x, y, width, height) of the screen into dst in the screen's pixel
  // format, the top row at dst and each next row dstStride bytes further (negative for a
  // picture stored bottom row first). What lies outside the screen becomes black. Fails when
  // the server is gone.
  Result<void> Grab(int x, int y, int width, int height, std::uint8_t* dst, std::ptrdiff_t dstStride);

  struct Cursor {
    bool visible = false;
    int x = 0, y = 0;        // where the hot spot is on the screen
    int hotX = 0, hotY = 0;  // the hot spot inside the image
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // premultiplied alpha, top row first
  };
  // The cursor now; its image is fetched again only when the cursor changed. Without the
  // server's cursor extension the cursor is not visible.
  const Cursor& ReadCursor();

  struct Buttons {
    bool left = false;
    bool right = false;
  };
  // The buttons as the events read so far left them.
  Buttons PointerButtons();
  // Raw button events from the input extension when the server offers them; otherwise the
  // pointer is asked at every call (a click shorter than the time between calls is missed).
  enum class ButtonSource { RawEvents, Polling };
  ButtonSource ButtonsFrom() const {
    if (m_portal) return m_pointer ? m_pointer->ButtonsFrom() : ButtonSource::Polling;
    return m_rawEvents ? ButtonSource::RawEvents : ButtonSource::Polling;
  }

 private:
  struct Impl;
  struct Portal;
  ScreenGrabber();
  static Result<std::unique_ptr<ScreenGrabber>> OpenPortal(const std::string& display);
  bool AttachSharedMemory(std::size_t bytes);
  void DetachSharedMemory();
  Result<void> GrabClipped(int x, int y, int width, int height, std::uint8_t* dst, std::ptrdiff_t dstStride);

  std::unique_ptr<Impl> m_impl;
  std::unique_ptr<Portal> m_portal;
  // With the portal: the X server's pointer buttons (only over X programs' windows), when there is one.
  std::unique_ptr<ScreenGrabber> m_pointer;
  bool m_portalKept = false;
  int m_width = 0;
  int m_height = 0;
  int m_bitsPerPixel = 0;
  int m_scanlinePad = 32;
  bool m_is565 = false;
  bool m_shmUsable = false;
  void* m_shmAddress = nullptr;
  std::size_t m_shmBytes = 0;
  bool m_rawEvents = false;
  Buttons m_buttons;
  Cursor m_cursor;
  std::uint32_t m_cursorSerial = 0;
};

}  // namespace platform::av
