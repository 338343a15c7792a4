#include "platform/av/ScreenGrabber.h"

#include "platform/av/PipeWireScreen.h"
#include "platform/av/ScreenCastPortal.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::av {
namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Own(Reply* reply) {
  return ReplyPtr<Reply>(reply, &std::free);
}

constexpr int kLeftButton = 1;
constexpr int kRightButton = 3;

}  // namespace

struct ScreenGrabber::Impl {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  xcb_shm_seg_t segment = 0;
  bool fixes = false;
  std::uint8_t inputOpcode = 0;

  ~Impl() {
    if (connection) xcb_disconnect(connection);
  }
};

struct ScreenGrabber::Portal {
  // In this order, so that the stream ends before the portal's session that carries it.
  std::unique_ptr<ScreenCastPortal> session;
  std::unique_ptr<PipeWireScreen> screen;
};

ScreenGrabber::ScreenGrabber() : m_impl(std::make_unique<Impl>()) {}

ScreenGrabber::~ScreenGrabber() { DetachSharedMemory(); }

bool ScreenGrabber::DesktopIsWayland() { return IsWaylandSession(); }

Result<std::unique_ptr<ScreenGrabber>> ScreenGrabber::OpenPortal(const std::string& display) {
  auto session = ScreenCastPortal::Open();
  if (!session) {
    const int code = session.error().code == ScreenCastPortal::kMissing   ? kPortalMissing
                     : session.error().code == ScreenCastPortal::kRefused ? kPortalRefused
                                                                          : kPortalFailed;
    return MakeError(code, "ScreenCast portal: " + session.error().text);
  }
  const std::uint32_t node = (*session)->Node();
  auto screen = PipeWireScreen::Open((*session)->TakeRemote(), node);
  if (!screen) return MakeError(kPortalFailed, "ScreenCast stream: " + screen.error().text);

  std::unique_ptr<ScreenGrabber> grabber(new ScreenGrabber());
  grabber->m_portalKept = (*session)->UsedRestoreToken();
  grabber->m_portal = std::make_unique<Portal>();
  grabber->m_portal->session = std::move(*session);
  grabber->m_portal->screen = std::move(*screen);
  grabber->m_width = grabber->m_portal->screen->Width();
  grabber->m_height = grabber->m_portal->screen->Height();
  grabber->m_bitsPerPixel = 32;
  if (auto pointer = Open(display, Source::X11)) grabber->m_pointer = std::move(*pointer);
  return grabber;
}

Result<std::unique_ptr<ScreenGrabber>> ScreenGrabber::Open(const std::string& display, Source source) {
  if (source == Source::Desktop && IsWaylandSession()) return OpenPortal(display);
  std::unique_ptr<ScreenGrabber> grabber(new ScreenGrabber());
  Impl& x = *grabber->m_impl;
  int screenNumber = 0;
  x.connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
  if (xcb_connection_has_error(x.connection)) {
    return MakeError(1, "no X server at \"" + (display.empty() ? std::string("$DISPLAY") : display) + "\"");
  }
  const xcb_setup_t* setup = xcb_get_setup(x.connection);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) return MakeError(1, "the X server has no screen " + std::to_string(screenNumber));
  const xcb_screen_t* screen = screens.data;
  x.root = screen->root;
  grabber->m_width = screen->width_in_pixels;
  grabber->m_height = screen->height_in_pixels;

  for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
    if (f.data->depth == screen->root_depth) {
      grabber->m_bitsPerPixel = f.data->bits_per_pixel;
      grabber->m_scanlinePad = f.data->scanline_pad;
    }
  }
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id == screen->root_visual) grabber->m_is565 = v.data->green_mask == 0x7E0;
    }
  }
  const int bpp = grabber->m_bitsPerPixel;
  if (bpp != 32 && bpp != 24 && bpp != 16) {
    return MakeError(bpp, "screens of " + std::to_string(bpp) + " bits per pixel are not supported");
  }

  // Shared memory only works when the server runs on this machine; a failed attach falls
  // back to plain image requests.
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(x.connection, &xcb_shm_id);
  if (shm && shm->present) {
    auto version = Own(xcb_shm_query_version_reply(x.connection, xcb_shm_query_version(x.connection), nullptr));
    grabber->m_shmUsable = version != nullptr;
  }

  const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(x.connection, &xcb_xfixes_id);
  if (fixes && fixes->present) {
    auto version =
        Own(xcb_xfixes_query_version_reply(x.connection, xcb_xfixes_query_version(x.connection, 4, 0), nullptr));
    x.fixes = version && version->major_version >= 1;
  }

  const xcb_query_extension_reply_t* input = xcb_get_extension_data(x.connection, &xcb_input_id);
  if (input && input->present) {
    auto version =
        Own(xcb_input_xi_query_version_reply(x.connection, xcb_input_xi_query_version(x.connection, 2, 0), nullptr));
    if (version && version->major_version >= 2) {
      struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
      } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                  XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
      xcb_generic_error_t* error =
          xcb_request_check(x.connection, xcb_input_xi_select_events_checked(x.connection, x.root, 1, &selection.head));
      grabber->m_rawEvents = error == nullptr;
      std::free(error);
      x.inputOpcode = input->major_opcode;
    }
  }

  // Buttons already held when the recording starts send no press event.
  auto pointer = Own(xcb_query_pointer_reply(x.connection, xcb_query_pointer(x.connection, x.root), nullptr));
  if (pointer) {
    grabber->m_buttons.left = (pointer->mask & XCB_BUTTON_MASK_1) != 0;
    grabber->m_buttons.right = (pointer->mask & XCB_BUTTON_MASK_3) != 0;
  }
  return grabber;
}

Result<ScreenGrabber::Size> ScreenGrabber::ScreenSize(const std::string& display) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
  Result<Size> size = MakeError(1, "no X server");
  if (!xcb_connection_has_error(connection)) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (screens.rem) size = Size{screens.data->width_in_pixels, screens.data->height_in_pixels};
  }
  xcb_disconnect(connection);
  return size;
}

bool ScreenGrabber::AttachSharedMemory(std::size_t bytes) {
  if (m_shmAddress && m_shmBytes >= bytes) return true;
  DetachSharedMemory();
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  Impl& x = *m_impl;
  x.segment = xcb_generate_id(x.connection);
  xcb_generic_error_t* error = xcb_request_check(x.connection, xcb_shm_attach_checked(x.connection, x.segment, id, 0));
  // Once both sides hold it, the segment may be marked for removal: it goes when both let go,
  // also when this process ends without detaching.
  shmctl(id, IPC_RMID, nullptr);
  if (error) {
    std::free(error);
    shmdt(address);
    return false;
  }
  m_shmAddress = address;
  m_shmBytes = bytes;
  return true;
}

void ScreenGrabber::DetachSharedMemory() {
  if (!m_shmAddress) return;
  xcb_shm_detach(m_impl->connection, m_impl->segment);
  xcb_flush(m_impl->connection);
  shmdt(m_shmAddress);
  m_shmAddress = nullptr;
  m_shmBytes = 0;
}

Result<void> ScreenGrabber::Grab(int x, int y, int width, int height, std::uint8_t* dst, std::ptrdiff_t dstStride) {
  if (width <= 0 || height <= 0) return MakeError(2, "empty rectangle");
  if (m_portal) return m_portal->screen->Grab(x, y, width, height, dst, dstStride);
  const int bytesPerPixel = m_bitsPerPixel / 8;
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + width, m_width), bottom = std::min(y + height, m_height);
  if (left != x || top != y || right != x + width || bottom != y + height) {
    for (int row = 0; row < height; ++row) std::memset(dst + row * dstStride, 0, width * bytesPerPixel);
  }
  if (left >= right || top >= bottom) return {};
  std::uint8_t* inside = dst + (top - y) * dstStride + (left - x) * bytesPerPixel;
  return GrabClipped(left, top, right - left, bottom - top, inside, dstStride);
}

Result<void> ScreenGrabber::GrabClipped(int x, int y, int width, int height, std::uint8_t* dst,
                                        std::ptrdiff_t dstStride) {
  Impl& c = *m_impl;
  if (xcb_connection_has_error(c.connection)) return MakeError(1, "the X server connection is gone");
  const std::size_t rowBytes = static_cast<std::size_t>(width) * (m_bitsPerPixel / 8);
  const std::size_t srcStride =
      (static_cast<std::size_t>(width) * m_bitsPerPixel + m_scanlinePad - 1) / m_scanlinePad * m_scanlinePad / 8;
  const std::size_t bytes = srcStride * static_cast<std::size_t>(height);

  const std::uint8_t* src = nullptr;
  ReplyPtr<xcb_get_image_reply_t> plain = Own<xcb_get_image_reply_t>(nullptr);
  if (m_shmUsable && !AttachSharedMemory(bytes)) m_shmUsable = false;
  if (m_shmUsable) {
    xcb_generic_error_t* error = nullptr;
    auto reply = Own(xcb_shm_get_image_reply(
        c.connection,
        xcb_shm_get_image(c.connection, c.root, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, c.segment, 0),
        &error));
    if (!reply) {
      std::free(error);
      return MakeError(1, "the screen could not be read through shared memory");
    }
    src = static_cast<const std::uint8_t*>(m_shmAddress);
  } else {
    xcb_generic_error_t* error = nullptr;
    plain = Own(xcb_get_image_reply(
        c.connection,
        xcb_get_image(c.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, c.root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0u),
        &error));
    if (!plain || static_cast<std::size_t>(xcb_get_image_data_length(plain.get())) < bytes) {
      std::free(error);
      return MakeError(1, "the screen could not be read");
    }
    src = xcb_get_image_data(plain.get());
  }
  for (int row = 0; row < height; ++row) std::memcpy(dst + row * dstStride, src + row * srcStride, rowBytes);
  return {};
}

const ScreenGrabber::Cursor& ScreenGrabber::ReadCursor() {
  Impl& c = *m_impl;
  m_cursor.visible = false;
  if (m_portal || !c.fixes) return m_cursor;
  auto reply = Own(xcb_xfixes_get_cursor_image_reply(c.connection, xcb_xfixes_get_cursor_image(c.connection), nullptr));
  if (!reply || reply->width == 0 || reply->height == 0) return m_cursor;
  m_cursor.visible = true;
  m_cursor.x = reply->x;
  m_cursor.y = reply->y;
  if (reply->cursor_serial != m_cursorSerial || m_cursor.argb.empty()) {
    m_cursorSerial = reply->cursor_serial;
    m_cursor.hotX = reply->xhot;
    m_cursor.hotY = reply->yhot;
    m_cursor.width = reply->width;
    m_cursor.height = reply->height;
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    m_cursor.argb.assign(pixels, pixels + static_cast<std::size_t>(reply->width) * reply->height);
  }
  return m_cursor;
}

ScreenGrabber::Buttons ScreenGrabber::PointerButtons() {
  if (m_portal) return m_pointer ? m_pointer->PointerButtons() : Buttons{};
  Impl& c = *m_impl;
  if (!m_rawEvents) {
    auto pointer = Own(xcb_query_pointer_reply(c.connection, xcb_query_pointer(c.connection, c.root), nullptr));
    if (pointer) {
      m_buttons.left = (pointer->mask & XCB_BUTTON_MASK_1) != 0;
      m_buttons.right = (pointer->mask & XCB_BUTTON_MASK_3) != 0;
    }
    return m_buttons;
  }
  while (xcb_generic_event_t* event = xcb_poll_for_event(c.connection)) {
    if ((event->response_type & 0x7F) == XCB_GE_GENERIC) {
      const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
      if (raw->extension == c.inputOpcode &&
          (raw->event_type == XCB_INPUT_RAW_BUTTON_PRESS || raw->event_type == XCB_INPUT_RAW_BUTTON_RELEASE)) {
        const bool down = raw->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
        if (raw->detail == kLeftButton) m_buttons.left = down;
        if (raw->detail == kRightButton) m_buttons.right = down;
      }
    }
    std::free(event);
  }
  return m_buttons;
}

}  // namespace platform::av
