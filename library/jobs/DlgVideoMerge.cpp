#include "library/jobs/DlgVideoMerge.h"

#include "core/Log.h"
#include "library/LibraryHost.h"
#include "library/jobs/EditJobFiles.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/shell/BrowseForFolder.h"
#include "platform/ui/shell/FileDialog.h"

CDlgVideoMerge::CDlgVideoMerge(const std::vector<std::string>& paths, CWnd* parent)
    : CEditJobDlg("child_video_merge_dlg", parent), m_paths(paths) {}

BOOL CDlgVideoMerge::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  InitJobDialog("str_title_video_merge");
  // The places are client coordinates with the skin's caption drawn inside the client area.
  CRect client;
  GetClientRect(&client);
  const auto at = [](int l, int t, int r, int b) { return CRect(l, t, r, b); };
  if (m_list.Create(this)) {
    const CRect place(client.left + 10, client.top + 100, client.right - 10, client.top + 300);
    m_list.MoveWindow(&place, TRUE);
    for (const std::string& path : m_paths) m_list.AddFile(path, 1);
  }
  m_folder.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, at(125, 336, 600, 356), this, IDC_FOLDER);
  m_folder.SetWindowText(EditJobOutputFolder());
  UseJobFont(m_folder);
  const DWORD comboStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  m_formats.Create(comboStyle, at(125, 386, 330, 506), this, IDC_FORMAT);
  FillFormatBox(m_formats);
  m_resolutions.Create(comboStyle, at(460, 386, 710, 506), this, IDC_RESOLUTION);
  FillResolutionBox(m_resolutions, "str_resoluon_first");
  UseJobFont(m_formats);
  UseJobFont(m_resolutions);
  CreateQuality(at(125, 436, 710, 448), IDC_QUALITY);
  if (IsLoaded()) InvalidateSkin(nullptr);
  CenterWindow();
  return TRUE;
}

void CDlgVideoMerge::MoveCheckedUp() {
  std::vector<int> checked;
  m_list.GetCheckedItems(checked);
  int running = 0;
  bool moved = false;
  for (const int row : checked) {
    if (row == running) {
      ++running;  // a checked block at the top stays
    } else {
      running = m_list.MoveItem(row, row - 1);
      moved = true;
    }
  }
  if (moved) m_list.Invalidate(FALSE);
}

void CDlgVideoMerge::MoveCheckedDown() {
  std::vector<int> checked;
  m_list.GetCheckedItems(checked);
  int running = static_cast<int>(m_list.m_items.size()) - 1;
  bool moved = false;
  for (auto it = checked.rbegin(); it != checked.rend(); ++it) {
    if (*it == running) {
      --running;
    } else {
      running = m_list.MoveItem(*it, *it + 1);
      moved = true;
    }
  }
  if (moved) m_list.Invalidate(FALSE);
}

void CDlgVideoMerge::DeleteChecked() {
  std::vector<int> checked;
  m_list.GetCheckedItems(checked);
  if (checked.empty()) return;
  m_list.ResetSelection();
  for (auto it = checked.rbegin(); it != checked.rend(); ++it) m_list.RemoveRow(*it);
  m_list.Invalidate(FALSE);
}

void CDlgVideoMerge::AddVideos(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    auto* entry = new COMBINE_VIDEO_INFO;
    FillCombineVideoInfo(entry, path);
    m_list.AddEntry(entry);
  }
  m_list.Invalidate(FALSE);
}

std::vector<EditJobPiece> CDlgVideoMerge::CheckedPieces(int* totalMs) const {
  std::vector<EditJobPiece> pieces;
  int t = 0;
  for (int row = 0; row < static_cast<int>(m_list.m_items.size()); ++row) {
    const COMBINE_VIDEO_INFO* entry = m_list.EntryAt(row);
    if (!entry || !entry->Checked || entry->DurationMs <= 0) continue;
    pieces.push_back({entry->Path, false, t, entry->DurationMs, entry->Width, entry->Height});
    t += entry->DurationMs;
  }
  if (totalMs) *totalMs = t;
  return pieces;
}

BOOL CDlgVideoMerge::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->hwndFrom == m_hWnd) {
    switch (header->code) {
      case kUp: MoveCheckedUp(); return TRUE;
      case kDown: MoveCheckedDown(); return TRUE;
      case kDelete: DeleteChecked(); return TRUE;
      case kAddVideo: {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                           "Videos (*.mp4;*.avi;*.wmv;*.flv)|*.mp4;*.avi;*.wmv;*.flv||", this);
        if (dialog.DoModal() == IDOK) AddVideos(dialog.GetPathNames());
        return TRUE;
      }
      case kBrowse:
        if (auto chosen = BrowseForFolder(m_hWnd, LibraryText("str_title_output_dir"), m_folder.GetWindowText())) {
          m_folder.SetWindowText(*chosen);
        }
        return TRUE;
      default: break;
    }
  }
  if (OnQualityNotify(wParam, lParam)) return TRUE;
  return ZBDialogFrame::OnNotify(wParam, lParam, result);
}

void CDlgVideoMerge::OnOK() {
  m_bDone = FALSE;
  int total = 0;
  std::vector<EditJobPiece> pieces = CheckedPieces(&total);
  if (pieces.size() < 2) return EditJobMessage("str_msg_chk_two_video");
  const std::string folder = m_folder.GetWindowText();
  if (!IsExistingFolder(folder)) {
    EditJobMessage("str_msg_output_dir");
    m_folder.SetFocus();
    return;
  }
  const int format = m_formats.GetCurSel();
  if (format < 0) {
    EditJobMessage("str_msg_sel_fmt");
    m_formats.SetFocus();
    return;
  }
  const int resolution = m_resolutions.GetCurSel();
  if (resolution < 0) return EditJobMessage("str_msg_sel_resolution");
  EditJobOutput out;
  out.container = ContainerOfFormatIndex(format);
  ResolutionOfIndex(resolution, &out.width, &out.height);
  out.bitRate = out.width == -1 && out.height == -1 ? -1 : 0;
  out.quality = m_quality;
  out.totalMs = total;
  const std::string final = EditJobOutputPath(pieces.front().path, "str_fmt_cmb", out.container, folder);
  for (const EditJobPiece& piece : pieces) Log(kLogInfo, "          视频：%s", piece.path.c_str());
  RunJob(final, "          用时：%s  %s %s", [&](EditJobRunner& runner, const std::string& part) {
    out.path = part;
    return runner.RunTimeline(this, true, pieces, out);
  });
}

void CDlgVideoMerge::DrawForm(CDC* dc) {
  CRect c;
  GetClientRect(&c);
  const JobTextPainter text(dc, "font_songti14_normal");
  text.Line(c.left + 10, c.right - 10, 310);
  const int top = c.top;
  // The labels take the rows of their boxes; 110 px hold the English ones in this font.
  text.Key("str_title_output_dir", {c.left + 10, top + 336, c.left + 120, top + 356}, DT_LEFT | DT_VCENTER);
  text.Key("str_title_output_fmt", {c.left + 10, top + 386, c.left + 120, top + 406}, DT_LEFT | DT_VCENTER);
  text.Key("str_title_resolution", {c.left + 340, top + 386, c.left + 455, top + 406}, DT_RIGHT | DT_VCENTER);
  text.Key("str_quality", {c.left + 10, 432, c.left + 120, 452}, DT_LEFT | DT_VCENTER);
  text.Text(std::to_string(m_quality) + "%", {c.left + 125, 414, c.left + 710, 432}, DT_CENTER | DT_VCENTER);
}
