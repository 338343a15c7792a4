// The annotation canvas on a real X server, without and with a compositor: with the mouse tool
// a click on a transparent pixel reaches the window below and one on a drawn pixel the canvas;
// with the pen a click anywhere starts a stroke; the screen shows the stroke over the window
// below and no veil of the catch window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "board/DrawObj.h"
#include "board/DrawWnd.h"
#include "platform/av/ScreenGrabber.h"
#include "platform/sys/ChildProcess.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/support/AvSession.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::AvSession;

constexpr COLORREF kBelowColour = RGB(30, 140, 60);
constexpr COLORREF kPenColour = RGB(220, 20, 20);
constexpr CRect kArea(200, 150, 700, 550);

// The window under the canvas: one colour, counting the presses that reach it.
class BelowWindow : public CWnd {
 public:
  int m_presses = 0;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBelowColour);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnLButtonDown(UINT, CPoint) override { ++m_presses; }
};

struct Setting {
  const char* name;
  bool compositor;
};

class CanvasOnX : public testing::TestWithParam<Setting> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    ui::EnsureUiRuntime();
    if (GetParam().compositor) {
      auto started = platform::sys::ChildProcess::Start(
          {"xcompmgr"}, {platform::sys::ChildOutput::Discard, platform::sys::ChildInput::Null, {}});
      ASSERT_TRUE(started) << "xcompmgr";
      m_compositor.emplace(std::move(*started));
      ui::RunFor(700);  // the compositor takes its selection; the windows follow it
    }
    ASSERT_TRUE(m_below.CreateEx(0, nullptr, "below", WS_POPUP | WS_VISIBLE, kArea, nullptr, 0));
    ASSERT_TRUE(m_canvas.CreateOverlay(&m_below, TRUE, FALSE, kArea.left, kArea.top, kArea.right, kArea.bottom));
    m_canvas.ShowWindow(SW_SHOWNA);
    m_settings.SetDefaults();
    m_settings.color = kPenColour;
    m_settings.width = 12;
    m_tool.settings = &m_settings;
    Use(DRAWKIND_PEN);
    // A drawn line across the canvas at y 100.
    m_canvas.OnLButtonDown(MK_LBUTTON, CPoint(50, 100));
    m_canvas.OnMouseMove(MK_LBUTTON, CPoint(450, 100));
    m_canvas.OnLButtonUp(0, CPoint(450, 100));
    m_canvas.Invalidate(FALSE);
    ui::RunFor(500);
  }

  void TearDown() override {
    if (m_canvas.m_hWnd) m_canvas.DestroyWindow();
    if (m_below.m_hWnd) m_below.DestroyWindow();
    ui::ProcessMessages();
    if (m_compositor) m_compositor->Kill();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  void Use(int kind) {
    m_tool.kind = kind;
    m_canvas.SetTool(&m_tool, TRUE);
  }

  static void ClickAt(int x, int y) {
    AvSession& session = AvSession::Get();
    session.MovePointer(x, y);
    ui::RunFor(100);
    session.SetButton(1, true);
    ui::RunFor(100);
    session.SetButton(1, false);
    ui::RunFor(200);
  }

  static COLORREF ScreenPixel(platform::av::ScreenGrabber& grabber, int x, int y) {
    std::uint8_t bgrx[4] = {};
    if (!grabber.Grab(x, y, 1, 1, bgrx, 4)) return CLR_INVALID;
    return RGB(bgrx[2], bgrx[1], bgrx[0]);
  }

  std::optional<platform::sys::ChildProcess> m_compositor;
  BelowWindow m_below;
  CDrawWnd m_canvas;
  tagDrawSettings m_settings;
  tagDrawTool m_tool;
};

TEST_P(CanvasOnX, ClicksPassWhereNothingIsDrawnUnlessAToolDraws) {
  Use(DRAWKIND_MOUSE);
  ui::RunFor(300);
  EXPECT_FALSE(m_canvas.m_hook.IsWindowVisible());
  // A transparent pixel: the window below.
  ClickAt(kArea.left + 250, kArea.top + 300);
  EXPECT_TRUE(ui::WaitFor([&] { return m_below.m_presses == 1; }, 2000)) << m_below.m_presses;
  // A drawn pixel: the canvas.
  m_tool.canvas = nullptr;
  ClickAt(kArea.left + 250, kArea.top + 100);
  EXPECT_TRUE(ui::WaitFor([&] { return m_tool.canvas == &m_canvas; }, 2000));
  EXPECT_EQ(m_below.m_presses, 1);

  // The pen: a press on a transparent pixel starts a stroke.
  Use(DRAWKIND_PEN);
  ui::RunFor(300);
  const size_t before = m_canvas.m_objects.size();
  ClickAt(kArea.left + 250, kArea.top + 300);
  EXPECT_TRUE(ui::WaitFor([&] { return m_canvas.m_objects.size() == before + 1; }, 2000));
  EXPECT_EQ(m_below.m_presses, 1);
}

TEST_P(CanvasOnX, TheScreenShowsTheStrokeOverTheWindowBelowAndNoVeil) {
  Use(DRAWKIND_PEN);  // the catch window lies over the canvas
  ui::RunFor(500);
  auto grabber = platform::av::ScreenGrabber::Open();
  ASSERT_TRUE(grabber);
  ASSERT_EQ((*grabber)->BitsPerPixel(), 32);
  // The catch window only takes input and shows nothing, with or without a compositor; a
  // white window shown opaque or blended, or a canvas that paints its key colour, would move
  // the pixels below.
  const int allowed = 0;
  struct Case {
    POINT at;
    COLORREF want;
  };
  const Case cases[] = {{{250, 100}, kPenColour},
                        {{20, 20}, kBelowColour},
                        {{250, 300}, kBelowColour},
                        {{480, 380}, kBelowColour}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    const COLORREF shown = ScreenPixel(**grabber, kArea.left + c.at.x, kArea.top + c.at.y);
    EXPECT_LE(std::abs(GetRValue(shown) - GetRValue(c.want)), allowed) << std::hex << shown;
    EXPECT_LE(std::abs(GetGValue(shown) - GetGValue(c.want)), allowed) << std::hex << shown;
    EXPECT_LE(std::abs(GetBValue(shown) - GetBValue(c.want)), allowed) << std::hex << shown;
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, CanvasOnX,
                         testing::Values(Setting{"plain", false}, Setting{"composited", true}),
                         [](const testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

}  // namespace
