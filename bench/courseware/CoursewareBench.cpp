// Page turns in the courseware view: a generated 100-page PDF of slides (text, boxes and curves
// on a coloured ground) shown in a 1920 x 1080 view.
//  - In sequence: Page Down, timed until the new slide is on the view's surface, one turn after
//    another at a quick teacher's pace (300 ms apart); the median and the slowest turn
//    (targets <= 16 ms and <= 50 ms).
//  - 20 jumps to pages nobody prepared (fixed random pages): the page rendered at the view's
//    size, beside `pdftoppm -f N -l N -scale-to-x W -scale-to-y H` of the same page; each
//    jump's ratio ours / pdftoppm (target <= 1.0 x), their median and the largest.
// Arguments: [pdftoppm program] (default /usr/bin/pdftoppm: apt-get install poppler-utils).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "courseware/DocumentView.h"
#include "courseware/PageRenderer.h"
#include "platform/sys/ChildProcess.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WinStyles.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/platform/office/MiniPdf.h"

namespace {

namespace fs = std::filesystem;
namespace sys = platform::sys;
namespace ui = platform::ui::testing;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 100;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kJumps = 20;
constexpr int kPaceMs = 300;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// One 16:9 slide of 720 x 405 points: a coloured ground, a title bar, twelve lines of text in
// two faces, boxes and a curve, all different per page.
std::string SlideContent(int page) {
  char buffer[512];
  std::string s;
  const double r = 0.85 + 0.1 * ((page * 7) % 3) / 2, g = 0.88 + 0.1 * ((page * 5) % 4) / 3, b = 0.95;
  std::snprintf(buffer, sizeof buffer, "%.3f %.3f %.3f rg 0 0 720 405 re f\n0.15 0.25 0.55 rg 0 345 720 60 re f\n", r, g,
                b);
  s += buffer;
  std::snprintf(buffer, sizeof buffer, "BT /F2 30 Tf 1 1 1 rg 36 362 Td (Lesson %d: forces and motion) Tj ET\n", page + 1);
  s += buffer;
  for (int line = 0; line < 12; ++line) {
    std::snprintf(buffer, sizeof buffer,
                  "BT /F%d 15 Tf 0.1 0.1 0.1 rg 48 %d Td (%d.%d  A body moves in a straight line unless a force "
                  "acts on it; speed %d m/s.) Tj ET\n",
                  line % 3 == 0 ? 2 : 1, 318 - 22 * line, page + 1, line + 1, (page * 13 + line * 7) % 97);
    s += buffer;
  }
  for (int box = 0; box < 6; ++box) {
    std::snprintf(buffer, sizeof buffer, "%.2f %.2f %.2f rg %d %d 40 30 re f\n", 0.2 + 0.1 * box, 0.5, 0.9 - 0.1 * box,
                  470 + 38 * (box % 6), 40 + (page * 11 + box * 17) % 60);
    s += buffer;
  }
  std::snprintf(buffer, sizeof buffer,
                "0.8 0.1 0.1 RG 3 w 470 150 m %d %d %d %d 690 %d c S\n", 520 + page % 40, 300, 620, 60 + page % 50,
                150 + (page * 3) % 40);
  s += buffer;
  return s;
}

bool WriteSlides(const fs::path& path) {
  std::vector<std::string> objects;
  std::string kids;
  const int first = 5;  // catalog, pages, two fonts, then page and content pairs
  for (int i = 0; i < kPages; ++i) kids += std::to_string(first + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>");
  for (int i = 0; i < kPages; ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 720 405] /Resources << /Font << /F1 3 0 R /F2 4 0 R "
                      ">> >> /Contents " +
                      std::to_string(first + 1 + 2 * i) + " 0 R >>");
    const std::string stream = SlideContent(i);
    objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream");
  }
  std::ofstream out(path, std::ios::binary);
  out << testing_support::PdfOfObjects(objects);
  return static_cast<bool>(out);
}

bool Run(const std::vector<std::string>& argv) {
  auto child = sys::ChildProcess::Start(argv, {sys::ChildOutput::Discard, sys::ChildInput::Null, {}});
  if (!child) return false;
  child->Wait(INFINITE);
  return child->ExitCode().value_or(-1) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string pdftoppm = argc > 1 ? argv[1] : "/usr/bin/pdftoppm";
  if (!fs::exists(pdftoppm)) {
    std::fprintf(stderr, "Poppler's pdftoppm is needed: apt-get install poppler-utils\n");
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ui::EnsureUiRuntime();
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path() / ("bench-courseware-" + std::to_string(::getpid()));
  fs::create_directories(folder, ec);
  const fs::path pdf = folder / "slides.pdf";
  if (!WriteSlides(pdf)) {
    std::fprintf(stderr, "cannot write %s\n", pdf.c_str());
    return 1;
  }

  CWnd frame;
  CDocumentView view;
  if (!frame.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0) ||
      !view.Create(&frame, CRect(0, 0, kWidth, kHeight), 1)) {
    std::fprintf(stderr, "cannot create the view\n");
    return 1;
  }
  view.SetKind(DocumentKind::Slides);
  if (!view.OpenPdf(pdf) || view.GetPageCount() != kPages) {
    std::fprintf(stderr, "the view cannot show %s\n", pdf.c_str());
    return 1;
  }
  view.UpdateWindow();
  const PageKey shown = view.CurrentKey();
  std::printf("%d slides of 720x405 pt in a %dx%d view, pages drawn at %dx%d\n", kPages, kWidth, kHeight, shown.width,
              shown.height);

  // In sequence, as a teacher turns through a lesson.
  std::vector<double> turns;
  for (int page = 1; page < kPages; ++page) {
    ui::RunFor(kPaceMs);
    const auto start = Clock::now();
    view.SendMessage(WM_KEYDOWN, VK_NEXT, 0);
    view.UpdateWindow();
    turns.push_back(Ms(Clock::now() - start));
    if (view.GetPage() != page) {
      std::fprintf(stderr, "Page Down left the view on page %d, not %d\n", view.GetPage(), page);
      return 1;
    }
  }
  std::vector<std::size_t> order(turns.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return turns[a] > turns[b]; });
  std::printf("slowest turns:");
  for (std::size_t i = 0; i < 5 && i < order.size(); ++i) std::printf(" to page %zu %.1f ms;", order[i] + 2, turns[order[i]]);
  std::printf("\n");
  const double median = Median(turns);
  const double slowest = *std::max_element(turns.begin(), turns.end());
  std::printf("Page Down to the new slide on the surface, %zu turns: median %.2f ms (target <= 16), max %.2f ms "
              "(target <= 50)\n",
              turns.size(), median, slowest);

  // Jumps: pages nobody prepared, rendered at the view's size.
  auto renderer = PageRenderer::Open(pdf, nullptr, 0);
  if (!renderer) {
    std::fprintf(stderr, "cannot open %s\n", pdf.c_str());
    return 1;
  }
  // Twenty different pages: none of them is kept from an earlier jump.
  std::vector<int> pages(kPages);
  for (int i = 0; i < kPages; ++i) pages[i] = i;
  std::shuffle(pages.begin(), pages.end(), std::mt19937(31));
  std::vector<double> ratios, ours, theirs;
  for (int jump = 0; jump < kJumps; ++jump) {
    const int page = pages[jump];
    PageKey key = shown;
    key.page = page;
    auto start = Clock::now();
    const bool rendered = (*renderer)->RenderNow(key) != nullptr;
    const double ourMs = Ms(Clock::now() - start);
    const std::string number = std::to_string(page + 1);
    start = Clock::now();
    const bool referenced = Run({pdftoppm, "-f", number, "-l", number, "-scale-to-x", std::to_string(shown.width),
                                 "-scale-to-y", std::to_string(shown.height), pdf.string(), (folder / "ref").string()});
    const double theirMs = Ms(Clock::now() - start);
    if (!rendered || !referenced) {
      std::fprintf(stderr, "page %d: ours %s, pdftoppm %s\n", page + 1, rendered ? "ok" : "failed",
                   referenced ? "ok" : "failed");
      return 1;
    }
    ours.push_back(ourMs);
    theirs.push_back(theirMs);
    ratios.push_back(ourMs / theirMs);
  }
  std::printf("%d jumps: ours median %.2f ms, pdftoppm median %.2f ms; ratio median %.2f x, largest %.2f x "
              "(target <= 1.0 x)\n",
              kJumps, Median(ours), Median(theirs), Median(ratios), *std::max_element(ratios.begin(), ratios.end()));

  renderer->reset();
  view.DestroyWindow();
  frame.DestroyWindow();
  fs::remove_all(folder, ec);
  return 0;
}
