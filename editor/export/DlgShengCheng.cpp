/*
 * Builds the generate dialog in code, turns its selections into one export job, runs that job
 * modally and moves the finished video to its final name. A format change or a newly browsed
 * folder goes through UpdateFormat, which checks the folder and rewrites the proposed file name.
 * OnOK checks the input, lets the engine write to a part file, and hands a readable result to
 * PlaceOutput. The export, the message boxes and the end dialog are reached through function
 * members that the constructor fills, so they can be swapped before the dialog runs. The combo box
 * indexes tie the controls to the constant tables, so entries and tables must keep the same order.
 */
#include "editor/export/DlgShengCheng.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/DialogTemplateIds.h"
#include "core/Log.h"
#include "core/MediaFileNames.h"
#include "editor/EditorSkin.h"
#include "editor/export/DlgExportEnd.h"
#include "editor/export/DlgExportProgress.h"
#include "media/Tramino.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/Tick.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/shell/BrowseForFolder.h"
#include "skin/SkinText.h"
#include "skin/frame/SkinnedMessageBox.h"
#include "skin/parse/ZBSkinLoader.h"

namespace fs = std::filesystem;

namespace {

// Both format tables are indexed by the format combo box, so their order must match the entries
// added in OnInitDialog. Index 1 is avi in the list, ".avi" here and container 0 below.
constexpr const char* kExtensions[] = {".mp4", ".avi", ".flv", ".wmv"};
constexpr int kContainers[] = {1, 0, 2, 3};
// Width and height are read with the same resolution index: index 2 gives 1280 and 720. Index 0 is
// the "same" entry and yields -1 in these tables and in kRates.
constexpr int kWidths[] = {-1, 720, 1280, 1920};
constexpr int kHeights[] = {-1, 480, 720, 1080};
constexpr int kRates[] = {-1, 15, 25, 30};
constexpr RECT kOkRect{290, 380, 390, 410};
constexpr RECT kCancelRect{400, 380, 500, 410};

// The skin's "%s" and "%d" texts take their value as text: a skin text is never a format.
std::string WithValue(std::string text, const char* placeholder, const std::string& value) {
  // Only the first placeholder is replaced, and the 2 is the length of "%s" or "%d". A text
  // without the placeholder comes back unchanged, so a skin text that lacks it loses the value but
  // does no harm.
  if (const size_t at = text.find(placeholder); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

std::string WithName(std::string text, const std::string& name) { return WithValue(std::move(text), "%s", name); }

bool IsFolder(const std::string& path) {
  // The error_code overload reports an unreachable path as "not a folder" instead of throwing into
  // the message handlers.
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

// An index outside 0 to 3, such as the -1 of an empty combo box selection, falls back to mp4, as
// it does in ExtensionOfFormat.
int CDlgShengCheng::ContainerOfFormat(int format) { return format >= 0 && format < 4 ? kContainers[format] : 1; }

const char* CDlgShengCheng::ExtensionOfFormat(int format) {
  return format >= 0 && format < 4 ? kExtensions[format] : kExtensions[0];
}

std::string CDlgShengCheng::CheckFileName(const std::string& name, int format) {
  // This length check must come first: with fewer than four characters, size() - 4 below would
  // wrap around and substr would throw. For format 0, "a.MP4" passes because its last four
  // characters are lowered before the comparison.
  if (name.size() <= 3) return "str_filename_fail";
  if (AsciiLower(name.substr(name.size() - 4)) != ExtensionOfFormat(format)) return "str_filenameext_fail";
  return {};
}

std::string CDlgShengCheng::DefaultFolder() { return MakeOutputPath({}, 1, {}).string(); }

CDlgShengCheng::CDlgShengCheng(CWnd* parent, int timelineMs)
    : ZBDialogFrame(GetEditorSkin(), "dlg_shengcheng", RegisterEditorDialogTemplate(DialogTemplateId(kTemplatesOfGenerate, IDD), 600, 430), parent),
      m_timelineMs(timelineMs) {
  m_runExport = [this](const Job& job) {
    CDlgExportProgress progress(this);
    progress.SetGenerateJob(job.output, job.container, job.width, job.height, job.fps, job.quality, job.bitRate,
                            job.totalMs);
    // The outcome starts as Cancelled, so a cancelled run needs no branch. An end that is neither
    // IDOK nor Cancelled counts as Failed and carries the engine's result.
    ExportOutcome outcome;
    if (progress.DoModal() == IDOK) {
      outcome.kind = ExportOutcome::Kind::Done;
    } else if (progress.GetOutcome() != CDlgExportProgress::Outcome::Cancelled) {
      outcome.kind = ExportOutcome::Kind::Failed;
      outcome.engineResult = progress.GetEngineResult();
    }
    return outcome;
  };
  m_showEnd = [this](const std::string& path) {
    // OnOK calls this after the base class has handled OK, so the end dialog gets this dialog's
    // parent rather than the dialog itself.
    CDlgExportEnd end(path, GetParent());
    end.DoModal();
  };
  m_showMessage = [this](const std::string& key) {
    ShowSkinnedMessageBox(m_hWnd, EditorSkinText(key).c_str(), EditorSkinText("str_title_sc").c_str(),
                          key == "str_msg_sel_resolution" ? MB_OK : MB_OK | MB_ICONERROR, GetEditorSkin());
  };
  m_askOverwrite = [this](const std::string& name) {
    return ShowSkinnedMessageBox(m_hWnd, WithName(EditorSkinText("str_msg_file_exist"), name).c_str(),
                                 EditorSkinText("str_title_sc").c_str(), MB_YESNO | MB_ICONQUESTION,
                                 GetEditorSkin()) == IDYES;
  };
  m_showFailure = [this](const std::string& reason) {
    const std::string text = EditorSkinText("str_msg_savefailed") + "\n" + reason;
    ShowSkinnedMessageBox(m_hWnd, text.c_str(), EditorSkinText("str_title_sc").c_str(), MB_OK | MB_ICONERROR,
                          GetEditorSkin());
  };
}

CDlgShengCheng::~CDlgShengCheng() {
  // Destroys the window while the control members still exist; they are destructed right after
  // this body.
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgShengCheng::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  // With a skin loaded and no system caption, the skin's caption takes up the top of the client
  // area, so every control moves down by its height. WS_CAPTION is made of two style bits, hence
  // the comparison with the whole mask. OnPaint computes the same offset, and the two must agree
  // or labels and controls drift apart.
  const int top = IsLoaded() && (GetStyle() & WS_CAPTION) != WS_CAPTION ? m_captionHeight : 0;
  const auto at = [top](int l, int t, int r, int b) { return CRect(l, t + top, r, b + top); };
  HFONT font = EditorSkinFont("common_txt");
  const auto useFont = [font](CWnd& w) {
    if (font) w.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  };
  m_folder.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, at(120, 78, 570, 94), this, IDC_FOLDER);
  // The folder must be filled in before UpdateFormat runs below, which reads it back from this
  // control.
  m_folder.SetWindowText(DefaultFolder());
  useFont(m_folder);
  const DWORD comboStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  // A combo box's height includes its opened list, so the 120 pixels here are mostly the drop-down
  // part.
  m_formats.Create(comboStyle, at(120, 128, 270, 248), this, IDC_FORMAT);
  for (const char* f : {"mp4", "avi", "flv", "wmv"}) m_formats.AddString(f);
  m_resolutions.Create(comboStyle, at(120, 178, 270, 298), this, IDC_RESOLUTION);
  m_rates.Create(comboStyle, at(120, 228, 270, 348), this, IDC_FPS);
  const std::string same = EditorSkinText("str_resoluon_first");
  m_resolutions.AddString(same.c_str());
  for (const char* r : {"720*480", "1280*720", "1920*1080"}) m_resolutions.AddString(r);
  m_rates.AddString(same.c_str());
  for (const char* r : {"15", "25", "30"}) m_rates.AddString(r);
  for (CComboBox* combo : {&m_formats, &m_resolutions, &m_rates}) {
    combo->SetCurSel(0);
    useFont(*combo);
  }
  m_name.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, at(120, 278, 370, 300), this, IDC_NAME);
  useFont(m_name);
  m_slider = std::make_unique<ZBProgressBar>(nullptr, nullptr);
  // If the skin has no such slider, the control stays without a window and m_quality keeps its
  // initial 100.
  if (GetEditorSkin() && m_slider->LoadSkin(GetEditorSkin(), "slider1") &&
      m_slider->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, at(120, 340, 370, 352), this, IDC_QUALITY)) {
    m_slider->SetRange(0, 100, "slider1_1");
    m_slider->ShowThumb(0, "thumb_1", "slider1_1");
    m_slider->SetThumbPos(m_quality, "thumb_1", "slider1_1");
    m_slider->SetPos(m_quality);
  }
  CreateEditorDialogButtons(this, m_btnOk, "str_msg_execute", "Execute",
                            at(kOkRect.left, kOkRect.top, kOkRect.right, kOkRect.bottom), m_btnCancel,
                            at(kCancelRect.left, kCancelRect.top, kCancelRect.right, kCancelRect.bottom));
  SetWindowText(EditorSkinText("str_title_sc"));
  if (IsLoaded()) InvalidateSkin(nullptr);
  // Comes after all controls exist, because it reads the folder and format and writes the name.
  // SetCurSel sends no CBN_SELCHANGE, so without this call the name would start empty.
  UpdateFormat();
  CenterWindow();
  return TRUE;
}

std::string CDlgShengCheng::FolderText() const { return m_folder.m_hWnd ? m_folder.GetWindowText() : std::string(); }

void CDlgShengCheng::Refuse(const std::string& key, CWnd* focus) {
  if (m_showMessage) m_showMessage(key);
  if (focus && focus->m_hWnd) focus->SetFocus();
}

// Replaces whatever name is in the edit box, including one the user typed. m_format changes only
// after both the folder and the selection pass, so a refusal leaves the previous format and name
// in place.
void CDlgShengCheng::UpdateFormat() {
  const std::string folder = FolderText();
  if (!IsFolder(folder)) {
    Refuse("str_msg_output_dir", &m_folder);
    return;
  }
  const int format = m_formats.GetCurSel();
  if (format < 0) {
    Refuse("str_msg_sel_fmt", &m_formats);
    return;
  }
  m_format = format;
  // The format numbers of the name proposal: 0 avi, 1 mp4, 2 flv, 3 wmv.
  m_name.SetWindowText(MakeOutputName(EditorSkinText("str_title_sc"), ContainerOfFormat(format), folder));
}

void CDlgShengCheng::Browse() {
  // An empty result leaves the folder and the proposed name untouched.
  if (auto chosen = BrowseForFolder(m_hWnd, EditorSkinText("str_xzwjj"), FolderText())) {
    m_folder.SetWindowText(*chosen);
    UpdateFormat();
  }
}

BOOL CDlgShengCheng::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_FORMAT && HIWORD(wParam) == CBN_SELCHANGE) {
    UpdateFormat();
    return TRUE;
  }
  return ZBDialogFrame::OnCommand(wParam, lParam);
}

BOOL CDlgShengCheng::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->hwndFrom == m_hWnd && header->code == kBrowseCode) {
    Browse();
    return TRUE;
  }
  if (header && wParam == IDC_QUALITY && (header->code == 3 || header->code == 5)) {
    const auto* notify = reinterpret_cast<const ZBProgressNotify*>(lParam);
    m_quality = std::clamp(notify->pos, 0, 100);
    if (m_slider->m_hWnd) {
      m_slider->SetPos(m_quality);
      m_slider->SetThumbPos(m_quality, "thumb_1", "slider1_1");
    }
    // The quality number is drawn by OnPaint, not by a control, so the dialog must repaint when it
    // changes.
    Invalidate(FALSE);
    return TRUE;
  }
  return ZBDialogFrame::OnNotify(wParam, lParam, result);
}

// Each refusal returns before the base OnOK, so the dialog stays open with the input intact. Once
// the export has run, the base OnOK is reached whatever the outcome, including a cancel.
void CDlgShengCheng::OnOK() {
  const std::string folder = FolderText();
  if (!IsFolder(folder)) return Refuse("str_msg_output_dir", &m_folder);
  Job job;
  job.container = ContainerOfFormat(m_format);
  const int resolution = m_resolutions.GetCurSel();
  if (resolution < 0) return Refuse("str_msg_sel_resolution", &m_formats);
  const int rate = m_rates.GetCurSel();
  if (rate < 0) return Refuse("str_msg_sel_zhenlv", &m_formats);
  job.width = kWidths[resolution];
  job.height = kHeights[resolution];
  job.fps = kRates[rate];
  // The bit rate is -1 only when both resolution and frame rate are left at "same". Choosing
  // 1280*720 with the "same" rate gives width 1280, height 720, fps -1 and bit rate 0.
  job.bitRate = resolution == 0 && rate == 0 ? -1 : 0;
  const std::string name = m_name.GetWindowText();
  if (const std::string refusal = CheckFileName(name, m_format); !refusal.empty()) return Refuse(refusal, nullptr);
  const fs::path final = fs::path(folder) / name;
  // Asked before the export rather than found after it: minutes of work must not end in a
  // name that cannot be taken.
  std::error_code ec;
  // symlink_status looks at the name itself, so a link whose target is gone still counts as taken.
  const bool taken = fs::exists(fs::symlink_status(final, ec));
  // Without an m_askOverwrite handler, a taken name is treated as a "no".
  if (taken && !(m_askOverwrite && m_askOverwrite(name))) {
    if (m_name.m_hWnd) m_name.SetFocus();
    return;
  }
  // The engine writes a hidden file beside the final name, renamed only once the export is
  // done and readable: a failure or cancel never leaves a partial video, nor touches a file
  // that was there before.
  const fs::path part = fs::path(folder) / ("." + final.stem().string() + ".part" + final.extension().string());
  job.output = part.string();
  job.quality = m_quality;
  job.totalMs = m_timelineMs;
  m_lastJob = job;
  const ULONGLONG start = GetTickCount64();
  const ExportOutcome outcome = m_runExport ? m_runExport(job) : ExportOutcome{};
  const std::string elapsed = FormatDurationMs(static_cast<long long>(GetTickCount64() - start));
  int width = 0, height = 0, period = 0, bitRate = 0, duration = 0;
  std::string reason;
  bool done = false;
  if (outcome.kind == ExportOutcome::Kind::Done) {
    // The engine's success is not enough: the part file must also open and report a duration above
    // zero before an existing file is touched.
    if (Tramino_GetFileInfo(part.string().c_str(), &width, &height, &period, &bitRate, &duration) == 1 &&
        duration > 0) {
      // A finished video is never deleted, whatever becomes of its name.
      done = PlaceOutput(part, final, taken, reason);
    } else {
      reason = EditorSkinText("str_msg_gen_unreadable");
      fs::remove(part, ec);
    }
  } else {
    if (outcome.kind == ExportOutcome::Kind::Failed) {
      reason = WithValue(EditorSkinText("str_msg_gen_engine_failed"), "%d", std::to_string(outcome.engineResult));
    }
    // A cancel also ends here, but with an empty reason, so no failure box follows.
    fs::remove(part, ec);
  }
  if (!reason.empty()) Log(kLogError, "          生成失败: %s", reason.c_str());
  Log(kLogInfo, done ? "          生成成功" : "          生成失败");
  Log(kLogInfo, "          生成用时：%s %s", elapsed.c_str(), final.string().c_str());
  ZBDialogFrame::OnOK();
  // PlaceOutput fills the reason only when it returns false, so at most one of the failure box and
  // the end dialog appears.
  if (!reason.empty() && m_showFailure) m_showFailure(reason);
  if (done && m_showEnd) m_showEnd(final.string());
}

// Tries the wanted name first, then a proposed free name, and finally leaves the part file where
// it is. Both fallbacks return false with a reason that names the path where the video can be
// found.
bool CDlgShengCheng::PlaceOutput(const fs::path& part, const fs::path& final, bool replace, std::string& reason) {
  std::error_code ec;
  std::string error;
  // Runs only when the name was taken before the export and the user agreed to replace it.
  if (replace) DeleteMediaFile(final);
  // What the delete leaves (a folder, a file it may not remove) keeps its name.
  if (replace && fs::exists(fs::symlink_status(final, ec))) {
    error = EditorSkinText("str_msg_gen_not_replaced");
  } else if (RenameMediaFile(part, final, error)) {
    return true;
  }
  reason = final.string() + ": " + error;
  // The proposal starts from the wanted name and stays in the same folder.
  const fs::path free = MakeOutputPath(final.filename(), ContainerOfFormat(m_format), final.parent_path());
  std::string keptError;
  const fs::path kept = RenameMediaFile(part, free, keptError) ? free : part;
  reason += "\n" + WithName(EditorSkinText("str_msg_gen_kept"), kept.string());
  return false;
}

void CDlgShengCheng::OnPaint() {
  PAINTSTRUCT ps;
  CDC* dc = BeginPaint(&ps);
  if (!dc) return;
  const int top = IsLoaded() && (GetStyle() & WS_CAPTION) != WS_CAPTION ? m_captionHeight : 0;
  HGDIOBJ old = nullptr;
  if (HFONT font = EditorSkinFont("font_songti12_normal")) old = dc->SelectObject(static_cast<HGDIOBJ>(font));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(255, 255, 255));
  const struct {
    const char* key;
    int y;
  } labels[] = {{"str_xzwjj", 80}, {"str_zhge", 130}, {"str_title_resolution", 180}, {"str_zhenlv", 230},
                {"str_filenameS", 280}, {"str_quality", 340}};
  for (const auto& label : labels) {
    CRect r(10, label.y + top, 90, label.y + 16 + top);
    dc->DrawText(EditorSkinText(label.key), &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // Centred on x = 245, the middle of the slider that spans 120 to 370, and ending just above its
  // top edge at 340.
  CRect value(235, 325 + top, 255, 337 + top);
  dc->DrawText(std::to_string(m_quality), &value, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  // The previous font goes back before EndPaint releases the device context.
  if (old) dc->SelectObject(old);
  EndPaint(&ps);
}
