/*
 * Tells the user where an exported file was saved and, on confirmation, drops a doubled extension
 * and shows the file in its folder. The painted name is already the shortened one, while m_path
 * holds the name on disk until OnOK has renamed the file. OnOK passes on whichever name is valid
 * after that attempt.
 */
#include "editor/export/DlgExportEnd.h"

#include <filesystem>

#include "core/Log.h"
#include "core/MediaFileNames.h"
#include "editor/EditorSkin.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/shell/FileManager.h"
#include "skin/SkinText.h"
#include "skin/parse/ZBSkinLoader.h"

namespace fs = std::filesystem;

namespace {

// Both places are without the skin's caption; OnInitDialog moves them down by its height where the
// skin draws one.
constexpr RECT kOkRect{104, 128, 204, 156};
constexpr RECT kCancelRect{214, 128, 314, 156};

}  // namespace

std::string CDlgExportEnd::FixDoubleExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = AsciiLower(slash == std::string::npos ? path : path.substr(slash + 1));
  const size_t first = name.find('.');
  const size_t last = name.rfind('.');
  if (first == std::string::npos || first == last) return path;
  if (name.substr(last + 1) != "mp4") return path;
  // Everything between the first and the last dot must be the inner extension, so
  // "my.lesson.avi.mp4" has the middle "lesson.avi" and stays as it is.
  const std::string middle = name.substr(first + 1, last - first - 1);
  if (middle != "avi" && middle != "flv" && middle != "wmv") return path;
  // Cuts ".mp4" from the path as given, which keeps its case: "Lesson.AVI.MP4" becomes
  // "Lesson.AVI".
  return path.substr(0, path.size() - 4);
}

CDlgExportEnd::CDlgExportEnd(std::string path, CWnd* parent)
    : ZBDialogFrame(GetEditorSkin(), "child_export_end_dlg", RegisterEditorDialogTemplate(IDD, 420, 170), parent),
      m_path(std::move(path)) {
  m_showInFolder = [](const std::string& file) { platform::ui::ShowInFileManager(file); };
}

CDlgExportEnd::~CDlgExportEnd() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgExportEnd::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  // The caption would otherwise stand empty above a path that says nothing of what happened.
  SetWindowText(EditorSkinText("str_title_export_end"));
  // WS_CAPTION is made of two style bits, so both are compared; a border alone is no system
  // caption.
  const int top = IsLoaded() && (GetStyle() & WS_CAPTION) != WS_CAPTION ? m_captionHeight : 0;
  CRect ok(kOkRect), cancel(kCancelRect);
  ok.OffsetRect(0, top);
  cancel.OffsetRect(0, top);
  CreateEditorDialogButtons(this, m_btnOk, "str_msg_opendir", "Open folder", ok, m_btnCancel, cancel);
  CenterWindow();
  return TRUE;
}

void CDlgExportEnd::OnPaint() {
  PAINTSTRUCT ps;
  CDC* dc = BeginPaint(&ps);
  if (!dc) return;
  CRect r;
  GetClientRect(&r);
  if (IsLoaded() && (GetStyle() & WS_CAPTION) != WS_CAPTION) r.top += m_captionHeight;
  HFONT font = nullptr;
  HGDIOBJ old = nullptr;
  if (ZBSkinLoader* skin = GetEditorSkin(); skin && skin->GetFont("font_songti12_normal", font) && font) {
    old = dc->SelectObject(static_cast<HGDIOBJ>(font));
  }
  dc->SetBkMode(TRANSPARENT);
  // The frame's own client colour: white text disappears on a light dialog body.
  dc->SetTextColor(IsLoaded() ? GetClientColor() : RGB(255, 255, 255));
  CRect line(r.left + 10, r.top + 30, r.right - 10, r.top + 50);
  dc->DrawText(EditorSkinText("str_save_to"), &line, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  CRect name(r.left + 10, r.top + 60, r.right - 10, r.top + 110);
  // A long path is shortened in its middle, and an ampersand in a name is drawn as it is.
  dc->DrawText(FixDoubleExtension(m_path), &name, DT_CENTER | DT_PATH_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
  if (old) dc->SelectObject(old);
  EndPaint(&ps);
}

void CDlgExportEnd::OnOK() {
  std::error_code ec;
  // With the error code a failed query counts as a missing file instead of throwing.
  if (!fs::exists(m_path, ec)) {
    // Deleted meanwhile: there is nothing to show.
    ZBDialogFrame::OnOK();
    return;
  }
  std::string shown = m_path;
  const std::string renamed = FixDoubleExtension(m_path);
  // FixDoubleExtension returns the path unchanged when there is nothing to drop, so equal names
  // mean no renaming. If renaming fails, the old name stays valid and is the one shown.
  if (!EqualsIgnoringAsciiCase(renamed, m_path)) {
    std::string error;
    // Never over a file that is already there.
    if (RenameMediaFile(m_path, renamed, error)) {
      shown = renamed;
      m_path = renamed;
    } else {
      Log(kLogWarning, "导出    ：文件未能改名为 %s: %s", renamed.c_str(), error.c_str());
    }
  }
  if (m_showInFolder) m_showInFolder(shown);
  ZBDialogFrame::OnOK();
}
