// Page turns in the courseware view: a generated 100-page PDF of slides (text, boxes and curves
// on a coloured ground) shown in a 1920 x 1080 view.
//  - In sequence: Page Down, timed until the new slide is on the view's surface, one turn after
//    another at a quick teacher's pace (300 ms apart); the median and the slowest turn
//    (targets <= 16 ms and <= 50 ms).
//  - 20 jumps to pages nobody prepared (fixed random pages): the page rendered at the view's
//    size, beside `pdftoppm -f N -l N -scale-to-x W -scale-to-y H` of the same page; each
//    jump's ratio ours / pdftoppm (target <= 1.0 x), their median and the largest.
//  - A generated 20-slide .pptx opened in the courseware container: cold (empty cache, the
//    private profile prepared, as courseware mode prepares it on entry) until its first slide
//    is shown, beside a bare `soffice --headless --convert-to pdf` of the same file (target
//    <= 1.1 x), and again from the cache (target <= 200 ms). soffice alone starts in one of two
//    speeds about a second apart, at random, so the cold ratio is taken of the best round of
//    each side; the medians print beside it. Skipped without LibreOffice.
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

#include "courseware/CoursewareHost.h"
#include "courseware/CoursewareSetup.h"
#include "courseware/DocumentView.h"
#include "courseware/OfficeApplication.h"
#include "courseware/OfficeContainer.h"
#include "courseware/PageRenderer.h"
#include "platform/office/OfficeConverter.h"
#include "platform/office/OfficeInstall.h"
#include "platform/sys/ChildProcess.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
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

constexpr int kSlides = 20;
constexpr int kOpenRounds = 5;

// Twenty 16:9 slides, each a title, a list of six points and two shapes, as flat ODF.
std::string SlideDeck() {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
      "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
      "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
      "office:mimetype=\"application/vnd.oasis.opendocument.presentation\">\n<office:styles/>\n"
      "<office:automatic-styles><style:page-layout style:name=\"PM\"><style:page-layout-properties "
      "fo:page-width=\"28cm\" fo:page-height=\"15.75cm\" style:print-orientation=\"landscape\"/>"
      "</style:page-layout></office:automatic-styles>\n<office:master-styles><style:master-page "
      "style:name=\"Default\" style:page-layout-name=\"PM\"/></office:master-styles>\n"
      "<office:body><office:presentation>\n";
  for (int i = 0; i < kSlides; ++i) {
    const std::string n = std::to_string(i + 1);
    s += "<draw:page draw:name=\"s" + n + "\" draw:master-page-name=\"Default\">";
    s += "<draw:frame svg:x=\"1.5cm\" svg:y=\"1cm\" svg:width=\"25cm\" svg:height=\"2.5cm\"><draw:text-box>"
         "<text:p>Lesson " + n + ": forces and motion</text:p></draw:text-box></draw:frame>";
    s += "<draw:frame svg:x=\"1.5cm\" svg:y=\"4cm\" svg:width=\"15cm\" svg:height=\"10cm\"><draw:text-box>";
    for (int line = 0; line < 6; ++line) {
      s += "<text:p>" + n + "." + std::to_string(line + 1) +
           " A body moves in a straight line unless a force acts on it.</text:p>";
    }
    s += "</draw:text-box></draw:frame>";
    s += "<draw:rect svg:x=\"18cm\" svg:y=\"5cm\" svg:width=\"" + std::to_string(3 + i % 4) +
         "cm\" svg:height=\"3cm\"/><draw:ellipse svg:x=\"19cm\" svg:y=\"9.5cm\" svg:width=\"5cm\" "
         "svg:height=\"3cm\"/></draw:page>\n";
  }
  s += "</office:presentation></office:body></office:document>\n";
  return s;
}

class Host : public CoursewareHost {
 public:
  ZBSkinLoader* GetSkin() override { return &skin; }
  void ShowError(const std::string& text) override { std::fprintf(stderr, "courseware: %s\n", text.c_str()); }
  void ShellOpen(const std::string&) override {}
  void SelectMouseTool() override {}
  void AddWarning(const std::string&) override {}
  ZBSkinLoader skin;
};

// soffice converting `source` into `folder` with the profile, the way a script would.
bool SofficeConvert(const platform::office::OfficeInstall& install, const fs::path& profile, const std::string& format,
                    const fs::path& source, const fs::path& folder) {
  return Run({install.soffice.string(), "--headless", "--norestore", "--nolockcheck",
              "-env:UserInstallation=" + platform::office::FileUrl(profile), "--convert-to", format, "--outdir",
              folder.string(), source.string()});
}

// The .pptx rows; false when something failed.
bool OpenPresentation(const fs::path& folder) {
  const auto install = platform::office::FindOfficeInstall();
  if (!install) {
    std::printf("no LibreOffice here: the .pptx rows are skipped\n");
    return true;
  }
  const fs::path flat = folder / "lesson.fodp";
  std::ofstream(flat, std::ios::binary) << SlideDeck();
  // Making the file also fills the reference's profile: its first start is not what is timed.
  const fs::path referenceProfile = folder / "reference-profile";
  if (!SofficeConvert(*install, referenceProfile, "pptx", flat, folder)) {
    std::fprintf(stderr, "soffice could not make the .pptx\n");
    return false;
  }
  const fs::path pptx = folder / "lesson.pptx";

  Host host;
  if (!host.skin.LoadFromResource(AfxGetInstanceHandle(), 129)) return false;
  SetCoursewareHost(&host);
  CoursewareSetup& setup = CoursewareSetup::Get();
  setup.SetInstall(install);
  setup.SetFolders(folder / "cache", folder / "profile");
  fs::create_directories(folder / "cache");
  if (!platform::office::PrepareProfile(folder / "profile", *install)) {
    std::fprintf(stderr, "the private profile could not be prepared\n");
    return false;
  }
  CWnd frame;
  COfficeContainer container;
  if (!frame.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, kWidth, kHeight),
                      nullptr, 0) ||
      !container.Create(&frame, 1003)) {
    return false;
  }
  container.MoveWindow(0, 0, kWidth, kHeight, TRUE);
  container.ShowWindow(SW_SHOW);
  container.RecalcLayout();
  ui::ProcessMessages();
  const auto view = [&] { return container.m_pOfficeApp ? container.m_pOfficeApp->GetView() : nullptr; };
  // Opens the file and waits for its first slide on the surface; -1 when it does not show.
  const auto open = [&]() -> double {
    const auto start = Clock::now();
    if (!container.OpenCourseware(pptx.string())) return -1;
    if (!ui::WaitFor([&] { return view() && view()->GetState() != CDocumentView::State::Converting; }, 240000) ||
        view()->GetState() != CDocumentView::State::Showing || view()->GetPageCount() != kSlides) {
      return -1;
    }
    view()->UpdateWindow();
    return Ms(Clock::now() - start);
  };

  std::vector<double> cold, reference, cached;
  bool ok = true;
  // Alternating rounds, so that a busy moment of the machine falls on both alike.
  for (int round = 0; round < kOpenRounds && ok; ++round) {
    std::error_code ec;
    fs::remove_all(folder / "cache", ec);
    fs::create_directories(folder / "cache");
    const double ours = open();
    const double again = (container.CloseCourseware(), open());
    container.CloseCourseware();
    fs::remove_all(folder / "reference", ec);
    const auto start = Clock::now();
    const bool converted = SofficeConvert(*install, referenceProfile, "pdf", pptx, folder / "reference");
    const double theirs = Ms(Clock::now() - start);
    ok = ours > 0 && again > 0 && converted;
    cold.push_back(ours);
    cached.push_back(again);
    reference.push_back(theirs);
  }
  ui::ProcessMessages();
  container.DestroyWindow();
  frame.DestroyWindow();
  setup.Shutdown();
  SetCoursewareHost(nullptr);
  if (!ok) {
    std::fprintf(stderr, "the .pptx did not open, or soffice failed\n");
    return false;
  }
  const double bestCold = *std::min_element(cold.begin(), cold.end());
  const double bestReference = *std::min_element(reference.begin(), reference.end());
  std::printf("%d-slide .pptx to its first slide shown, %d rounds: cold best %.0f ms (median %.0f), bare soffice "
              "conversion best %.0f ms (median %.0f), ratio %.2f x (target <= 1.1 x; of the medians %.2f x); from "
              "the cache median %.1f ms (target <= 200)\n",
              kSlides, kOpenRounds, bestCold, Median(cold), bestReference, Median(reference), bestCold / bestReference,
              Median(cold) / Median(reference), Median(cached));
  return true;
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
  const bool presented = OpenPresentation(folder);
  fs::remove_all(folder, ec);
  return presented ? 0 : 1;
}
