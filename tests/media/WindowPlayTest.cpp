// Players drawing into real windows of the UI layer (offscreen): the picture reaches the
// window's client area, follows the window's size while paused, comes back after the window
// paints itself, and a window destroyed under a running player harms nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/Tramino.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/VideoWindowSurface.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/support/TestHome.h"

namespace {

using platform::ui::VideoSurfaceOf;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::SaveSurface;
using platform::ui::testing::SaveWindow;
using platform::ui::testing::SurfacePixel;
using platform::ui::testing::WaitFor;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

bool Near(COLORREF got, COLORREF want) {
  constexpr int kTolerance = 40;  // a lossy clip's red is not exactly red
  return std::abs(GetRValue(got) - GetRValue(want)) <= kTolerance &&
         std::abs(GetGValue(got) - GetGValue(want)) <= kTolerance &&
         std::abs(GetBValue(got) - GetBValue(want)) <= kTolerance;
}

std::filesystem::path Png(const std::string& name) { return testing_support::TestOutputDir("media") / (name + ".png"); }

struct Ended {
  std::atomic<int> calls{0};
  std::atomic<int> result{-1};
  static int32_t OnTaskJs(void*, int32_t result, void* user, int32_t) {
    auto* self = static_cast<Ended*>(user);
    self->result = result;
    ++self->calls;
    return 0;
  }
};

class WindowPlaying : public testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }
  void SetUp() override {
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_PLAYER, &m_player), TRAMINO_OK);
    ASSERT_EQ(Tramino_RegTaskJsCB(m_player, &Ended::OnTaskJs, &m_ended, 0), TRAMINO_OK);
  }
  void TearDown() override {
    Tramino_FiniLib();
    if (m_view.m_hWnd) m_view.DestroyWindow();
    if (m_frame.m_hWnd) m_frame.DestroyWindow();
    EXPECT_EQ(platform::ui::testing::LiveWindowCount(), 0u) << "a window outlived its test";
  }

  // The play window: a child of a framed top-level window, as the main program holds it.
  void CreateView(int width, int height) {
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "player", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width + 80,
                                 height + 100, nullptr, nullptr));
    ASSERT_TRUE(m_view.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 30, 20, width, height, m_frame.m_hWnd,
                                reinterpret_cast<HMENU>(1)));
    ProcessMessages();
    ASSERT_EQ(Tramino_SetVPlayWnd(m_player, m_view.m_hWnd), TRAMINO_OK);
  }
  CClip* Add(const std::string& source) {
    CClip* clip = nullptr;
    EXPECT_EQ(Tramino_AddVFile(m_player, source.c_str(), 3, 50, &clip, 1, 1, 0), TRAMINO_OK) << source;
    return clip;
  }
  int Presented() {
    auto surface = VideoSurfaceOf(m_view.m_hWnd);
    return surface ? surface->Counts().presented : 0;
  }
  COLORREF At(int x, int y) { return SurfacePixel(m_view.m_hWnd, x, y); }
  int Position() {
    int32_t ms = 0;
    EXPECT_EQ(Tramino_GetCurPosTime(m_player, &ms), TRAMINO_OK);
    return ms;
  }

  CWnd m_frame;
  CWnd m_view;
  void* m_player = nullptr;
  Ended m_ended;
};

TEST_F(WindowPlaying, RedClipFillsTheWindow) {
  CreateView(320, 240);
  Add(media_test::FixturePath(media_test::Fixture::RedMp4).string());
  ASSERT_EQ(Tramino_Run(m_player, nullptr, 1, 0, 0, 1), TRAMINO_OK);
  ASSERT_TRUE(WaitFor([&] { return Near(At(160, 120), kRed); })) << "the clip's picture reaches the window";
  for (const POINT& p : {POINT{0, 0}, POINT{319, 0}, POINT{0, 239}, POINT{319, 239}}) {
    EXPECT_PRED2(Near, At(p.x, p.y), kRed) << p.x << "," << p.y;
  }
  EXPECT_TRUE(SaveWindow(m_frame.m_hWnd, Png("window-play-red")));
  ASSERT_TRUE(WaitFor([&] { return m_ended.calls > 0; })) << "the clip plays to its end";
  EXPECT_EQ(m_ended.result, TRAMINO_OK);
  ProcessMessages();
  EXPECT_PRED2(Near, At(160, 120), kRed) << "the last picture stays";
  EXPECT_EQ(Tramino_Stop(m_player, 1), TRAMINO_OK);
}

// A still 64 x 48: red top left, green top right, blue bottom left, white bottom right.
class Quadrants : public WindowPlaying {
 protected:
  void AddQuadrants() {
    constexpr int kW = 64;
    constexpr int kH = 48;
    std::vector<std::uint8_t> bgr(kW * kH * 3);
    for (int row = 0; row < kH; ++row) {
      const int y = kH - 1 - row;  // rows are stored bottom first
      for (int x = 0; x < kW; ++x) {
        const COLORREF c = y < kH / 2 ? (x < kW / 2 ? kRed : kGreen) : (x < kW / 2 ? kBlue : kWhite);
        std::uint8_t* p = &bgr[(row * kW + x) * 3];
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
      }
    }
    int32_t id = 0;
    ASSERT_EQ(Tramino_RegBlankPicture(TRAMINO_PIX_RGB24, kW, kH, bgr.data(), static_cast<int32_t>(bgr.size()), &id),
              TRAMINO_OK);
    Add("BlankSource:2000:64:48:" + std::to_string(id));
  }
  // Each quadrant's middle in a client area of that size.
  void ExpectQuadrants(int width, int height) {
    EXPECT_PRED2(Near, At(width / 4, height / 4), kRed);
    EXPECT_PRED2(Near, At(width * 3 / 4, height / 4), kGreen);
    EXPECT_PRED2(Near, At(width / 4, height * 3 / 4), kBlue);
    EXPECT_PRED2(Near, At(width * 3 / 4, height * 3 / 4), kWhite);
  }
};

TEST_F(Quadrants, PausedPictureFollowsResizesAndRepaints) {
  CreateView(320, 240);
  AddQuadrants();
  ASSERT_EQ(Tramino_Run(m_player, nullptr, 1, 0, 1, 1), TRAMINO_OK);
  ProcessMessages();
  ExpectQuadrants(320, 240);

  struct Case {
    const char* name;
    int width, height;
  };
  const Case kCases[] = {{"wide and low", 480, 120}, {"narrow and tall", 100, 300}, {"back", 320, 240}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const int before = Presented();
    m_view.SetWindowPos(nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
    ProcessMessages();
    EXPECT_GT(Presented(), before) << "the paused renderer drew its picture again";
    ExpectQuadrants(c.width, c.height);
    EXPECT_TRUE(SaveWindow(m_frame.m_hWnd, Png(std::string("window-quadrants-") + c.name)));
  }

  const int beforePaint = Presented();
  m_view.Invalidate(TRUE);
  m_view.UpdateWindow();
  EXPECT_GT(Presented(), beforePaint) << "a paint reaches the renderer";
  ProcessMessages();
  ExpectQuadrants(320, 240);

  ASSERT_EQ(Tramino_Stop(m_player, 1), TRAMINO_OK);
  const int afterStop = Presented();
  m_view.SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
  ProcessMessages();
  EXPECT_EQ(Presented(), afterStop) << "a stopped renderer hears nothing of its old window";
  ExpectQuadrants(200, 100);
}

TEST_F(WindowPlaying, WindowDestroyedDuringPlaybackHarmsNothing) {
  CreateView(320, 240);
  Add(media_test::FixturePath(media_test::Fixture::Mp4H264Silent).string());
  ASSERT_EQ(Tramino_Run(m_player, nullptr, 1, 0, 0, 1), TRAMINO_OK);
  auto surface = VideoSurfaceOf(m_view.m_hWnd);
  ASSERT_TRUE(surface);
  ASSERT_TRUE(WaitFor([&] { return surface->Counts().shown >= 3; }));
  EXPECT_TRUE(SaveSurface(m_view.m_hWnd, Png("window-play-clip")));

  const HWND gone = m_view.m_hWnd;
  m_frame.DestroyWindow();  // the play window goes with its parent
  EXPECT_FALSE(IsWindow(gone));
  const int presented = surface->Counts().presented;
  const int position = Position();
  ASSERT_TRUE(WaitFor([&] { return Position() >= position + 200 || m_ended.calls > 0; }))
      << "the player goes on without a window";
  ProcessMessages();
  EXPECT_EQ(surface->Counts().presented, presented) << "nothing is drawn for a window that is gone";
  EXPECT_EQ(Tramino_Stop(m_player, 1), TRAMINO_OK);
  EXPECT_EQ(Tramino_Run(m_player, nullptr, 1, 0, 1, 1), TRAMINO_E_ARGUMENT) << "no window to play into";
}

}  // namespace
