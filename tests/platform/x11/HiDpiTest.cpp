// Windows on a scaled desktop, at device-pixel ratios 1, 1.5 and 2, on a real X server looked
// at from outside: every device pixel of a window shows the logical pixel the ratio maps it
// to (none left unpainted, child windows included), a window region, a shaped and a layered
// window reach the server as exactly those device pixels, and a click on a device pixel
// reaches the window at the logical point that pixel shows. Above ratio 1 text and art with
// art drawn at 2 are drawn finer than the logical pixels (at a whole ratio at the device
// pixels, at 1.5 from a copy at 2 shrunk), not enlarged from the logical ones, and a
// colour-key window's smooth edges leave no key colour inside its shape.
//
// The ratio is read by the toolkit once, when the program starts: the test runs itself once
// per ratio, with the desktop's scale set (QT_SCALE_FACTOR) as a scaled desktop sets it.
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/GdiConstants.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/testing/NativeWindows.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/DevicePixels.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WindowClass.h"
#include "platform/ui/window/Wnd.h"
#include "tests/support/AvSession.h"

namespace {

namespace ui = platform::ui::testing;

constexpr const char* kRatioVariable = "VELMAR_TEST_RATIO";

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The mapping, stated on its own: device edge of a logical edge, and which logical pixel a
// device pixel shows.
int Edge(int logical, double ratio) { return static_cast<int>(std::floor(logical * ratio + 0.5)); }
int LogicalOf(int device, double ratio) {
  int l = 0;
  while (Edge(l + 1, ratio) <= device) ++l;
  return l;
}

// A picture at twice the logical size shown at a ratio below 2: each device pixel the mean of
// the picture's pixels that fall on it within its logical pixel (a logical pixel of one device
// pixel on an axis shows both of its two there, one of two device pixels one each).
QRgb ShrunkFromTwice(const QImage& twice, int x, int y, double ratio) {
  const auto span = [ratio](int device, int& first, int& count) {
    const int l = LogicalOf(device, ratio);
    const int n = Edge(l + 1, ratio) - Edge(l, ratio), j = device - Edge(l, ratio);
    first = 2 * l + j * 2 / n;
    count = (j + 1) * 2 / n - j * 2 / n;
  };
  int x0, nx, y0, ny;
  span(x, x0, nx);
  span(y, y0, ny);
  int sum[3] = {0, 0, 0};
  for (int dy = 0; dy < ny; ++dy) {
    for (int dx = 0; dx < nx; ++dx) {
      const QRgb p = twice.pixel(x0 + dx, y0 + dy);
      sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p);
    }
  }
  const int n = nx * ny;
  return qRgb((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n);
}

// Whether two 0x00RRGGBB colours differ by at most `tolerance` in each channel.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

// 0x00RRGGBB of a logical pixel of the test pattern: every pixel differs from its neighbours.
std::uint32_t Pattern(int x, int y, int salt) {
  return (static_cast<std::uint32_t>((x * 37 + salt) & 0xFF) << 16) | (static_cast<std::uint32_t>((y * 53) & 0xFF) << 8) |
         static_cast<std::uint32_t>(((x + y) * 11 + salt * 3) & 0x7F);
}
COLORREF PatternColour(int x, int y, int salt) {
  const std::uint32_t p = Pattern(x, y, salt);
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Paints every logical pixel of its client area in the pattern; takes note of its clicks.
class PatternWnd : public CWnd {
 public:
  explicit PatternWnd(int salt) : m_salt(salt) {}
  POINT lastPress{-1, -1};
  int presses = 0;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    for (int y = 0; y < client.Height(); ++y) {
      for (int x = 0; x < client.Width(); ++x) dc.SetPixelV(x, y, PatternColour(x, y, m_salt));
    }
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Clicks of the table follow each other quickly: the second may make a double click.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
      lastPress = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ++presses;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  int m_salt;
};

// A second client of the X server: what shows, which shapes windows have, and the pointer.
class XProbe {
 public:
  XProbe() : m_connection(xcb_connect(nullptr, nullptr)) {
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
  }
  ~XProbe() { xcb_disconnect(m_connection); }

  // 0xRRGGBB of the screen's pixels in that rectangle, row by row.
  std::vector<std::uint32_t> Pixels(int x, int y, int width, int height) {
    std::vector<std::uint32_t> pixels;
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<int16_t>(x),
                                          static_cast<int16_t>(y), static_cast<uint16_t>(width),
                                          static_cast<uint16_t>(height), ~0u),
                            nullptr),
        &std::free);
    if (!image || xcb_get_image_data_length(image.get()) < width * height * 4) return pixels;
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    pixels.assign(data, data + width * height);
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
  }

  // Which pixels of a width × height window the shape of that kind holds, row by row.
  std::vector<bool> Shape(std::uint32_t window, xcb_shape_kind_t kind, int width, int height) {
    std::vector<bool> inside(static_cast<std::size_t>(width * height), false);
    Reply<xcb_shape_get_rectangles_reply_t> reply(
        xcb_shape_get_rectangles_reply(m_connection, xcb_shape_get_rectangles(m_connection, window, kind), nullptr),
        &std::free);
    if (!reply) return inside;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i) {
      for (int y = std::max(0, int{rects[i].y}); y < std::min(height, rects[i].y + rects[i].height); ++y) {
        for (int x = std::max(0, int{rects[i].x}); x < std::min(width, rects[i].x + rects[i].width); ++x)
          inside[static_cast<std::size_t>(y * width + x)] = true;
      }
    }
    return inside;
  }

  // The pointer's picture as the server shows it: size, hot spot and 0xAARRGGBB pixels.
  struct Cursor {
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<std::uint32_t> pixels;
  };
  Cursor PointerPicture() {
    Cursor cursor;
    std::free(xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 4, 0), nullptr));
    Reply<xcb_xfixes_get_cursor_image_reply_t> image(
        xcb_xfixes_get_cursor_image_reply(m_connection, xcb_xfixes_get_cursor_image(m_connection), nullptr), &std::free);
    if (!image) return cursor;
    cursor.width = image->width, cursor.height = image->height, cursor.hotX = image->xhot, cursor.hotY = image->yhot;
    const std::uint32_t* data = xcb_xfixes_get_cursor_image_cursor_image(image.get());
    cursor.pixels.assign(data, data + xcb_xfixes_get_cursor_image_cursor_image_length(image.get()));
    return cursor;
  }

  void MovePointer(int x, int y) {
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    Sync();
  }
  void Button(bool down) {
    xcb_test_fake_input(m_connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    Sync();
  }

 private:
  void Sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }
  xcb_connection_t* m_connection;
  xcb_window_t m_root = 0;
};

// The desktop under the windows: a colour no pattern pixel has (its blue is above 0x7F).
constexpr std::uint32_t kDesktop = 0x0000FF;

// Logical places, chosen so that windows start on whole device pixels at every ratio of the
// table; sizes odd, so that edges fall between device pixels at 1.5.
constexpr int kLeft = 40, kTop = 60;

double TestRatio() {
  const char* ratio = std::getenv(kRatioVariable);
  return ratio ? std::atof(ratio) : 0.0;
}


namespace {

// How many of the pages under [start, start + bytes) are in memory, and how many there are.
std::pair<std::size_t, std::size_t> ResidentPages(const void* start, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start) / page * page;
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(start) + bytes;
  std::vector<unsigned char> pages((end - first + page - 1) / page);
  if (::mincore(reinterpret_cast<void*>(first), end - first, pages.data()) != 0) return {0, pages.size()};
  return {static_cast<std::size_t>(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; })),
          pages.size()};
}

}  // namespace

// A large window shown as the program starts finds the toolkit's store made and in memory at
// its first paint: its pages are not faulted one by one on the thread that paints.
TEST(HiDpiAtRatio, ALargeWindowShownAtTheStartHasItsStoreInMemoryBeforeItsFirstPaint) {
  const double ratio = TestRatio();
  if (ratio == 0.0) GTEST_SKIP() << "runs within HiDpi.EachRatio";
  ui::EnsureUiRuntime();
  platform::ui::PrepareScreenSizedWindow();
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "large", WS_POPUP, CRect(0, 0, 1300, 900), nullptr, 0));
  wnd.ShowWindow(SW_SHOWNOACTIVATE);
  // No event is handled from here on: nothing paints the window, only the threads beside.
  std::pair<std::size_t, std::size_t> resident;
  for (int i = 0; i < 250; ++i) {
    const auto [memory, bytes] = ui::StoreMemory(wnd.m_hWnd);
    ASSERT_NE(memory, nullptr);
    EXPECT_GE(bytes, static_cast<std::size_t>(Edge(1300, ratio)) * Edge(900, ratio) * 4);
    resident = ResidentPages(memory, bytes);
    if (resident.first == resident.second) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(resident.first, resident.second) << "pages of the store in memory";
  wnd.DestroyWindow();
  ui::ProcessMessages();
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

// A window of one colour.
class SolidWnd : public CWnd {
 public:
  static constexpr COLORREF kColour = RGB(30, 140, 70);

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kColour);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

// Sized as the program starts, to where its store is made ahead, a window shows all of itself:
// the pixels it showed before as well as the new ones (its class does not ask for a repaint
// of all of it).
TEST(HiDpiAtRatio, AWindowSizedAtTheStartShowsItsOldPixelsAndItsNewOnes) {
  const double ratio = TestRatio();
  if (ratio == 0.0) GTEST_SKIP() << "runs within HiDpi.EachRatio";
  ui::EnsureUiRuntime();
  platform::ui::PrepareScreenSizedWindow();
  XProbe probe;
  testing_support::PaintScreen(std::getenv("DISPLAY"), kDesktop);
  {
    using testing_support::AvSession;
    const int width = static_cast<int>(AvSession::kScreenWidth / ratio);
    const int height = static_cast<int>(AvSession::kScreenHeight / ratio);
    SolidWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "solid", WS_POPUP, CRect(0, 0, width / 2, height / 2), nullptr, 0));
    wnd.ShowWindow(SW_SHOWNOACTIVATE);
    const std::uint32_t colour = (GetRValue(SolidWnd::kColour) << 16) | (GetGValue(SolidWnd::kColour) << 8) |
                                 GetBValue(SolidWnd::kColour);
    const auto shows = [&](int x, int y) {
      const std::vector<std::uint32_t> pixel = probe.Pixels(Edge(x, ratio), Edge(y, ratio), 1, 1);
      return !pixel.empty() && pixel[0] == colour;
    };
    ASSERT_TRUE(ui::WaitFor([&] { return shows(width / 4, height / 4); }, 5000));
    wnd.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    for (const auto& [name, x, y] : {std::tuple{"a pixel it showed before", width / 4, height / 4},
                                     std::tuple{"a new pixel", width - 10, height - 10}}) {
      EXPECT_TRUE(ui::WaitFor([&, x = x, y = y] { return shows(x, y); }, 5000)) << name;
    }
    wnd.DestroyWindow();
    ui::ProcessMessages();
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

TEST(HiDpiAtRatio, PaintedPixelsCoverTheWindowAndMapExactly) {
  const double ratio = TestRatio();
  if (ratio == 0.0) GTEST_SKIP() << "runs within HiDpi.EachRatio";
  ui::EnsureUiRuntime();
  EXPECT_DOUBLE_EQ(platform::ui::ScreenDevicePixelRatio(), ratio);
  XProbe probe;
  testing_support::PaintScreen(std::getenv("DISPLAY"), kDesktop);
  {
    const int width = 151, height = 101;
    PatternWnd top(0);
    ASSERT_TRUE(top.CreateEx(0, nullptr, "pattern", WS_POPUP | WS_VISIBLE, CRect(kLeft, kTop, kLeft + width, kTop + height),
                             nullptr, 0));
    // A child at an odd place: it starts and ends between device pixels at 1.5.
    const CRect childRect(17, 23, 17 + 61, 23 + 41);
    PatternWnd child(1);
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, childRect, &top, 1));
    top.UpdateWindow();
    const int deviceWidth = Edge(width, ratio), deviceHeight = Edge(height, ratio);
    // The child's last device column and row may be the toolkit's own rounding of its size:
    // either window's pixel is right there.
    const auto expected = [&](int x, int y, bool childEdge) {
      const int lx = LogicalOf(x, ratio), ly = LogicalOf(y, ratio);
      if (childRect.PtInRect(CPoint(lx, ly))) return Pattern(lx - childRect.left, ly - childRect.top, 1);
      if (childEdge && (lx == childRect.right || ly == childRect.bottom) && lx <= childRect.right &&
          ly <= childRect.bottom && lx >= childRect.left && ly >= childRect.top) {
        return Pattern(std::min<int>(lx, childRect.right - 1) - childRect.left,
                       std::min<int>(ly, childRect.bottom - 1) - childRect.top, 1);
      }
      return Pattern(lx, ly, 0);
    };
    // Off the child's last device column and row not one pixel may differ; on them the
    // child's edge pixel repeated is right too.
    const auto wrongPixels = [&](std::string* first) {
      const std::vector<std::uint32_t> pixels =
          probe.Pixels(Edge(kLeft, ratio), Edge(kTop, ratio), deviceWidth, deviceHeight);
      if (pixels.size() != static_cast<std::size_t>(deviceWidth * deviceHeight)) return deviceWidth * deviceHeight;
      int wrong = 0;
      for (int y = 0; y < deviceHeight; ++y) {
        for (int x = 0; x < deviceWidth; ++x) {
          const std::uint32_t got = pixels[static_cast<std::size_t>(y * deviceWidth + x)];
          if (got == expected(x, y, false) || got == expected(x, y, true)) continue;
          if (wrong++ == 0 && first) {
            char text[96];
            std::snprintf(text, sizeof text, "device (%d, %d): %06x, expected %06x", x, y, got, expected(x, y, false));
            *first = text;
          }
        }
      }
      return wrong;
    };
    ui::WaitFor([&] { return wrongPixels(nullptr) == 0; }, 5000);
    std::string first;
    EXPECT_EQ(wrongPixels(&first), 0) << "first " << first;
    top.DestroyWindow();
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

TEST(HiDpiAtRatio, RegionShapeAndLayeredWindowMapExactly) {
  const double ratio = TestRatio();
  if (ratio == 0.0) GTEST_SKIP() << "runs within HiDpi.EachRatio";
  ui::EnsureUiRuntime();
  ASSERT_FALSE(ui::CompositorActive()) << "the shapes are bounding shapes without a compositor";
  XProbe probe;
  const int width = 121, height = 81;
  const int deviceWidth = Edge(width, ratio), deviceHeight = Edge(height, ratio);
  // The shape each device pixel must have: inside exactly where its logical pixel is.
  const auto expectedShape = [&](auto insideLogical) {
    std::vector<bool> inside(static_cast<std::size_t>(deviceWidth * deviceHeight));
    for (int y = 0; y < deviceHeight; ++y) {
      for (int x = 0; x < deviceWidth; ++x)
        inside[static_cast<std::size_t>(y * deviceWidth + x)] = insideLogical(LogicalOf(x, ratio), LogicalOf(y, ratio));
    }
    return inside;
  };
  const auto screenMatches = [&](const std::vector<bool>& inside, int salt) {
    const std::vector<std::uint32_t> shown = probe.Pixels(Edge(kLeft, ratio), Edge(kTop, ratio), deviceWidth, deviceHeight);
    if (shown.size() != inside.size()) return false;
    for (int y = 0; y < deviceHeight; ++y) {
      for (int x = 0; x < deviceWidth; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * deviceWidth + x);
        const std::uint32_t want = inside[i] ? Pattern(LogicalOf(x, ratio), LogicalOf(y, ratio), salt) : kDesktop;
        if (shown[i] != want) return false;
      }
    }
    return true;
  };
  testing_support::PaintScreen(std::getenv("DISPLAY"), kDesktop);

  struct Case {
    const char* name;
    bool layered;
  };
  for (const Case& c : {Case{"window region", false}, Case{"colour-key layered window", true}}) {
    SCOPED_TRACE(c.name);
    PatternWnd wnd(2);
    ASSERT_TRUE(wnd.CreateEx(c.layered ? WS_EX_LAYERED : 0, nullptr, "shaped", WS_POPUP,
                             CRect(kLeft, kTop, kLeft + width, kTop + height), nullptr, 0));
    // A frame with a hole and a notch, all edges on odd logical pixels.
    const CRect hole(31, 17, 97, 63);
    const CRect notch(0, 0, 13, 9);
    const auto inShape = [&](int x, int y) {
      const CPoint p(x, y);
      return x < width && y < height && !hole.PtInRect(p) && !notch.PtInRect(p);
    };
    if (c.layered) {
      // The key colour paints the hole and the notch; the shape follows the drawn pixels.
      constexpr COLORREF kKey = RGB(255, 0, 255);
      ASSERT_TRUE(wnd.SetLayeredWindowAttributes(kKey, 255, LWA_COLORKEY));
      wnd.ShowWindow(SW_SHOWNOACTIVATE);
      wnd.UpdateWindow();
      CClientDC dc(&wnd);
      dc.FillSolidRect(&hole, kKey);
      dc.FillSolidRect(&notch, kKey);
    } else {
      HRGN region = CreateRectRgn(0, 0, width, height);
      HRGN cut = CreateRectRgnIndirect(&hole);
      CombineRgn(region, region, cut, RGN_DIFF);
      DeleteObject(cut);
      cut = CreateRectRgnIndirect(&notch);
      CombineRgn(region, region, cut, RGN_DIFF);
      DeleteObject(cut);
      wnd.SetWindowRgn(region, TRUE);
      wnd.ShowWindow(SW_SHOWNOACTIVATE);
      wnd.UpdateWindow();
    }
    const std::uint32_t native = ui::NativeWindow(wnd.m_hWnd);
    ASSERT_NE(native, 0u);
    const std::vector<bool> want = expectedShape(inShape);
    const bool shaped =
        ui::WaitFor([&] { return probe.Shape(native, XCB_SHAPE_SK_BOUNDING, deviceWidth, deviceHeight) == want; }, 5000);
    std::string first;
    int wrong = 0;
    const std::vector<bool> got = probe.Shape(native, XCB_SHAPE_SK_BOUNDING, deviceWidth, deviceHeight);
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (got[i] == want[i]) continue;
      if (wrong++ == 0)
        first = std::to_string(i % deviceWidth) + "," + std::to_string(i / deviceWidth) + (got[i] ? " in" : " out");
    }
    EXPECT_TRUE(shaped) << "the server's shape is the region at device pixels: " << wrong << " differ, first " << first;
    EXPECT_TRUE(ui::WaitFor([&] { return screenMatches(want, 2); }, 5000)) << "the screen shows the window through it";
    wnd.DestroyWindow();
    ui::ProcessMessages();
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

TEST(HiDpiAtRatio, ClicksArriveAtTheLogicalPointTheirDevicePixelShows) {
  const double ratio = TestRatio();
  if (ratio == 0.0) GTEST_SKIP() << "runs within HiDpi.EachRatio";
  ui::EnsureUiRuntime();
  XProbe probe;
  {
    const int width = 151, height = 101;
    PatternWnd top(0);
    ASSERT_TRUE(top.CreateEx(0, nullptr, "clicks", WS_POPUP | WS_VISIBLE, CRect(kLeft, kTop, kLeft + width, kTop + height),
                             nullptr, 0));
    const CRect childRect(17, 23, 17 + 61, 23 + 41);
    PatternWnd child(1);
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, childRect, &top, 1));
    top.UpdateWindow();
    ui::RunFor(200);
    struct Case {
      const char* name;
      int x, y;  // device pixels of the window
    };
    const int last = Edge(width, ratio) - 1;
    const Case cases[] = {{"first pixel", 0, 0},
                          {"odd device pixel", 3, 5},
                          {"right edge", last, 10},
                          {"past the child", Edge(childRect.right, ratio), Edge(childRect.bottom, ratio) + 1},
                          {"child's first pixel", Edge(childRect.left, ratio), Edge(childRect.top, ratio)},
                          {"inside the child", Edge(childRect.left, ratio) + 7, Edge(childRect.top, ratio) + 4}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const int lx = LogicalOf(c.x, ratio), ly = LogicalOf(c.y, ratio);
      const bool inChild = childRect.PtInRect(CPoint(lx, ly));
      PatternWnd& target = inChild ? child : top;
      const POINT want = inChild ? POINT{lx - childRect.left, ly - childRect.top} : POINT{lx, ly};
      const int presses = target.presses;
      probe.MovePointer(Edge(kLeft, ratio) + c.x, Edge(kTop, ratio) + c.y);
      ui::RunFor(30);
      probe.Button(true);
      ui::RunFor(20);
      probe.Button(false);
      ASSERT_TRUE(ui::WaitFor([&] { return target.presses > presses; }, 3000)) << "the press reaches its window";
      EXPECT_EQ(target.lastPress.x, want.x);
      EXPECT_EQ(target.lastPress.y, want.y);
    }
    top.DestroyWindow();
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

// A 32 × 32 black disc on transparent pixels, drawn smooth at `scale` times that size.
std::unique_ptr<Gdiplus::Bitmap> Disc(int scale) {
  auto disc = std::make_unique<Gdiplus::Bitmap>(32 * scale, 32 * scale, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(disc.get());
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
  g.FillEllipse(&black, 2.0f * scale, 2.0f * scale, 28.0f * scale, 28.0f * scale);
  return disc;
}

// Three cells: skin-like art (a disc with art at twice its size) drawn into a buffer and
// copied in, text drawn straight into the window, and text with a band inverted over it by a
// raster operation.
class SharpWnd : public CWnd {
 public:
  static constexpr RECT kArt{4, 4, 36, 36};
  static constexpr RECT kText{44, 2, 156, 38};
  static constexpr RECT kBand{4, 44, 156, 76};
  static constexpr RECT kInverted{4, 52, 156, 64};  // inside the band
  // Text painted over afterwards: no sharp glyph may be left showing under the fill.
  static constexpr RECT kFilledOver{4, 80, 76, 116};
  static constexpr RECT kHatchedOver{84, 80, 156, 116};

  SharpWnd() : m_disc(Disc(1)) {
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "velmar_hidpi_disc@2x.png";
    Disc(2)->Save(png.string().c_str(), Gdiplus::ImageFormat::Png);
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(png);
    artGiven = platform::ui::GiveFinerArt(*m_disc, bytes.data(), bytes.size(), 2);
    m_font.CreateFont(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Liberation Sans");
  }
  bool artGiven = false;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    {
      CDC buffer;
      buffer.CreateCompatibleDC(&dc);
      CBitmap bitmap;
      bitmap.CreateCompatibleBitmap(&dc, 32, 32);
      CBitmap* old = buffer.SelectObject(&bitmap);
      const CRect all(0, 0, 32, 32);
      buffer.FillSolidRect(&all, RGB(255, 255, 255));
      {
        Gdiplus::Graphics g(buffer.m_hDC);
        g.DrawImage(m_disc.get(), 0, 0, 32, 32);
      }
      dc.BitBlt(kArt.left, kArt.top, 32, 32, &buffer, 0, 0, SRCCOPY);
      buffer.SelectObject(old);
    }
    CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    CRect text(kText), band(kBand);
    dc.DrawText("Wa", &text, DT_SINGLELINE | DT_LEFT | DT_TOP);
    dc.DrawText("Wa", &band, DT_SINGLELINE | DT_LEFT | DT_TOP);
    dc.PatBlt(kInverted.left, kInverted.top, kInverted.right - kInverted.left, kInverted.bottom - kInverted.top,
              DSTINVERT);
    CRect filled(kFilledOver), hatched(kHatchedOver);
    dc.DrawText("Wa", &filled, DT_SINGLELINE | DT_LEFT | DT_TOP);
    dc.DrawText("Wa", &hatched, DT_SINGLELINE | DT_LEFT | DT_TOP);
    dc.FillSolidRect(&filled, RGB(40, 90, 200));
    CBrush hatch;
    hatch.CreateHatchBrush(HS_DIAGCROSS, RGB(200, 40, 40));
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(240, 240, 200));
    dc.FillRect(&hatched, &hatch);
    dc.SelectObject(oldFont);
  }

 private:
  std::unique_ptr<Gdiplus::Bitmap> m_disc;
  CFont m_font;
};

std::uint32_t RgbOf(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// A colour-key window with a disc of the key colour drawn smooth: above ratio 1 its edge is
// drawn finer, where some pixels fall wholly on the key colour inside a logical pixel that
// shows (a blend at the logical pixels). Across its whole width, a band of key rows above or
// below the disc.
class KeyDiscWnd : public CWnd {
 public:
  static constexpr COLORREF kKey = RGB(255, 0, 255);
  static constexpr RECT kDisc{20, 30, 100, 70};
  static constexpr int kBandAbove = 5, kBandBelow = 80, kBandRows = 15;
  int bandTop = kBandAbove;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    Gdiplus::Graphics g(dc.m_hDC);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::SolidBrush key(Gdiplus::Color(255, GetRValue(kKey), GetGValue(kKey), GetBValue(kKey)));
    g.FillEllipse(&key, Gdiplus::RectF(20.3f, 30.3f, 79.4f, 39.4f));
    // Past both sides, and a quarter pixel off the rows: the band's first and last logical rows
    // are blends that show, while at ratio 2 a whole finer row of each is key.
    g.FillRectangle(&key, Gdiplus::RectF(-2.0f, bandTop + 0.25f, client.Width() + 4.0f, kBandRows));
  }
};

TEST(HiDpiAtRatio, AColourKeyWindowShowsItsPixelsAndNoKeyColourInsideItsShape) {
  const double ratio = TestRatio();
  if (ratio == 0.0) GTEST_SKIP() << "runs within HiDpi.EachRatio";
  ui::EnsureUiRuntime();
  XProbe probe;
  testing_support::PaintScreen(std::getenv("DISPLAY"), kDesktop);
  {
    const int width = 121, height = 101;
    const int deviceWidth = Edge(width, ratio), deviceHeight = Edge(height, ratio);
    KeyDiscWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(WS_EX_LAYERED, nullptr, "keyed", WS_POPUP, CRect(kLeft, kTop, kLeft + width, kTop + height),
                             nullptr, 0));
    ASSERT_TRUE(wnd.SetLayeredWindowAttributes(KeyDiscWnd::kKey, 255, LWA_COLORKEY));
    wnd.ShowWindow(SW_SHOWNOACTIVATE);
    wnd.UpdateWindow();
    const std::uint32_t key = RgbOf(KeyDiscWnd::kKey);
    // The disc's rows show the desktop where their logical pixel is key and anything but the
    // key colour elsewhere (rows drawn from the finer picture as they are, rows mended); the
    // rows above and below it white, the band of key rows the desktop.
    const auto wrongPixels = [&](std::string* first) {
      const std::vector<std::uint32_t> shown = probe.Pixels(Edge(kLeft, ratio), Edge(kTop, ratio), deviceWidth, deviceHeight);
      if (shown.size() != static_cast<std::size_t>(deviceWidth * deviceHeight)) return deviceWidth * deviceHeight;
      int wrong = 0;
      for (int y = 0; y < deviceHeight; ++y) {
        for (int x = 0; x < deviceWidth; ++x) {
          const int lx = LogicalOf(x, ratio), ly = LogicalOf(y, ratio);
          const std::uint32_t got = shown[static_cast<std::size_t>(y * deviceWidth + x)];
          const bool keyPixel = RgbOf(ui::SurfacePixel(wnd.m_hWnd, lx, ly)) == key;
          // The smooth edge may tint the row on either side of the disc's box.
          const bool discRow = ly >= KeyDiscWnd::kDisc.top - 1 && ly <= KeyDiscWnd::kDisc.bottom;
          // The band's blended edges show their own pixels: never the key colour, the desktop
          // or the black of nothing drawn.
          const bool bandEdge = ly >= wnd.bandTop - 1 && ly <= wnd.bandTop + KeyDiscWnd::kBandRows + 1;
          const bool right = keyPixel  ? got == kDesktop
                             : discRow  ? got != key
                             : bandEdge ? got != key && got != kDesktop && got != 0
                                        : got == 0xFFFFFF;
          if (right) continue;
          if (wrong++ == 0 && first) {
            char text[96];
            std::snprintf(text, sizeof text, "device (%d, %d): %06x%s", x, y, got, keyPixel ? " over a key pixel" : "");
            *first = text;
          }
        }
      }
      return wrong;
    };
    // The band moves: its rows shown before are drawn white again, and the rows it takes
    // show the desktop, with nothing left of the last paint.
    for (const int bandTop : {KeyDiscWnd::kBandAbove, KeyDiscWnd::kBandBelow, KeyDiscWnd::kBandAbove}) {
      SCOPED_TRACE(bandTop == KeyDiscWnd::kBandAbove ? "key rows above the disc" : "key rows below the disc");
      wnd.bandTop = bandTop;
      wnd.Invalidate(FALSE);
      wnd.UpdateWindow();
      ui::WaitFor([&] { return wrongPixels(nullptr) == 0; }, 5000);
      std::string first;
      EXPECT_EQ(wrongPixels(&first), 0) << "first " << first;
    }
    wnd.DestroyWindow();
    ui::ProcessMessages();
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

TEST(HiDpiAtRatio, TextAndArtAreDrawnFinerThanTheLogicalPixelsAboveRatioOne) {
  const double ratio = TestRatio();
  if (ratio == 0.0) GTEST_SKIP() << "runs within HiDpi.EachRatio";
  ui::EnsureUiRuntime();
  XProbe probe;
  {
    const int width = 160, height = 120;
    SharpWnd wnd;
    ASSERT_TRUE(wnd.artGiven);
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "sharp", WS_POPUP | WS_VISIBLE, CRect(kLeft, kTop, kLeft + width, kTop + height),
                             nullptr, 0));
    wnd.UpdateWindow();
    ui::RunFor(200);
    const int deviceWidth = Edge(width, ratio), deviceHeight = Edge(height, ratio);
    std::vector<std::uint32_t> shown;
    ui::WaitFor([&] {
      shown = probe.Pixels(Edge(kLeft, ratio), Edge(kTop, ratio), deviceWidth, deviceHeight);
      return !shown.empty() && shown[0] == 0xFFFFFF;
    }, 5000);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(deviceWidth * deviceHeight));
    const auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y * deviceWidth + x)]; };
    const auto logical = [&](int x, int y) { return RgbOf(ui::SurfacePixel(wnd.m_hWnd, x, y)); };
    // In a cell: logical pixels whose device pixels are not all one colour (a pixel enlarged
    // has none), and device pixels that differ from the logical pixel they show.
    struct Count {
      int mixed = 0, offLogical = 0;
    };
    const auto count = [&](const RECT& cell) {
      Count n;
      for (int y = Edge(cell.top, ratio); y < Edge(cell.bottom, ratio); ++y) {
        for (int x = Edge(cell.left, ratio); x < Edge(cell.right, ratio); ++x) {
          const int lx = LogicalOf(x, ratio), ly = LogicalOf(y, ratio);
          if (at(x, y) != logical(lx, ly)) ++n.offLogical;
          if (x == Edge(lx, ratio) && y == Edge(ly, ratio)) {
            for (int dy = 0; dy < Edge(ly + 1, ratio) - y; ++dy) {
              for (int dx = 0; dx < Edge(lx + 1, ratio) - x; ++dx) {
                if (at(x + dx, y + dy) != at(x, y)) {
                  ++n.mixed;
                  dy = dx = 1 << 20;
                }
              }
            }
          }
        }
      }
      return n;
    };
    const bool fine = ratio > 1.0;
    struct Case {
      const char* name;
      RECT cell;
      bool sharp;  // drawn finer than the logical pixels above ratio 1
    };
    for (const Case& c : {Case{"art with art at 2x", SharpWnd::kArt, true}, Case{"text", SharpWnd::kText, true},
                          Case{"text under a raster operation", SharpWnd::kInverted, false},
                          Case{"text filled over with a colour", SharpWnd::kFilledOver, false},
                          Case{"text filled over with a hatch", SharpWnd::kHatchedOver, false}}) {
      SCOPED_TRACE(c.name);
      const Count n = count(c.cell);
      if (fine && c.sharp) {
        // Measured 110 mixed logical pixels on the disc's rim and 305 on the glyphs' edges at
        // 2, 80 and 227 at 1.5; an enlarged picture has none.
        EXPECT_GE(n.mixed, 40);
      } else {
        EXPECT_EQ(n.mixed, 0);
        EXPECT_EQ(n.offLogical, 0) << "each device pixel shows its logical pixel";
      }
    }
    if (fine) {
      // The finer pixels show the same picture: each logical pixel's device pixels average to it.
      for (const RECT& cell : {SharpWnd::kArt, SharpWnd::kText}) {
        double difference = 0;
        int pixels = 0;
        for (int ly = cell.top; ly < cell.bottom; ++ly) {
          for (int lx = cell.left; lx < cell.right; ++lx) {
            double sum[3] = {0, 0, 0};
            int n = 0;
            for (int y = Edge(ly, ratio); y < Edge(ly + 1, ratio); ++y) {
              for (int x = Edge(lx, ratio); x < Edge(lx + 1, ratio); ++x, ++n) {
                const std::uint32_t p = at(x, y);
                sum[0] += (p >> 16) & 0xFF, sum[1] += (p >> 8) & 0xFF, sum[2] += p & 0xFF;
              }
            }
            const std::uint32_t want = logical(lx, ly);
            difference += std::abs(sum[0] / n - ((want >> 16) & 0xFF)) + std::abs(sum[1] / n - ((want >> 8) & 0xFF)) +
                          std::abs(sum[2] / n - (want & 0xFF));
            pixels += 3;
          }
        }
        // Measured 4.9 (art at 2x against the 1x art) and 0.1 (text) per channel of 255, at 1.5
        // as at 2; a shifted or wrong picture differs by tens.
        EXPECT_LT(difference / pixels, 10.0);
      }
    }
    wnd.DestroyWindow();
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

// Paints as the skin's windows do, through a back buffer of its whole client area made at each
// paint: a colour below a band left as the new bitmap is (black), and white text in the band
// on the left or on the right by turns. The colour is filled below the band, or over the whole
// bitmap with the band clipped out, or over the whole bitmap (the band then has that colour).
class BufferedWnd : public CWnd {
 public:
  enum class Background { Below, WholeClippedToBelow, Whole };

  static constexpr int kWidth = 560, kHeight = 480;  // a finer copy of 4 MiB and more at 2
  static constexpr RECT kLeftText{20, 20, 120, 60};
  static constexpr RECT kRightText{420, 20, 520, 60};
  static constexpr int kBand = 80;
  int paints = 0;

  static COLORREF Fill(int paint) { return paint % 2 ? RGB(30, 120, 60) : RGB(200, 210, 230); }

  explicit BufferedWnd(Background background = Background::Below) : m_background(background) {
    m_font.CreateFont(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Liberation Sans");
  }

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CDC buffer;
    buffer.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    CBitmap* old = buffer.SelectObject(&bitmap);
    CRect below(0, kBand, kWidth, kHeight);
    if (m_background == Background::Below) {
      buffer.FillSolidRect(&below, Fill(paints));
    } else {
      if (m_background == Background::WholeClippedToBelow) buffer.IntersectClipRect(&below);
      buffer.FillSolidRect(0, 0, kWidth, kHeight, Fill(paints));
      buffer.SelectClipRgn(nullptr);
    }
    CFont* oldFont = buffer.SelectObject(&m_font);
    buffer.SetBkMode(TRANSPARENT);
    buffer.SetTextColor(RGB(255, 255, 255));
    CRect text(paints % 2 ? kRightText : kLeftText);
    buffer.DrawText("Wa", &text, DT_SINGLELINE | DT_LEFT | DT_TOP);
    buffer.SelectObject(oldFont);
    dc.BitBlt(0, 0, kWidth, kHeight, &buffer, 0, 0, SRCCOPY);
    buffer.SelectObject(old);
    ++paints;
  }

 private:
  Background m_background;
  CFont m_font;
};

TEST(HiDpiAtRatio, BackBuffersMadeAtEachPaintShowOnlyThatPaint) {
  const double ratio = TestRatio();
  if (ratio == 0.0) GTEST_SKIP() << "runs within HiDpi.EachRatio";
  ui::EnsureUiRuntime();
  XProbe probe;
  // A fill of the whole bitmap leaves its finer copy as the last buffer left it, to be filled
  // over; clipped, the part it does not reach must still show the new bitmap's black.
  for (const auto background : {BufferedWnd::Background::Below, BufferedWnd::Background::WholeClippedToBelow,
                                BufferedWnd::Background::Whole}) {
    SCOPED_TRACE(static_cast<int>(background));
    BufferedWnd wnd(background);
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "buffered", WS_POPUP | WS_VISIBLE,
                             CRect(kLeft, kTop, kLeft + BufferedWnd::kWidth, kTop + BufferedWnd::kHeight), nullptr, 0));
    wnd.UpdateWindow();
    // The finer pixels of one paint's buffer go on to the next one's: none of the text drawn
    // at the last paint may show through where the next leaves its new bitmap as it is.
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(round);
      if (round > 0) {
        wnd.Invalidate(FALSE);
        wnd.UpdateWindow();
      }
      const int paint = wnd.paints - 1;
      const RECT gone = paint % 2 ? BufferedWnd::kLeftText : BufferedWnd::kRightText;
      const std::uint32_t band = background == BufferedWnd::Background::Whole ? RgbOf(BufferedWnd::Fill(paint)) : 0;
      const int x = Edge(kLeft + gone.left, ratio), y = Edge(kTop + gone.top, ratio);
      const int width = Edge(kLeft + gone.right, ratio) - x, height = Edge(kTop + gone.bottom, ratio) - y;
      std::vector<std::uint32_t> shown;
      const auto others = [&] {
        shown = probe.Pixels(x, y, width, height);
        int n = shown.empty() ? width * height : 0;
        for (std::uint32_t p : shown) n += p != band ? 1 : 0;
        return n;
      };
      ui::WaitFor([&] { return others() == 0; }, 5000);
      EXPECT_EQ(others(), 0) << "device pixels not as this paint left them where it drew no text";
      EXPECT_EQ(probe.Pixels(Edge(kLeft + 10, ratio), Edge(kTop + BufferedWnd::kBand + 10, ratio), 1, 1),
                std::vector<std::uint32_t>{RgbOf(BufferedWnd::Fill(paint))});
    }
    wnd.DestroyWindow();
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

// An opaque picture of side n: four colour blocks, and at twice the size (n 64) a
// checkerboard of single pixels in its top-left block, which no enlarged picture has.
QImage CursorArt(int n) {
  QImage art(n, n, QImage::Format_ARGB32);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const bool left = x < n / 2, top = y < n / 2;
      QRgb c = left ? (top ? 0xFF2040C0u : 0xFFC02040u) : (top ? 0xFF20C040u : 0xFFE0E020u);
      if (n == 64 && left && top && (x + y) % 2) c = 0xFFFFFFFFu;
      art.setPixel(x, y, c);
    }
  }
  return art;
}

// A cursor (or icon) file of PNG pictures; a cursor's hot spot grows with its picture.
std::string IconFile(const std::vector<QImage>& pictures, bool cursor, QPoint hotspot) {
  std::vector<QByteArray> pngs;
  for (const QImage& picture : pictures) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    pngs.push_back(png);
  }
  std::string out;
  const auto put16 = [&](unsigned v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>((v >> 8) & 0xFF); };
  const auto put32 = [&](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
  put16(0), put16(cursor ? 2 : 1), put16(static_cast<unsigned>(pictures.size()));
  unsigned offset = 6 + 16 * static_cast<unsigned>(pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const unsigned side = static_cast<unsigned>(pictures[i].width());
    const unsigned grow = side / static_cast<unsigned>(pictures[0].width());
    out += static_cast<char>(side), out += static_cast<char>(side), out += '\0', out += '\0';
    put16(cursor ? hotspot.x() * grow : 1), put16(cursor ? hotspot.y() * grow : 32);
    put32(static_cast<unsigned>(pngs[i].size())), put32(offset);
    offset += static_cast<unsigned>(pngs[i].size());
  }
  for (const QByteArray& png : pngs) out.append(png.constData(), static_cast<std::size_t>(png.size()));
  return out;
}

std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

// Draws its icon at (8, 8) on white, and shows its cursor.
class IconWnd : public CWnd {
 public:
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    DrawIconEx(dc.m_hDC, 8, 8, icon, 32, 32, 0, nullptr, DI_NORMAL);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SETCURSOR) {
      SetCursor(cursor);
      return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(HiDpiAtRatio, CursorsAndIconsWithArtAtTwiceTheirSizeShowItAboveRatioOne) {
  const double ratio = TestRatio();
  if (ratio == 0.0) GTEST_SKIP() << "runs within HiDpi.EachRatio";
  ui::EnsureUiRuntime();
  XProbe probe;
  const QImage art = CursorArt(32), twice = CursorArt(64);
  const std::string curPath = WriteTemp("velmar_hidpi.cur", IconFile({art, twice}, true, QPoint(5, 7)));
  const std::string icoPath = WriteTemp("velmar_hidpi.ico", IconFile({art, twice}, false, QPoint()));
  {
    IconWnd wnd;
    wnd.cursor = static_cast<HCURSOR>(LoadImage(nullptr, curPath.c_str(), IMAGE_CURSOR, 32, 32, LR_LOADFROMFILE));
    wnd.icon = static_cast<HICON>(LoadImage(nullptr, icoPath.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
    ASSERT_NE(wnd.cursor, nullptr);
    ASSERT_NE(wnd.icon, nullptr);
    const int width = 80, height = 60;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "icons", WS_POPUP | WS_VISIBLE, CRect(kLeft, kTop, kLeft + width, kTop + height),
                             nullptr, 0));
    wnd.UpdateWindow();
    ui::RunFor(200);

    // The cursor: at a whole ratio the art of its device size as it is, hot spot with it.
    probe.MovePointer(Edge(kLeft + 60, ratio), Edge(kTop + 40, ratio));
    const int side = Edge(32, ratio);
    XProbe::Cursor shown;
    ui::WaitFor([&] {
      ui::RunFor(50);
      shown = probe.PointerPicture();
      return shown.width == side;
    }, 5000);
    EXPECT_EQ(shown.width, side);
    EXPECT_EQ(shown.height, side);
    if (ratio == 1.0 || ratio == 2.0) {
      const QImage& want = ratio == 2.0 ? twice : art;
      const int k = static_cast<int>(ratio);
      EXPECT_EQ(shown.hotX, 5 * k);
      EXPECT_EQ(shown.hotY, 7 * k);
      int wrong = 0;
      for (int y = 0; y < std::min(shown.height, want.height()); ++y) {
        for (int x = 0; x < std::min(shown.width, want.width()); ++x)
          wrong += shown.pixels[static_cast<std::size_t>(y * shown.width + x)] != want.pixel(x, y);
      }
      EXPECT_EQ(wrong, 0) << "the server's cursor is the art for its size, pixel for pixel";
    }

    // The icon drawn into the window: at 2 its art at twice the size, pixel for pixel; at 1.5
    // that art shrunk to the device pixels; at 1 the art as it is.
    const std::vector<std::uint32_t> pixels = probe.Pixels(Edge(kLeft + 8, ratio), Edge(kTop + 8, ratio), side, side);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(side * side));
    int wrong = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const QRgb want = ratio == 2.0 ? twice.pixel(x, y)
                          : ratio > 1.0 ? ShrunkFromTwice(twice, x, y, ratio)
                                        : art.pixel(x, y);
        wrong += !Near(pixels[static_cast<std::size_t>(y * side + x)], want & 0xFFFFFFu, ratio == std::floor(ratio) ? 0 : 1);
      }
    }
    EXPECT_EQ(wrong, 0) << "the icon on the screen";
    wnd.DestroyWindow();
    DestroyIcon(wnd.icon);
    DestroyCursor(wnd.cursor);
  }
  std::filesystem::remove(curPath);
  std::filesystem::remove(icoPath);
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

// The table: the program started at each ratio, as a scaled desktop starts it.
TEST(HiDpi, EachRatio) {
  if (TestRatio() != 0.0) GTEST_SKIP();
  ASSERT_TRUE(testing_support::AvSession::Get().Ok());
  struct Case {
    const char* ratio;
  };
  for (const Case& c : {Case{"1"}, Case{"1.5"}, Case{"2"}}) {
    SCOPED_TRACE(std::string("ratio ") + c.ratio);
    setenv("QT_SCALE_FACTOR", c.ratio, 1);
    setenv(kRatioVariable, c.ratio, 1);
    std::string output;
    const int code = testing_support::RunToEnd({"/proc/self/exe", "--gtest_filter=HiDpiAtRatio.*"}, &output);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv(kRatioVariable);
    EXPECT_EQ(code, 0) << output;
  }
}

}  // namespace
