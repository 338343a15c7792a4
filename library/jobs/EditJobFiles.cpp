#include "library/jobs/EditJobFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/DurationText.h"
#include "core/Log.h"
#include "core/MediaFileNames.h"
#include "core/TextConvert.h"
#include "library/FileListHost.h"
#include "library/LibraryHost.h"
#include "media/Tramino.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/Tick.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/shell/ThumbnailLoader.h"
#include "skin/controls/ZBButton.h"
#include "skin/frame/ZBDialogFrame.h"
#include "skin/controls/ZBProgressBar.h"
#include "skin/parse/ZBSkinLoader.h"

namespace fs = std::filesystem;

namespace {

EditJobRunner* g_runner = nullptr;

constexpr int kJobWidth = 760;
constexpr int kJobHeight = 500;
constexpr int kFormatContainers[] = {1, 0, 2, 3};  // "mp4", "avi", "flv", "wmv"
constexpr int kWidths[] = {-1, 720, 1280, 1920};
constexpr int kHeights[] = {-1, 480, 720, 1080};

std::string FormatWithName(const std::string& key, const std::string& name) {
  std::string format = LibraryText(key);
  const std::size_t at = format.find("%s");
  if (at == std::string::npos) return name + format;
  return format.replace(at, 2, name);
}

std::string PartPathOf(const fs::path& final) {
  return (final.parent_path() / ("." + final.stem().string() + ".part" + final.extension().string())).string();
}

bool ProbesWithDuration(const std::string& path) {
  int width = 0, height = 0, period = 0, bitRate = 0, duration = 0;
  return Tramino_GetFileInfo(path.c_str(), &width, &height, &period, &bitRate, &duration) == 1 && duration > 0;
}

}  // namespace

void SetEditJobRunner(EditJobRunner* runner) { g_runner = runner; }
EditJobRunner* GetEditJobRunner() { return g_runner; }

BOOL ProbeVideoFile(const std::string& path, int* width, int* height, int* frameRate, int* bitRate,
                    int* durationMs) {
  void* instance = nullptr;
  int r = Tramino_GetNewInstance(TRAMINO_EXPORTER, &instance);
  if (r == 0) {
    CClip* clip = nullptr;
    r = Tramino_AddVFile(instance, path.c_str(), 3, 50, &clip, 1, 1, 0);
    int w = 0, h = 0, period = 40, rate = 0;
    if (r == 0) r = Tramino_GetCMediaInfo(instance, clip, &w, &h, &period, &rate);
    if (r == 0) {
      if (width) *width = w;
      if (height) *height = h;
      if (bitRate) *bitRate = rate;
      if (frameRate && period > 0) *frameRate = 1000 / period;
      int ms = 0;
      r = Tramino_GetCfTimes(instance, clip, &ms);
      if (r == 0 && durationMs) *durationMs = ms;
    }
  }
  if (instance) Tramino_FreeInstance(&instance);
  return r == 0;
}

ProbedVideo::ProbedVideo(const std::string& source) : path(source) {
  ProbeVideoFile(path, &width, &height, &fps, &bitRate, &durationMs);
}

EditJobOutput ProbedVideo::SameFormatOutput(int quality, int totalMs) const {
  EditJobOutput out;
  out.container = ContainerOfExtension(path);
  out.fps = fps;
  out.width = width;
  out.height = height;
  out.quality = quality;
  out.bitRate = bitRate;
  out.totalMs = totalMs;
  return out;
}

void SplitDurationMs(int ms, int* hours, int* minutes, int* seconds) {
  *hours = ms / 3600000;
  *minutes = ms % 3600000 / 60000;
  *seconds = ms % 60000 / 1000;
}

int ContainerOfExtension(const std::string& path) {
  const std::string ext = AsciiLower(fs::path(path).extension().string());
  if (ext == ".avi") return 0;
  if (ext == ".flv") return 2;
  if (ext == ".wmv") return 3;
  return 1;
}

int ContainerOfFormatIndex(int index) { return index >= 0 && index < 4 ? kFormatContainers[index] : 1; }

std::string EditJobOutputPath(const std::string& source, const std::string& formatKey, int container,
                              const std::string& folder) {
  // The core takes the stem of what it is given: the extension added here is the one it drops,
  // so "a.b" stays whole.
  const std::string name = FormatWithName(formatKey, fs::path(source).stem().string());
  return MakeOutputPath(fs::path(name + ".x"), container, fs::path(folder)).string();
}

std::string RunEditJobToFile(const std::string& finalPath,
                             const std::function<EditJobOutcome(const std::string& partPath)>& run) {
  const fs::path final(finalPath);
  const std::string part = PartPathOf(final);
  std::error_code ec;
  fs::remove(part, ec);
  EditJobOutcome outcome = run(part);
  std::string written;
  if (outcome == EditJobOutcome::Done && !ProbesWithDuration(part)) outcome = EditJobOutcome::Failed;
  if (outcome == EditJobOutcome::Done) {
    fs::path target = final;
    if (fs::exists(target, ec)) {
      // Another program (or a second job) took the name while this one ran.
      const std::string ext = final.extension().string();
      target = MakeOutputPath(fs::path(final.stem().string() + ext), ContainerOfExtension(finalPath),
                              final.parent_path());
    }
    std::string error;
    if (RenameMediaFile(part, target, error)) {
      written = target.string();
    } else {
      Log(kLogError, "          保存失败: %s", error.c_str());
      outcome = EditJobOutcome::Failed;
    }
  }
  if (written.empty()) fs::remove(part, ec);
  if (outcome == EditJobOutcome::Failed) EditJobError("str_msg_savefailed");
  return written;
}

ZBSkinLoader* EditJobSkin() { return GetFileListHost().GetSkin(); }

HFONT EditJobFont(const char* name) {
  HFONT font = nullptr;
  if (ZBSkinLoader* skin = EditJobSkin(); skin && skin->IsLoaded()) skin->GetFont(name, font);
  return font;
}

UINT RegisterEditJobTemplate(UINT id) {
  if (!FindDialogTemplate(id)) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CLIPCHILDREN | DS_MODALFRAME;
    t.rect = {0, 0, 500, 300};
    RegisterDialogTemplate(id, MapDialogTemplate(std::move(t)));
  }
  return id;
}

void SizeEditJobDialog(ZBDialogFrame* dialog) { dialog->ResizeToFrame(kJobWidth, kJobHeight); }

void CreateEditJobButtons(ZBDialogFrame* dialog, ZBButton& ok, ZBButton& cancel) {
  if (ZBSkinLoader* skin = EditJobSkin(); skin && skin->IsLoaded()) {
    ok.LoadSkin(skin, "button_ok");
    cancel.LoadSkin(skin, "button_cancel");
  }
  // Under everything the forms place down to y 472, at a third and two thirds of the width.
  CRect client;
  dialog->GetClientRect(&client);
  const int third = client.Width() / 3;
  const CRect okRect(third - 50, client.bottom - 46, third + 50, client.bottom - 14);
  const CRect cancelRect(2 * third - 50, client.bottom - 46, 2 * third + 50, client.bottom - 14);
  const std::string okText = LibraryText("str_msg_execute");
  const std::string cancelText = LibraryText("str_msg_cancel");
  ok.Create(okText.empty() ? "Execute" : okText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, okRect, dialog, IDOK);
  cancel.Create(cancelText.empty() ? "Cancel" : cancelText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, cancelRect,
                dialog, IDCANCEL);
}

std::unique_ptr<ZBProgressBar> CreateQualitySlider(CWnd* parent, const RECT& rect, UINT id, int quality) {
  auto slider = std::make_unique<ZBProgressBar>(nullptr, nullptr);
  ZBSkinLoader* skin = EditJobSkin();
  if (skin && slider->LoadSkin(skin, "slider1") &&
      slider->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, id)) {
    slider->SetRange(0, 100, "slider1_1");
    slider->ShowThumb(0, "thumb_1", "slider1_1");
    slider->SetThumbPos(quality, "thumb_1", "slider1_1");
    slider->SetPos(quality);
  }
  return slider;
}

int QualityFromNotify(WPARAM wParam, LPARAM lParam, UINT id, ZBProgressBar* slider) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header || wParam != id || (header->code != ZBProgressNotify::kClick && header->code != ZBProgressNotify::kThumbDrag)) {
    return -1;
  }
  const int quality = std::clamp(reinterpret_cast<const ZBProgressNotify*>(lParam)->pos, 0, 100);
  if (slider && slider->m_hWnd) {
    slider->SetPos(quality);
    slider->SetThumbPos(quality, "thumb_1", "slider1_1");
  }
  return quality;
}

void FillFormatBox(CComboBox& box) {
  for (const char* f : {"mp4", "avi", "flv", "wmv"}) box.AddString(f);
  box.SetCurSel(0);
}

void FillResolutionBox(CComboBox& box, const char* firstKey) {
  box.AddString(LibraryText(firstKey).c_str());
  for (const char* r : {"720*480", "1280*720", "1920*1080"}) box.AddString(r);
  box.SetCurSel(0);
}

void ResolutionOfIndex(int index, int* width, int* height) {
  const int i = index >= 0 && index < 4 ? index : 0;
  *width = kWidths[i];
  *height = kHeights[i];
}

void EditJobError(const std::string& key) { LibraryShowError(LibraryText(key)); }

void EditJobMessage(const std::string& key) { GetFileListHost().ShowMessageBox(LibraryText(key), MB_OK); }

bool EditJobAsk(const std::string& key) {
  return GetFileListHost().ShowMessageBox(LibraryText(key), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void LogEditJobEnd(const char* format, unsigned long long startTick, bool done, const std::string& output) {
  const std::string elapsed = FormatDurationMs(static_cast<long long>(GetTickCount64() - startTick));
  Log(kLogInfo, format, elapsed.c_str(), done ? "成功" : "失败", output.c_str());
}

bool IsExistingFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool IsExistingFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

std::string EditJobOutputFolder() { return MakeOutputPath({}, 1, {}).string(); }

void DrawPixels(CDC* dc, const ThumbnailPixels& pixels, const RECT& rect) {
  if (pixels.IsEmpty()) return;
  Gdiplus::Bitmap bitmap(pixels.width, pixels.height, pixels.width * 4, Gdiplus::PixelFormat32bppARGB,
                         reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels.argb.data())));
  Gdiplus::Graphics graphics(dc->GetSafeHdc());
  graphics.DrawImage(&bitmap, Gdiplus::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}
