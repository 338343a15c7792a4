// The document camera's pop-up below a live camera view: a main window holding the view and
// the pop-up, the fake camera "Doc" (a test picture) live in the view, and a stand-in board
// host whose live picture is that camera, with the slider following its scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"
#include "board/camera/WeiKeParaTip.h"
#include "media/Tramino.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/Wnd.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/board/BoardFixture.h"
#include "tests/support/TestHome.h"

namespace {

using namespace platform::ui::testing;

const CRect kMain(0, 0, 1030, 616);
const CRect kView(0, 0, 1030, 572);
const CRect kStrip(0, 572, 1030, 616);

// The stand-in board whose slider is the pop-up's.
class TipHost : public testing_support::StandInBoard {
 public:
  void OnLiveScaleChanged(float scale) override {
    StandInBoard::OnLiveScaleChanged(scale);
    if (m_tip) m_tip->SetSliderFromScale(scale);
  }

  CWeiKeParaTip* m_tip = nullptr;
};

class WeiKeParaTipTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureUiRuntime();
    Tramino_InitLib();
  }

  void SetUp() override { Build(129); }

  void Build(int document) {
    m_baseline = LiveWindowCount();
    m_loader.emplace();
    ASSERT_TRUE(m_loader->LoadFromResource(AfxGetInstanceHandle(), document));
    m_host.emplace();
    m_host->m_skin = &*m_loader;
    m_host->m_tip = &m_tip;
    ASSERT_TRUE(m_main.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, kMain, nullptr, 0));
    ASSERT_TRUE(m_view.Create(&m_main, 1001, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    m_view.MoveWindow(&kView, TRUE);
    ASSERT_TRUE(m_tip.Create(kStrip, &m_main, 1004, &*m_loader));
    ProcessMessages();
  }

  void TearDown() override {
    Picture().Close(FALSE);
    m_tip.DestroyWindow();
    m_view.DestroyWindow();
    m_main.DestroyWindow();
    ProcessMessages();
    m_host.reset();
    ProcessMessages();
    EXPECT_EQ(LiveWindowCount(), m_baseline);
  }

  CCameraPicture& Picture() { return m_host->m_live; }

  void GoLive() {
    ASSERT_TRUE(Picture().OpenCameraAt("Doc", &m_view, 640, 480));
    ASSERT_TRUE(WaitFor([&] { return Picture().IsLive() && !CRect(Picture().m_rcRender).IsRectEmpty(); }, 10000));
    // As the main view's camera does: later layouts keep the scale the teacher chose.
    Picture().SetFitMode(kFitKeepScale);
    Picture().SetScale(1.0f, TRUE);
    ProcessMessages();
  }

  std::string ZoomText() {
    const _ZB_ANCHOR* anchor = m_tip.GetToolBar().GetAnchor(CWeiKeParaTip::kZoomText);
    return anchor ? anchor->text : "<none>";
  }

  // A click that the next one cannot turn into a double-click.
  void ClickItem(int item) {
    Click(ItemCentre(item));
    RunFor(600);
  }

  POINT ItemCentre(int item) {
    CRect rect;
    m_tip.GetToolBar().GetItemRect(item, &rect);
    m_tip.GetToolBar().ClientToScreen(&rect);
    return rect.CenterPoint();
  }

  CRect Render() {
    CRect r;
    Picture().GetRenderRect(&r);
    return r;
  }

  void Notify(UINT code, int position) {
    ZBProgressNotify notify;
    notify.hdr.hwndFrom = m_tip.GetSlider().m_hWnd;
    notify.hdr.idFrom = CWeiKeParaTip::kSliderId;
    notify.hdr.code = code;
    notify.pos = position;
    m_tip.SendMessage(WM_NOTIFY, CWeiKeParaTip::kSliderId, reinterpret_cast<LPARAM>(&notify));
  }

  std::size_t m_baseline = 0;
  std::optional<ZBSkinLoader> m_loader;
  std::optional<TipHost> m_host;
  CWnd m_main;
  CLumbrixWnd m_view;
  CWeiKeParaTip m_tip;
};

TEST_F(WeiKeParaTipTest, TheBarSitsCentredWithTheSliderShowingThroughIt) {
  CRect bar, slider, strip;
  m_tip.GetToolBar().GetWindowRect(&bar);
  m_tip.GetSlider().GetWindowRect(&slider);
  m_tip.GetWindowRect(&strip);
  EXPECT_EQ(bar, CRect(strip.left + 515 - 325, strip.top + 1, strip.left + 515 + 325, strip.bottom - 1));
  EXPECT_EQ(slider.left, bar.left + 422);
  EXPECT_EQ(slider.Width(), 140);
  EXPECT_EQ(slider.top - bar.top, bar.bottom - slider.bottom);
  EXPECT_EQ(m_tip.GetSlider().GetPos(), 50);
  // Every button of the bar lies left of the slider; the zoom text right of it.
  for (int item = CWeiKeParaTip::kTurnLeft; item <= CWeiKeParaTip::kZoomIn; ++item) {
    CRect rect;
    m_tip.GetToolBar().GetItemRect(item, &rect);
    EXPECT_FALSE(rect.IsRectEmpty()) << item;
    EXPECT_LE(bar.left + rect.right, slider.left) << item;
  }
  CRect text;
  m_tip.GetToolBar().GetItemRect(CWeiKeParaTip::kZoomText, &text);
  EXPECT_GE(bar.left + text.left, slider.right);
}

TEST_F(WeiKeParaTipTest, TheSliderSetsTheScaleAndFollowsIt) {
  GoLive();
  struct Case {
    const char* name;
    int position;
    float scale;
    const char* text;
  };
  const Case kCases[] = {
      {"left end", 0, 0.25f, "25%"},     {"quarter", 25, 0.625f, "62%"}, {"middle", 50, 1.0f, "100%"},
      {"three quarters", 75, 2.5f, "250%"}, {"right end", 100, 4.0f, "400%"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Notify(ZBProgressNotify::kClick, c.position);
    EXPECT_FLOAT_EQ(Picture().GetScale(), c.scale);
    EXPECT_EQ(m_tip.GetSlider().GetPos(), c.position);
    EXPECT_EQ(ZoomText(), c.text);
  }
  // A dragged thumb sets the scale as a click does.
  Notify(ZBProgressNotify::kThumbDrag, 50);
  EXPECT_FLOAT_EQ(Picture().GetScale(), 1.0f);

  // "max" at 99 asks for 4.06; the picture holds 4.0 and the slider ends at 100.
  m_tip.GetSlider().SetPos(99);
  ClickItem(CWeiKeParaTip::kZoomIn);
  EXPECT_FLOAT_EQ(Picture().GetScale(), 4.0f);
  EXPECT_EQ(m_tip.GetSlider().GetPos(), 100);
  EXPECT_EQ(ZoomText(), "400%");
  ClickItem(CWeiKeParaTip::kZoomOut);
  EXPECT_FLOAT_EQ(Picture().GetScale(), CWeiKeParaTip::ScaleFromPosition(98));

  // One wheel step over the camera from 100 % gives 101 %, which the slider cannot show.
  Notify(ZBProgressNotify::kClick, 50);
  Picture().OnMouseWheel(120, &m_view);
  EXPECT_FLOAT_EQ(Picture().GetScale(), 1.01f);
  EXPECT_EQ(m_tip.GetSlider().GetPos(), 50);
  EXPECT_EQ(ZoomText(), "101%");
}

TEST_F(WeiKeParaTipTest, AHeldMoveButtonMovesTenPixelsATickUpToTheLimit) {
  GoLive();
  const CRect start = Render();
  ASSERT_FALSE(start.IsRectEmpty());

  // A click shorter than one tick moves nothing.
  const POINT left = ItemCentre(CWeiKeParaTip::kLeft);
  MouseDown(left);
  MouseUp(left);
  RunFor(60);
  EXPECT_EQ(Render(), start);

  // Held for a while: whole steps of 10 pixels, left.
  MouseDown(left);
  RunFor(200);
  MouseUp(left);
  ProcessMessages();
  const CRect moved = Render();
  const int shift = start.left - moved.left;
  EXPECT_GT(shift, 0);
  // Whole steps of 10, give or take the pixel that the picture's float geometry rounds.
  EXPECT_LE(std::abs(shift - 10 * static_cast<int>(std::lround(shift / 10.0))), 1) << shift;
  EXPECT_EQ(moved.top, start.top);
  RunFor(60);
  EXPECT_EQ(Render(), moved);  // released: the picture stays

  // Held long enough, it stops with its last 10 pixels still in view.
  MouseDown(left);
  EXPECT_TRUE(WaitFor([&] { return !m_tip.CanMoveLivePicture(CWeiKeParaTip::kSideLeft); }, 10000));
  RunFor(100);
  MouseUp(left);
  ProcessMessages();
  EXPECT_GE(Render().right, 0);
  EXPECT_LT(Render().right, 10);
  EXPECT_FALSE(m_tip.CanMoveLivePicture(CWeiKeParaTip::kSideLeft));

  const POINT down = ItemCentre(CWeiKeParaTip::kDown);
  MouseDown(down);
  EXPECT_TRUE(WaitFor([&] { return !m_tip.CanMoveLivePicture(CWeiKeParaTip::kSideDown); }, 10000));
  RunFor(100);
  MouseUp(down);
  ProcessMessages();
  CRect client;
  m_main.GetClientRect(&client);
  EXPECT_LE(Render().top, client.bottom);
  EXPECT_GT(Render().top + 10, client.bottom);
}

TEST_F(WeiKeParaTipTest, MirroringTwiceGivesTheUnmirroredPicture) {
  // Nothing live: nothing changes.
  ClickItem(CWeiKeParaTip::kMirror);
  EXPECT_FALSE(Picture().GetMirrorLeftRight());

  GoLive();
  uint8_t on = 0;
  ClickItem(CWeiKeParaTip::kMirror);
  EXPECT_TRUE(Picture().GetMirrorLeftRight());
  ASSERT_EQ(Tramino_GetVMirrorLeftRight(Picture().GetPlayer(), &on), 0);
  EXPECT_EQ(on, 1);
  ClickItem(CWeiKeParaTip::kMirrorUpDown);
  ASSERT_EQ(Tramino_GetVMirrorUpDown(Picture().GetPlayer(), &on), 0);
  EXPECT_EQ(on, 1);
  Click(ItemCentre(CWeiKeParaTip::kMirror));
  ClickItem(CWeiKeParaTip::kMirrorUpDown);
  ASSERT_EQ(Tramino_GetVMirrorLeftRight(Picture().GetPlayer(), &on), 0);
  EXPECT_EQ(on, 0);
  ASSERT_EQ(Tramino_GetVMirrorUpDown(Picture().GetPlayer(), &on), 0);
  EXPECT_EQ(on, 0);
}

// The live view with the pop-up below it, in both languages.
class WeiKeParaTipPictureTest : public WeiKeParaTipTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override { Build(GetParam()); }
};

TEST_P(WeiKeParaTipPictureTest, LiveViewWithThePopUp) {
  GoLive();
  Notify(ZBProgressNotify::kClick, 75);
  const POINT button = ItemCentre(CWeiKeParaTip::kTurnRight);
  CRect frame;
  m_main.GetWindowRect(&frame);
  // The button's own pixels, where the live picture underneath cannot change them.
  const auto buttonPixels = [&] {
    const ShownPicture shown = GrabShown(m_main.m_hWnd);
    std::vector<COLORREF> patch;
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) patch.push_back(shown.At(button.x - frame.left + dx, button.y - frame.top + dy));
    }
    return patch;
  };
  EXPECT_GT(GrabShown(m_main.m_hWnd).Colours(), 16u) << "the live picture with its pop-up";
  const std::vector<COLORREF> cold = buttonPixels();
  ASSERT_NE(cold.front(), CLR_INVALID) << "the button lies in the picture";
  MouseMove(button);
  EXPECT_TRUE(WaitFor([&] { return buttonPixels() != cold; }, 10000)) << "the button under the pointer turns hot";
  const std::string lang = GetParam() == 129 ? "zh" : "en";
  EXPECT_TRUE(SaveWindow(m_main.m_hWnd, testing_support::TestOutputDir("board") / ("live-view-popup-" + lang + ".png")));
}

INSTANTIATE_TEST_SUITE_P(Languages, WeiKeParaTipPictureTest, ::testing::Values(129, 330));

}  // namespace
