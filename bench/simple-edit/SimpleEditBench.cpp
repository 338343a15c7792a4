// bench_simple_edit job <headtail|watermark|convert|merge> <work folder>
//   Runs one simple-edit job through its dialog, as the page starts it: the dialog comes up on
//   the files run.sh made in the work folder, its fields are set, Execute is pressed and the
//   registered export runner has the job program write the output into <work>/save/Output.
//   Prints what the dialog handed the runner (key=value lines), so that run.sh can give ffmpeg
//   the same job, and the peak memory of this process and of the job program.
// bench_simple_edit grid [videos] [samples]
//   The simple-edit page over a folder of stand-in videos (1000 by default): the UI thread's
//   time for a page down of the grid and for one keystroke in the search box, each up to the
//   painted cards; the median and the longest of the samples (20 by default), and their ratio
//   to a 60 Hz frame (16 ms). Beside the wall time, the UI thread's own processor time, which
//   other work on a busy machine does not inflate.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "editor/export/EditJobService.h"
#include "library/FileListHost.h"
#include "library/LibraryHost.h"
#include "library/SearchWnd.h"
#include "library/VideoEditWnd.h"
#include "library/jobs/DlgAddVideoHead.h"
#include "library/jobs/DlgAddWaterMark.h"
#include "library/jobs/DlgVideoConvert.h"
#include "library/jobs/DlgVideoMerge.h"
#include "library/jobs/EditJobRunner.h"
#include "library/lists/VideoListCtrl.h"
#include "media/Tramino.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "skin/controls/CPJEdit.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/library/EditJobSupport.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using Clock = std::chrono::steady_clock;
using editjobtest::Scripted;

constexpr double kFrameMs = 1000.0 / 60.0;

// The program's part for the library: the Chinese skin, boxes answered No and written to the
// error output (a refused job must not pass for a measured one).
class Host : public FileListHost, public LibraryHost {
 public:
  Host() {
    loaded = m_loader.LoadFromResource(AfxGetInstanceHandle(), 129);
    CPJEdit::SetSkinLoader(&m_loader);
    SetLibraryHost(this);
    SetFileListHost(this);
  }
  ~Host() override {
    SetFileListHost(nullptr);
    SetLibraryHost(nullptr);
    CPJEdit::SetSkinLoader(nullptr);
  }
  ZBSkinLoader* GetSkin() override { return &m_loader; }
  std::string GetSkinText(const std::string& key) override { return m_loader.GetString(key); }
  bool IsRecordingOrPaused() override { return false; }
  int ShowMessageBox(const std::string& text, UINT) override {
    std::fprintf(stderr, "box: %s\n", text.c_str());
    return IDNO;
  }
  void SetMainShortcutsSuspended(bool) override {}
  void DeleteMaterialRecord(int, BOOL) override {}
  void ShowError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
  void ConfirmCustomRegion(BOOL) override {}
  bool IsPortraitCameraStarting() override { return false; }
  CVideoEditWnd* ShowEditingPages() override { return nullptr; }
  void SetMainViewActive(BOOL) override {}
  void HidePortraitWindow() override {}

  bool loaded = false;

 private:
  ZBSkinLoader m_loader;
};

// Passes every job to the registered export runner and prints what it was given.
class Recorder : public EditJobRunner {
 public:
  explicit Recorder(EditJobRunner& real) : m_real(real) {}
  EditJobOutcome RunTimeline(CWnd* parent, bool merge, const std::vector<EditJobPiece>& pieces,
                             const EditJobOutput& out) override {
    Print(out);
    for (const EditJobPiece& piece : pieces) {
      std::printf("piece=%s %d %d %d\n", piece.picture ? "picture" : "video", piece.startMs, piece.lengthMs,
                  piece.width);
    }
    return m_real.RunTimeline(parent, merge, pieces, out);
  }
  EditJobOutcome RunFiles(CWnd* parent, const std::vector<std::string>& files, const EditJobOutput& out,
                          const EditJobWatermark* mark) override {
    Print(out);
    if (mark) {
      std::printf("mark_center=%.4f %.4f\n", mark->pictureCenterX, mark->pictureCenterY);
      std::printf("mark_box=%ld %ld\n", static_cast<long>(mark->pictureBox.right - mark->pictureBox.left),
                  static_cast<long>(mark->pictureBox.bottom - mark->pictureBox.top));
      std::printf("mark_transparency=%d\n", mark->transparency);
      std::printf("text=%s\n", mark->text.c_str());
      std::printf("text_at=%.4f %.4f\n", mark->textX, mark->textY);
      std::printf("text_height=%ld\n", static_cast<long>(mark->font.lfHeight));
      std::printf("text_face=%s\n", mark->font.lfFaceName);
      std::printf("text_color=%02x%02x%02x\n", GetRValue(mark->color), GetGValue(mark->color),
                  GetBValue(mark->color));
    }
    return m_real.RunFiles(parent, files, out, mark);
  }

 private:
  static void Print(const EditJobOutput& out) {
    std::printf("container=%d\nfps=%d\nsize=%d %d\nquality=%d\nbitrate=%d\ntotal_ms=%d\n", out.container, out.fps,
                out.width, out.height, out.quality, out.bitRate, out.totalMs);
    std::fflush(stdout);
  }
  EditJobRunner& m_real;
};

template <class Dialog>
bool Finish(Dialog& dialog) {
  dialog.DoModal();
  if (!dialog.m_bDone) return false;
  std::printf("output=%s\n", dialog.GetOutput().c_str());
  return true;
}

CComboBox* Combo(CWnd& dialog, int id) { return reinterpret_cast<CComboBox*>(dialog.GetDlgItem(id)); }

bool RunJob(const std::string& job, const fs::path& work) {
  const std::string in = (work / "in.mp4").string();
  if (job == "headtail") {
    Scripted<CDlgAddVideoHead> dialog(
        [&](auto& d) {
          if (!d.UseFile(false, (work / "head.png").string()) || !d.UseFile(true, (work / "tail.mp4").string())) {
            std::fprintf(stderr, "the head or tail was not taken\n");
            return;
          }
          d.SetDlgItemText(CDlgAddVideoHead::IDC_HEAD_SECONDS, "5");
          d.SetDlgItemText(CDlgAddVideoHead::IDC_TAIL_SECONDS, "3");
          d.Press(IDOK);
        },
        nullptr, in);
    return Finish(dialog);
  }
  if (job == "watermark") {
    Scripted<CDlgAddWaterMark> dialog(
        [&](auto& d) {
          if (!d.UsePicture((work / "mark.png").string())) {
            std::fprintf(stderr, "the mark was not taken\n");
            return;
          }
          d.SetTransparency(50);
          d.SetText("微课 Lesson");
          d.Press(IDOK);
        },
        nullptr, in);
    return Finish(dialog);
  }
  if (job == "convert") {
    Scripted<CDlgVideoConvert> dialog(
        [&](auto& d) {
          Combo(d, CDlgVideoConvert::IDC_FORMAT)->SetCurSel(1);      // avi
          Combo(d, CDlgVideoConvert::IDC_RESOLUTION)->SetCurSel(1);  // 720*480
          d.Press(IDOK);
        },
        nullptr, in, "");
    return Finish(dialog);
  }
  if (job == "merge") {
    std::vector<std::string> parts;
    for (const char* name : {"part1.mp4", "part2.mp4", "part3.mp4"}) parts.push_back((work / name).string());
    Scripted<CDlgVideoMerge> dialog([](auto& d) { d.Press(IDOK); }, parts, nullptr);
    return Finish(dialog);
  }
  std::fprintf(stderr, "the job is headtail, watermark, convert or merge\n");
  return false;
}

// The store, the save folder and the cache live in a home of their own under `root`.
bool OpenPrivateStore(const fs::path& root) {
  setenv("HOME", root.c_str(), 1);
  fs::create_directories(root / "Documents");
  fs::create_directories(root / "save" / "Video");
  fs::create_directories(root / "save" / "Output");
  if (!GetSqliteDb().Open()) return false;
  GetSqliteDb().SetConfig(kCfgSavePath, (root / "save").string());
  return true;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Wall and UI-thread processor milliseconds of one event up to its painted result.
struct Sample {
  double wall = 0, cpu = 0;
};
template <class Event>
Sample Time(const Event& event) {
  const auto start = Clock::now();
  const double cpu = ThreadCpuMs();
  event();
  ui::ProcessMessages();
  return {Ms(Clock::now() - start), ThreadCpuMs() - cpu};
}

void Report(const char* what, const std::vector<Sample>& samples) {
  for (const bool cpu : {false, true}) {
    std::vector<double> times;
    for (const Sample& s : samples) times.push_back(cpu ? s.cpu : s.wall);
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double longest = times.back();
    std::printf("%-17s %-4s median %7.2f ms  max %7.2f ms  median/frame %.2f  max/frame %.2f  (target <= 16 ms)\n",
                what, cpu ? "cpu" : "wall", median, longest, median / kFrameMs, longest / kFrameMs);
  }
}

int RunGrid(int count, int samples) {
  const fs::path root = fs::temp_directory_path() / ("bench-simple-edit-grid-" + std::to_string(getpid()));
  if (!OpenPrivateStore(root)) return 1;
  const fs::path video = root / "save" / "Video";
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "lesson-%04d.mp4", i);
    std::ofstream(video / name) << std::string(1024, 'v');
    fs::last_write_time(video / name, now - std::chrono::minutes(i));
  }
  int status = 0;
  {
    Host host;
    if (!host.loaded) return 1;
    CWnd parent;
    CVideoEditWnd pages;
    if (!parent.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1366, 768), nullptr, 0) ||
        !pages.Create(&parent, 11001)) {
      return 1;
    }
    pages.MoveWindow(0, 0, 1366, 768, TRUE);
    pages.ShowWindow(SW_SHOW);
    CMainEditWnd& page = pages.m_mainEditWnd;
    CVideoListCtrl& grid = page.GetGrid();
    const auto loadStart = Clock::now();
    pages.ShowSimpleEditPage((root / "save" / "Video").string() + "|" + (root / "save" / "Output").string());
    ui::WaitFor([&] { return !grid.IsLoading(); }, 60000);
    ui::ProcessMessages();
    std::printf("grid: %zu videos listed in %.1f ms, %d cards a page\n", grid.GetRecordCount(),
                Ms(Clock::now() - loadStart), grid.GetPerPage());
    if (grid.GetRecordCount() != static_cast<size_t>(count)) status = 1;

    // Between samples the thumbnail worker's answers are let in, as a person's pace would.
    const auto settle = [] {
      ui::RunFor(30);
      ui::ProcessMessages();
    };
    std::vector<Sample> pageTimes;
    for (int i = 0; i < samples; ++i) {
      settle();
      const UINT code = (i / 8) % 2 == 0 ? SB_PAGEDOWN : SB_PAGEUP;
      pageTimes.push_back(Time([&] { grid.SendMessage(WM_VSCROLL, code, 0); }));
    }
    // Typing narrows the shown videos a character at a time (about 270, 20, then 1 of 1000); a
    // backspace widens them again.
    CPJEdit* edit = page.GetSearchBar().GetEdit();
    edit->SetFocus();
    settle();
    const std::string typed = "123";
    std::vector<Sample> keyTimes;
    for (int i = 0; i < samples; ++i) {
      settle();
      const int at = i % (2 * static_cast<int>(typed.size()));
      keyTimes.push_back(Time([&] {
        if (at >= static_cast<int>(typed.size())) {
          ui::KeyDown(VK_BACK);
          ui::KeyUp(VK_BACK);
        } else {
          ui::TypeText(typed.substr(static_cast<size_t>(at), 1));
        }
      }));
    }
    std::printf("grid: search text at the end \"%s\", %zu shown\n", grid.GetSearchText().c_str(),
                grid.GetShown().size());
    Report("page change", pageTimes);
    Report("search keystroke", keyTimes);
    parent.DestroyWindow();
    ui::ProcessMessages();
  }
  GetSqliteDb().Close();
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc >= 2 && std::strcmp(argv[1], "grid") == 0) {
    ui::EnsureUiRuntime();
    Tramino_InitLib();  // the cards' thumbnails come from the media engine
    const int status = RunGrid(argc > 2 ? std::atoi(argv[2]) : 1000, argc > 3 ? std::atoi(argv[3]) : 20);
    Tramino_FiniLib();
    return status;
  }
  if (argc < 4 || std::strcmp(argv[1], "job") != 0) {
    std::fprintf(stderr,
                 "usage: bench_simple_edit job <headtail|watermark|convert|merge> <work folder>\n"
                 "       bench_simple_edit grid [videos] [samples]\n");
    return 2;
  }
  const fs::path work = fs::absolute(argv[3]);
  ui::EnsureUiRuntime();
  if (Tramino_InitLib() != TRAMINO_OK || !OpenPrivateStore(work / ("home-" + std::string(argv[2])))) return 1;
  int status = 1;
  {
    Host host;
    InstallEditJobService();
    Recorder recorder(*GetEditJobRunner());
    SetEditJobRunner(&recorder);
    if (host.loaded && RunJob(argv[2], work)) status = 0;
    SetEditJobRunner(nullptr);
    ui::ProcessMessages();
  }
  GetSqliteDb().Close();
  Tramino_FiniLib();
  // The job ran in the job program: the peaks of both processes, for run.sh to show apart.
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  std::printf("ui_peak_kib=%ld\njob_peak_kib=%ld\n", self.ru_maxrss, children.ru_maxrss);
  if (status != 0) std::fprintf(stderr, "the %s job did not finish\n", argv[2]);
  return status;
}
