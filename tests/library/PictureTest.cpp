// The picture editor's model: where a picture starts in the view, the colour matrix against
// pixels computed here, cropping, fractions inside a turned picture, and saving at the
// picture's own resolution without ever harming the original.
#include "library/pictures/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ZBImage.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;

// Four quadrants of clearly different colours: red top-left, green top-right, blue
// bottom-left, yellow bottom-right.
constexpr Gdiplus::ARGB kQuadrants[4] = {0xFFE02020, 0xFF20C020, 0xFF2030E0, 0xFFE0D020};

fs::path WriteCard(const fs::path& path, int width, int height, Gdiplus::ImageFormat format) {
  Gdiplus::Bitmap card(width, height);
  {
    Gdiplus::Graphics g(&card);
    for (int q = 0; q < 4; ++q) {
      Gdiplus::SolidBrush brush{Gdiplus::Color(kQuadrants[q])};
      g.FillRectangle(&brush, (q % 2) * width / 2, (q / 2) * height / 2, width - width / 2, height - height / 2);
    }
  }
  EXPECT_EQ(card.Save(path.string().c_str(), format), Gdiplus::Ok);
  return path;
}

std::unique_ptr<ZBImage> Load(const fs::path& path) {
  auto image = std::make_unique<ZBImage>();
  EXPECT_TRUE(image->LoadFromFile(path));
  return image;
}

// The picture over `image` in a view of width x height, cropped when `crop` is not empty, then
// turned and zoomed as the editor's controls leave it.
void ShowInView(CPicture& picture, ZBImage* image, int width, int height, const RECT& crop, int rotation,
                float scale) {
  picture.SetImage(image);
  picture.SetViewRect(0, 0, width, height);
  if (crop.right > crop.left) picture.Crop({0, 0, width, height}, crop);
  picture.m_rotation = rotation;
  picture.m_scale = scale;
  picture.m_moved = 1;
  picture.Recalc();
}

// The colour at a point as 0..255 channels.
struct Rgb {
  int r, g, b;
};
Rgb PixelOf(Gdiplus::Bitmap& bitmap, int x, int y) {
  Gdiplus::Color c;
  bitmap.GetPixel(x, y, &c);
  return {c.GetR(), c.GetG(), c.GetB()};
}

bool Close(Rgb a, Rgb b, int tolerance = 12) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

Rgb RgbOf(Gdiplus::ARGB argb) {
  return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF)};
}

class PictureModel : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::testing::EnsureUiRuntime();
    m_folder = MakeTempDir("picture");
  }
  fs::path m_folder;
};

TEST_F(PictureModel, ALargePictureStartsAtTheTopLeftAndASmallOneIsCentred) {
  struct Case {
    const char* name;
    int width, height;
    float anchorX, anchorY;
    float originX, originY;
  } const kCases[] = {
      {"4000 x 3000", 4000, 3000, 0.1f, 0.1f, 0.0f, 0.0f},
      {"400 x 300", 400, 300, 0.5f, 0.5f, 200.0f, 150.0f},
      {"wide, short", 1600, 200, 0.25f, 0.5f, 0.0f, 200.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto image = Load(WriteCard(m_folder / "card.png", c.width, c.height, Gdiplus::ImageFormat::Png));
    CPicture picture;
    ASSERT_TRUE(picture.SetImage(image.get()));
    EXPECT_FALSE(picture.SetImage(image.get())) << "only one image";
    picture.SetViewRect(100, 50, 900, 650);
    EXPECT_NEAR(picture.m_anchor.x, c.anchorX, 1e-6);
    EXPECT_NEAR(picture.m_anchor.y, c.anchorY, 1e-6);
    EXPECT_NEAR(picture.m_topLeft.x, c.originX, 0.01);
    EXPECT_NEAR(picture.m_topLeft.y, c.originY, 0.01);
    EXPECT_NEAR(picture.m_bottomRight.x, c.originX + c.width, 0.01);
    EXPECT_NEAR(picture.m_bottomRight.y, c.originY + c.height, 0.01);
  }
}

TEST_F(PictureModel, PanningMovesThePictureTheOtherWayAndFractionsStayInsideATurnedPicture) {
  auto image = Load(WriteCard(m_folder / "card.png", 4000, 3000, Gdiplus::ImageFormat::Png));
  CPicture picture;
  picture.SetImage(image.get());
  picture.SetViewRect(0, 0, 800, 600);
  picture.Pan(100.0f, 50.0f);
  picture.UpdateCorners();
  EXPECT_NEAR(picture.m_topLeft.x, -100.0f, 0.01);
  EXPECT_NEAR(picture.m_topLeft.y, -50.0f, 0.01);

  for (int rotation : {0, 90, 180, 270}) {
    SCOPED_TRACE(rotation);
    CPicture turned;
    turned.SetImage(image.get());
    turned.m_scale = 0.1f;
    turned.m_rotation = rotation;
    turned.SetViewRect(0, 0, 800, 600);
    // The view centre is the middle of a centred picture, whatever its turn.
    const PointF2 middle = turned.PointToFraction({400.0f, 300.0f});
    EXPECT_NEAR(middle.x, 0.5f, 0.01f);
    EXPECT_NEAR(middle.y, 0.5f, 0.01f);
    for (const PointF2 p : {PointF2{380.0f, 290.0f}, PointF2{420.0f, 320.0f}, PointF2{400.0f, 250.0f}}) {
      const PointF2 f = turned.PointToFraction(p);
      EXPECT_GE(f.x, 0.0f);
      EXPECT_LE(f.x, 1.0f);
      EXPECT_GE(f.y, 0.0f);
      EXPECT_LE(f.y, 1.0f);
    }
    const PointF2 outside = turned.PointToFraction({10.0f, 10.0f});
    EXPECT_TRUE(outside.x < 0.0f || outside.x > 1.0f || outside.y < 0.0f || outside.y > 1.0f);
  }
}

TEST_F(PictureModel, TheColourMatrixMovesPixelsAsComputed) {
  auto image = Load(WriteCard(m_folder / "card.png", 200, 100, Gdiplus::ImageFormat::Png));
  // Each channel through the matrix by hand: out = sum(in_i * M[i][j]) + M[4][j], clamped.
  struct Case {
    const char* name;
    int brightness, contrast, saturation;
  } const kCases[] = {
      {"brightness 50", 50, 0, 0},
      {"contrast 100", 0, 100, 0},
      {"saturation -60", 0, 0, -60},
      {"all three", -20, 30, 45},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CPicture picture;
    picture.SetImage(image.get());
    picture.m_brightness = c.brightness;
    picture.m_contrast = c.contrast;
    picture.m_saturation = c.saturation;
    picture.SetViewRect(0, 0, 200, 100);
    Gdiplus::Bitmap view(200, 100);
    {
      Gdiplus::Graphics g(&view);
      ASSERT_EQ(picture.Draw(&g), 1);
    }
    Gdiplus::ImageAttributes attributes;
    picture.BuildColorMatrix(&attributes);
    float m[5][5] = {};
    for (int i = 0; i < 5; ++i) m[i][i] = 1.0f;
    if (c.brightness) m[4][0] = m[4][1] = m[4][2] = c.brightness / 100.0f;
    if (c.contrast) {
      const float k = c.contrast / 100.0f;
      m[0][0] = m[1][1] = m[2][2] = 1 + k;
      for (int j = 0; j < 3; ++j) m[4][j] += -0.5f * k;
    }
    if (c.saturation) {
      const float t = c.saturation / 150.0f;
      for (int j = 0; j < 3; ++j) m[j][j] += t;
      m[0][1] = m[0][2] = -t * 0.3086f;
      m[1][0] = m[1][2] = -t * 0.6094f;
      m[2][0] = m[2][1] = -t * 0.082f;
    }
    for (int q = 0; q < 4; ++q) {
      const Rgb in = RgbOf(kQuadrants[q]);
      const float channels[3] = {in.r / 255.0f, in.g / 255.0f, in.b / 255.0f};
      int out[3];
      for (int j = 0; j < 3; ++j) {
        const float v = channels[0] * m[0][j] + channels[1] * m[1][j] + channels[2] * m[2][j] + m[4][j];
        out[j] = static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
      }
      const Rgb got = PixelOf(view, 50 + (q % 2) * 100, 25 + (q / 2) * 50);
      EXPECT_TRUE(Close(got, {out[0], out[1], out[2]}, 3))
          << "quadrant " << q << ": " << got.r << "," << got.g << "," << got.b << " want " << out[0] << ","
          << out[1] << "," << out[2];
    }
  }
}

// A picture whose every pixel differs from its neighbours, so that any change in how the view
// samples or adjusts it shows.
fs::path WriteNoise(const fs::path& path, int width, int height) {
  Gdiplus::Bitmap noise(width, height);
  unsigned state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      noise.SetPixel(x, y, Gdiplus::Color(255, (x * 7) & 0xFF, (y * 5) & 0xFF, (state >> 16) & 0xFF));
    }
  }
  EXPECT_EQ(noise.Save(path.string().c_str(), Gdiplus::ImageFormat::Png), Gdiplus::Ok);
  return path;
}

// The view as drawn by handing the graphics the whole source rectangle and the colour matrix on
// every draw; the editor's own drawing must not differ from it.
void DrawAdjustingEveryTime(const CPicture& picture, Gdiplus::Bitmap* view) {
  Gdiplus::Graphics g(view);
  g.Clear(Gdiplus::Color(255, 64, 64, 64));
  g.TranslateTransform(picture.m_rotationCentre.x, picture.m_rotationCentre.y);
  g.RotateTransform(static_cast<Gdiplus::REAL>(picture.m_rotation));
  g.TranslateTransform(-picture.m_rotationCentre.x, -picture.m_rotationCentre.y);
  Gdiplus::ImageAttributes attributes;
  picture.BuildColorMatrix(&attributes);
  const RECT& s = picture.m_source;
  g.DrawImage(picture.m_image->GetBitmap(),
              Gdiplus::RectF(picture.m_originX, picture.m_originY, static_cast<Gdiplus::REAL>(picture.m_scaledWidth),
                             static_cast<Gdiplus::REAL>(picture.m_scaledHeight)),
              static_cast<Gdiplus::REAL>(s.left), static_cast<Gdiplus::REAL>(s.top),
              static_cast<Gdiplus::REAL>(s.right - s.left), static_cast<Gdiplus::REAL>(s.bottom - s.top),
              Gdiplus::UnitPixel, &attributes);
}

void DrawView(const CPicture& picture, Gdiplus::Bitmap* view) {
  Gdiplus::Graphics g(view);
  g.Clear(Gdiplus::Color(255, 64, 64, 64));
  ASSERT_EQ(picture.Draw(&g), 1);
}

// The number of pixels that differ by more than `tolerance` steps in any channel.
int DifferingPixels(Gdiplus::Bitmap& a, Gdiplus::Bitmap& b, int tolerance = 1) {
  int differing = 0;
  for (int y = 0; y < static_cast<int>(a.GetHeight()); ++y) {
    for (int x = 0; x < static_cast<int>(a.GetWidth()); ++x) {
      if (!Close(PixelOf(a, x, y), PixelOf(b, x, y), tolerance)) ++differing;
    }
  }
  return differing;
}

void DrawFromWholeAdjustedSource(const CPicture& picture, Gdiplus::Bitmap* view);

// The editor keeps the adjusted copy of the whole picture so that panning and zooming only
// scale it.
TEST_F(PictureModel, PanningAndZoomingAnAdjustedPictureShowsTheWholeAdjustedPictureScaled) {
  auto image = Load(WriteNoise(m_folder / "noise.png", 240, 160));
  struct Case {
    const char* name;
    int brightness, contrast, saturation;
    float scale;
    int rotation;
    float panX, panY;
    RECT crop;  // in view coordinates; empty for none
  } const kCases[] = {
      {"no adjustment, zoomed in", 0, 0, 0, 1.7f, 0, 10.0f, -6.0f, {}},
      {"brightness, zoomed out", 30, 0, 0, 0.3f, 0, 0.0f, 0.0f, {}},
      {"all three, panned", -20, 40, -35, 1.3f, 0, 25.0f, 14.0f, {}},
      {"turned and zoomed", 10, 0, 60, 0.7f, 90, -12.0f, 5.0f, {}},
      {"cropped then adjusted", 0, -30, 20, 1.0f, 270, 0.0f, 0.0f, {60, 40, 170, 120}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CPicture picture;
    picture.m_brightness = c.brightness;
    picture.m_contrast = c.contrast;
    picture.m_saturation = c.saturation;
    ShowInView(picture, image.get(), 200, 150, c.crop, c.rotation, c.scale);
    Gdiplus::Bitmap shown(200, 150);
    Gdiplus::Bitmap expected(200, 150);
    // Several redraws while panning, each against adjusting the whole picture again.
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE(step);
      picture.Pan(c.panX, c.panY);
      picture.UpdateCorners();
      DrawView(picture, &shown);
      DrawFromWholeAdjustedSource(picture, &expected);
      EXPECT_EQ(DifferingPixels(shown, expected), 0);
    }
  }
}

TEST_F(PictureModel, ChangingAnAdjustmentOrTheCropShowsAtTheNextDraw) {
  auto image = Load(WriteNoise(m_folder / "noise.png", 240, 160));
  CPicture picture;
  picture.SetImage(image.get());
  picture.SetViewRect(0, 0, 200, 150);
  // An undo step is a copy; drawing one must never show the other's adjustments.
  CPicture brighter;
  brighter.Assign(picture);
  brighter.m_brightness = 40;
  picture.m_saturation = -50;
  Gdiplus::Bitmap shown(200, 150);
  Gdiplus::Bitmap expected(200, 150);
  const auto check = [&](const CPicture& p, const char* what) {
    SCOPED_TRACE(what);
    DrawView(p, &shown);
    DrawAdjustingEveryTime(p, &expected);
    EXPECT_EQ(DifferingPixels(shown, expected), 0);
  };
  check(picture, "saturation");
  check(brighter, "its copy with brightness");
  check(picture, "saturation again");
  picture.m_saturation = 70;
  check(picture, "saturation changed");
  picture.m_contrast = 25;
  check(picture, "contrast added");
  picture.Crop({0, 0, 200, 150}, {100, 0, 200, 150});
  check(picture, "cropped");
  picture.m_saturation = 0;
  picture.m_contrast = 0;
  check(picture, "adjustments back to none");
  // A picture loaded anew into the same model draws the new picture, not the old one's copy.
  auto other = Load(WriteCard(m_folder / "card.png", 240, 160, Gdiplus::ImageFormat::Png));
  CPicture fresh;
  fresh.Assign(picture);
  fresh.m_image = nullptr;
  fresh.SetImage(other.get());
  fresh.m_saturation = 70;
  fresh.SetViewRect(0, 0, 200, 150);
  picture.m_saturation = 70;
  check(picture, "the first picture");
  check(fresh, "the other picture");
}

// A photo-like picture: colours change smoothly, a step or two from one pixel to the next,
// and reach far enough up that a brightening slider clips them.
fs::path WriteSmooth(const fs::path& path, int width, int height) {
  Gdiplus::Bitmap smooth(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto level = [](double v) { return static_cast<BYTE>(std::clamp(v, 0.0, 255.0)); };
      smooth.SetPixel(x, y, Gdiplus::Color(255, level(128 + 120 * std::sin(x / 70.0)),
                                           level(128 + 120 * std::cos(y / 55.0)), level((x + y) * 0.4)));
    }
  }
  EXPECT_EQ(smooth.Save(path.string().c_str(), Gdiplus::ImageFormat::Png), Gdiplus::Ok);
  return path;
}

// The whole source rectangle through the colour matrix in one draw.
std::unique_ptr<Gdiplus::Bitmap> AdjustWholeSource(const CPicture& picture) {
  const RECT& s = picture.m_source;
  const int width = s.right - s.left;
  const int height = s.bottom - s.top;
  auto adjusted = std::make_unique<Gdiplus::Bitmap>(width, height);
  Gdiplus::Graphics g(adjusted.get());
  g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  Gdiplus::ImageAttributes attributes;
  picture.BuildColorMatrix(&attributes);
  g.DrawImage(picture.m_image->GetBitmap(),
              Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height)),
              static_cast<Gdiplus::REAL>(s.left), static_cast<Gdiplus::REAL>(s.top), static_cast<Gdiplus::REAL>(width),
              static_cast<Gdiplus::REAL>(height), Gdiplus::UnitPixel, &attributes);
  return adjusted;
}

// The view as it showed when the whole source rectangle went through the colour matrix first
// and the adjusted copy was then scaled into the view.
void DrawFromWholeAdjustedSource(const CPicture& picture, Gdiplus::Bitmap* view) {
  const std::unique_ptr<Gdiplus::Bitmap> whole = AdjustWholeSource(picture);
  Gdiplus::Bitmap& adjusted = *whole;
  const int width = static_cast<int>(adjusted.GetWidth());
  const int height = static_cast<int>(adjusted.GetHeight());
  Gdiplus::Graphics g(view);
  g.Clear(Gdiplus::Color(255, 64, 64, 64));
  g.TranslateTransform(picture.m_rotationCentre.x, picture.m_rotationCentre.y);
  g.RotateTransform(static_cast<Gdiplus::REAL>(picture.m_rotation));
  g.TranslateTransform(-picture.m_rotationCentre.x, -picture.m_rotationCentre.y);
  g.DrawImage(&adjusted,
              Gdiplus::RectF(picture.m_originX, picture.m_originY, static_cast<Gdiplus::REAL>(picture.m_scaledWidth),
                             static_cast<Gdiplus::REAL>(picture.m_scaledHeight)),
              0.0f, 0.0f, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height), Gdiplus::UnitPixel);
}

TEST_F(PictureModel, ASlidersMoveShowsWhatAdjustingTheWholePictureShowed) {
  // A small picture's adjusted copy is made at once; a photo's is made behind the view, which
  // meanwhile draws it through the matrix.
  struct Photo {
    const char* name;
    int width, height;
    bool behind;
  } const kPhotos[] = {{"adjusted whole at once", 900, 600, false}, {"adjusted behind the view", 1500, 1000, true}};
  struct Case {
    const char* name;
    float scale;
    int rotation;
    RECT crop;  // in view coordinates; empty for none
    bool small;  // the crop leaves a part small enough to adjust at once
  } const kCases[] = {
      {"fitted, shrunk", 0.3f, 0, {}, false},
      {"zoomed in, only a corner shows", 2.2f, 0, {}, false},
      {"at its own size", 1.0f, 0, {}, false},
      {"turned and shrunk", 0.45f, 90, {}, false},
      {"cropped, turned back, shrunk", 0.6f, 270, {50, 40, 260, 170}, true},
  };
  // One slider after another, as the colour pop-up moves them. Full contrast doubles every
  // step and clips a quarter of each channel's range at either end: there neighbours on both
  // sides of a clip are averaged after the matrix instead of before it.
  struct Slider {
    int brightness, contrast, saturation;
    int tolerance;
  } const kMoves[] = {{30, 0, 0, 1}, {31, 0, 0, 1}, {31, 45, 0, 1}, {31, 45, -20, 1}, {-25, 100, 60, 3}, {0, 0, 0, 1}};
  for (const Photo& photo : kPhotos) {
    SCOPED_TRACE(photo.name);
    auto image = Load(WriteSmooth(m_folder / "smooth.png", photo.width, photo.height));
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      CPicture picture;
      ShowInView(picture, image.get(), 320, 200, c.crop, c.rotation, c.scale);
      picture.Pan(14.0f, -9.0f);
      picture.UpdateCorners();
      Gdiplus::Bitmap shown(320, 200);
      Gdiplus::Bitmap expected(320, 200);
      for (const Slider& move : kMoves) {
        SCOPED_TRACE(::testing::Message() << move.brightness << " " << move.contrast << " " << move.saturation);
        picture.m_brightness = move.brightness;
        picture.m_contrast = move.contrast;
        picture.m_saturation = move.saturation;
        DrawView(picture, &shown);
        const bool adjusting = move.brightness != 0 || move.contrast != 0 || move.saturation != 0;
        EXPECT_EQ(picture.AdjustedCopy() != nullptr, adjusting && (!photo.behind || c.small))
            << "a slider's move never waits for the whole photo";
        DrawFromWholeAdjustedSource(picture, &expected);
        EXPECT_EQ(DifferingPixels(shown, expected, move.tolerance), 0);
      }
    }
  }
}

// Each move of a slider supersedes the copy under way for the one before; what is left in
// the end is the last move's copy, the very pixels of adjusting the whole picture, shared by
// the undo copies.
TEST_F(PictureModel, ABurstOfSliderMovesEndsWithTheCopyOfTheLastMove) {
  auto image = Load(WriteSmooth(m_folder / "smooth.png", 1500, 1000));
  CPicture picture;
  picture.SetImage(image.get());
  picture.m_scale = 0.3f;
  picture.SetViewRect(0, 0, 320, 200);
  Gdiplus::Bitmap shown(320, 200);
  Gdiplus::Bitmap expected(320, 200);
  for (int step = 1; step <= 24; ++step) {
    if (step % 3) {
      picture.m_brightness = step;
    } else {
      picture.m_saturation = -2 * step;
    }
    DrawView(picture, &shown);
  }
  ASSERT_TRUE(picture.WaitForAdjustedCopy());
  const Gdiplus::Bitmap* copy = picture.AdjustedCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetWidth(), 1500u);
  EXPECT_EQ(copy->GetHeight(), 1000u);
  DrawView(picture, &shown);
  DrawFromWholeAdjustedSource(picture, &expected);
  EXPECT_EQ(DifferingPixels(shown, expected, 0), 0);

  CPicture step;
  step.Assign(picture);
  EXPECT_EQ(step.AdjustedCopy(), copy) << "an undo copy shares the adjusted picture";
  // Back to an earlier move: its copy is gone and made anew.
  picture.m_brightness = 5;
  DrawView(picture, &shown);
  EXPECT_EQ(picture.AdjustedCopy(), nullptr);
  ASSERT_TRUE(picture.WaitForAdjustedCopy());
  DrawView(picture, &shown);
  DrawFromWholeAdjustedSource(picture, &expected);
  EXPECT_EQ(DifferingPixels(shown, expected, 0), 0);
}

TEST_F(PictureModel, ASaveRightAfterASliderMoveWritesTheWholeAdjustedPicture) {
  auto image = Load(WriteSmooth(m_folder / "smooth.png", 1500, 1000));
  CPicture picture;
  picture.SetImage(image.get());
  picture.m_scale = 0.3f;
  picture.SetViewRect(0, 0, 320, 200);
  Gdiplus::Bitmap shown(320, 200);
  picture.m_brightness = 25;
  DrawView(picture, &shown);
  picture.m_saturation = -40;
  DrawView(picture, &shown);
  ASSERT_EQ(picture.AdjustedCopy(), nullptr) << "the copy is still being made";
  const fs::path saved = m_folder / "saved.png";
  ASSERT_EQ(picture.SaveAs(saved), 1);
  std::unique_ptr<Gdiplus::Bitmap> back(Gdiplus::Bitmap::FromFile(saved.string().c_str()));
  ASSERT_EQ(back->GetWidth(), 1500u);
  ASSERT_EQ(back->GetHeight(), 1000u);
  const std::unique_ptr<Gdiplus::Bitmap> whole = AdjustWholeSource(picture);
  int differing = 0;
  for (int y = 0; y < 1000; y += 7) {
    for (int x = 0; x < 1500; x += 7) {
      if (!Close(PixelOf(*back, x, y), PixelOf(*whole, x, y), 0)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(PictureModel, CroppingKeepsTheSelectedPartAndIgnoresSelectionsBesideThePicture) {
  auto image = Load(WriteCard(m_folder / "card.png", 400, 300, Gdiplus::ImageFormat::Png));
  const RECT window{0, 0, 800, 600};
  struct Case {
    const char* name;
    RECT selection;  // the picture lies at (200, 150) to (600, 450)
    RECT source;
  } const kCases[] = {
      {"right half", {400, 100, 700, 500}, {200, 0, 400, 300}},
      {"a corner", {100, 100, 300, 250}, {0, 0, 100, 100}},
      {"wholly left of it", {10, 10, 150, 590}, {0, 0, 400, 300}},
      {"no size", {300, 300, 300, 300}, {0, 0, 400, 300}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CPicture picture;
    picture.SetImage(image.get());
    picture.SetViewRect(window.left, window.top, window.right, window.bottom);
    picture.Crop(window, c.selection);
    EXPECT_EQ(picture.m_source.left, c.source.left);
    EXPECT_EQ(picture.m_source.top, c.source.top);
    EXPECT_EQ(picture.m_source.right, c.source.right);
    EXPECT_EQ(picture.m_source.bottom, c.source.bottom);
  }
}

TEST_F(PictureModel, SavingWritesThePicturesOwnResolutionTurnedAndCropped) {
  const fs::path photo = WriteCard(m_folder / "photo.JPG", 4000, 3000, Gdiplus::ImageFormat::Jpeg);
  auto image = Load(photo);
  CPicture picture;
  picture.SetImage(image.get());
  picture.m_scale = 0.2f;
  picture.m_rotation = 90;
  picture.SetViewRect(0, 0, 800, 600);
  ASSERT_EQ(picture.SaveAs(photo), 1);
  std::unique_ptr<Gdiplus::Bitmap> saved(Gdiplus::Bitmap::FromFile(photo.string().c_str()));
  ASSERT_EQ(saved->GetWidth(), 3000u);
  ASSERT_EQ(saved->GetHeight(), 4000u);
  // A right turn: the bottom-left quadrant comes to the top-left, the top-left to the top-right.
  EXPECT_TRUE(Close(PixelOf(*saved, 750, 1000), RgbOf(kQuadrants[2])));
  EXPECT_TRUE(Close(PixelOf(*saved, 2250, 1000), RgbOf(kQuadrants[0])));
  EXPECT_TRUE(Close(PixelOf(*saved, 750, 3000), RgbOf(kQuadrants[3])));
  EXPECT_TRUE(Close(PixelOf(*saved, 2250, 3000), RgbOf(kQuadrants[1])));
  for (const auto& entry : fs::directory_iterator(m_folder)) {
    EXPECT_EQ(entry.path().filename(), "photo.JPG");
  }

  struct Case {
    const char* name;
    const char* file;
    Gdiplus::ImageFormat format;
  } const kRoundTrips[] = {
      {"PNG", "crop.png", Gdiplus::ImageFormat::Png},
      {"BMP", "crop.bmp", Gdiplus::ImageFormat::Bmp},
      {"TIFF", "crop.TIF", Gdiplus::ImageFormat::Tiff},
  };
  for (const Case& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    const fs::path file = WriteCard(m_folder / c.file, 400, 300, c.format);
    auto card = Load(file);
    CPicture cropped;
    cropped.SetImage(card.get());
    cropped.SetViewRect(0, 0, 800, 600);
    cropped.Crop({0, 0, 800, 600}, {200, 150, 400, 300});  // the red quadrant
    ASSERT_EQ(cropped.SaveAs(file), 1);
    std::unique_ptr<Gdiplus::Bitmap> back(Gdiplus::Bitmap::FromFile(file.string().c_str()));
    EXPECT_EQ(back->GetWidth(), 200u);
    EXPECT_EQ(back->GetHeight(), 150u);
    EXPECT_TRUE(Close(PixelOf(*back, 100, 75), RgbOf(kQuadrants[0]), 2));
  }
}

// A JPEG with an orientation tag, as phones write them: the tag's own bytes after the start.
void TagOrientation(const fs::path& jpeg, int orientation) {
  std::string bytes = ReadFileBytes(jpeg);
  ASSERT_EQ(bytes.substr(0, 2), "\xFF\xD8");
  const std::string tiff = std::string("II\x2A\0\x08\0\0\0", 8) + std::string("\x01\0", 2) +
                           std::string("\x12\x01\x03\0\x01\0\0\0", 8) + static_cast<char>(orientation) +
                           std::string(3, '\0') + std::string(4, '\0');
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  const std::size_t length = payload.size() + 2;
  const std::string segment = std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
                              static_cast<char>(length & 0xFF) + payload;
  bytes.insert(2, segment);
  testing_support::WriteFileBytes(jpeg, bytes);
}

TEST_F(PictureModel, APhonePhotoShowsUprightAndIsSavedUprightWithoutItsTag) {
  const fs::path photo = WriteCard(m_folder / "phone.jpg", 400, 300, Gdiplus::ImageFormat::Jpeg);
  TagOrientation(photo, 6);  // turned right for showing
  auto image = Load(photo);
  ASSERT_EQ(image->GetWidth(), 300u);
  ASSERT_EQ(image->GetHeight(), 400u);
  // Turned right: the stored top-left quadrant shows at the top-right.
  EXPECT_TRUE(Close(PixelOf(*image->GetBitmap(), 225, 100), RgbOf(kQuadrants[0])));
  CPicture picture;
  picture.SetImage(image.get());
  picture.SetViewRect(0, 0, 800, 600);
  ASSERT_EQ(picture.SaveAs(photo), 1);
  EXPECT_EQ(ReadFileBytes(photo).find("Exif"), std::string::npos);
  std::unique_ptr<Gdiplus::Bitmap> saved(Gdiplus::Bitmap::FromFile(photo.string().c_str()));
  EXPECT_EQ(saved->GetWidth(), 300u);
  EXPECT_EQ(saved->GetHeight(), 400u);
  EXPECT_TRUE(Close(PixelOf(*saved, 225, 100), RgbOf(kQuadrants[0])));
}

TEST_F(PictureModel, AFailedSaveLeavesTheOriginalAndNoTemporary) {
  const fs::path original = WriteCard(m_folder / "card.png", 300, 200, Gdiplus::ImageFormat::Png);
  const std::string bytes = ReadFileBytes(original);
  auto image = Load(original);
  CPicture picture;
  picture.SetImage(image.get());
  picture.m_rotation = 180;
  picture.SetViewRect(0, 0, 800, 600);

  EXPECT_EQ(picture.SaveAs(m_folder / "card.gif"), 0) << "a format that cannot be written";
  fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec);
  // The superuser writes anyway: then only the format case counts.
  const bool locked = !std::ofstream(m_folder / ".probe").good();
  if (locked) {
    EXPECT_EQ(picture.SaveAs(original), 0) << "a folder that cannot be written";
  }
  fs::permissions(m_folder, fs::perms::owner_all);
  fs::remove(m_folder / ".probe");
  // Written, but it cannot take the place of what is there.
  fs::create_directories(m_folder / "taken.png" / "inside");
  EXPECT_EQ(picture.SaveAs(m_folder / "taken.png"), 0);
  EXPECT_TRUE(fs::is_directory(m_folder / "taken.png" / "inside"));
  fs::remove_all(m_folder / "taken.png");
  EXPECT_EQ(ReadFileBytes(original), bytes);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_folder)) ++files;
  EXPECT_EQ(files, 1) << "nothing left beside the original";

  EXPECT_EQ(CPicture().SaveAs(original), 0) << "no image";
  EXPECT_EQ(ReadFileBytes(original), bytes);
}


// The picture drawn through the colour matrix straight into the turned output at its own
// resolution, in one draw of the whole photo: what a save wrote while it adjusted the photo
// itself. A save must write these very pixels.
void WriteInOneDraw(const CPicture& picture, const fs::path& path, Gdiplus::ImageFormat format) {
  const RECT& s = picture.m_source;
  const int width = s.right - s.left;
  const int height = s.bottom - s.top;
  const bool sideways = picture.m_rotation == 90 || picture.m_rotation == 270;
  Gdiplus::Bitmap out(sideways ? height : width, sideways ? width : height);
  {
    Gdiplus::Graphics g(&out);
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    float px = 0.0f, py = 0.0f;
    if (picture.m_rotation == 0 || picture.m_rotation == 180) {
      px = width * 0.5f;
      py = height * 0.5f;
    } else if (picture.m_rotation == 90) {
      px = py = height * 0.5f;
    } else {
      px = py = width * 0.5f;
    }
    g.TranslateTransform(px, py);
    g.RotateTransform(static_cast<Gdiplus::REAL>(picture.m_rotation));
    g.TranslateTransform(-px, -py);
    Gdiplus::ImageAttributes attributes;
    picture.BuildColorMatrix(&attributes);
    g.DrawImage(picture.m_image->GetBitmap(),
                Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height)),
                static_cast<Gdiplus::REAL>(s.left), static_cast<Gdiplus::REAL>(s.top),
                static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height), Gdiplus::UnitPixel, &attributes);
  }
  ASSERT_EQ(out.Save(path.string().c_str(), format), Gdiplus::Ok);
}

// A save takes the adjusted copy made behind the view and only turns it; the file must hold
// the same bytes as adjusting the photo in the save itself gives, whether the copy was ready,
// under way or not yet asked for.
TEST_F(PictureModel, ASaveFromTheAdjustedCopyWritesTheBytesOfAdjustingThePhotoInTheSave) {
  const fs::path smooth = WriteSmooth(m_folder / "smooth.png", 1500, 1000);
  auto image = Load(smooth);
  enum class Copy { Ready, UnderWay, NotAsked };
  struct Case {
    const char* name;
    const char* file;
    Gdiplus::ImageFormat format;
    int brightness, contrast, saturation;
    int rotation;
    RECT crop;  // in view coordinates; empty for none
    Copy copy;
  } const kCases[] = {
      {"PNG, ready", "a.png", Gdiplus::ImageFormat::Png, 30, 0, -20, 0, {}, Copy::Ready},
      {"PNG, turned right, under way", "b.png", Gdiplus::ImageFormat::Png, -15, 60, 0, 90, {}, Copy::UnderWay},
      {"PNG, upside down, cropped, not asked", "c.png", Gdiplus::ImageFormat::Png, 0, -40, 70, 180, {40, 30, 250, 170},
       Copy::NotAsked},
      {"JPEG, turned left, ready", "d.jpg", Gdiplus::ImageFormat::Jpeg, 45, 100, 35, 270, {}, Copy::Ready},
      {"JPEG, cropped, under way", "e.jpg", Gdiplus::ImageFormat::Jpeg, -60, 0, -100, 0, {10, 10, 300, 190},
       Copy::UnderWay},
      {"BMP, no adjustment", "f.bmp", Gdiplus::ImageFormat::Bmp, 0, 0, 0, 90, {}, Copy::NotAsked},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CPicture picture;
    ShowInView(picture, image.get(), 320, 200, c.crop, c.rotation, 0.2f);
    picture.m_brightness = c.brightness;
    picture.m_contrast = c.contrast;
    picture.m_saturation = c.saturation;
    Gdiplus::Bitmap shown(320, 200);
    if (c.copy != Copy::NotAsked) DrawView(picture, &shown);
    if (c.copy == Copy::Ready) {
      ASSERT_TRUE(picture.WaitForAdjustedCopy());
    }
    const fs::path ours = m_folder / (std::string("ours-") + c.file);
    const fs::path want = m_folder / (std::string("want-") + c.file);
    // A part small enough is adjusted at once when drawn.
    const bool made = picture.AdjustedCopy() != nullptr;
    int lastPercent = -1;
    bool inOrder = true;
    ASSERT_EQ(picture.SaveAs(ours, [&](int percent) {
      inOrder = inOrder && percent >= lastPercent && percent <= 100;
      lastPercent = percent;
    }), 1);
    WriteInOneDraw(picture, want, c.format);
    EXPECT_TRUE(ReadFileBytes(ours) == ReadFileBytes(want)) << "the saved bytes differ";
    EXPECT_TRUE(inOrder) << "the waiting hears a growing percentage";
    if ((c.brightness || c.contrast || c.saturation) && !made) {
      EXPECT_EQ(lastPercent, 100) << "a save that adjusts says when it is done";
    }
  }
}

// The teacher lets go of a slider while the copy of an earlier position is being made: the
// save writes the last position, not the one under way.
TEST_F(PictureModel, ASliderReleasedWhileTheCopyIsMadeSavesTheLastPosition) {
  auto image = Load(WriteSmooth(m_folder / "smooth.png", 2400, 1600));
  CPicture picture;
  ShowInView(picture, image.get(), 320, 200, {}, 90, 0.15f);
  Gdiplus::Bitmap shown(320, 200);
  picture.m_brightness = 20;
  DrawView(picture, &shown);
  // Past the rest the worker waits for: the copy of brightness 20 is being made.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  picture.m_brightness = 45;
  picture.m_saturation = -30;
  DrawView(picture, &shown);
  const fs::path ours = m_folder / "ours.png";
  const fs::path want = m_folder / "want.png";
  ASSERT_EQ(picture.SaveAs(ours), 1);
  WriteInOneDraw(picture, want, Gdiplus::ImageFormat::Png);
  EXPECT_TRUE(ReadFileBytes(ours) == ReadFileBytes(want)) << "the saved bytes differ";
  ASSERT_NE(picture.AdjustedCopy(), nullptr) << "the save made the last position's copy, which the view keeps";
}

// The view's own copy of the picture is made once for where the picture lies; the moves of the
// sliders after it only adjust it, and each shows what the whole adjusted picture scaled into
// the view shows. Back at no adjustment the view shows the picture as it was.
TEST_F(PictureModel, TheViewsCopyFollowsTheSlidersAndTheirResetShowsTheOriginal) {
  auto image = Load(WriteSmooth(m_folder / "smooth.png", 1500, 1000));
  struct Case {
    const char* name;
    float scale;
    int rotation;
    RECT crop;
  } const kCases[] = {
      {"fitted", 0.21f, 0, {}},
      {"zoomed in", 1.6f, 0, {}},
      {"turned right", 0.3f, 90, {}},
      {"turned left", 0.5f, 270, {}},
      {"upside down", 0.7f, 180, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CPicture picture;
    ShowInView(picture, image.get(), 320, 200, c.crop, c.rotation, c.scale);
    Gdiplus::Bitmap original(320, 200);
    DrawView(picture, &original);
    picture.PrepareAdjusting();
    Gdiplus::Bitmap shown(320, 200);
    Gdiplus::Bitmap expected(320, 200);
    for (int step = 1; step <= 12; ++step) {
      SCOPED_TRACE(step);
      picture.m_brightness = step * 4;
      picture.m_contrast = step % 3 ? 0 : step * 3;
      picture.m_saturation = -step * 6;
      DrawView(picture, &shown);
      ASSERT_EQ(picture.AdjustedCopy(), nullptr) << "a move does not wait for the whole photo";
      DrawFromWholeAdjustedSource(picture, &expected);
      EXPECT_EQ(DifferingPixels(shown, expected, 1), 0);
    }
    picture.m_brightness = picture.m_contrast = picture.m_saturation = 0;
    DrawView(picture, &shown);
    EXPECT_EQ(DifferingPixels(shown, original, 0), 0) << "the reset shows the picture untouched";
  }
}

}  // namespace
