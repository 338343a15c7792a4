// Speed of the picture editor on a 6000 x 4000 JPEG: open, turn 90 degrees, brightness 30,
// saturation -20 and save, beside ImageMagick's convert doing the same in one command
// (`convert in.jpg -rotate 90 -modulate 130,80 out.jpg`); the best of three rounds of each, wall
// time and the ratio (target <= 1.5 x). Then one redraw of a 1600 x 900 view while panning over
// the photo at the zoom that fits it (clear, draw with the colour matrix), the median of 60
// steps and its share of a 60 Hz frame (target <= 16 ms), and the same for the first redraw
// after a colour slider moves (brightness and saturation by turns, the median of 40 moves),
// which draws through the colour matrix while the adjusted copy is made on a worker, and
// how long after the last move that copy is ready. Beside them, the way the editor drew before: the whole photo adjusted once per move, then
// the view scaled from that copy while panning; the ratios of ours to those.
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

#include "library/Picture.h"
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
  // A colour slider's move: the first redraw with the new adjustment, for each step of the
  // slider as the colour pop-up sends them.
  steps.clear();
  for (int i = 0; i < 40; ++i) {
    const auto start = Clock::now();
    if (i % 2) {
      picture.m_brightness = 31 + i / 2;
    } else {
      picture.m_saturation = -21 - i / 2;
    }
    Gdiplus::Graphics g(&back);
    g.Clear(Gdiplus::Color(255, 64, 64, 64));
    picture.Draw(&g);
    steps.push_back(Ms(Clock::now() - start));
  }
  std::sort(steps.begin(), steps.end());
  const double sliding = steps[steps.size() / 2];
  std::printf("the first redraw of a 1600x900 view after a slider's move (median of 40, worst %.1f ms):\n",
              steps.back());
  std::printf("  %.1f ms = %.2f of a 60 Hz frame (target <= 16 ms)\n", sliding, sliding / (1000.0 / 60.0));
  // Meanwhile the worker makes the copy for the last move, once the slider rests.
  const auto landStart = Clock::now();
  if (!picture.WaitForAdjustedCopy()) {
    std::fprintf(stderr, "the adjusted copy was not made\n");
    return 1;
  }
  std::printf("the adjusted copy of the last move ready %.1f ms after it (on the worker, once the slider rests)\n",
              Ms(Clock::now() - landStart));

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
  std::printf("reference, adjusting the whole photo once: %.1f ms (slider move ratio %.3f)\n", whole, sliding / whole);
  std::printf("reference, panning over the adjusted copy: %.1f ms (panning ratio %.2f)\n", copyPanning,
              median / copyPanning);
  fs::remove_all(folder, ec);
  return 0;
}
