// Speed of the picture editor on a 6000 x 4000 JPEG: open, turn 90 degrees, brightness 30,
// saturation -20 and save, beside ImageMagick's convert doing the same in one command
// (`convert in.jpg -rotate 90 -modulate 130,80 out.jpg`); the best of three rounds of each, wall
// time and the ratio (target <= 1.5 x). Then one redraw of a 1600 x 900 view while panning over
// the photo at the zoom that fits it (clear, draw with the colour matrix), the median of 60
// steps and its share of a 60 Hz frame (target <= 16 ms), beside panning over the whole photo
// adjusted once.
//
// Then, on a 6000 x 4000 and a 12000 x 8000 photo fitted into the 1600 x 900 view, the
// slider-to-screen time of each colour slider (brightness, contrast, saturation): from a
// slider's move to the view's back buffer copied to the screen, 30 moves a slider, the median
// and the slowest (targets <= 16 ms and <= 33 ms), beside the time adjusting the whole photo
// takes, which a move cost before the view kept its own copy; also how long the view's copy
// takes when the colour pop-up opens, and how long after the last move the adjusted photo is
// ready behind the view. Then the first redraw after a quarter turn and after a crop.
//
// Arguments: [convert program] (default /usr/bin/convert: ImageMagick, apt-get install imagemagick).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/pictures/Picture.h"
#include "platform/sys/ChildProcess.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ZBImage.h"

namespace {

namespace fs = std::filesystem;
namespace sys = platform::sys;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool Run(const std::vector<std::string>& argv) {
  auto child = sys::ChildProcess::Start(argv, {sys::ChildOutput::Discard, sys::ChildInput::Null, {}});
  if (!child) return false;
  child->Wait(INFINITE);
  return child->ExitCode().value_or(-1) == 0;
}

// Open, turn, adjust and save as the editor does it; false when any step failed.
bool EditWithOurs(const fs::path& in, const fs::path& out) {
  ZBImage image;
  if (!image.LoadFromFile(in)) return false;
  CPicture picture;
  picture.SetImage(&image);
  picture.m_rotation = 90;
  picture.m_brightness = 30;
  picture.m_saturation = -20;
  picture.SetViewRect(0, 0, 1600, 900);
  return picture.SaveAs(out) == 1;
}

template <typename F>
double BestOfThree(F&& round) {
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    if (!round()) return -1;
    best = std::min(best, Ms(Clock::now() - start));
  }
  return best;
}


struct Times {
  double median = 0;
  double slowest = 0;
};

Times Summary(std::vector<double> steps) {
  std::sort(steps.begin(), steps.end());
  return {steps[steps.size() / 2], steps.back()};
}

// The view's redraw as the editor's control does it (clear the premultiplied back buffer, draw
// the picture), then the back buffer copied to the screen.
void Redraw(const CPicture& picture, Gdiplus::Bitmap& back, Gdiplus::Bitmap& screen) {
  {
    Gdiplus::Graphics g(&back);
    g.Clear(Gdiplus::Color(255, 0x22, 0x22, 0x22));
    picture.Draw(&g);
  }
  Gdiplus::Graphics s(&screen);
  s.DrawImage(&back, 0, 0);
}

// The whole photo through the picture's colour matrix, as every move cost while the view drew
// from the adjusted photo.
double AdjustWhole(const CPicture& picture, ZBImage& image) {
  const auto start = Clock::now();
  const int width = static_cast<int>(image.GetWidth());
  const int height = static_cast<int>(image.GetHeight());
  Gdiplus::Bitmap adjusted(width, height);
  Gdiplus::Graphics g(&adjusted);
  g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  Gdiplus::ImageAttributes attributes;
  picture.BuildColorMatrix(&attributes);
  g.DrawImage(image.GetBitmap(), Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height)),
              0, 0, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height), Gdiplus::UnitPixel,
              &attributes);
  return Ms(Clock::now() - start);
}

// The slider rows of one photo; false when a target is missed.
bool SliderRows(const fs::path& photo, const char* size) {
  constexpr double kFrame = 1000.0 / 60.0;
  ZBImage image;
  if (!image.LoadFromFile(photo)) return false;
  CPicture picture;
  picture.SetImage(&image);
  picture.SetViewRect(0, 0, 1600, 900);
  picture.m_scale = std::min(1600.0f / static_cast<float>(image.GetWidth()), 900.0f / static_cast<float>(image.GetHeight()));
  picture.Recalc();
  Gdiplus::Bitmap back(1600, 900, Gdiplus::PixelFormat32bppPARGB);
  // Premultiplied, as a window's surface is.
  Gdiplus::Bitmap screen(1600, 900, Gdiplus::PixelFormat32bppPARGB);
  Redraw(picture, back, screen);
  // The colour pop-up opens: the view's copy is made behind it while the teacher reaches for a
  // slider.
  const auto prepareStart = Clock::now();
  picture.PrepareAdjusting();
  const double prepareCall = Ms(Clock::now() - prepareStart);
  picture.m_brightness = 1;
  {
    Gdiplus::Graphics g(&back);
    picture.Draw(&g);  // waits for the copy
  }
  const double prepared = Ms(Clock::now() - prepareStart);
  picture.m_brightness = 0;
  std::printf("%s photo in a 1600x900 view: the view's copy made in %.1f ms when the colour pop-up opens "
              "(the pop-up waits %.1f ms of it)\n", size, prepared, prepareCall);
  struct Slider {
    const char* name;
    int CPicture::*field;
    int from;
  } const kSliders[] = {{"brightness", &CPicture::m_brightness, 10},
                        {"contrast", &CPicture::m_contrast, 5},
                        {"saturation", &CPicture::m_saturation, -10}};
  bool met = true;
  for (const Slider& slider : kSliders) {
    std::vector<double> steps;
    for (int i = 0; i < 30; ++i) {
      const auto start = Clock::now();
      picture.*slider.field = slider.from + (slider.from > 0 ? i : -i);
      Redraw(picture, back, screen);
      steps.push_back(Ms(Clock::now() - start));
    }
    const Times times = Summary(steps);
    const double whole = AdjustWhole(picture, image);
    std::printf("  %-10s slider to screen: median %5.1f ms, slowest %5.1f ms (targets <= 16 and <= 33 ms); "
                "adjusting the whole photo %7.1f ms (ratio %.4f)\n",
                slider.name, times.median, times.slowest, whole, times.median / whole);
    met = met && times.median <= kFrame && times.slowest <= 2 * kFrame;
  }
  const auto landStart = Clock::now();
  if (!picture.WaitForAdjustedCopy()) {
    std::fprintf(stderr, "the adjusted copy was not made\n");
    return false;
  }
  std::printf("  the adjusted photo of the last move ready %.1f ms after it (behind the view, once the slider rests)\n",
              Ms(Clock::now() - landStart));
  // A quarter turn and a crop with the colours adjusted: the first redraw after each.
  auto first = Clock::now();
  picture.m_rotation = 90;
  picture.m_moved = 1;
  picture.Recalc();
  Redraw(picture, back, screen);
  const double turned = Ms(Clock::now() - first);
  first = Clock::now();
  picture.Crop({0, 0, 1600, 900}, {500, 200, 1100, 700});
  Redraw(picture, back, screen);
  const double cropped = Ms(Clock::now() - first);
  first = Clock::now();
  picture.m_saturation = -25;
  Redraw(picture, back, screen);
  const double croppedSlider = Ms(Clock::now() - first);
  std::printf("  first redraw after a quarter turn %.1f ms, after a crop %.1f ms, a slider's move after the crop %.1f ms\n",
              turned, cropped, croppedSlider);
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string convert = argc > 1 ? argv[1] : "/usr/bin/convert";
  if (!fs::exists(convert)) {
    std::fprintf(stderr, "ImageMagick's convert is needed: apt-get install imagemagick\n");
    return 1;
  }
  platform::ui::testing::EnsureUiRuntime();
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path() / ("bench-picture-" + std::to_string(::getpid()));
  fs::create_directories(folder, ec);
  const fs::path in = folder / "in.jpg";
  std::printf("making a 6000x4000 JPEG...\n");
  if (!Run({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=6000x4000", "-frames:v", "1",
            "-q:v", "3", "-y", in.string()})) {
    std::fprintf(stderr, "ffmpeg could not make the picture\n");
    return 1;
  }

  const double ours = BestOfThree([&] { return EditWithOurs(in, folder / "ours.jpg"); });
  const double reference = BestOfThree([&] {
    return Run({convert, in.string(), "-rotate", "90", "-modulate", "130,80", (folder / "reference.jpg").string()});
  });
  if (ours < 0 || reference < 0) {
    std::fprintf(stderr, "%s failed\n", ours < 0 ? "the editor's save" : "convert");
    return 1;
  }
  std::printf("open, turn 90, brightness 30, saturation -20, save 6000x4000 JPEG (best of 3):\n");
  std::printf("  ours %8.1f ms\n  convert %5.1f ms\n  ratio %.2f x (target <= 1.5)\n", ours, reference,
              ours / reference);

  // Panning: the view's redraw as the editor's control does it for each mouse move.
  ZBImage image;
  if (!image.LoadFromFile(in)) return 1;
  CPicture picture;
  picture.SetImage(&image);
  picture.m_brightness = 30;
  picture.m_saturation = -20;
  picture.m_scale = 0.3f;
  picture.SetViewRect(0, 0, 1600, 900);
  picture.Pan(0, 0);
  Gdiplus::Bitmap back(1600, 900);
  {
    // The teacher pans once the sliders have rested: over the adjusted copy the worker made.
    Gdiplus::Graphics g(&back);
    picture.Draw(&g);
    if (!picture.WaitForAdjustedCopy()) {
      std::fprintf(stderr, "the adjusted copy was not made\n");
      return 1;
    }
  }
  std::vector<double> steps;
  for (int i = 0; i < 60; ++i) {
    const auto start = Clock::now();
    picture.Pan(i < 30 ? 8.0f : -8.0f, 3.0f);
    picture.UpdateCorners();
    Gdiplus::Graphics g(&back);
    g.Clear(Gdiplus::Color(255, 64, 64, 64));
    picture.Draw(&g);
    steps.push_back(Ms(Clock::now() - start));
  }
  std::sort(steps.begin(), steps.end());
  const double median = steps[steps.size() / 2];
  std::printf("one redraw of a 1600x900 view while panning (median of 60, worst %.1f ms):\n", steps.back());
  std::printf("  %.1f ms = %.2f of a 60 Hz frame (target <= 16 ms)\n", median, median / (1000.0 / 60.0));
  // The reference: the whole photo adjusted once after each move, then the view scaled from
  // that copy while panning, as the editor drew before.
  const auto wholeStart = Clock::now();
  const int width = static_cast<int>(image.GetWidth());
  const int height = static_cast<int>(image.GetHeight());
  Gdiplus::Bitmap adjusted(width, height);
  {
    Gdiplus::Graphics g(&adjusted);
    g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    Gdiplus::ImageAttributes attributes;
    picture.BuildColorMatrix(&attributes);
    g.DrawImage(image.GetBitmap(), Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height)),
                0, 0, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height), Gdiplus::UnitPixel,
                &attributes);
  }
  const double whole = Ms(Clock::now() - wholeStart);
  steps.clear();
  for (int i = 0; i < 60; ++i) {
    const auto start = Clock::now();
    picture.Pan(i < 30 ? 8.0f : -8.0f, 3.0f);
    picture.UpdateCorners();
    Gdiplus::Graphics g(&back);
    g.Clear(Gdiplus::Color(255, 64, 64, 64));
    g.DrawImage(&adjusted,
                Gdiplus::RectF(picture.m_originX, picture.m_originY, static_cast<Gdiplus::REAL>(picture.m_scaledWidth),
                               static_cast<Gdiplus::REAL>(picture.m_scaledHeight)),
                0, 0, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height), Gdiplus::UnitPixel);
    steps.push_back(Ms(Clock::now() - start));
  }
  std::sort(steps.begin(), steps.end());
  const double copyPanning = steps[steps.size() / 2];
  std::printf("reference, adjusting the whole photo once: %.1f ms\n", whole);
  std::printf("reference, panning over the adjusted copy: %.1f ms (panning ratio %.2f)\n", copyPanning,
              median / copyPanning);
  const bool fast = SliderRows(in, "6000x4000");
  fs::remove(in, ec);
  const fs::path huge = folder / "huge.jpg";
  std::printf("making a 12000x8000 JPEG...\n");
  if (!Run({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=12000x8000", "-frames:v", "1",
            "-q:v", "3", "-y", huge.string()})) {
    std::fprintf(stderr, "ffmpeg could not make the picture\n");
    return 1;
  }
  const bool hugeFast = SliderRows(huge, "12000x8000");
  fs::remove_all(folder, ec);
  return fast && hugeFast ? 0 : 1;
}
