// Pictures: JPEG and BMP file images from 4:2:0 and 24-bit frames, their sizes, padding,
// colours and header bytes, and the inputs that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "media/Tramino.h"
#include "media/src/Picture.h"
#include "tests/media/WriterReadBack.h"
#include "tests/support/TestHome.h"

namespace {

using tramino::PictureBuffer;

// Pure red in BT.601 limited range.
constexpr std::uint8_t kRedY = 81, kRedU = 90, kRedV = 240;

// Planes follow each other as Y, V, U. The buffer starts out filled with y, then the two
// quarter-size planes behind it are overwritten: 320x240 gives 76800 luma bytes and twice 19200
// chroma bytes, 115200 in all. Width and height should be even, since the halves are rounded down.
std::vector<std::uint8_t> SolidVU(int width, int height, std::uint8_t y, std::uint8_t u, std::uint8_t v) {
  const std::size_t luma = static_cast<std::size_t>(width) * height;
  const std::size_t chroma = static_cast<std::size_t>(width / 2) * (height / 2);
  std::vector<std::uint8_t> picture(luma + 2 * chroma, y);
  std::memset(picture.data() + luma, v, chroma);
  std::memset(picture.data() + luma + chroma, u, chroma);
  return picture;
}

// Bytes are stored blue, green, red, with no padding between rows.
std::vector<std::uint8_t> SolidBgr(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < picture.size(); i += 3) {
    picture[i] = b;
    picture[i + 1] = g;
    picture[i + 2] = r;
  }
  return picture;
}

FrameInfo Info(int format, int width, int height) {
  FrameInfo info{};
  info.format = format;
  info.width = width;
  info.height = height;
  return info;
}

std::uint32_t Le32(const std::uint8_t* at) {
  // Widening before the shift keeps a high byte of 128 or more from being shifted into the sign
  // bit of an int.
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

class Pictures : public testing::Test {
 protected:
  // Saves a JPEG and decodes it with the engine's own file decoder.
  media_test::Picture DecodeJpeg(const PictureBuffer& jpeg) {
    const auto path = m_dir / "picture.jpg";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before FirstPicture opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data.get()), jpeg.bytes);
    return media_test::FirstPicture(path);
  }
  std::filesystem::path m_dir = testing_support::MakeTempDir("pictures");
};

TEST_F(Pictures, BmpHeaderAndRows) {
  struct Case {
    const char* name;
    int width;
    int height;
    int bytes;
    // Rows of 12 bytes need no padding; rows of 6 grow to 8, so two take 16. In the third case 3x3
    // pixels would need 27 bytes but 12 are passed, and those 12 are expected back without
    // padding.
    int wantPixelBytes;  // rows padded to 4 bytes where the picture needs it
  } const kCases[] = {
      {"one row of four", 4, 1, 12, 12},
      {"rows of six bytes", 2, 2, 12, 16},
      {"byte count other than the picture", 3, 3, 12, 12},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.bytes));
    // Counting from 1 makes neighbouring bytes differ and none of them zero, so shifted data or
    // padding in their place shows up.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i + 1);
    PictureBuffer bmp;
    ASSERT_EQ(tramino::BmpWrap(pixels.data(), c.bytes, c.width, c.height, &bmp), TRAMINO_OK);
    // 54 is the 14-byte file header plus the 40-byte info header.
    ASSERT_EQ(bmp.bytes, c.wantPixelBytes + 54);
    const std::uint8_t* b = bmp.data.get();
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b + 2), static_cast<std::uint32_t>(c.wantPixelBytes + 54));
    EXPECT_EQ(Le32(b + 6), 0u);
    EXPECT_EQ(Le32(b + 10), 54u);
    EXPECT_EQ(Le32(b + 14), 40u);
    EXPECT_EQ(Le32(b + 18), static_cast<std::uint32_t>(c.width));
    // A positive height marks the rows as stored bottom first.
    EXPECT_EQ(Le32(b + 22), static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(Le16(b + 26), 1);
    EXPECT_EQ(Le16(b + 28), 24);
    EXPECT_EQ(Le32(b + 30), 0u);
    EXPECT_EQ(Le32(b + 34), static_cast<std::uint32_t>(c.wantPixelBytes));
    for (int i = 38; i < 54; ++i) EXPECT_EQ(b[i], 0) << i;
    // Compares the first row alone, since padding may shift the rows after it; the smaller of row
    // length and byte count keeps the read inside pixels.
    EXPECT_EQ(std::memcmp(b + 54, pixels.data(), static_cast<std::size_t>(c.width * 3 < c.bytes ? c.width * 3 : c.bytes)), 0);
  }
  PictureBuffer none;
  EXPECT_EQ(tramino::BmpWrap(nullptr, 12, 4, 1, &none), TRAMINO_E_ARGUMENT);
  EXPECT_EQ(tramino::BmpWrap(SolidBgr(1, 1, 0, 0, 0).data(), 0, 1, 1, &none), TRAMINO_E_ARGUMENT);
  EXPECT_FALSE(none.data);
}

TEST_F(Pictures, BmpFromAFrameKeepsItsColoursBottomRowFirst) {
  // Top half red, bottom half black: the first BMP row is the bottom one.
  const int w = 320, h = 240;
  auto frame = SolidVU(w, h, kRedY, kRedU, kRedV);
  // Blackens the lower half: luma 16 for the second half of the Y plane, then the neutral 128 for
  // the second half of each chroma plane. A chroma plane is luma / 4 bytes long, so its second
  // half starts luma / 8 in; for 76800 luma bytes that is 9600.
  std::memset(frame.data() + static_cast<std::size_t>(w) * h / 2, 16, static_cast<std::size_t>(w) * h / 2);
  const std::size_t luma = static_cast<std::size_t>(w) * h;
  std::memset(frame.data() + luma + luma / 8, 128, luma / 8);
  std::memset(frame.data() + luma + luma / 4 + luma / 8, 128, luma / 8);
  PictureBuffer bmp;
  ASSERT_EQ(tramino::CvtToPicture(Info(TRAMINO_PIX_YUV420P, w, h), frame.data(), static_cast<int>(frame.size()),
                                  TRAMINO_PICTURE_BMP, 0, 0, &bmp),
            TRAMINO_OK);
  ASSERT_EQ(bmp.bytes, 54 + w * h * 3);
  // Rows are 960 bytes, already a multiple of 4, so plain arithmetic finds a pixel: stored row 10
  // is near the bottom of the picture and row 230 near its top.
  const std::uint8_t* bottom = bmp.data.get() + 54 + (w * 10 + 160) * 3;
  const std::uint8_t* top = bmp.data.get() + 54 + (w * (h - 10) + 160) * 3;
  EXPECT_LT(bottom[0] + bottom[1] + bottom[2], 30);
  EXPECT_LT(top[0], 30);   // blue
  EXPECT_LT(top[1], 30);   // green
  EXPECT_GT(top[2], 220);  // red
}

TEST_F(Pictures, BmpToAnotherAspectGetsBlackBands) {
  const auto frame = SolidVU(320, 240, 235, 128, 128);  // white, 4:3
  PictureBuffer bmp;
  ASSERT_EQ(tramino::CvtToPicture(Info(TRAMINO_PIX_YUV420P, 320, 240), frame.data(), static_cast<int>(frame.size()),
                                  TRAMINO_PICTURE_BMP, 640, 360, &bmp),
            TRAMINO_OK);
  ASSERT_EQ(Le32(bmp.data.get() + 18), 640u);
  ASSERT_EQ(Le32(bmp.data.get() + 22), 368u);  // rounded up to 16
  auto pixel = [&](int x, int y) { return bmp.data.get() + 54 + (y * 640 + x) * 3; };
  // At 368 rows a 4:3 picture is about 490 wide, which leaves about 75 columns on each side: x 10
  // lies in a band, x 320 in the picture.
  EXPECT_LT(pixel(10, 180)[1], 20);
  EXPECT_GT(pixel(320, 180)[1], 230);
}

TEST_F(Pictures, JpegSizesAreRoundedAndFittedWithGreyBands) {
  struct Case {
    const char* name;
    int width;
    int height;
    int outWidth;
    int outHeight;
    int wantWidth;
    int wantHeight;
    // For the last case 720x480 is 3:2, so 1280 columns need 853 rows, rounded up to 864; the 144
    // extra rows split into 72 and 72, and 72 * 480 / 864 is 40.
    int bandRows;  // grey rows above and below in the result, 0 for none
  } const kCases[] = {
      {"1000x600 rounded up", 1000, 600, 0, 0, 1008, 608, 0},
      {"1008x608 as it is", 1008, 608, 0, 0, 1008, 608, 0},
      {"one size only means the input's", 640, 480, 320, 0, 640, 480, 0},
      // Fitted to 1280x864 (72 grey rows above and below), then scaled to 720x480.
      {"1280x720 into 720x480", 1280, 720, 720, 480, 720, 480, 40},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto frame = SolidVU(c.width, c.height, 200, 128, 128);
    PictureBuffer jpeg;
    ASSERT_EQ(tramino::CvtToPicture(Info(TRAMINO_PIX_YUV420P, c.width, c.height), frame.data(),
                                    static_cast<int>(frame.size()), TRAMINO_PICTURE_JPEG, c.outWidth, c.outHeight,
                                    &jpeg),
              TRAMINO_OK);
    ASSERT_GT(jpeg.bytes, 4);
    // FF D8 is the marker that starts a JPEG file.
    EXPECT_EQ(jpeg.data[0], 0xFF);
    EXPECT_EQ(jpeg.data[1], 0xD8);
    const media_test::Picture picture = DecodeJpeg(jpeg);
    ASSERT_EQ(picture.width, c.wantWidth);
    ASSERT_EQ(picture.height, c.wantHeight);
    EXPECT_NEAR(picture.Luma(c.wantWidth / 2, c.wantHeight / 2), 200, 6);
    if (c.bandRows > 0) {
      // Samples the middle of each band, rows 20 and 460 of 480, away from the edge where JPEG
      // loss blurs grey into picture.
      EXPECT_NEAR(picture.Luma(c.wantWidth / 2, c.bandRows / 2), 68, 6);
      EXPECT_NEAR(picture.Luma(c.wantWidth / 2, c.wantHeight - c.bandRows / 2), 68, 6);
    }
  }
}

TEST_F(Pictures, JpegColoursFromYuvAndRgb) {
  const auto yuv = SolidVU(320, 240, kRedY, kRedU, kRedV);
  // The same red as the YUV frame, given blue first although the format is called RGB24, so both
  // cases must decode to the same chroma.
  const auto bgr = SolidBgr(320, 240, 0, 0, 255);
  struct Case {
    const char* name;
    int format;
    const std::vector<std::uint8_t>* pixels;
  } const kCases[] = {
      {"yuv", TRAMINO_PIX_YUV420P, &yuv},
      {"rgb24", TRAMINO_PIX_RGB24, &bgr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PictureBuffer jpeg;
    ASSERT_EQ(tramino::CvtToPicture(Info(c.format, 320, 240), c.pixels->data(), static_cast<int>(c.pixels->size()),
                                    TRAMINO_PICTURE_JPEG, 0, 0, &jpeg),
              TRAMINO_OK);
    const media_test::Picture picture = DecodeJpeg(jpeg);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 240);
    EXPECT_NEAR(picture.V(80, 60), kRedV, 10);
    EXPECT_NEAR(picture.U(80, 60), kRedU, 10);
  }
}

TEST_F(Pictures, UnsupportedOrShortInputIsRefused) {
  // 4608 bytes, exactly what 64x48 needs in 4:2:0, so one byte less is too short, and so is the
  // whole buffer for the 9216 bytes of 24-bit pixels. The 16x16 rows need at most 768, so their
  // refusal cannot come from the length.
  const auto yuv = SolidVU(64, 48, 100, 128, 128);
  const int bytes = static_cast<int>(yuv.size());
  struct Case {
    const char* name;
    FrameInfo info;
    const std::uint8_t* pixels;
    int bytes;
    int kind;
  } const kCases[] = {
      {"kind 2", Info(TRAMINO_PIX_YUV420P, 64, 48), yuv.data(), bytes, 2},
      {"kind -1", Info(TRAMINO_PIX_YUV420P, 64, 48), yuv.data(), bytes, -1},
      {"bgra", Info(TRAMINO_PIX_BGRA, 64, 48), yuv.data(), bytes, TRAMINO_PICTURE_JPEG},
      {"rgb555", Info(TRAMINO_PIX_RGB555, 16, 16), yuv.data(), bytes, TRAMINO_PICTURE_BMP},
      {"null yuv", Info(TRAMINO_PIX_YUV420P, 64, 48), nullptr, bytes, TRAMINO_PICTURE_JPEG},
      {"null rgb", Info(TRAMINO_PIX_RGB24, 16, 16), nullptr, bytes, TRAMINO_PICTURE_JPEG},
      {"width 0", Info(TRAMINO_PIX_YUV420P, 0, 48), yuv.data(), bytes, TRAMINO_PICTURE_BMP},
      {"height -1", Info(TRAMINO_PIX_YUV420P, 64, -1), yuv.data(), bytes, TRAMINO_PICTURE_JPEG},
      {"yuv buffer too short", Info(TRAMINO_PIX_YUV420P, 64, 48), yuv.data(), bytes - 1, TRAMINO_PICTURE_JPEG},
      {"rgb buffer too short", Info(TRAMINO_PIX_RGB24, 64, 48), yuv.data(), bytes, TRAMINO_PICTURE_BMP},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PictureBuffer out;
    EXPECT_EQ(tramino::CvtToPicture(c.info, c.pixels, c.bytes, c.kind, 0, 0, &out), TRAMINO_E_ARGUMENT);
    // A refusal must leave the output without a buffer.
    EXPECT_FALSE(out.data);
  }
}

}  // namespace
