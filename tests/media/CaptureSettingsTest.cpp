// The screen recorder's settings and its cursor drawing, on the engine's classes.
#include <gtest/gtest.h>

#include <cstring>

#include "media/src/PixelFormat.h"
#include "media/src/capture/ScrnCapture.h"
#include "media/src/capture/ScrnCaptureCursor.h"
#include "tests/support/AvSession.h"

namespace {

using testing_support::AvSession;
using tramino::CScrnCapture;

OutVParam Params(int x, int y, int w, int h, int outWidth, int outHeight, int fps) {
  OutVParam p{};
  p.x = x;
  p.y = y;
  p.w = w;
  p.h = h;
  p.recordAudio = 1;
  p.micDevice = -1;
  p.micVolume = 40;
  p.outWidth = outWidth;
  p.outHeight = outHeight;
  p.fps = fps;
  p.bitRate = 123456;
  return p;
}

class CaptureSettings : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(AvSession::Get().Ok()); }
};

TEST_F(CaptureSettings, DefaultsFollowTheDesktop) {
  CScrnCapture capture;
  const OutVParam& p = capture.Params();
  EXPECT_EQ(p.w, 1366);
  EXPECT_EQ(p.h, 768);
  EXPECT_EQ(p.outWidth, 1376) << "rounded up to 16";
  EXPECT_EQ(p.outHeight, 768);
  EXPECT_EQ(p.fps, 20);
  EXPECT_EQ(p.recordAudio, 1);
  EXPECT_EQ(p.micDevice, -1);
  EXPECT_EQ(p.haloColor, 0x00FF00u);
  EXPECT_EQ(p.haloColorLeft, 0xFF0000u);
  EXPECT_EQ(p.haloColorRight, 0x0000FFu);
  int32_t effect = -1;
  EXPECT_EQ(capture.GetAEffect(&effect), TRAMINO_OK);
  EXPECT_EQ(effect, TRAMINO_AEFFECT_NONE);
}

TEST_F(CaptureSettings, RectangleAndSizesAreRounded) {
  struct Case {
    const char* name;
    OutVParam in;
    int want;
    int x, y, w, h, outWidth, outHeight;
  };
  const Case kCases[] = {
      {"empty rectangle: the desktop", Params(5, 5, 0, 0, 0, 0, 25), TRAMINO_OK, 0, 0, 1366, 768, 1376, 768},
      {"odd rectangle, no output size", Params(10, 20, 1001, 600, 0, 0, 25), TRAMINO_OK, 10, 20, 1000, 600, 1008, 608},
      {"output size given", Params(0, 0, 640, 480, 500, 300, 25), TRAMINO_OK, 0, 0, 640, 480, 512, 304},
      {"sixty frames a second", Params(0, 0, 64, 64, 0, 0, 60), TRAMINO_OK, 0, 0, 64, 64, 64, 64},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CScrnCapture capture;
    ASSERT_EQ(capture.SetOutput(&c.in, 77, false), c.want);
    const OutVParam& p = capture.Params();
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.w, c.w);
    EXPECT_EQ(p.h, c.h);
    EXPECT_EQ(p.outWidth, c.outWidth);
    EXPECT_EQ(p.outHeight, c.outHeight);
    EXPECT_EQ(p.fps, c.in.fps);
    EXPECT_EQ(capture.Quality(), 77);
    EXPECT_EQ(p.micVolume, 40);
  }
}

TEST_F(CaptureSettings, FrameRateOutsideOneToSixtyKeepsTheRates) {
  for (int fps : {0, 61, -5}) {
    SCOPED_TRACE(fps);
    CScrnCapture capture;
    const OutVParam before = capture.Params();
    const OutVParam in = Params(8, 8, 99, 51, 0, 0, fps);
    EXPECT_EQ(capture.SetOutput(&in, 90, false), TRAMINO_E_ARGUMENT);
    const OutVParam& p = capture.Params();
    EXPECT_EQ(p.fps, before.fps);
    EXPECT_EQ(p.bitRate, before.bitRate);
    EXPECT_EQ(p.micVolume, before.micVolume);
    EXPECT_EQ(capture.Quality(), 50);
    EXPECT_EQ(p.w, 99) << "the rectangle is taken, but not rounded";
    EXPECT_EQ(p.outWidth, 99);
  }
  CScrnCapture capture;
  EXPECT_EQ(capture.SetOutput(nullptr, 50, false), TRAMINO_E_ARGUMENT);
  EXPECT_EQ(capture.SetOutputFile(1, nullptr), -1);
}

// A black picture of that format with a 3 x 3 white cursor whose hot spot is its middle.
struct CursorCase {
  const char* name;
  int format;
  bool bottomUp;
};

TEST(CaptureCursor, HaloAroundTheHotSpotAndCursorOverIt) {
  constexpr int kWidth = 40, kHeight = 30;
  const CursorCase kCases[] = {
      {"BGRA top-down", tramino::kPixBgra, false},
      {"BGRA bottom-up", tramino::kPixBgra, true},
      {"RGB24", tramino::kPixRgb24, true},
      {"RGB555", tramino::kPixRgb555, true},
  };
  platform::av::ScreenGrabber::Cursor cursor;
  cursor.visible = true;
  cursor.width = cursor.height = 3;
  cursor.hotX = cursor.hotY = 1;
  cursor.argb.assign(9, 0xFFFFFFFF);
  for (const CursorCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const int bpp = c.format == tramino::kPixBgra ? 4 : c.format == tramino::kPixRgb24 ? 3 : 2;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * bpp, 0);
    const std::ptrdiff_t row = kWidth * bpp;
    tramino::PictureView view{c.bottomUp ? pixels.data() + (kHeight - 1) * row : pixels.data(),
                              c.bottomUp ? -row : row, kWidth, kHeight, c.format};
    tramino::CursorPlacement placement;
    placement.hotX = 20;
    placement.hotY = 15;
    placement.halo = 0xFF0000;  // blue
    placement.clipRight = 30;   // the right quarter lies outside the captured area
    placement.clipBottom = kHeight;
    tramino::DrawCursor(view, cursor, placement);

    auto rgb = [&](int x, int y) {
      const std::uint8_t* p = view.top + y * view.stride + x * bpp;
      if (c.format == tramino::kPixRgb555) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return std::array<int, 3>{(v >> 10 & 31) * 255 / 31, (v >> 5 & 31) * 255 / 31, (v & 31) * 255 / 31};
      }
      return std::array<int, 3>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(rgb(20, 15), (std::array<int, 3>{255, 255, 255})) << "the cursor";
    EXPECT_EQ(rgb(19, 14), (std::array<int, 3>{255, 255, 255}));
    const auto halo = rgb(20, 8);
    EXPECT_EQ(halo[0], 0);
    EXPECT_EQ(halo[1], 0);
    EXPECT_NEAR(halo[2], 80, 9) << "a translucent blue disc";
    EXPECT_EQ(rgb(20, 4), (std::array<int, 3>{0, 0, 0})) << "outside the disc";
    EXPECT_EQ(rgb(12, 7), (std::array<int, 3>{0, 0, 0})) << "the disc's round edge";
    EXPECT_EQ(rgb(29, 15)[2], halo[2]) << "inside the captured area";
    EXPECT_EQ(rgb(30, 15), (std::array<int, 3>{0, 0, 0})) << "outside the captured area";
  }
}

TEST(CaptureCursor, HaloColourFollowsTheButtons) {
  OutVParam p{};
  p.haloColor = 1;
  p.haloColorLeft = 2;
  p.haloColorRight = 3;
  struct Case {
    bool left, right;
    COLORREF want;
  };
  const Case kCases[] = {{false, false, 1}, {true, false, 2}, {false, true, 3}, {true, true, 3}};
  for (const Case& c : kCases) EXPECT_EQ(tramino::HaloColour(p, c.left, c.right), c.want);

  std::vector<std::uint8_t> pixels(16 * 16 * 4, 0);
  platform::av::ScreenGrabber::Cursor hidden;
  tramino::PictureView view{pixels.data(), 64, 16, 16, tramino::kPixBgra};
  tramino::CursorPlacement placement;
  placement.hotX = placement.hotY = 8;
  placement.halo = 0xFFFFFF;
  placement.clipRight = placement.clipBottom = 16;
  tramino::DrawCursor(view, hidden, placement);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), 16 * 16 * 4) << "no cursor: nothing drawn";
  platform::av::ScreenGrabber::Cursor shown;
  shown.visible = true;
  placement.halo = tramino::kNoHalo;
  tramino::DrawCursor(view, shown, placement);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), 16 * 16 * 4) << "no halo colour: no disc";
}

}  // namespace
