// Layered windows on a real X server, looked at from outside as a user would see them, with
// no compositing manager, then with one started, then with it gone again (the windows live
// through both switches): a click on a key pixel reaches the window below and one on a drawn
// pixel the layered window; the shape follows what is drawn later; a window at alpha 5 leaves
// the screen below unchanged and still takes clicks; a shape of more rectangles than one
// request to the server carries arrives whole, and later drawing and erasing on it, many
// changes within one turn of the event loop, still reach the screen, as does a stroke drawn
// faster than the server takes its changes, and one under a frame that copies its shape; under
// a window manager's frame and a compositor, key pixels still pass clicks on.
#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/sys/ChildProcess.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/NativeWindows.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/support/AvSession.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::AvSession;

constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr COLORREF kBelow = RGB(0, 160, 0);
constexpr COLORREF kDrawn = RGB(0, 0, 255);
constexpr COLORREF kCatchKey = RGB(0xFF, 0xFF, 0xFE);  // 0xFEFFFF as a COLORREF
const CRect kPlace(100, 100, 300, 200);                 // every window of the test, on the screen

// Paints its left half in `left` and its right half in `right`; counts left button presses.
class PaintedWnd : public CWnd {
 public:
  PaintedWnd(COLORREF leftColour, COLORREF rightColour) : left(leftColour), right(rightColour) {}
  COLORREF left;
  COLORREF right;
  int presses = 0;
  int releases = 0;
  int moves = 0;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(0, 0, client.Width() / 2, client.Height(), left);
    dc.FillSolidRect(client.Width() / 2, 0, client.Width() - client.Width() / 2, client.Height(), right);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN) ++presses;
    if (message == WM_LBUTTONUP) ++releases;
    if (message == WM_MOUSEMOVE) ++moves;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A second client of the test's X server: what shows on the screen and which shapes windows
// have, as the server itself says.
class XProbe {
 public:
  XProbe() : m_connection(xcb_connect(nullptr, nullptr)) {
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
  }
  ~XProbe() { xcb_disconnect(m_connection); }

  // 0xRRGGBB of a screen pixel.
  std::uint32_t Pixel(int x, int y) {
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, x, y, 1, 1, ~0u), nullptr),
        &std::free);
    if (!image || xcb_get_image_data_length(image.get()) < 4) return 0xFFFFFFFF;
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
    return pixel & 0xFFFFFF;
  }

  // Whether a window manager has taken the screen and frames what is shown: a window of this
  // client's own, shown for up to a second. (Owning the manager selection is not enough: a
  // window shown while the manager still starts up can stay unshown.)
  bool ManagerFramesAWindow() {
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(m_connection, window);
    xcb_flush(m_connection);
    bool framed = false;
    for (int i = 0; i < 50 && !framed; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      framed = FramedAndShown(window);
    }
    xcb_destroy_window(m_connection, window);
    xcb_flush(m_connection);
    return framed;
  }

  // Whether the window manager has put the window into a frame of its own (unless it manages
  // none of its kind) and shows it.
  bool FramedAndShown(std::uint32_t window) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr),
                                       &std::free);
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
        &std::free);
    return tree && attributes && (tree->parent != m_root || attributes->override_redirect) &&
           attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  // The window's _NET_WM_WINDOW_OPACITY, which a compositor blends it with (none: opaque).
  std::optional<std::uint32_t> Opacity(std::uint32_t window) {
    const char* name = "_NET_WM_WINDOW_OPACITY";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    if (!atom) return std::nullopt;
    Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (!property || xcb_get_property_value_length(property.get()) != 4) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
  }

  // From now on the server tells this client of every change of the window's shapes.
  void FollowShapes(std::uint32_t window) {
    xcb_shape_select_input(m_connection, window, 1);
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
  }
  // How many changes of that kind the server told of since the last call.
  int ShapeChangesTold(xcb_shape_kind_t kind) {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    const std::uint8_t notify = xcb_get_extension_data(m_connection, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY;
    int count = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
      if ((event->response_type & 0x7F) == notify &&
          reinterpret_cast<const xcb_shape_notify_event_t*>(event)->shape_kind == kind)
        ++count;
      std::free(event);
    }
    return count;
  }

  bool BoundingShaped(std::uint32_t window) {
    Reply<xcb_shape_query_extents_reply_t> extents(
        xcb_shape_query_extents_reply(m_connection, xcb_shape_query_extents(m_connection, window), nullptr), &std::free);
    return extents && extents->bounding_shaped;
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
        for (int x = std::max(0, int{rects[i].x}); x < std::min(width, rects[i].x + rects[i].width); ++x) {
          inside[static_cast<std::size_t>(y * width + x)] = true;
        }
      }
    }
    return inside;
  }

 private:
  xcb_connection_t* m_connection;
  xcb_window_t m_root = 0;
};

std::uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Clicks as a hand does: the pointer comes to rest over the window that should take the
// click before the button goes down, and the click is over when that window has seen the
// button go up (a window hidden in between would hand the release to another).
void ClickOn(PaintedWnd& expected, int x, int y) {
  AvSession& session = AvSession::Get();
  const int moves = expected.moves;
  const int releases = expected.releases;
  session.MovePointer(x - 5, y);
  ui::RunFor(20);
  session.MovePointer(x, y);
  EXPECT_TRUE(ui::WaitFor([&] { return expected.moves > moves; }, 3000)) << "the pointer reaches the window";
  session.SetButton(1, true);
  ui::RunFor(20);
  session.SetButton(1, false);
  EXPECT_TRUE(ui::WaitFor([&] { return expected.releases > releases; }, 3000)) << "the click ends there";
}

// The pixels of a layered window that are not its key colour, as its surface has them.
std::vector<bool> DrawnPixels(HWND hwnd, int width, int height) {
  std::vector<bool> drawn(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) drawn[static_cast<std::size_t>(y * width + x)] = ui::SurfacePixel(hwnd, x, y) != kKey;
  }
  return drawn;
}

TEST(LayeredWindows, KeyPixelsPassClicksAndFaintWindowsLeaveNoVeilWithAndWithoutACompositor) {
  ASSERT_TRUE(AvSession::Get().Ok());
  ui::EnsureUiRuntime();
  XProbe probe;
  {
    // Below never activates, so no click raises it over the layered windows.
    PaintedWnd below(kBelow, kBelow);
    ASSERT_TRUE(below.CreateEx(WS_EX_NOACTIVATE, nullptr, "below", WS_POPUP | WS_VISIBLE, kPlace, nullptr, 0));
    PaintedWnd keyed(kKey, kDrawn);
    ASSERT_TRUE(keyed.CreateEx(WS_EX_LAYERED | WS_EX_TOPMOST, nullptr, "keyed", WS_POPUP, kPlace, nullptr, 0));
    ASSERT_TRUE(keyed.SetLayeredWindowAttributes(kKey, 255, LWA_COLORKEY));
    keyed.ShowWindow(SW_SHOW);
    // The catch window over an annotation canvas: white at alpha 5, owned by the canvas.
    PaintedWnd faint(RGB(255, 255, 255), RGB(255, 255, 255));
    ASSERT_TRUE(faint.CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, nullptr, "faint", WS_POPUP, kPlace, &keyed, 0));
    ASSERT_TRUE(faint.SetLayeredWindowAttributes(kCatchKey, 5, LWA_COLORKEY | LWA_ALPHA));

    struct Case {
      const char* name;
      bool compositor;
    };
    const Case cases[] = {{"no compositor", false}, {"a compositor came", true}, {"the compositor went", false}};
    std::optional<platform::sys::ChildProcess> manager;
    int strokeRow = 10;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      if (c.compositor) {
        auto started = platform::sys::ChildProcess::Start({"xcompmgr"});
        ASSERT_TRUE(started) << "xcompmgr: " << started.error().text;
        manager.emplace(std::move(*started));
      } else if (manager) {
        manager->Kill();
        manager->Wait(5000);
        manager.reset();
      }
      ASSERT_TRUE(ui::WaitFor([&] { return ui::CompositorActive() == c.compositor; }, 5000));
      const std::uint32_t window = ui::NativeWindow(keyed.m_hWnd);
      ASSERT_NE(window, 0u);

      // The key half shows the window below, the drawn half the layered window.
      EXPECT_TRUE(ui::WaitFor([&] { return probe.Pixel(105, 150) == Rgb(kBelow) && probe.Pixel(250, 150) == Rgb(kDrawn); },
                              5000))
          << std::hex << probe.Pixel(105, 150) << " " << probe.Pixel(250, 150);
      // With a compositor the picture keeps its rectangle and only input is shaped.
      EXPECT_EQ(probe.BoundingShaped(window), !c.compositor);

      // A stroke drawn later on the key half: the shape takes it, and nothing else.
      {
        CClientDC dc(&keyed);
        CPen pen(PS_SOLID, 9, kDrawn);
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(20, strokeRow);
        dc.LineTo(80, strokeRow + 60);
        dc.SelectObject(old);
      }
      const xcb_shape_kind_t kind = c.compositor ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING;
      EXPECT_TRUE(ui::WaitFor([&] { return probe.Shape(window, kind, 200, 100) == DrawnPixels(keyed.m_hWnd, 200, 100); },
                              3000))
          << "the shape equals the drawn pixels";
      strokeRow += 10;

      ClickOn(keyed, 250, 150);
      EXPECT_TRUE(ui::WaitFor([&] { return keyed.presses == 1; }, 3000)) << "a drawn pixel takes the click";
      ClickOn(below, 150, 190);
      EXPECT_TRUE(ui::WaitFor([&] { return below.presses == 1; }, 3000)) << "a key pixel passes it on";
      EXPECT_EQ(keyed.presses, 1);

      // The faint window covers both and takes every click; the screen stays as it was, also
      // under a compositor, which would otherwise blend in its 5/255 of white.
      faint.ShowWindow(SW_SHOWNOACTIVATE);
      ClickOn(faint, 160, 185);
      ClickOn(faint, 240, 160);
      EXPECT_EQ(faint.presses, 2);
      EXPECT_EQ(below.presses, 1);
      EXPECT_EQ(keyed.presses, 1);
      EXPECT_NE(ui::InputStandIn(faint.m_hWnd), 0u);
      EXPECT_EQ(probe.Opacity(ui::NativeWindow(faint.m_hWnd)), std::optional<std::uint32_t>(0xFFFFFFFFull * 5 / 255));
      for (const auto& [x, y, colour] : {std::tuple{150, 190, kBelow}, std::tuple{250, 150, kDrawn}}) {
        const std::uint32_t want = Rgb(colour);
        EXPECT_TRUE(ui::WaitFor(
            [&, x = x, y = y] {
              const std::uint32_t shown = probe.Pixel(x, y);
              return shown == want;
            },
            2000))
            << std::hex << probe.Pixel(x, y) << " at " << std::dec << x << "," << y;
      }
      faint.ShowWindow(SW_HIDE);
      faint.presses = below.presses = keyed.presses = 0;
    }
    faint.DestroyWindow();
    keyed.DestroyWindow();
    below.DestroyWindow();
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

// A keyed window whose drawn pixels make more rectangles than one request to the X server can
// carry: rows of short dashes, each row shifted against the one above, as a full canvas of
// strokes and texts has them.
class DashedWnd : public CWnd {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  // Drawn since, straight onto the window; a repaint draws them again.
  std::vector<std::pair<CRect, COLORREF>> later;

  // Draws straight onto the window, as a pen does.
  void DrawNow(const CRect& r, COLORREF colour) {
    later.emplace_back(r, colour);
    CDC* dc = GetDC();
    dc->FillSolidRect(&r, colour);
    ReleaseDC(dc);
  }

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    dc.FillSolidRect(0, 0, kWidth, kHeight, kKey);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = (y * 3) % 8; x < kWidth; x += 8) dc.FillSolidRect(x, y, 4, 1, kDrawn);
    }
    for (const auto& [r, colour] : later) dc.FillSolidRect(&r, colour);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

// The dashed window keyed over a plain one of the same place; its X window.
void ShowDashedOverBelow(PaintedWnd& below, DashedWnd& dashed, std::uint32_t* window) {
  const CRect place(0, 0, DashedWnd::kWidth, DashedWnd::kHeight);
  ASSERT_TRUE(below.CreateEx(WS_EX_NOACTIVATE, nullptr, "below", WS_POPUP | WS_VISIBLE, place, nullptr, 0));
  ASSERT_TRUE(dashed.CreateEx(WS_EX_LAYERED | WS_EX_TOPMOST, nullptr, "dashed", WS_POPUP, place, nullptr, 0));
  ASSERT_TRUE(dashed.SetLayeredWindowAttributes(kKey, 255, LWA_COLORKEY));
  dashed.ShowWindow(SW_SHOW);
  // Painted now: before its first paint the window is drawn all over, and a shape compared
  // with it then matches without being busy at all.
  dashed.UpdateWindow();
  const int y = DashedWnd::kHeight - 1;
  ASSERT_EQ(ui::SurfacePixel(dashed.m_hWnd, (y * 3) % 8 + 5, y), kKey) << "a gap between dashes";
  *window = ui::NativeWindow(dashed.m_hWnd);
  ASSERT_NE(*window, 0u);
}

// The dashed window keyed over a plain one without a compositor, shown until the X server
// holds its whole busy shape; both windows go with it.
struct BusyShape {
  std::optional<XProbe> probe;
  PaintedWnd below{kBelow, kBelow};
  DashedWnd dashed;
  std::uint32_t window = 0;

  ~BusyShape() {
    if (dashed.m_hWnd) dashed.DestroyWindow();
    if (below.m_hWnd) below.DestroyWindow();
  }
  void Show() {
    ASSERT_TRUE(AvSession::Get().Ok());
    ui::EnsureUiRuntime();
    ASSERT_TRUE(ui::WaitFor([] { return !ui::CompositorActive(); }, 5000));
    probe.emplace();
    ASSERT_NO_FATAL_FAILURE(ShowDashedOverBelow(below, dashed, &window));
    ASSERT_TRUE(ui::WaitFor([&] { return Matches(); }, 5000)) << "the busy shape arrives";
  }
  // The server's shape of the window equals what is drawn on it.
  bool Matches() {
    return probe->Shape(window, XCB_SHAPE_SK_BOUNDING, DashedWnd::kWidth, DashedWnd::kHeight) ==
           DrawnPixels(dashed.m_hWnd, DashedWnd::kWidth, DashedWnd::kHeight);
  }
};

TEST(LayeredWindows, AShapeOfMoreRectanglesThanOneRequestCarriesShowsWhole) {
  ASSERT_TRUE(AvSession::Get().Ok());
  ui::EnsureUiRuntime();
  ASSERT_TRUE(ui::WaitFor([] { return !ui::CompositorActive(); }, 5000));
  XProbe probe;
  {
    PaintedWnd below(kBelow, kBelow);
    DashedWnd dashed;
    std::uint32_t window = 0;
    ASSERT_NO_FATAL_FAILURE(ShowDashedOverBelow(below, dashed, &window));
    const std::vector<bool> drawn = DrawnPixels(dashed.m_hWnd, DashedWnd::kWidth, DashedWnd::kHeight);
    EXPECT_TRUE(ui::WaitFor(
        [&] { return probe.Shape(window, XCB_SHAPE_SK_BOUNDING, DashedWnd::kWidth, DashedWnd::kHeight) == drawn; },
        5000))
        << "the shape equals the drawn pixels";
    // The last row's dashes show, and the gaps between them the window below.
    const int y = DashedWnd::kHeight - 1;
    const int first = (y * 3) % 8;
    EXPECT_TRUE(ui::WaitFor(
        [&] { return probe.Pixel(first + 1, y) == Rgb(kDrawn) && probe.Pixel(first + 5, y) == Rgb(kBelow); }, 3000))
        << std::hex << probe.Pixel(first + 1, y) << " " << probe.Pixel(first + 5, y);
    dashed.DestroyWindow();
    below.DestroyWindow();
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

// Drawing and erasing on a window whose shape has tens of thousands of rectangles: the changes
// of one turn of the event loop go to the server together, and spans across the rows where
// the kept shape is split must come out whole.
TEST(LayeredWindows, DrawingAndErasingOnABusyShapeReachTheScreen) {
  {
    BusyShape scene;
    ASSERT_NO_FATAL_FAILURE(scene.Show());
    XProbe& probe = *scene.probe;
    DashedWnd& dashed = scene.dashed;
    const auto shapeMatches = [&] { return scene.Matches(); };

    // One turn of the loop, several window DCs: a bar over many rows, a column cut through
    // it and the dashes, a spot drawn again inside the cut, a bar drawn and wiped again.
    dashed.DrawNow(CRect(10, 10, 310, 50), kDrawn);
    dashed.DrawNow(CRect(100, 0, 150, DashedWnd::kHeight), kKey);
    dashed.DrawNow(CRect(120, 200, 130, 210), kDrawn);
    dashed.DrawNow(CRect(400, 300, 600, 303), kDrawn);
    dashed.DrawNow(CRect(400, 300, 600, 303), kKey);
    // One DC that both wipes and draws: a single change that takes pixels away and adds others.
    {
      const CRect wipe(200, 10, 300, 50);
      const CRect bar(500, 100, 560, 160);
      dashed.later.emplace_back(wipe, kKey);
      dashed.later.emplace_back(bar, kDrawn);
      CDC* dc = dashed.GetDC();
      dc->FillSolidRect(&wipe, kKey);
      dc->FillSolidRect(&bar, kDrawn);
      dashed.ReleaseDC(dc);
    }
    EXPECT_TRUE(ui::WaitFor(shapeMatches, 5000)) << "the shape follows every change";
    struct Case {
      const char* name;
      POINT at;
      COLORREF shown;
    };
    const Case cases[] = {
        {"the new bar shows over the dashes", {11, 11}, kDrawn},
        {"the bar shows where the dashes had gaps", {15, 47}, kDrawn},
        {"the cut shows the window below", {125, 30}, kBelow},
        {"the spot drawn inside the cut shows", {125, 205}, kDrawn},
        {"the wiped bar leaves the window below", {403, 301}, kBelow},
        {"a wipe and a bar in one DC: the wiped part shows the window below", {250, 30}, kBelow},
        {"a wipe and a bar in one DC: the bar shows over a gap", {530, 130}, kDrawn},
        {"a wipe and a bar in one DC: the bar shows over a dash", {527, 130}, kDrawn},
        {"a wipe and a bar in one DC: dashes elsewhere stay", {((470 * 3) % 8) + 1, 470}, kDrawn},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_TRUE(ui::WaitFor([&] { return probe.Pixel(c.at.x, c.at.y) == Rgb(c.shown); }, 3000))
          << std::hex << probe.Pixel(c.at.x, c.at.y);
    }
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

// A stroke drawn faster than the server takes the changes of a busy shape: the drawing waits
// for the server to catch up instead of queueing behind it, and every segment still shows.
TEST(LayeredWindows, AStrokeFasterThanTheServerShowsWhole) {
  {
    BusyShape scene;
    ASSERT_NO_FATAL_FAILURE(scene.Show());
    XProbe& probe = *scene.probe;
    DashedWnd& dashed = scene.dashed;
    const auto shapeMatches = [&] { return scene.Matches(); };

    // A segment per turn of the event loop, as pen samples come, with no pause between.
    const std::size_t heldBefore = ui::HeldPaintCount();
    std::vector<CRect> segments;
    for (int i = 0; i < 60; ++i) {
      const CRect r(20 + i * 9, 60 + i * 6, 26 + i * 9, 66 + i * 6);
      segments.push_back(r);
      dashed.DrawNow(r, kDrawn);
      platform::ui::ProcessPendingMessages();
    }
    EXPECT_GT(ui::HeldPaintCount(), heldBefore) << "the server fell behind and the drawing waited";
    EXPECT_TRUE(ui::WaitFor(shapeMatches, 5000)) << "the shape follows every segment";
    for (const CRect& r : segments) {
      SCOPED_TRACE(testing::Message() << "segment at " << r.left << "," << r.top);
      EXPECT_TRUE(ui::WaitFor([&] { return probe.Pixel(r.left + 3, r.top + 3) == Rgb(kDrawn); }, 3000))
          << std::hex << probe.Pixel(r.left + 3, r.top + 3);
    }
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

// A window manager of the least kind, on a connection and a thread of its own: it puts a frame
// around a window and copies the window's shape onto the frame once for every change it is
// told of, `delay` after it (openbox copies the same way), the first `copies` times.
class FrameMaker {
 public:
  FrameMaker(std::uint32_t client, const CRect& place, int copies, std::chrono::milliseconds delay)
      : m_connection(xcb_connect(nullptr, nullptr)),
        m_client(client),
        m_place(place),
        m_copies(copies),
        m_delay(delay) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    m_frame = xcb_generate_id(m_connection);
    const uint32_t values[] = {1};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_frame, screen->root, static_cast<int16_t>(place.left),
                      static_cast<int16_t>(place.top), static_cast<uint16_t>(place.Width()),
                      static_cast<uint16_t>(place.Height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_shape_select_input(m_connection, m_client, 1);
    xcb_reparent_window(m_connection, m_client, m_frame, 0, 0);
    xcb_map_window(m_connection, m_frame);
    if (copies > 0)
      xcb_shape_combine(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_BOUNDING, m_frame, 0, 0,
                        m_client);
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
  }
  ~FrameMaker() {
    m_thread.request_stop();
    m_thread.join();
    // The window outlives its frame, as when a window manager ends.
    xcb_reparent_window(m_connection, m_client, m_root, m_place.left, m_place.top);
    xcb_destroy_window(m_connection, m_frame);
    xcb_disconnect(m_connection);
  }
  std::uint32_t Frame() const { return m_frame; }

 private:
  void Run(const std::stop_token& stop) {
    const std::uint8_t notify = xcb_get_extension_data(m_connection, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY;
    pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    int copied = 0;
    while (!stop.stop_requested()) {
      xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
      if (!event) {
        ::poll(&fd, 1, 10);
        continue;
      }
      const auto* shape = reinterpret_cast<const xcb_shape_notify_event_t*>(event);
      if ((event->response_type & 0x7F) == notify && shape->affected_window == m_client &&
          shape->shape_kind == XCB_SHAPE_SK_BOUNDING && copied < m_copies) {
        ++copied;
        std::this_thread::sleep_for(m_delay);
        xcb_shape_combine(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_BOUNDING, m_frame, 0, 0,
                          m_client);
        xcb_flush(m_connection);
      }
      std::free(event);
    }
  }

  xcb_connection_t* m_connection;
  std::uint32_t m_client;
  CRect m_place;
  std::uint32_t m_root = 0;
  std::uint32_t m_frame = 0;
  int m_copies;
  std::chrono::milliseconds m_delay;
  std::jthread m_thread;
};

// Under a window manager that copies a shaped window's shape onto its frame (openbox), what
// shows is what the frame lets through, and each copy costs the server what the change did.
// Drawing waits for the frame as for the server: a manager slower than the pen gets a change
// per copy, not a queue of them. A frame that never follows, or stops following, is not
// waited for for good.
TEST(LayeredWindows, DrawingUnderAFrameThatCopiesTheShapeWaitsForEachCopy) {
  struct Case {
    const char* name;
    int copies;
    int mostChanges;    // told during the burst
    bool framedShows;   // the frame shows the window's last drawing
  };
  const Case cases[] = {
      // 400 ms at one copy per 40 ms at least; sent as the server takes them, several times more.
      {"a slow manager", 1000, 400 / 40 + 3, true},
      // Its frame keeps the third copy's shape: later drawing cannot show, but still goes out.
      {"a manager that stops copying", 3, 100000, false},
      {"a frame that never follows", 0, 100000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BusyShape scene;
    ASSERT_NO_FATAL_FAILURE(scene.Show());
    XProbe& probe = *scene.probe;
    DashedWnd& dashed = scene.dashed;
    FrameMaker manager(scene.window, CRect(0, 0, DashedWnd::kWidth, DashedWnd::kHeight), c.copies,
                       std::chrono::milliseconds(40));
    const auto frameMatches = [&] {
      return probe.Shape(manager.Frame(), XCB_SHAPE_SK_BOUNDING, DashedWnd::kWidth, DashedWnd::kHeight) ==
             DrawnPixels(dashed.m_hWnd, DashedWnd::kWidth, DashedWnd::kHeight);
    };
    if (c.copies > 0) {
      ASSERT_TRUE(ui::WaitFor(frameMatches, 5000)) << "the frame took the shape";
    }
    probe.FollowShapes(scene.window);
    ui::RunFor(300);
    probe.ShapeChangesTold(XCB_SHAPE_SK_BOUNDING);

    // A segment per turn of the event loop for 400 ms, as pen samples come, each on pixels of
    // its own while there are any.
    constexpr int kColumns = (DashedWnd::kWidth - 20) / 4;
    constexpr int kRows = (DashedWnd::kHeight - 60) / 4;
    std::vector<CRect> segments;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(400)) {
      const int i = static_cast<int>(segments.size());
      if (i < kColumns * kRows) {
        const CRect r(CPoint(10 + i % kColumns * 4, 50 + i / kColumns * 4), CSize(3, 3));
        segments.push_back(r);
        dashed.DrawNow(r, kDrawn);
      }
      platform::ui::ProcessPendingMessages();
    }
    EXPECT_LE(probe.ShapeChangesTold(XCB_SHAPE_SK_BOUNDING), c.mostChanges) << segments.size() << " segments";
    EXPECT_TRUE(ui::WaitFor([&] { return scene.Matches(); }, 5000)) << "the window's shape follows every segment";
    if (c.copies > 100) {
      EXPECT_TRUE(ui::WaitFor(frameMatches, 5000)) << "and so does the frame's";
    }
    if (!c.framedShows) continue;
    for (std::size_t k = segments.size() > 5 ? segments.size() - 5 : 0; k < segments.size(); ++k) {
      const CRect& r = segments[k];
      EXPECT_TRUE(ui::WaitFor([&] { return probe.Pixel(r.left + 1, r.top + 1) == Rgb(kDrawn); }, 3000))
          << std::hex << probe.Pixel(r.left + 1, r.top + 1) << " at " << std::dec << r.left << "," << r.top;
    }
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

// With a compositor only clicks follow the drawn pixels, through the input shape, and a
// window manager may copy all of it onto its frame at every change: during a burst of drawing
// it goes to the server at most every 50 ms, and in the end it is whole.
TEST(LayeredWindows, TheInputShapeFollowsABurstOfDrawingInAFewSteps) {
  ASSERT_TRUE(AvSession::Get().Ok());
  ui::EnsureUiRuntime();
  auto manager = platform::sys::ChildProcess::Start({"xcompmgr"});
  ASSERT_TRUE(manager) << "xcompmgr: " << manager.error().text;
  ASSERT_TRUE(ui::WaitFor([] { return ui::CompositorActive(); }, 5000));
  XProbe probe;
  {
    PaintedWnd keyed(kKey, kKey);
    ASSERT_TRUE(keyed.CreateEx(WS_EX_LAYERED | WS_EX_TOPMOST, nullptr, "keyed", WS_POPUP, kPlace, nullptr, 0));
    ASSERT_TRUE(keyed.SetLayeredWindowAttributes(kKey, 255, LWA_COLORKEY));
    keyed.ShowWindow(SW_SHOW);
    keyed.UpdateWindow();
    const std::uint32_t window = ui::NativeWindow(keyed.m_hWnd);
    ASSERT_NE(window, 0u);
    const auto shapeMatches = [&] {
      return probe.Shape(window, XCB_SHAPE_SK_INPUT, kPlace.Width(), kPlace.Height()) ==
             DrawnPixels(keyed.m_hWnd, kPlace.Width(), kPlace.Height());
    };
    ASSERT_TRUE(ui::WaitFor(shapeMatches, 3000));
    probe.FollowShapes(window);
    ui::RunFor(100);
    probe.ShapeChangesTold(XCB_SHAPE_SK_INPUT);

    // A dot per turn of the event loop for 300 ms, as a pen draws.
    const auto start = std::chrono::steady_clock::now();
    int dots = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300)) {
      const int x = 2 + (dots * 3) % 196;
      const int y = 2 + (dots * 3 / 196) * 3 % 96;
      CDC* dc = keyed.GetDC();
      dc->FillSolidRect(x, y, 2, 2, kDrawn);
      keyed.ReleaseDC(dc);
      ++dots;
      platform::ui::ProcessPendingMessages();
    }
    EXPECT_TRUE(ui::WaitFor(shapeMatches, 3000)) << "the input shape ends equal to the drawn pixels";
    const int told = probe.ShapeChangesTold(XCB_SHAPE_SK_INPUT);
    EXPECT_GE(dots, 50) << "the burst drew in many turns";
    // 300 ms at one change per 50 ms, the first at once and the last after the burst; sent per
    // turn it would be one per dot.
    EXPECT_LE(told, 10) << dots << " dots";
    EXPECT_GE(told, 2);
    keyed.DestroyWindow();
  }
  manager->Kill();
  manager->Wait(5000);
  EXPECT_TRUE(ui::WaitFor([] { return !ui::CompositorActive(); }, 5000));
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

// A keyed window drawn all over but for a band of whole rows of the key colour, which moves
// at each repaint.
class KeyBandWnd : public CWnd {
 public:
  static constexpr int kRows = 30;
  int bandTop = 10;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kDrawn);
    dc.FillSolidRect(0, bandTop, client.Width(), kRows, kKey);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

// The rows of key pixels show the window below, and rows that held them at the last paint the
// drawn colour again: without a compositor through the window's shape, with one through the
// picture itself, where those rows are transparent.
TEST(LayeredWindows, RowsOfKeyPixelsShowTheWindowBelowAfterEachRepaintWithAndWithoutACompositor) {
  ASSERT_TRUE(AvSession::Get().Ok());
  ui::EnsureUiRuntime();
  XProbe probe;
  {
    PaintedWnd below(kBelow, kBelow);
    ASSERT_TRUE(below.CreateEx(WS_EX_NOACTIVATE, nullptr, "below", WS_POPUP | WS_VISIBLE, kPlace, nullptr, 0));
    KeyBandWnd keyed;
    ASSERT_TRUE(keyed.CreateEx(WS_EX_LAYERED | WS_EX_TOPMOST, nullptr, "banded", WS_POPUP, kPlace, nullptr, 0));
    ASSERT_TRUE(keyed.SetLayeredWindowAttributes(kKey, 255, LWA_COLORKEY));
    keyed.ShowWindow(SW_SHOWNOACTIVATE);
    std::optional<platform::sys::ChildProcess> manager;
    for (const bool compositor : {false, true}) {
      SCOPED_TRACE(compositor ? "a compositor" : "no compositor");
      if (compositor) {
        auto started = platform::sys::ChildProcess::Start({"xcompmgr"});
        ASSERT_TRUE(started) << "xcompmgr: " << started.error().text;
        manager.emplace(std::move(*started));
      }
      ASSERT_TRUE(ui::WaitFor([&] { return ui::CompositorActive() == compositor; }, 5000));
      for (const int bandTop : {10, 60, 10}) {
        keyed.bandTop = bandTop;
        keyed.Invalidate(FALSE);
        keyed.UpdateWindow();
        // A column down the window's middle, from a row of each band's place.
        std::vector<std::uint32_t> shown, want;
        for (const int y : {15, 25, 35, 65, 75, 85, 95}) {
          want.push_back(y >= bandTop && y < bandTop + KeyBandWnd::kRows ? Rgb(kBelow) : Rgb(kDrawn));
        }
        const bool right = ui::WaitFor(
            [&] {
              shown.clear();
              for (const int y : {15, 25, 35, 65, 75, 85, 95}) shown.push_back(probe.Pixel(kPlace.left + 100, kPlace.top + y));
              return shown == want;
            },
            5000);
        EXPECT_TRUE(right) << "band from row " << bandTop << ": " << std::hex << shown[0] << " " << shown[1] << " "
                           << shown[2] << " " << shown[3] << " " << shown[4] << " " << shown[5] << " " << shown[6];
      }
    }
    manager->Kill();
    manager->Wait(5000);
    keyed.DestroyWindow();
    below.DestroyWindow();
  }
  EXPECT_TRUE(ui::WaitFor([] { return !ui::CompositorActive(); }, 5000));
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

// Under a window manager that frames windows (openbox) and a compositor, the frame around a
// keyed window lies under its key pixels: a click there must still reach the window below
// (the frame takes over the window's input shape), one on a drawn pixel the keyed window.
TEST(LayeredWindows, KeyPixelsPassClicksUnderAFramingWindowManagerAndACompositor) {
  ASSERT_TRUE(AvSession::Get().Ok());
  ui::EnsureUiRuntime();
  using platform::sys::ChildInput;
  using platform::sys::ChildOutput;
  auto wm = platform::sys::ChildProcess::Start({"openbox", "--sm-disable"}, {ChildOutput::Discard, ChildInput::Null, {}});
  ASSERT_TRUE(wm) << "openbox: " << wm.error().text;
  XProbe probe;
  ASSERT_TRUE(ui::WaitFor([&] { return probe.ManagerFramesAWindow(); }, 30000)) << "the window manager takes the screen";
  auto manager = platform::sys::ChildProcess::Start({"xcompmgr"});
  ASSERT_TRUE(manager) << "xcompmgr: " << manager.error().text;
  ASSERT_TRUE(ui::WaitFor([] { return ui::CompositorActive(); }, 5000));
  {
    PaintedWnd below(kBelow, kBelow);
    ASSERT_TRUE(below.CreateEx(WS_EX_NOACTIVATE, nullptr, "below", WS_POPUP | WS_VISIBLE, kPlace, nullptr, 0));
    PaintedWnd keyed(kKey, kDrawn);
    ASSERT_TRUE(keyed.CreateEx(WS_EX_LAYERED | WS_EX_TOPMOST, nullptr, "keyed", WS_POPUP, kPlace, nullptr, 0));
    ASSERT_TRUE(keyed.SetLayeredWindowAttributes(kKey, 255, LWA_COLORKEY));
    keyed.ShowWindow(SW_SHOW);
    keyed.UpdateWindow();
    // A loaded machine's window manager frames the windows late; a click before that goes elsewhere.
    for (HWND hwnd : {below.m_hWnd, keyed.m_hWnd}) {
      const std::uint32_t window = ui::NativeWindow(hwnd);
      ASSERT_TRUE(ui::WaitFor([&] { return probe.FramedAndShown(window); }, 30000)) << "the window manager frames it";
    }
    ui::RunFor(500);
    ClickOn(below, 150, 190);
    EXPECT_TRUE(ui::WaitFor([&] { return below.presses == 1; }, 3000)) << "a key pixel passes the click on";
    ClickOn(keyed, 250, 150);
    EXPECT_TRUE(ui::WaitFor([&] { return keyed.presses == 1; }, 3000)) << "a drawn pixel takes the click";
    EXPECT_EQ(below.presses, 1);
    keyed.DestroyWindow();
    below.DestroyWindow();
  }
  manager->Kill();
  manager->Wait(5000);
  wm->Kill();
  wm->Wait(5000);
  EXPECT_TRUE(ui::WaitFor([] { return !ui::CompositorActive(); }, 5000));
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

}  // namespace
