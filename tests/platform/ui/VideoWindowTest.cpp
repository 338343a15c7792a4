// Video surfaces of real windows: pictures presented from other threads reach the window's
// client area on the UI thread, stretched to it, survive the window's own painting and its
// resizing, tell the window's event filter, and stop safely with the window.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/av/VideoSurface.h"
#include "platform/base/Thread.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/VideoWindowSurface.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::av::MemorySurface;
using platform::av::PixelLayout;
using platform::av::VideoSurfaces;
using platform::av::WindowEvent;
using platform::ui::VideoSurfaceOf;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::SaveSurface;
using platform::ui::testing::SurfaceAlpha;
using platform::ui::testing::SurfacePixel;
using platform::ui::testing::WaitFor;

struct Yuv {
  std::uint8_t y, u, v;
};
// Studio-range colours as a decoder delivers them.
constexpr Yuv kRedYuv{81, 90, 240};
constexpr Yuv kBlueYuv{41, 240, 110};
constexpr Yuv kGreenYuv{145, 54, 34};

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);

MemorySurface::Picture YuvPicture(int width, int height, const std::function<Yuv(int x, int y)>& colour) {
  MemorySurface::Picture p;
  p.layout = PixelLayout::Yuv420;
  p.width = width;
  p.height = height;
  const int cw = width / 2;
  const int ch = height / 2;
  p.bytes.resize(static_cast<std::size_t>(width) * height + 2 * static_cast<std::size_t>(cw) * ch);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p.bytes[static_cast<std::size_t>(y) * width + x] = colour(x, y).y;
  }
  std::uint8_t* u = p.bytes.data() + static_cast<std::size_t>(width) * height;
  std::uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
  for (int y = 0; y < ch; ++y) {
    for (int x = 0; x < cw; ++x) {
      const Yuv c = colour(x * 2, y * 2);
      u[y * cw + x] = c.u;
      v[y * cw + x] = c.v;
    }
  }
  return p;
}

MemorySurface::Picture Solid(int width, int height, Yuv colour) {
  return YuvPicture(width, height, [colour](int, int) { return colour; });
}

// Left half red, right half blue.
MemorySurface::Picture Halves(int width, int height) {
  return YuvPicture(width, height, [width](int x, int) { return x < width / 2 ? kRedYuv : kBlueYuv; });
}

// BGRA with an alpha byte of 0: windows show pictures opaque whatever that byte says.
MemorySurface::Picture BgraSolid(int width, int height, COLORREF colour) {
  MemorySurface::Picture p;
  p.layout = PixelLayout::Bgra;
  p.width = width;
  p.height = height;
  p.bytes.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < p.bytes.size(); i += 4) {
    p.bytes[i] = GetBValue(colour);
    p.bytes[i + 1] = GetGValue(colour);
    p.bytes[i + 2] = GetRValue(colour);
    p.bytes[i + 3] = 0;
  }
  return p;
}

bool Near(COLORREF got, COLORREF want) {
  constexpr int kTolerance = 24;
  return std::abs(GetRValue(got) - GetRValue(want)) <= kTolerance &&
         std::abs(GetGValue(got) - GetGValue(want)) <= kTolerance &&
         std::abs(GetBValue(got) - GetBValue(want)) <= kTolerance;
}

// Paints its client area grey, over which the picture must come back.
class GreyWnd : public CWnd {
 public:
  int paints = 0;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    ++paints;
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kGrey);
  }
};

// Counts the events the window's filter hears.
struct Heard {
  int paints = 0;
  int resizes = 0;
  void Listen(HWND hwnd) {
    VideoSurfaces::Get().SetEventFilter(hwnd, [this](HWND, WindowEvent e) {
      (e == WindowEvent::Paint ? paints : resizes) += 1;
    });
  }
};

class VideoWindowTest : public UiTest {
 protected:
  static void Present(HWND hwnd, const MemorySurface::Picture& picture) {
    auto surface = VideoSurfaces::Get().Find(hwnd);
    ASSERT_TRUE(surface);
    surface->Present(picture.View());
  }
  static platform::ui::VideoSurfaceCounts Counts(HWND hwnd) {
    auto surface = VideoSurfaceOf(hwnd);
    return surface ? surface->Counts() : platform::ui::VideoSurfaceCounts{};
  }
};

TEST_F(VideoWindowTest, LiveWindowsHaveOneSurfaceEach) {
  GreyWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 64, 48));
  const HWND hwnd = window.m_hWnd;
  EXPECT_TRUE(VideoSurfaces::Get().IsWindow(hwnd));
  auto surface = VideoSurfaces::Get().Find(hwnd);
  ASSERT_TRUE(surface);
  EXPECT_EQ(VideoSurfaces::Get().Find(hwnd), surface) << "made once, then found";
  EXPECT_EQ(VideoSurfaceOf(hwnd), surface);
  window.DestroyWindow();
  EXPECT_FALSE(VideoSurfaces::Get().IsWindow(hwnd));
  EXPECT_FALSE(VideoSurfaces::Get().Find(hwnd)) << "no surface is made for a window that is gone";
  EXPECT_FALSE(VideoSurfaces::Get().Find(reinterpret_cast<HWND>(0x7777)));
}

TEST_F(VideoWindowTest, PictureIsStretchedOverTheClientArea) {
  struct Case {
    const char* name;
    MemorySurface::Picture picture;
    int width, height;  // the window
    DWORD style;
    COLORREF want;
  };
  const Case kCases[] = {
      {"same size", Solid(320, 240, kRedYuv), 320, 240, WS_POPUP | WS_VISIBLE, kRed},
      {"full HD into a small window", Solid(1920, 1080, kBlueYuv), 320, 180, WS_POPUP | WS_VISIBLE, kBlue},
      {"small picture into a larger window", Solid(64, 48, kGreenYuv), 400, 300, WS_POPUP | WS_VISIBLE, kGreen},
      {"other shape than the picture", Solid(160, 120, kRedYuv), 300, 60, WS_POPUP | WS_VISIBLE, kRed},
      {"BGRA with no alpha", BgraSolid(80, 60, kBlue), 160, 120, WS_POPUP | WS_VISIBLE, kBlue},
      {"window with a frame", Solid(160, 120, kGreenYuv), 240, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE, kGreen},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GreyWnd window;
    ASSERT_TRUE(CreatePopup(window, 0, 0, c.width, c.height, 0, c.style));
    const HWND hwnd = window.m_hWnd;
    ProcessMessages();
    Present(hwnd, c.picture);
    ProcessMessages();
    EXPECT_EQ(Counts(hwnd).shown, 1);
    CRect client;
    window.GetClientRect(&client);
    window.ClientToScreen(&client);
    CRect frame;
    window.GetWindowRect(&frame);
    client.OffsetRect(-frame.left, -frame.top);  // window coordinates of the surface
    const POINT inside[] = {{client.left, client.top},
                            {client.right - 1, client.top},
                            {client.left, client.bottom - 1},
                            {client.right - 1, client.bottom - 1},
                            {client.CenterPoint().x, client.CenterPoint().y}};
    for (const POINT& p : inside) {
      EXPECT_PRED2(Near, SurfacePixel(hwnd, p.x, p.y), c.want) << p.x << "," << p.y;
    }
    EXPECT_EQ(SurfaceAlpha(hwnd, client.CenterPoint().x, client.CenterPoint().y), 255) << "opaque";
    if (client.top > 0) {
      EXPECT_FALSE(Near(SurfacePixel(hwnd, client.left, client.top - 1), c.want)) << "the frame stays the frame";
    }
    EXPECT_TRUE(SaveSurface(hwnd, Png(std::string("video-") + c.name)));
    window.DestroyWindow();
  }
}

TEST_F(VideoWindowTest, PicturesFromAnotherThreadAreShownLatestFirstWithOneWake) {
  GreyWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 160, 120));
  const HWND hwnd = window.m_hWnd;
  ProcessMessages();
  auto surface = VideoSurfaces::Get().Find(hwnd);
  ASSERT_TRUE(surface);
  const MemorySurface::Picture green = Solid(160, 120, kGreenYuv);
  const MemorySurface::Picture blue = Solid(160, 120, kBlueYuv);
  {
    std::jthread engine = platform::StartThread("test-engine", [&](std::stop_token) {
      for (int i = 0; i < 49; ++i) surface->Present(green.View());
      surface->Present(blue.View());
    });
  }
  EXPECT_EQ(Counts(hwnd).presented, 50);
  EXPECT_EQ(Counts(hwnd).wakes, 1) << "one wake waits for the UI thread, however many pictures come";
  EXPECT_EQ(Counts(hwnd).shown, 0) << "the engine's thread never draws";
  ProcessMessages();
  EXPECT_EQ(Counts(hwnd).shown, 1);
  EXPECT_PRED2(Near, SurfacePixel(hwnd, 80, 60), kBlue) << "the latest picture";

  {
    std::jthread engine = platform::StartThread("test-engine", [&](std::stop_token) { surface->Present(green.View()); });
  }
  EXPECT_EQ(Counts(hwnd).wakes, 2) << "a new picture after the wake ran wakes again";
  ProcessMessages();
  EXPECT_PRED2(Near, SurfacePixel(hwnd, 80, 60), kGreen);
  ProcessMessages();
  EXPECT_EQ(Counts(hwnd).shown, 2) << "nothing new, nothing drawn";
  window.DestroyWindow();
}

TEST_F(VideoWindowTest, WindowPaintingKeepsThePictureAndTellsTheFilter) {
  GreyWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 160, 120));
  const HWND hwnd = window.m_hWnd;
  ProcessMessages();
  Heard heard;
  heard.Listen(hwnd);
  Present(hwnd, Solid(160, 120, kRedYuv));
  ProcessMessages();
  EXPECT_PRED2(Near, SurfacePixel(hwnd, 10, 10), kRed);
  EXPECT_EQ(heard.paints, 0) << "the surface's own drawing is no window paint";

  const int paints = window.paints;
  window.Invalidate(TRUE);
  window.UpdateWindow();
  EXPECT_EQ(window.paints, paints + 1);
  EXPECT_PRED2(Near, SurfacePixel(hwnd, 10, 10), kRed) << "the picture lies over what the window painted";
  EXPECT_EQ(heard.paints, 1);
  EXPECT_EQ(heard.resizes, 0);

  // Drawing outside WM_PAINT covers the picture until the next one, as on screen.
  CDC* dc = window.GetDC();
  dc->FillSolidRect(0, 0, 20, 20, kGrey);
  window.ReleaseDC(dc);
  EXPECT_EQ(SurfacePixel(hwnd, 10, 10), kGrey);
  VideoSurfaces::Get().SetEventFilter(hwnd, nullptr);
  window.DestroyWindow();
}

TEST_F(VideoWindowTest, ResizingStretchesThePictureAgainAndTellsTheFilter) {
  struct Case {
    const char* name;
    int width, height;
    UINT flags;
    int resizes;
  };
  const Case kCases[] = {
      {"wider and lower", 400, 50, SWP_NOMOVE | SWP_NOZORDER, 1},
      {"without redrawing", 120, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW, 1},
      {"moved only", 200, 100, SWP_NOSIZE | SWP_NOZORDER, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GreyWnd window;
    ASSERT_TRUE(CreatePopup(window, 0, 0, 200, 100));
    const HWND hwnd = window.m_hWnd;
    ProcessMessages();
    Heard heard;
    heard.Listen(hwnd);
    Present(hwnd, Halves(64, 32));
    ProcessMessages();
    window.SetWindowPos(nullptr, 30, 40, c.width, c.height, c.flags);
    ProcessMessages();
    EXPECT_EQ(heard.resizes, c.resizes);
    CRect client;
    window.GetClientRect(&client);
    const int middle = client.Width() / 2;
    EXPECT_PRED2(Near, SurfacePixel(hwnd, middle - middle / 4, client.Height() / 2), kRed);
    EXPECT_PRED2(Near, SurfacePixel(hwnd, middle + middle / 4, client.Height() / 2), kBlue);
    EXPECT_PRED2(Near, SurfacePixel(hwnd, client.Width() - 1, client.Height() - 1), kBlue);
    EXPECT_PRED2(Near, SurfacePixel(hwnd, 0, 0), kRed);
    EXPECT_TRUE(SaveSurface(hwnd, Png(std::string("video-resized-") + c.name)));
    VideoSurfaces::Get().SetEventFilter(hwnd, nullptr);
    window.DestroyWindow();
  }
}

TEST_F(VideoWindowTest, HiddenWindowShowsThePictureWhenItShows) {
  GreyWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 100, 80, 0, WS_POPUP));
  const HWND hwnd = window.m_hWnd;
  Present(hwnd, Solid(100, 80, kRedYuv));
  ProcessMessages();
  EXPECT_EQ(Counts(hwnd).shown, 0) << "nothing is scaled for a hidden window";
  window.ShowWindow(SW_SHOWNA);
  ProcessMessages();
  EXPECT_EQ(Counts(hwnd).shown, 1);
  EXPECT_PRED2(Near, SurfacePixel(hwnd, 50, 40), kRed);
  window.DestroyWindow();
}

TEST_F(VideoWindowTest, InvalidPicturesAreDropped) {
  GreyWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 100, 80));
  const HWND hwnd = window.m_hWnd;
  ProcessMessages();
  auto surface = VideoSurfaces::Get().Find(hwnd);
  ASSERT_TRUE(surface);
  MemorySurface::Picture empty;
  surface->Present(empty.View());
  MemorySurface::Picture noChroma = Solid(16, 16, kRedYuv);
  platform::av::VideoFrame frame = noChroma.View();
  frame.planes[2] = nullptr;
  surface->Present(frame);
  ProcessMessages();
  EXPECT_EQ(Counts(hwnd).presented, 0);
  EXPECT_EQ(Counts(hwnd).wakes, 0);
  EXPECT_EQ(SurfacePixel(hwnd, 50, 40), kGrey);
  window.DestroyWindow();
}

TEST_F(VideoWindowTest, WindowDestroyedWhileAThreadPresentsDropsItsPictures) {
  auto window = std::make_unique<GreyWnd>();
  ASSERT_TRUE(CreatePopup(*window, 0, 0, 320, 240));
  const HWND hwnd = window->m_hWnd;
  auto surface = VideoSurfaceOf(hwnd);
  ASSERT_TRUE(surface);
  const MemorySurface::Picture picture = Solid(640, 480, kBlueYuv);
  std::atomic<int> presents{0};
  std::jthread engine = platform::StartThread("test-engine", [&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      // As the renderer does: find the window's surface for every picture.
      if (auto found = VideoSurfaces::Get().Find(hwnd)) found->Present(picture.View());
      surface->Present(picture.View());
      ++presents;
    }
  });
  ASSERT_TRUE(WaitFor([&] { return surface->Counts().shown >= 3; }));
  window->DestroyWindow();
  window.reset();
  const int presentedAtDestroy = surface->Counts().presented;
  const int seen = presents;
  ASSERT_TRUE(WaitFor([&] { return presents > seen + 20; })) << "the engine thread carries on";
  ProcessMessages();
  engine.request_stop();
  engine.join();
  EXPECT_EQ(surface->Counts().presented, presentedAtDestroy) << "nothing is taken for a window that is gone";
  EXPECT_FALSE(VideoSurfaceOf(hwnd));
}

}  // namespace
}  // namespace uitest
