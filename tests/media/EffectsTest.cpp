// The picture operations against references worked out here: exact pixels for mirrors and
// turns, the formulas for the adjustments and sepia, a direct sigma filter for smoothing, the
// fixed points and the spread of the glow, and plain one-pixel-at-a-time versions of sepia and
// smoothing that the fast ones must match byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "media/src/PixelFormat.h"
#include "media/src/effects/SmoothingEffect.h"
#include "media/src/effects/VideoEffects.h"

namespace {

using namespace tramino;

// A 4 x 2 planar YUV frame: luma 0..7 row by row, chroma planes one pixel each (2 x 1).
std::vector<std::uint8_t> Pattern() { return {0, 1, 2, 3, 4, 5, 6, 7, 100, 101, 200, 201}; }

TEST(Effects, MirrorsAndQuarterTurnsMoveEveryPixel) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> want;
  };
  const Case kCases[] = {
      {"mirror horizontal", {3, 2, 1, 0, 7, 6, 5, 4, 101, 100, 201, 200}},
      {"mirror vertical", {4, 5, 6, 7, 0, 1, 2, 3, 100, 101, 200, 201}},
      {"turn 90", {4, 0, 5, 1, 6, 2, 7, 3, 100, 101, 200, 201}},
      {"turn 180", {7, 6, 5, 4, 3, 2, 1, 0, 101, 100, 201, 200}},
      {"turn 270", {3, 7, 2, 6, 1, 5, 0, 4, 101, 100, 201, 200}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> frame = Pattern();
    std::vector<std::uint8_t> out(frame.size(), 0xEE);
    std::vector<std::uint8_t> scratch;
    const std::string name = c.name;
    if (name == "mirror horizontal") MirrorHorizontal(kPixYuv420, frame.data(), 4, 2), out = frame;
    else if (name == "mirror vertical") MirrorVertical(kPixYuv420, scratch, frame.data(), 4, 2), out = frame;
    else ASSERT_TRUE(RotateQuarterTurns(kPixYuv420, frame.data(), out.data(), 4, 2, name == "turn 90" ? 1 : name == "turn 180" ? 2 : 3));
    EXPECT_EQ(out, c.want);
  }
  std::vector<std::uint8_t> frame = Pattern();
  std::vector<std::uint8_t> out(frame.size());
  EXPECT_FALSE(RotateQuarterTurns(kPixRgb24, frame.data(), out.data(), 4, 2, 1)) << "24-bit frames are not turned";
}

TEST(Effects, MirrorOfPackedPicturesKeepsPixelsWhole) {
  std::vector<std::uint8_t> bgr = {1, 2, 3, 4, 5, 6};  // two pixels
  MirrorHorizontal(kPixRgb24, bgr.data(), 2, 1);
  EXPECT_EQ(bgr, (std::vector<std::uint8_t>{4, 5, 6, 1, 2, 3}));
}

std::vector<std::uint8_t> GreyFrame(int w, int h, std::uint8_t luma) {
  std::vector<std::uint8_t> f(static_cast<std::size_t>(w) * h * 3 / 2, 128);
  std::fill(f.begin(), f.begin() + w * h, luma);
  return f;
}

TEST(Effects, FreeRotationTurnsByTheAngleCounterClockwise) {
  const int w = 64, h = 64;
  std::vector<std::uint8_t> frame = GreyFrame(w, h, 50);
  frame[32 * w + 32 + 20] = 250;  // 20 pixels right of the centre
  CRotator rotator;
  const double a = 45 * 3.14159265358979323846 / 180;
  rotator.SetAngle(std::sin(a), std::cos(a), 0x000000);
  ASSERT_TRUE(rotator.Rotate(frame.data(), w, h));
  ASSERT_EQ(rotator.OutputWidth(), 64);
  // Turned by 45 degrees, not 90: up and to the right by 20 / sqrt 2.
  int foundX = -1, foundY = -1;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (rotator.Output()[y * 64 + x] == 250) foundX = x, foundY = y;
    }
  }
  EXPECT_NEAR(foundX, 32 + 14, 1);
  EXPECT_NEAR(foundY, 32 - 14, 1);
  EXPECT_EQ(rotator.Output()[0], 16) << "corners show the black background";
  EXPECT_EQ(rotator.Output()[64 * 64], 128);
}

TEST(Effects, FreeRotationCanvasIsRoundedToSixteen) {
  CRotator rotator;
  rotator.SetAngle(std::sin(0.3), std::cos(0.3), 0xFFFFFF);
  const std::vector<std::uint8_t> frame = GreyFrame(650, 490, 90);
  ASSERT_TRUE(rotator.Rotate(frame.data(), 650, 490));
  EXPECT_EQ(rotator.OutputWidth(), 656);
  EXPECT_EQ(rotator.OutputHeight(), 496);
  EXPECT_EQ(rotator.Output()[0], 235) << "white background";
  CRotator inactive;
  EXPECT_FALSE(inactive.Rotate(frame.data(), 650, 490));
}

std::uint8_t ClampTrunc(float v) { return static_cast<std::uint8_t>(std::clamp(std::trunc(v), 0.0f, 255.0f)); }

TEST(Effects, AdjustmentsFollowTheirFormulas) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> frame(8 * 4 * 3 / 2);
  for (auto& b : frame) b = static_cast<std::uint8_t>(random());
  struct Case {
    const char* name;
    int lightness, contrast, saturation;
  };
  const Case kCases[] = {{"lightness +30", 30, 0, 0}, {"contrast -100", 0, -100, 0}, {"contrast +40", 0, 40, 0},
                         {"saturation -100", 0, 0, -100}, {"saturation +70", 0, 0, 70}, {"all", -20, 25, -35}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> got = frame;
    AdjustPicture(kPixYuv420, got.data(), 8, 4, c.lightness, c.contrast, c.saturation);
    std::vector<std::uint8_t> want = frame;
    for (int i = 0; i < 32; ++i) {
      int y = std::clamp(want[i] + c.lightness, 0, 255);
      if (c.contrast) y = ClampTrunc((c.contrast + 100) / 100.0f * (y - 127) + 127);
      want[i] = static_cast<std::uint8_t>(y);
    }
    for (std::size_t i = 32; i < want.size(); ++i) {
      if (c.saturation) want[i] = ClampTrunc((c.saturation + 100) / 100.0f * (want[i] - 128) + 128);
    }
    EXPECT_EQ(got, want);
  }
}

TEST(Effects, AdjustmentsWorkOnPackedPictures) {
  std::vector<std::uint8_t> bgr = {10, 20, 30, 200, 100, 50};
  AdjustPicture(kPixRgb24, bgr.data(), 2, 1, 20, 0, 0);
  EXPECT_EQ(bgr, (std::vector<std::uint8_t>{30, 40, 50, 220, 120, 70}));
  std::vector<std::uint8_t> bgra = {0, 100, 255, 77};
  AdjustPicture(kPixBgra, bgra.data(), 1, 1, 0, 0, -100);
  EXPECT_EQ(bgra[0], bgra[1]) << "no saturation leaves grey";
  EXPECT_EQ(bgra[1], bgra[2]);
  EXPECT_EQ(bgra[3], 77) << "alpha untouched";
}

TEST(Effects, SepiaFollowsItsMatrix) {
  std::mt19937 random(3);
  std::vector<std::uint8_t> bgr(5 * 3 * 3);
  for (auto& b : bgr) b = static_cast<std::uint8_t>(random());
  bgr[0] = bgr[1] = bgr[2] = 255;
  std::vector<std::uint8_t> got = bgr;
  ApplySepia(got.data(), 5, 3);
  for (std::size_t p = 0; p < 15; ++p) {
    const float b = bgr[p * 3], g = bgr[p * 3 + 1], r = bgr[p * 3 + 2];
    EXPECT_EQ(got[p * 3 + 2], static_cast<std::uint8_t>(std::min(0.393f * r + 0.769f * g + 0.189f * b, 255.0f)));
    EXPECT_EQ(got[p * 3 + 1], static_cast<std::uint8_t>(std::min(0.349f * r + 0.686f * g + 0.168f * b, 255.0f)));
    EXPECT_EQ(got[p * 3 + 0], static_cast<std::uint8_t>(std::min(0.272f * r + 0.534f * g + 0.131f * b, 255.0f)));
  }
  EXPECT_EQ(got[0], 238) << "white turns (255, 255, 238)";
}

TEST(Effects, SmoothingIsTheMeanOfCloseSamplesInTheWrappedWindow) {
  const int w = 23, h = 13;  // smaller than the window in one direction: the wrap counts twice
  std::mt19937 random(11);
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
  for (auto& b : bgr) b = static_cast<std::uint8_t>(100 + random() % 50);
  std::vector<std::uint8_t> got = bgr;
  ApplySmoothing(got.data(), w, h);
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int v = bgr[(y * w + x) * 3 + c];
        int sum = 0, count = 0;
        for (int dy = -10; dy <= 10; ++dy) {
          for (int dx = -10; dx <= 10; ++dx) {
            const int q = bgr[(((y + dy + h * 2) % h) * w + (x + dx + w * 2) % w) * 3 + c];
            if (std::abs(q - v) <= 15) sum += q, ++count;
          }
        }
        ASSERT_EQ(got[(y * w + x) * 3 + c], sum / count) << x << "," << y << " channel " << c;
      }
    }
  }
}

TEST(Effects, GlowBrightensByTheScreenOfItsMask) {
  struct Case {
    std::uint8_t value;
  };
  for (const Case c : {Case{0}, Case{100}, Case{140}, Case{255}}) {
    SCOPED_TRACE(static_cast<int>(c.value));
    std::vector<std::uint8_t> bgr(16 * 12 * 3, c.value);
    ApplyGlow(bgr.data(), 16, 12);
    // A flat picture has a flat mask; the recursive blur keeps it within its gain (about 1 % a
    // pass) and rounding.
    const double m = std::clamp(255.0 / (1.0 + std::exp(-202.0 * (c.value / 255.0 - 0.5))) * 0.5, 0.0, 255.0);
    const unsigned mask = static_cast<unsigned>(m);
    const unsigned t = (255u - c.value) * (255u - mask) + 128u;
    const int want = 255 - static_cast<int>(((t >> 8) + t) >> 8);
    for (std::uint8_t got : bgr) {
      ASSERT_NEAR(got, want, 3);
      ASSERT_GE(got, c.value) << "a glow never darkens";
    }
  }
}

TEST(Effects, GlowSpreadsAroundABrightSpotOnly) {
  const int w = 32, h = 32;
  std::vector<std::uint8_t> bgr(w * h * 3, 0);
  for (int i = 0; i < 3; ++i) bgr[(16 * w + 16) * 3 + i] = 255;
  ApplyGlow(bgr.data(), w, h);
  EXPECT_EQ(bgr[(16 * w + 16) * 3], 255);
  EXPECT_GT(bgr[(16 * w + 17) * 3], 0) << "the neighbour glows";
  EXPECT_EQ(bgr[(16 * w + 17) * 3], bgr[(16 * w + 15) * 3]) << "symmetric";
  EXPECT_EQ(bgr[(2 * w + 2) * 3], 0) << "far away stays dark";
}

TEST(Effects, GlowOfABrightSpotFallsOffAsTheGaussianOfItsRadius) {
  // The mask of a white spot is half white; its blur is a Gaussian that falls to 1/255 at
  // 1.6 pixels (standard deviation 1.6 / sqrt(2 ln 255)). On black, the glow is the blurred
  // mask itself: about 127.5 g(0) g(d) at an axis distance d and 127.5 g(1)^2 diagonally.
  const int w = 40, h = 40;
  std::vector<std::uint8_t> bgr(w * h * 3, 0);
  for (int i = 0; i < 3; ++i) bgr[(20 * w + 20) * 3 + i] = 255;
  ApplyGlow(bgr.data(), w, h);
  const double sigma = 1.6 / std::sqrt(2.0 * std::log(255.0));
  const auto g = [sigma](double d) { return std::exp(-d * d / (2 * sigma * sigma)) / (std::sqrt(2 * M_PI) * sigma); };
  struct Case {
    const char* name;
    int dx, dy;
    double want;
  };
  const Case kCases[] = {{"right", 1, 0, 127.5 * g(0) * g(1)}, {"left", -1, 0, 127.5 * g(0) * g(1)},
                         {"below", 0, 1, 127.5 * g(0) * g(1)}, {"above", 0, -1, 127.5 * g(0) * g(1)},
                         {"diagonal", 1, 1, 127.5 * g(1) * g(1)}, {"two away", 2, 0, 127.5 * g(0) * g(2)},
                         {"far", 9, 4, 0.0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(bgr[((20 + c.dy) * w + 20 + c.dx) * 3 + i], c.want, 1.5);
  }
}

// ---- plain versions of the whole-frame effects ---------------------------------------------

void PlainSepia(std::vector<std::uint8_t>& bgr) {
  for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) {
    const float b = bgr[i], g = bgr[i + 1], r = bgr[i + 2];
    bgr[i + 2] = static_cast<std::uint8_t>(std::min(0.393f * r + 0.769f * g + 0.189f * b, 255.0f));
    bgr[i + 1] = static_cast<std::uint8_t>(std::min(0.349f * r + 0.686f * g + 0.168f * b, 255.0f));
    bgr[i + 0] = static_cast<std::uint8_t>(std::min(0.272f * r + 0.534f * g + 0.131f * b, 255.0f));
  }
}

// Every sample becomes the mean of the samples of its wrapped 21 x 21 window that lie within
// 15 of it, all read from the unfiltered picture.
void PlainSmoothing(std::vector<std::uint8_t>& bgr, int w, int h) {
  const std::vector<std::uint8_t> src = bgr;
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int v = src[(static_cast<std::size_t>(y) * w + x) * 3 + c];
        int sum = 0, count = 0;
        for (int dy = -10; dy <= 10; ++dy) {
          for (int dx = -10; dx <= 10; ++dx) {
            const int yy = ((y + dy) % h + h) % h;
            const int xx = ((x + dx) % w + w) % w;
            const int q = src[(static_cast<std::size_t>(yy) * w + xx) * 3 + c];
            if (std::abs(q - v) <= 15) sum += q, ++count;
          }
        }
        bgr[(static_cast<std::size_t>(y) * w + x) * 3 + c] = static_cast<std::uint8_t>(sum / count);
      }
    }
  }
}

// Pictures that reach every path of the fast effects: noise over the whole range, noise so
// narrow that every window lies within the smoothing's range, a gentle slope whose windows
// span about that range, and flat blocks with sharp edges, a little noise and bright spots,
// where some windows do and some do not.
std::vector<std::uint8_t> TestPicture(const std::string& kind, int w, int h, std::mt19937& random) {
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        int v = static_cast<int>(random() % 256);
        if (kind == "narrow") v = 120 + v % 14;
        if (kind == "slope") v = 40 + x / 3 + y / 4 + v % 2;
        if (kind == "blocks") v = ((x / 9 + y / 7 + c) % 3) * 90 + v % 9 + (((x * 7 + y * 3) % 23 == 0) ? 60 : 0);
        bgr[(static_cast<std::size_t>(y) * w + x) * 3 + c] = static_cast<std::uint8_t>(v);
      }
    }
  }
  return bgr;
}

TEST(Effects, WholeFrameEffectsMatchTheirPlainVersionsOnOddPictures) {
  struct Size {
    int w, h;
  };
  // Below, at and above the 21-sample window in each direction, and one a few windows large.
  const Size kSizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 3}, {5, 20}, {20, 21}, {21, 22},
                         {23, 13}, {33, 7}, {37, 29}, {67, 45}, {131, 53}};
  const char* const kKinds[] = {"noise", "narrow", "slope", "blocks"};
  struct Effect {
    const char* name;
    void (*fast)(std::uint8_t*, int, int);
    void (*plain)(std::vector<std::uint8_t>&, int, int);
  };
  const Effect kEffects[] = {
      {"sepia", ApplySepia, [](std::vector<std::uint8_t>& p, int, int) { PlainSepia(p); }},
      {"smoothing", ApplySmoothing, PlainSmoothing},
  };
  std::mt19937 random(2024);
  for (const Size& size : kSizes) {
    for (const char* kind : kKinds) {
      const std::vector<std::uint8_t> picture = TestPicture(kind, size.w, size.h, random);
      for (const Effect& effect : kEffects) {
        SCOPED_TRACE(std::string(effect.name) + " " + kind + " " + std::to_string(size.w) + "x" + std::to_string(size.h));
        std::vector<std::uint8_t> want = picture;
        effect.plain(want, size.w, size.h);
        std::vector<std::uint8_t> got = picture;
        effect.fast(got.data(), size.w, size.h);
        ASSERT_EQ(got, want);
      }
    }
  }
}

TEST(Effects, SmoothingGivesTheSameBytesInBandsOnThreadsAndInEitherInstructionSet) {
  struct Way {
    const char* name;
    SmoothingWay way;
  };
  // Bands of one row, of less than, exactly and more than the 8 rows whose bounds are worked
  // out together, and the split the players get.
  const Way kWays[] = {
      {"one thread, baseline", {1, 0, SmoothingWay::Isa::Baseline}},
      {"one thread, best", {1, 0, SmoothingWay::Isa::Best}},
      {"rows of 1, baseline", {0, 1, SmoothingWay::Isa::Baseline}},
      {"rows of 7", {3, 7, SmoothingWay::Isa::Best}},
      {"rows of 8", {0, 8, SmoothingWay::Isa::Best}},
      {"rows of 13, baseline", {2, 13, SmoothingWay::Isa::Baseline}},
      {"rows of 13", {0, 13, SmoothingWay::Isa::Best}},
      {"players' split", {}},
  };
  struct Size {
    int w, h;
  };
  // The wide ones are answered in several strips of columns, whose histograms meet at the
  // strips' edges.
  const Size kSizes[] = {{1, 1}, {3, 17}, {23, 13}, {37, 29}, {67, 45}, {131, 53}, {531, 9}, {600, 19}};
  const char* const kKinds[] = {"noise", "narrow", "blocks"};
  std::mt19937 random(77);
  for (const Size& size : kSizes) {
    for (const char* kind : kKinds) {
      const std::vector<std::uint8_t> picture = TestPicture(kind, size.w, size.h, random);
      std::vector<std::uint8_t> want = picture;
      PlainSmoothing(want, size.w, size.h);
      for (const Way& w : kWays) {
        SCOPED_TRACE(std::string(w.name) + " " + kind + " " + std::to_string(size.w) + "x" + std::to_string(size.h) +
                     (SmoothingHasAvx2() ? " (AVX2)" : " (no AVX2)"));
        std::vector<std::uint8_t> got = picture;
        ApplySmoothing(got.data(), size.w, size.h, w.way);
        ASSERT_EQ(got, want);
      }
    }
  }
}

TEST(Effects, GlowGivesTheSameBytesOnAnyNumberOfThreads) {
  struct Size {
    int w, h;
  };
  // Many groups of lines in both directions, with a short last group that overlaps the one
  // before it, so that neighbouring groups land on different threads.
  const Size kSizes[] = {{300, 150}, {65, 97}, {33, 200}};
  const char* const kKinds[] = {"noise", "blocks", "slope"};
  std::mt19937 random(31);
  for (const Size& size : kSizes) {
    for (const char* kind : kKinds) {
      const std::vector<std::uint8_t> picture = TestPicture(kind, size.w, size.h, random);
      std::vector<std::uint8_t> want = picture;
      ApplyGlow(want.data(), size.w, size.h, 1);  // one thread: the lines in their plain order
      for (int threads : {2, 3, 0}) {
        SCOPED_TRACE(std::string(kind) + " " + std::to_string(size.w) + "x" + std::to_string(size.h) + " on " +
                     std::to_string(threads) + " threads");
        std::vector<std::uint8_t> got = picture;
        ApplyGlow(got.data(), size.w, size.h, threads);
        ASSERT_EQ(got, want);
      }
    }
  }
}

TEST(Effects, SepiaGivesTheSameBytesOnAnyNumberOfThreads) {
  struct Size {
    int w, h;
  };
  // Rows that end a band early, and widths that leave a tail after the vector loop.
  const Size kSizes[] = {{1, 1}, {7, 33}, {65, 97}, {300, 150}, {33, 200}};
  std::mt19937 random(41);
  for (const Size& size : kSizes) {
    const std::vector<std::uint8_t> picture = TestPicture("noise", size.w, size.h, random);
    std::vector<std::uint8_t> want = picture;
    PlainSepia(want);
    for (int threads : {1, 2, 3, 0}) {
      SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " on " + std::to_string(threads) + " threads");
      std::vector<std::uint8_t> got = picture;
      ApplySepia(got.data(), size.w, size.h, threads);
      ASSERT_EQ(got, want);
    }
  }
}

TEST(Effects, SmoothingFromSeveralPlayersAtOnceSharesTheWorkers) {
  const int w = 97, h = 61;
  std::mt19937 random(5);
  std::vector<std::vector<std::uint8_t>> pictures, wants;
  for (const char* kind : {"noise", "blocks", "slope", "narrow"}) {
    pictures.push_back(TestPicture(kind, w, h, random));
    wants.push_back(pictures.back());
    PlainSmoothing(wants.back(), w, h);
  }
  std::vector<std::vector<std::uint8_t>> got(pictures.size());
  std::vector<std::thread> players;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    players.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) {
        got[i] = pictures[i];
        ApplySmoothing(got[i].data(), w, h, SmoothingWay{0, 8, SmoothingWay::Isa::Best});
      }
    });
  }
  for (std::thread& player : players) player.join();
  for (std::size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(got[i], wants[i]) << "picture " << i;
}

}  // namespace
