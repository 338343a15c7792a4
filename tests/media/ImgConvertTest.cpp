#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "media/Tramino.h"
#include "media/src/ImgConvert.h"

namespace {

using tramino::CImgConvert;

// A planar YUV 4:2:0 picture of one colour.
std::vector<std::uint8_t> Yuv(int w, int h, std::uint8_t y, std::uint8_t u, std::uint8_t v) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 3 / 2);
  const std::size_t luma = static_cast<std::size_t>(w) * h;
  std::fill(p.begin(), p.begin() + luma, y);
  std::fill(p.begin() + luma, p.begin() + luma + luma / 4, u);
  std::fill(p.begin() + luma + luma / 4, p.end(), v);
  return p;
}

TEST(ImgConvert, LetterboxesOntoACanvasOfTheTargetAspect) {
  CImgConvert convert;
  const auto white = Yuv(640, 480, 235, 128, 128);
  std::uint8_t* out = nullptr;
  int bytes = 0;
  bool letterbox = false;
  ASSERT_EQ(convert.Convert(TRAMINO_PIX_YUV420P, 640, 480, white.data(), TRAMINO_PIX_YUV420P, &out, &bytes, false,
                            false, 1280, 720, &letterbox),
            TRAMINO_OK);
  EXPECT_FALSE(letterbox) << "a larger target is padded, not letterboxed";
  EXPECT_EQ(convert.CanvasWidth(), 856);
  EXPECT_EQ(convert.CanvasHeight(), 484);
  EXPECT_EQ(convert.ScalerFlags(), SWS_AREA);
  EXPECT_EQ(bytes, 1280 * 720 * 3 / 2);
  // 108 of 856 canvas columns are black on each side: about 161 of 1280.
  const int row = 360 * 1280;
  EXPECT_LT(out[row + 100], 40);
  EXPECT_GT(out[row + 640], 200);
  EXPECT_LT(out[row + 1180], 40);
}

TEST(ImgConvert, SmallerTargetIsLetterboxedTo16PixelSides) {
  CImgConvert convert;
  const auto grey = Yuv(1280, 720, 128, 128, 128);
  std::uint8_t* out = nullptr;
  bool letterbox = false;
  ASSERT_EQ(convert.Convert(TRAMINO_PIX_YUV420P, 1280, 720, grey.data(), TRAMINO_PIX_RGB24, &out, nullptr, false,
                            false, 640, 480, &letterbox),
            TRAMINO_OK);
  EXPECT_TRUE(letterbox);
  EXPECT_EQ(convert.CanvasWidth(), 1280);
  EXPECT_EQ(convert.CanvasHeight() % 16, 0);
  EXPECT_GT(convert.CanvasHeight(), 720);
}

TEST(ImgConvert, PictureOfTheTargetsShapeFillsItWithoutBars) {
  struct Case {
    const char* name;
    int srcWidth, srcHeight, dstWidth, dstHeight;
    bool letterbox;  // as the caller passes it
  };
  const Case kCases[] = {
      {"a still of the frame's own size, as the blank source asks", 32, 64, 32, 64, true},
      {"twice as large", 320, 240, 640, 480, false},
      {"half as large", 1920, 1080, 960, 540, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CImgConvert convert;
    const auto white = Yuv(c.srcWidth, c.srcHeight, 235, 128, 128);
    std::uint8_t* out = nullptr;
    bool letterbox = c.letterbox;
    ASSERT_EQ(convert.Convert(TRAMINO_PIX_YUV420P, c.srcWidth, c.srcHeight, white.data(), TRAMINO_PIX_YUV420P, &out,
                              nullptr, false, false, c.dstWidth, c.dstHeight, &letterbox),
              TRAMINO_OK);
    for (int y : {0, c.dstHeight / 2, c.dstHeight - 1}) {
      for (int x : {0, c.dstWidth / 2, c.dstWidth - 1}) {
        ASSERT_GT(out[static_cast<std::size_t>(y) * c.dstWidth + x], 200) << x << "," << y << " is black";
      }
    }
  }
}

TEST(ImgConvert, ScalerFollowsTheSizeDifference) {
  struct Case {
    const char* name;
    int dstWidth, dstHeight;
    int wantWidth;
    int wantFlags;
  };
  const Case kCases[] = {
      {"same size asked as -1", -1, -1, 320, SWS_POINT},
      {"20 pixels apart", 340, 260, 340, SWS_POINT},
      {"21 pixels apart", 341, 240, 341, SWS_AREA},
  };
  const auto picture = Yuv(320, 240, 100, 110, 120);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CImgConvert convert(CImgConvert::Stretch::Never);
    std::uint8_t* out = nullptr;
    int bytes = 0;
    ASSERT_EQ(convert.Convert(TRAMINO_PIX_YUV420P, 320, 240, picture.data(), TRAMINO_PIX_YUV420P, &out, &bytes, false,
                              false, c.dstWidth, c.dstHeight, nullptr),
              TRAMINO_OK);
    EXPECT_EQ(convert.ScalerFlags(), c.wantFlags);
    EXPECT_EQ(bytes, tramino::ImageBytes(TRAMINO_PIX_YUV420P, c.wantWidth, c.dstHeight < 0 ? 240 : c.dstHeight));
  }
}

TEST(ImgConvert, FlipsBottomUpRowsAndSwapsChroma) {
  CImgConvert convert;
  // 4x2 BGR rows: top row blue, bottom row red.
  std::vector<std::uint8_t> bgr(4 * 2 * 3);
  for (int x = 0; x < 4; ++x) {
    bgr[x * 3 + 0] = 255;             // top: blue
    bgr[12 + x * 3 + 2] = 255;        // bottom: red
  }
  std::uint8_t* out = nullptr;
  ASSERT_EQ(convert.Convert(TRAMINO_PIX_RGB24, 4, 2, bgr.data(), TRAMINO_PIX_RGB24, &out, nullptr, true, false, -1, -1,
                            nullptr),
            TRAMINO_OK);
  EXPECT_EQ(out[2], 255) << "the bottom-up source's last row comes out first";
  EXPECT_EQ(out[0], 0);

  const auto yuv = Yuv(4, 4, 50, 60, 200);
  std::uint8_t* swapped = nullptr;
  CImgConvert second;
  ASSERT_EQ(second.Convert(TRAMINO_PIX_YUV420P, 4, 4, yuv.data(), TRAMINO_PIX_YUV420P, &swapped, nullptr, false, true,
                           -1, -1, nullptr),
            TRAMINO_OK);
  EXPECT_EQ(swapped[16], 200) << "V, U in: U, V out";
  EXPECT_EQ(swapped[20], 60);
}

TEST(ImgConvert, PaddingRules) {
  CImgConvert convert;
  const auto picture = Yuv(64, 48, 10, 20, 30);
  const std::uint8_t* data = picture.data();
  int w = 64, h = 48;
  EXPECT_EQ(convert.PadToSize(TRAMINO_PIX_YUV420P, 32, 48, &data, &w, &h), TRAMINO_E_ARGUMENT) << "smaller target";
  EXPECT_EQ(convert.PadToSize(TRAMINO_PIX_YUV420P, 64, 48, &data, &w, &h), TRAMINO_OK);
  EXPECT_EQ(data, picture.data()) << "the same size is left as it is";
  ASSERT_EQ(convert.PadToSize(TRAMINO_PIX_YUV420P, 72, 52, &data, &w, &h), TRAMINO_OK);
  EXPECT_EQ(w, 72);
  EXPECT_EQ(h, 52);
  EXPECT_EQ(data[0], 0) << "black corner";
  EXPECT_EQ(data[2 * 72 + 4], 10) << "the picture starts 2 rows down and 4 columns in";
  EXPECT_EQ(data[72 * 52 + 1 * 36 + 2], 20) << "its U plane 1 row down and 2 columns in";

  data = picture.data();
  w = 64;
  h = 48;
  EXPECT_EQ(convert.PadToAspect(TRAMINO_PIX_YUV420P, 4, 3, &data, &w, &h), TRAMINO_OK);
  EXPECT_EQ(data, picture.data()) << "the same aspect is left as it is";
  ASSERT_EQ(convert.PadToAspect(TRAMINO_PIX_YUV420P, 16, 9, &data, &w, &h), TRAMINO_OK);
  EXPECT_EQ(h, 48);
  EXPECT_EQ(w, 96) << "85 pixels rounded up to a multiple of 16";
  EXPECT_EQ(convert.PadToAspect(TRAMINO_PIX_YUV420P, 0, 9, &data, &w, &h), TRAMINO_E_ARGUMENT);
}

TEST(ImgConvert, RefusesFormatsWithoutACode) {
  CImgConvert convert;
  const auto picture = Yuv(8, 8, 1, 2, 3);
  std::uint8_t* out = nullptr;
  EXPECT_EQ(convert.Convert(-1, 8, 8, picture.data(), TRAMINO_PIX_RGB24, &out, nullptr, false, false, -1, -1, nullptr),
            TRAMINO_E_ARGUMENT);
  EXPECT_EQ(convert.Convert(TRAMINO_PIX_YUV420P, 8, 8, picture.data(), 28, &out, nullptr, false, false, -1, -1, nullptr),
            TRAMINO_E_ARGUMENT)
      << "28 is FFmpeg's own BGRA number, not the interface's";
}

}  // namespace
