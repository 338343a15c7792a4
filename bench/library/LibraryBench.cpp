// Speed of the recorded-video list over a folder of 1000 two-second recordings and 10 broken
// files: time to the first painted entries, to all listed, to every thumbnail with an empty
// cache (cold) and again with the cache filled (warm), and the longest stall of the UI thread
// (how late a 10 ms timer fires at worst). Beside it, the reference: the ffmpeg and ffprobe
// programs making the same first-frame pictures and durations file by file. Prints
// milliseconds, the cold ratio to the reference and the targets (first paint <= 200 ms, all
// listed <= 1 s, warm <= 2 s, stall <= 50 ms, cold <= 1.0 x the reference).
//
// Arguments: [recordings] (default 1000) [noref] (skips the reference, for profiling our side).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "core/MediaFileNames.h"
#include "library/FileListHost.h"
#include "library/lists/ListCtrlLocalFile.h"
#include "media/Tramino.h"
#include "platform/base/Tick.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class Host : public FileListHost {
 public:
  ZBSkinLoader* GetSkin() override { return skin; }
  std::string GetSkinText(const std::string& key) override { return skin ? skin->GetString(key) : key; }
  bool IsRecordingOrPaused() override { return false; }
  int ShowMessageBox(const std::string&, UINT) override { return IDNO; }
  void SetMainShortcutsSuspended(bool) override {}
  void DeleteMaterialRecord(int, BOOL) override {}
  ZBSkinLoader* skin = nullptr;
};

class List : public CListCtrlLocalFile {
 public:
  BOOL DrawIconView(CDC* dc) override {
    const BOOL drawn = CListCtrlLocalFile::DrawIconView(dc);
    if (!m_items.empty() && !firstPaint) firstPaint = Clock::now();
    return drawn;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_FILELIST_SCANDONE) ++scansDone;
    return CListCtrlLocalFile::WindowProc(message, wParam, lParam);
  }
  bool AllThumbnails() const {
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
      if (!CellThumbnail(i)) return false;
    }
    return !m_items.empty();
  }
  std::optional<Clock::time_point> firstPaint;
  int scansDone = 0;
};

// Fires every 10 ms and keeps the worst lateness.
class Ticker : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER) {
      const auto now = Clock::now();
      if (last) worst = std::max(worst, Ms(now - *last) - 10.0);
      last = now;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::optional<Clock::time_point> last;
  double worst = 0;
};

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

struct Pass {
  double firstPaint = 0, listed = 0, thumbnails = 0, stall = 0;
};

Pass Measure(List& list, Ticker& ticker, const std::string& folder, bool rescan) {
  Pass pass;
  list.firstPaint.reset();
  ticker.last.reset();
  ticker.worst = 0;
  const int before = list.scansDone;
  const auto start = Clock::now();
  if (rescan) {
    list.Refresh(nullptr, std::string());
  } else {
    list.SetFolder(folder);
  }
  ui::WaitFor([&] { return list.scansDone > before; }, 600000);
  pass.listed = Ms(Clock::now() - start);
  ui::WaitFor([&] { return list.AllThumbnails() && list.PendingThumbnails() == 0; }, 1800000);
  pass.thumbnails = Ms(Clock::now() - start);
  ui::ProcessMessages();
  pass.firstPaint = list.firstPaint ? Ms(*list.firstPaint - start) : -1;
  pass.stall = ticker.worst;
  return pass;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  const bool withReference = !(argc > 2 && std::string(argv[2]) == "noref");
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path root = fs::temp_directory_path() / ("bench-library-" + std::to_string(getpid()));
  setenv("HOME", root.c_str(), 1);  // the cache folder lands in a Documents folder of our own
  fs::create_directories(root / "Documents");
  const fs::path folder = root / "Video";
  fs::create_directories(folder);
  const fs::path source = root / "source.mp4";
  if (!Run("ffmpeg -nostdin -y -f lavfi -i testsrc=duration=2:size=1280x720:rate=25,noise=alls=20:allf=t "
           "-pix_fmt yuv420p -c:v libx264 -preset ultrafast '" + source.string() + "'")) {
    std::fprintf(stderr, "ffmpeg could not make the recording\n");
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "lesson-%04d.mp4", i);
    fs::copy_file(source, folder / name);
  }
  std::mt19937 random(7);
  for (int i = 0; i < 10; ++i) {
    std::string bytes(200000, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    std::ofstream(folder / ("broken-" + std::to_string(i) + ".mp4"), std::ios::binary) << bytes;
  }

  // The reference: one ffmpeg and one ffprobe per file, as a script would make them.
  const fs::path referenceOut = root / "reference";
  fs::create_directories(referenceOut);
  const auto referenceStart = Clock::now();
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!withReference) break;
    const std::string in = "'" + entry.path().string() + "'";
    Run("ffmpeg -nostdin -y -i " + in + " -frames:v 1 -vf scale=128:-2 '" +
        (referenceOut / (entry.path().stem().string() + ".jpg")).string() + "'");
    Run("ffprobe -v error -show_entries format=duration -of csv=p=0 " + in);
  }
  const double reference = Ms(Clock::now() - referenceStart);

  ui::EnsureUiRuntime();
  Tramino_InitLib();
  ZBSkinLoader skin;
  if (!skin.LoadFromResource(AfxGetInstanceHandle(), 129)) {
    std::fprintf(stderr, "no skin\n");
    return 1;
  }
  Host host;
  host.skin = &skin;
  SetFileListHost(&host);
  CWnd parent;
  parent.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 900), nullptr, 0);
  Ticker ticker;
  ticker.CreateEx(0, nullptr, "ticker", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
  ticker.SetTimer(1, 10);
  {
    List list;
    list.MinSizeFilter = TRUE;
    list.Create(&parent, 100);
    list.SetViewMode(CPJListCtrl::kIconView);
    list.MoveWindow(0, 0, 300, 900);
    list.ShowWindow(SW_SHOW);
    list.SetFilter(FILE_LIST_FILTER());
    const Pass cold = Measure(list, ticker, folder.string(), false);
    const Pass warm = Measure(list, ticker, folder.string(), true);
    std::printf("library list, %d recordings + 10 broken files\n", count);
    std::printf("  first painted entries  %8.1f ms  (target <= 200)\n", cold.firstPaint);
    std::printf("  all listed             %8.1f ms  (target <= 1000)\n", cold.listed);
    std::printf("  thumbnails cold        %8.1f ms  reference %8.1f ms  ratio %.2f (target <= 1.0)\n",
                cold.thumbnails, reference, cold.thumbnails / reference);
    std::printf("  thumbnails warm        %8.1f ms  (target <= 2000)\n", warm.thumbnails);
    std::printf("  longest UI stall       %8.1f ms cold, %.1f ms warm  (target <= 50)\n", cold.stall, warm.stall);
    list.DestroyWindow();
  }
  ticker.DestroyWindow();
  parent.DestroyWindow();
  ui::ProcessMessages();
  SetFileListHost(nullptr);
  std::error_code error;
  fs::remove_all(root, error);
  return 0;
}
