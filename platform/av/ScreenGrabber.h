// The X server's screen as pictures: rectangles of the root window (through shared memory when
// the server is on this machine), the mouse cursor's image and hot spot, and whether the left
// and right pointer buttons are down. Each grabber has its own connection. Thread: one owner
// thread at a time.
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
  // display empty: $DISPLAY.
  static Result<std::unique_ptr<ScreenGrabber>> Open(const std::string& display = "");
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
  ButtonSource ButtonsFrom() const { return m_rawEvents ? ButtonSource::RawEvents : ButtonSource::Polling; }

 private:
  struct Impl;
  ScreenGrabber();
  bool AttachSharedMemory(std::size_t bytes);
  void DetachSharedMemory();
  Result<void> GrabClipped(int x, int y, int width, int height, std::uint8_t* dst, std::ptrdiff_t dstStride);

  std::unique_ptr<Impl> m_impl;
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
