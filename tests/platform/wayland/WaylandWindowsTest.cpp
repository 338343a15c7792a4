// The program's own windows on a Wayland desktop (a private headless one: sway with Xwayland and
// the ScreenCast portal, tests/support/wayland-session.sh), seen as the teacher and a recording
// see them: a full-screen annotation canvas and its catch window over the desktop leave the
// native desktop visible through their transparent pixels, and windows the program places itself
// keep the place and size it gave them, where a tiling window manager would otherwise lay them
// out as tiles.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/ScreenGrabber.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/testing/NativeWindows.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/Wnd.h"
#include "platform/x11/XDisplay.h"
#include "tests/support/AvSession.h"
#include "tests/support/WaylandSession.h"

namespace {

namespace ui = platform::ui::testing;
using platform::av::ScreenGrabber;
using testing_support::WaylandSession;

constexpr int kWidth = WaylandSession::kWidth, kHeight = WaylandSession::kHeight;
constexpr COLORREF kKey = RGB(255, 255, 255);       // the canvas's transparent colour
constexpr COLORREF kCatchKey = RGB(0xFF, 0xFF, 0xFE);  // its catch window's, at alpha 5
constexpr COLORREF kInk = RGB(0xFF, 0x31, 0x31);
constexpr COLORREF kToolColour = RGB(40, 40, 40);
// The desktop tool window's size; placed where the pattern is checked, though sway floats it
// in the middle of the screen.
const CRect kToolPlace(1720, 160, 1720 + 180, 160 + 479);

class FilledWnd : public CWnd {
 public:
  explicit FilledWnd(COLORREF colour) : m_colour(colour) {}

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_colour);
  }

 private:
  COLORREF m_colour;
};

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Where the X server has a window, in root coordinates.
CRect XPlace(xcb_connection_t* connection, std::uint32_t window) {
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
  if (!geometry) return {};
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  Reply<xcb_translate_coordinates_reply_t> at(
      xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr),
      &std::free);
  if (!at) return {};
  return CRect(at->dst_x, at->dst_y, at->dst_x + geometry->width, at->dst_y + geometry->height);
}

// How the desktop manages an X window, from its own tree: "floating" or "tiled" and where, or
// nothing while it has not taken the window on. Until then the X server holds the window at the
// size the program asked, whatever the desktop will make of it.
struct Managed {
  std::string how;
  CRect place;
};

bool FindInTree(const QJsonObject& node, std::uint32_t window, Managed* managed) {
  if (node.value("window").toInteger(-1) == static_cast<qint64>(window)) {
    const QJsonObject rect = node.value("rect").toObject();
    const int x = rect.value("x").toInt(), y = rect.value("y").toInt();
    managed->how = node.value("type").toString() == "floating_con" ? "floating" : "tiled";
    managed->place = CRect(x, y, x + rect.value("width").toInt(), y + rect.value("height").toInt());
    return true;
  }
  for (const char* list : {"nodes", "floating_nodes"}) {
    for (const QJsonValue child : node.value(list).toArray()) {
      if (FindInTree(child.toObject(), window, managed)) return true;
    }
  }
  return false;
}

Managed ManagedBySway(std::uint32_t window) {
  Managed managed;
  std::string tree;
  if (testing_support::RunToEnd({"swaymsg", "-r", "-t", "get_tree"}, &tree) != 0) return managed;
  FindInTree(QJsonDocument::fromJson(QByteArray::fromStdString(tree)).object(), window, &managed);
  return managed;
}

// The least and most size the window asks of the window manager (WM_NORMAL_HINTS), as
// "WxH-WxH"; "free" when it asks neither.
std::string SizeHints(xcb_connection_t* connection, std::uint32_t window) {
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                             nullptr),
      &std::free);
  if (!reply || xcb_get_property_value_length(reply.get()) < 9 * 4) return "none";
  const auto* hints = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  constexpr std::uint32_t kMinSize = 16, kMaxSize = 32;
  if (!(hints[0] & (kMinSize | kMaxSize))) return "free";
  return std::to_string(hints[5]) + "x" + std::to_string(hints[6]) + "-" + std::to_string(hints[7]) + "x" +
         std::to_string(hints[8]);
}


bool Near(const std::vector<unsigned char>& rgb, int x, int y, COLORREF colour) {
  const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
  return std::abs(p[0] - GetRValue(colour)) <= 30 && std::abs(p[1] - GetGValue(colour)) <= 30 &&
         std::abs(p[2] - GetBValue(colour)) <= 30;
}

std::string At(const std::vector<unsigned char>& rgb, int x, int y) {
  const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

class WaylandWindows : public testing::Test {
 protected:
  void SetUp() override {
    VELMAR_REQUIRE_WAYLAND_SESSION();
    // The session's DISPLAY is Xwayland's from here on: the toolkit connects to it.
    ui::EnsureUiRuntime();
    m_x = xcb_connect(WaylandSession::Get().Display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(m_x));
  }
  void TearDown() override {
    if (m_x) xcb_disconnect(m_x);
  }
  xcb_connection_t* m_x = nullptr;
};

}  // namespace

TEST_F(WaylandWindows, TheDesktopCanvasShowsTheNativeDesktopThroughItsTransparentPixels) {
  auto opened = ScreenGrabber::Open("", ScreenGrabber::Source::Desktop);
  ASSERT_TRUE(opened) << opened.error().text;
  ScreenGrabber& grabber = **opened;
  ASSERT_TRUE(grabber.FromPortal());

  // As desktop mode makes them: the canvas over the whole screen, transparent where it shows
  // its key colour, its faint catch window over it, and the tool window on top.
  const DWORD popup = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  FilledWnd canvas(kKey);
  ASSERT_TRUE(canvas.CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, nullptr, "canvas", popup, CRect(0, 0, kWidth, kHeight),
                              nullptr, 0));
  ASSERT_TRUE(canvas.SetLayeredWindowAttributes(kKey, 255, LWA_COLORKEY | LWA_ALPHA));
  FilledWnd catcher(RGB(255, 255, 255));
  ASSERT_TRUE(catcher.CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, nullptr, "catch", popup, CRect(0, 0, kWidth, kHeight),
                               &canvas, 0));
  ASSERT_TRUE(catcher.SetLayeredWindowAttributes(kCatchKey, 5, LWA_COLORKEY | LWA_ALPHA));
  FilledWnd tool(kToolColour);
  ASSERT_TRUE(tool.CreateEx(0, nullptr, "tool", popup, kToolPlace, nullptr, 0));
  canvas.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  catcher.ShowWindow(SW_SHOWNOACTIVATE);
  tool.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  // Drawn once the canvas shows, as a teacher's stroke is.
  ui::RunFor(500);
  {
    CClientDC dc(&canvas);
    CPen pen(PS_SOLID, 12, kInk);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(250, 800);
    dc.LineTo(750, 800);
    dc.SelectObject(old);
  }

  std::vector<unsigned char> rgb;
  std::string why;
  CRect toolShown;
  const auto toolShows = [&] {
    toolShown = XPlace(m_x, ui::NativeWindow(tool.m_hWnd));
    return toolShown.Size() == kToolPlace.Size() && Near(rgb, toolShown.CenterPoint().x, toolShown.CenterPoint().y, kToolColour);
  };
  const bool shown = ui::WaitFor(
      [&] {
        rgb = testing_support::GrabRgb(grabber, 0, 0, kWidth, kHeight);
        return !rgb.empty() && WaylandSession::ShowsPattern(rgb, kWidth, kHeight, 0, 0, kWidth, kHeight, &why) &&
               Near(rgb, 500, 800, kInk) && toolShows();
      },
      10000);
  EXPECT_TRUE(shown) << "the desktop through the canvas: " << why << "; the stroke " << (rgb.empty() ? "" : At(rgb, 500, 800))
                     << "; the tool window at " << toolShown.left << "," << toolShown.top << " "
                     << toolShown.Width() << "x" << toolShown.Height();
}

TEST_F(WaylandWindows, WindowsTheProgramPlacesFloatAtTheirSize) {
  // Where: sway puts a window it floats in the middle of the screen, whatever place it asks for.
  struct Case {
    const char* name;
    DWORD exStyle;
    bool owned;
  };
  const Case kCases[] = {
      {"a pop-up window", 0, false},
      {"a tool window", WS_EX_TOOLWINDOW, false},
      {"an owned pop-up", 0, true},
      {"a topmost layered window", WS_EX_LAYERED | WS_EX_TOPMOST, false},
  };
  FilledWnd owner(RGB(0, 0, 90));
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, CRect(100, 100, 600, 500), nullptr, 0));
  owner.ShowWindow(SW_SHOW);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FilledWnd window(kToolColour);
    ASSERT_TRUE(window.CreateEx(c.exStyle, nullptr, c.name, WS_POPUP, kToolPlace, c.owned ? &owner : nullptr, 0));
    if (c.exStyle & WS_EX_LAYERED) window.SetLayeredWindowAttributes(kKey, 255, LWA_COLORKEY);
    window.ShowWindow(SW_SHOW);
    const std::uint32_t native = ui::NativeWindow(window.m_hWnd);
    ASSERT_NE(native, 0u);
    // The desktop has the last word once it has taken the window on: its decision to float or
    // tile is looked at there, at the hints the window had then.
    Managed managed;
    const bool taken = ui::WaitFor(
        [&] {
          managed = ManagedBySway(native);
          return !managed.how.empty();
        },
        20000);
    ASSERT_TRUE(taken) << "the desktop never took the window on";
    EXPECT_EQ(managed.how, "floating") << "at " << managed.place.left << "," << managed.place.top << " "
                                       << managed.place.Width() << "x" << managed.place.Height()
                                       << " with the size hints " << SizeHints(m_x, native);
    CRect place;
    const auto placed = [&](const CRect& want) {
      place = XPlace(m_x, native);
      return place.Size() == want.Size();
    };
    EXPECT_TRUE(ui::WaitFor([&] { return placed(kToolPlace); }, 3000))
        << "at " << place.left << "," << place.top << " " << place.Width() << "x" << place.Height();
    // Sized by the program later, it follows.
    const CRect later(1500, 300, 1500 + 240, 300 + 320);
    window.MoveWindow(&later);
    if (!ui::WaitFor([&] { return placed(later); }, 3000)) {
      // Who holds the old size: the program's own idea of the window, or the desktop's.
      CRect own;
      window.GetWindowRect(&own);
      const Managed now = ManagedBySway(native);
      ADD_FAILURE() << "sized to " << place.left << "," << place.top << " " << place.Width() << "x" << place.Height()
                    << "; the program has it at " << own.left << "," << own.top << " " << own.Width() << "x"
                    << own.Height() << "; the desktop " << now.how << " at " << now.place.left << "," << now.place.top
                    << " " << now.place.Width() << "x" << now.place.Height() << " with the size hints "
                    << SizeHints(m_x, native);
    }
    window.DestroyWindow();
  }
}

namespace {

// A skinned dialog the user may size: no WS_THICKFRAME, yet its own hit test offers the
// bottom-right corner for sizing, and every size change shapes it anew, as a skin's region does.
class CornerSizedWnd : public FilledWnd {
 public:
  CornerSizedWnd() : FilledWnd(kToolColour) {}
  int sizes = 0, presses = 0;

 protected:
  LRESULT OnNcHitTest(CPoint point) override {
    CRect rect;
    GetWindowRect(&rect);
    if (point.x >= rect.right - 12 && point.y >= rect.bottom - 12) return HTBOTTOMRIGHT;
    return HTCLIENT;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCLBUTTONDOWN && wParam == HTBOTTOMRIGHT) ++presses;
    return FilledWnd::WindowProc(message, wParam, lParam);
  }
  void OnSize(UINT type, int cx, int cy) override {
    FilledWnd::OnSize(type, cx, cy);
    ++sizes;
    SetWindowRgn(CreateRectRgn(0, 0, cx, cy), TRUE);
  }
};


}  // namespace

// A sizable dialog without a sizing frame floats at a fixed size, yet the press on its sizing
// corner frees the size for the desktop's drag, and the sizes the drag brings (with the
// dialog's own reshaping at each) do not fix it again.
TEST_F(WaylandWindows, ADialogTheUserMaySizeLetsTheDesktopSizeItFromItsCorner) {
  CornerSizedWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, nullptr, "sizable dialog", WS_POPUP, CRect(200, 200, 600, 500), nullptr, 0));
  dialog.ShowWindow(SW_SHOW);
  const std::uint32_t native = ui::NativeWindow(dialog.m_hWnd);
  // Where the desktop puts it is known once the desktop has taken it on.
  ASSERT_TRUE(ui::WaitFor([&] { return !ManagedBySway(native).how.empty(); }, 20000))
      << "the desktop never took the dialog on";
  CRect place;
  ASSERT_TRUE(ui::WaitFor(
      [&] {
        place = XPlace(m_x, native);
        return place.Size() == CSize(400, 300);
      },
      3000));
  ui::RunFor(300);
  place = XPlace(m_x, native);
  EXPECT_EQ(SizeHints(m_x, native), "400x300-400x300") << "floats at its size";

  // The teacher presses the sizing corner (a real X pointer press through Xwayland).
  Result<platform::x11::XDisplay> display = platform::x11::XDisplay::Open(WaylandSession::Get().Display());
  ASSERT_TRUE(display) << display.error().text;
  ASSERT_TRUE(display->ClickAt(place.right - 4, place.bottom - 4));
  ASSERT_TRUE(ui::WaitFor([&] { return dialog.presses > 0; }, 3000)) << "the press never reached the corner";
  ui::RunFor(300);
  std::string hints = SizeHints(m_x, native);
  EXPECT_NE(hints, "400x300-400x300") << "the desktop may size it";

  // The desktop sizes it, as its drag does, step by step.
  for (const CSize size : {CSize(450, 330), CSize(520, 370), CSize(600, 400)}) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(size.cx), static_cast<std::uint32_t>(size.cy)};
    xcb_configure_window(m_x, native, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(m_x);
    ui::RunFor(150);
  }
  CRect rect;
  const bool followed = ui::WaitFor(
      [&] {
        dialog.GetWindowRect(&rect);
        return rect.Size() == CSize(600, 400);
      },
      5000);
  EXPECT_TRUE(followed) << "the program sees " << rect.Width() << "x" << rect.Height() << " after " << dialog.sizes
                        << " sizes";
  hints = SizeHints(m_x, native);
  EXPECT_TRUE(hints != "400x300-400x300" && hints != "450x330-450x330" && hints != "520x370-520x370" &&
              hints != "600x400-600x400")
      << "fixed again at " << hints;
}
