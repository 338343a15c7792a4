// Surfaces by window handle: memory surfaces keep what was presented, the backend seam serves
// real windows, and window events reach the filter installed for the window.
#include <gtest/gtest.h>

#include <vector>

#include "platform/av/VideoSurface.h"

namespace {

using namespace platform::av;

// The number serves only as a key and is never dereferenced. Each test uses its own values because
// VideoSurfaces::Get() is shared between them.
HWND Fake(std::uintptr_t n) { return reinterpret_cast<HWND>(n); }

// Expects the three planes back to back and even sizes. For 4x2 the luma takes bytes 0 to 7, the
// second plane starts at 8 and the third at 8 + 2 * 1 = 10. The frame only points into `bytes`,
// which must outlive it.
VideoFrame Yuv(const std::vector<std::uint8_t>& bytes, int w, int h) {
  VideoFrame f;
  f.layout = PixelLayout::Yuv420;
  f.width = w;
  f.height = h;
  f.planes[0] = bytes.data();
  f.planes[1] = bytes.data() + w * h;
  f.planes[2] = bytes.data() + w * h + (w / 2) * (h / 2);
  f.strides[0] = w;
  f.strides[1] = f.strides[2] = w / 2;
  return f;
}

TEST(VideoSurfaces, MemorySurfaceKeepsTheLatestPictureAndScalesIt) {
  auto surface = std::make_shared<MemorySurface>(8, 4);
  VideoSurfaces::Get().Register(Fake(0x1001), surface);
  EXPECT_TRUE(VideoSurfaces::Get().IsWindow(Fake(0x1001)));
  // A 4x2 picture takes 12 bytes. The first 8 are luma 235, the rest chroma 128, which together
  // mean white in video range.
  std::vector<std::uint8_t> white(4 * 2 * 3 / 2, 128);
  std::fill(white.begin(), white.begin() + 8, 235);
  // Presenting goes through the handle, not through `surface`, so the checks below also prove that
  // Find returned the registered object.
  VideoSurfaces::Get().Find(Fake(0x1001))->Present(Yuv(white, 4, 2));
  ASSERT_EQ(surface->PresentedCount(), 1);
  EXPECT_EQ(surface->Latest()->Luma(3, 1), 235);
  int w = 0, h = 0;
  const std::vector<std::uint8_t> bgra = surface->ClientBgra(&w, &h);
  // The size follows the 8x4 client area, not the 4x2 frame: 8 * 4 * 4 = 128 bytes.
  ASSERT_EQ(bgra.size(), 8u * 4 * 4);
  EXPECT_GE(bgra[0], 250);  // white after scaling to the client size
  VideoSurfaces::Get().Unregister(Fake(0x1001));
  EXPECT_FALSE(VideoSurfaces::Get().IsWindow(Fake(0x1001)));
}

TEST(VideoSurfaces, BackendServesWindowsThatAreNotRegistered) {
  auto windowSurface = std::make_shared<MemorySurface>();
  VideoSurfaces::Get().SetWindowBackend(
      {[&](HWND w) -> std::shared_ptr<IVideoSink> { return w == Fake(0x2002) ? windowSurface : nullptr; },
       [](HWND w) { return w == Fake(0x2002); }});
  EXPECT_TRUE(VideoSurfaces::Get().IsWindow(Fake(0x2002)));
  EXPECT_FALSE(VideoSurfaces::Get().IsWindow(Fake(0x2003)));
  EXPECT_EQ(VideoSurfaces::Get().Find(Fake(0x2002)), windowSurface);
  // The backend refers to the local windowSurface and sits in the shared registry, so it is
  // removed before the test ends.
  VideoSurfaces::Get().SetWindowBackend({});
  EXPECT_FALSE(VideoSurfaces::Get().IsWindow(Fake(0x2002)));
}

TEST(VideoSurfaces, EventsReachTheInstalledFilterOnly) {
  int paints = 0;
  VideoSurfaces::Get().SetEventFilter(Fake(0x3003), [&](HWND, WindowEvent e) { paints += e == WindowEvent::Paint; });
  VideoSurfaces::Get().RaiseEvent(Fake(0x3003), WindowEvent::Paint);
  VideoSurfaces::Get().RaiseEvent(Fake(0x3004), WindowEvent::Paint);
  VideoSurfaces::Get().SetEventFilter(Fake(0x3003), nullptr);
  VideoSurfaces::Get().RaiseEvent(Fake(0x3003), WindowEvent::Paint);
  // Of three paints one counts: the second went to a window without a filter, the third came after
  // the filter was removed.
  EXPECT_EQ(paints, 1);
}

}  // namespace
