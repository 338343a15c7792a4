// Shaped and layered windows: window regions, colour keys and alpha, as the mouse sees them.
#include <functional>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Rgn.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::Click;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::SaveWindow;
using platform::ui::testing::SurfaceAlpha;

constexpr COLORREF kKey = RGB(255, 0, 255);

// Paints its left half in the key colour and its right half blue; counts clicks.
class HalfKeyedWnd : public RecordingWnd {
 public:
  COLORREF left = kKey;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(0, 0, client.Width() / 2, client.Height(), left);
    dc.FillSolidRect(client.Width() / 2, 0, client.Width() - client.Width() / 2, client.Height(), RGB(0, 0, 255));
  }
};

class LayeredTest : public UiTest {};

TEST_F(LayeredTest, AColourKeyWindowLetsClicksThroughItsKeyPixels) {
  RecordingWnd below;
  ASSERT_TRUE(CreatePopup(below, 0, 0, 200, 100));
  // An overlay stays on top: a click through it activates (and raises) the window below.
  HalfKeyedWnd above;
  ASSERT_TRUE(CreatePopup(above, 0, 0, 200, 100, WS_EX_LAYERED | WS_EX_TOPMOST));
  ASSERT_TRUE(above.SetLayeredWindowAttributes(kKey, 255, LWA_COLORKEY));
  ProcessMessages();
  SaveWindow(above.m_hWnd, Png("layered-colour-key"));

  Click(POINT{50, 50});
  EXPECT_TRUE(below.Saw(WM_LBUTTONDOWN)) << "the key colour passes the click";
  EXPECT_FALSE(above.Saw(WM_LBUTTONDOWN));
  below.Clear();
  Click(POINT{150, 50});
  EXPECT_TRUE(above.Saw(WM_LBUTTONDOWN));
  EXPECT_FALSE(below.Saw(WM_LBUTTONDOWN));

  // Painting the key away takes the clicks back.
  above.left = RGB(0, 128, 0);
  above.Invalidate();
  above.UpdateWindow();
  above.Clear();
  Click(POINT{50, 50});
  EXPECT_TRUE(above.Saw(WM_LBUTTONDOWN));
}

TEST_F(LayeredTest, AlphaAloneKeepsClicksAndTransparentLayeredWindowsPassThemAll) {
  RecordingWnd below;
  ASSERT_TRUE(CreatePopup(below, 0, 0, 100, 100));
  RecordingWnd faded;
  ASSERT_TRUE(CreatePopup(faded, 0, 0, 100, 100, WS_EX_LAYERED));
  ASSERT_TRUE(faded.SetLayeredWindowAttributes(0, 128, LWA_ALPHA));
  COLORREF key = 1;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(faded.GetLayeredWindowAttributes(&key, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(flags, LWA_ALPHA);
  Click(POINT{50, 50});
  EXPECT_TRUE(faded.Saw(WM_LBUTTONDOWN));
  faded.ModifyStyleEx(0, WS_EX_TRANSPARENT);
  faded.Clear();
  Click(POINT{50, 50});
  EXPECT_FALSE(faded.Saw(WM_LBUTTONDOWN));
  EXPECT_TRUE(below.Saw(WM_LBUTTONDOWN));

  RecordingWnd plain;  // not layered: the attributes are refused
  ASSERT_TRUE(CreatePopup(plain, 0, 0, 10, 10));
  EXPECT_FALSE(plain.SetLayeredWindowAttributes(0, 128, LWA_ALPHA));
}

TEST_F(LayeredTest, AWindowRegionShapesTheWindowAndTakesTheRegionOver) {
  RecordingWnd below;
  ASSERT_TRUE(CreatePopup(below, 0, 0, 100, 100));
  RecordingWnd round;
  ASSERT_TRUE(CreatePopup(round, 0, 0, 100, 100));
  HRGN region = CreateEllipticRgn(0, 0, 100, 100);
  ASSERT_TRUE(round.SetWindowRgn(region, TRUE));
  EXPECT_EQ(GetObjectType(region), 0u) << "the window owns the region now";
  EXPECT_EQ(WindowFromPoint(POINT{3, 3}), below.m_hWnd);
  EXPECT_EQ(WindowFromPoint(POINT{50, 50}), round.m_hWnd);
  CRgn copy;
  copy.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(round.GetWindowRgn(copy), COMPLEXREGION);
  EXPECT_TRUE(copy.PtInRegion(50, 50));
  round.SetWindowRgn(nullptr, TRUE);
  EXPECT_EQ(WindowFromPoint(POINT{3, 3}), round.m_hWnd);
}

TEST_F(LayeredTest, UpdateLayeredWindowShowsPerPixelAlphaAndPassesTransparentPixels) {
  RecordingWnd below;
  ASSERT_TRUE(CreatePopup(below, 0, 0, 100, 50));
  RecordingWnd overlay;
  ASSERT_TRUE(CreatePopup(overlay, 0, 0, 100, 50, WS_EX_LAYERED | WS_EX_TOPMOST));
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 100;
  info.bmiHeader.biHeight = -50;
  void* bits = nullptr;
  CBitmap picture;
  picture.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < 50; ++y) {
    for (int x = 50; x < 100; ++x) pixels[y * 100 + x] = 0xC0C00000u;  // red at alpha 192, premultiplied
  }
  CDC source;
  source.CreateCompatibleDC(nullptr);
  CBitmap* old = source.SelectObject(&picture);
  POINT position{0, 0};
  SIZE size{100, 50};
  POINT from{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(overlay.UpdateLayeredWindow(nullptr, &position, &size, &source, &from, 0, &blend, ULW_ALPHA));
  source.SelectObject(old);
  EXPECT_EQ(SurfaceAlpha(overlay.m_hWnd, 75, 25), 192);
  EXPECT_EQ(SurfaceAlpha(overlay.m_hWnd, 25, 25), 0);
  Click(POINT{25, 25});
  EXPECT_TRUE(below.Saw(WM_LBUTTONDOWN));
  Click(POINT{75, 25});
  EXPECT_TRUE(overlay.Saw(WM_LBUTTONDOWN));
  EXPECT_FALSE(overlay.Saw(WM_PAINT)) << "a window drawn this way is not asked to paint";
}

// Paints itself green with its bottom 10 rows in the key colour; counts clicks.
class KeyStripedChild : public RecordingWnd {
 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(0, 0, client.Width(), client.Height() - 10, RGB(0, 160, 0));
    dc.FillSolidRect(0, client.Height() - 10, client.Width(), 10, kKey);
  }
};

TEST_F(LayeredTest, ChildrenCountInTheColourKeyTestOfTheirLayeredWindow) {
  RecordingWnd below;
  ASSERT_TRUE(CreatePopup(below, 0, 0, 200, 100));
  HalfKeyedWnd canvas;
  ASSERT_TRUE(CreatePopup(canvas, 0, 0, 200, 100, WS_EX_LAYERED | WS_EX_TOPMOST));
  ASSERT_TRUE(canvas.SetLayeredWindowAttributes(kKey, 255, LWA_COLORKEY));
  // A text box lying on the key half of a canvas.
  KeyStripedChild box;
  ASSERT_TRUE(box.Create(nullptr, "box", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), &canvas, 1));
  ProcessMessages();

  struct Case {
    const char* name;
    std::function<void()> change;
    POINT click;
    CWnd* taker;
  };
  const Case cases[] = {
      {"a drawn pixel of the child", [] {}, {30, 30}, &box},
      {"a key pixel of the child", [] {}, {30, 55}, &below},
      {"a key pixel of the layered window beside it", [] {}, {80, 30}, &below},
      {"the place the child left", [&] { box.MoveWindow(30, 10, 50, 50); }, {15, 30}, &below},
      {"where the child went", [] {}, {70, 30}, &box},
      {"the hidden child", [&] { box.ShowWindow(SW_HIDE); }, {50, 30}, &below},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    ProcessMessages();
    below.Clear();
    box.Clear();
    Click(c.click);
    EXPECT_TRUE(static_cast<RecordingWnd*>(c.taker)->Saw(WM_LBUTTONDOWN));
    EXPECT_EQ(below.Saw(WM_LBUTTONDOWN) + box.Saw(WM_LBUTTONDOWN), 1);
  }
}

}  // namespace
}  // namespace uitest
