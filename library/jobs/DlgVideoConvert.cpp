#include "library/jobs/DlgVideoConvert.h"

#include "core/Log.h"
#include "library/LibraryHost.h"
#include "library/jobs/EditJobFiles.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/shell/BrowseForFolder.h"
#include "platform/ui/shell/FileDialog.h"

namespace {

constexpr int kRates[] = {-1, 15, 25, 30};

}  // namespace

CDlgVideoConvert::CDlgVideoConvert(CWnd* parent, const std::string& source, const std::string& /*sizeText*/)
    : CEditJobDlg("child_video_convert_dlg", parent), m_source(source) {
  if (!m_source.empty()) ProbeVideoFile(m_source, &m_width, &m_height, &m_fps, &m_bitRate, &m_durationMs);
}

BOOL CDlgVideoConvert::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  InitJobDialog("str_title_video_convert");
  const DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
  m_sourceBox.Create(editStyle, CRect(120, 80, 570, 100), this, IDC_SOURCE);
  if (!m_source.empty()) m_sourceBox.SetWindowText(m_source);
  m_folder.Create(editStyle, CRect(120, 130, 570, 150), this, IDC_FOLDER);
  m_folder.SetWindowText(EditJobOutputFolder());
  const DWORD comboStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  m_formats.Create(comboStyle, CRect(120, 180, 270, 300), this, IDC_FORMAT);
  FillFormatBox(m_formats);
  m_resolutions.Create(comboStyle, CRect(120, 230, 270, 350), this, IDC_RESOLUTION);
  FillResolutionBox(m_resolutions, "str_resoluon_src");
  m_rates.Create(comboStyle, CRect(120, 280, 270, 400), this, IDC_FPS);
  m_rates.AddString(LibraryText("str_resoluon_src").c_str());
  for (const char* r : {"15", "25", "30"}) m_rates.AddString(r);
  m_rates.SetCurSel(0);
  for (CWnd* w : std::initializer_list<CWnd*>{&m_sourceBox, &m_folder, &m_formats, &m_resolutions, &m_rates}) {
    UseJobFont(*w);
  }
  CreateQuality(CRect(120, 330, 570, 342), IDC_QUALITY);
  if (IsLoaded()) InvalidateSkin(nullptr);
  CenterWindow();
  return TRUE;
}

void CDlgVideoConvert::UseSource(const std::string& path) {
  int width = 0, height = 0, fps = m_fps, bitRate = 0, duration = 0;
  if (!ProbeVideoFile(path, &width, &height, &fps, &bitRate, &duration)) return;
  m_source = path;
  m_width = width;
  m_height = height;
  m_fps = fps;
  m_bitRate = bitRate;
  m_durationMs = duration;
  m_sourceBox.SetWindowText(path);
}

BOOL CDlgVideoConvert::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->hwndFrom == m_hWnd && header->code == kSelectVideo) {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       "Videos (*.mp4;*.avi;*.wmv;*.flv)|*.mp4;*.avi;*.wmv;*.flv||", this);
    if (dialog.DoModal() == IDOK) UseSource(dialog.GetPathName());
    return TRUE;
  }
  if (header && header->hwndFrom == m_hWnd && header->code == kSelectPath) {
    if (auto chosen = BrowseForFolder(m_hWnd, LibraryText("str_xzwjj"), m_folder.GetWindowText())) {
      m_folder.SetWindowText(*chosen);
    }
    return TRUE;
  }
  if (OnQualityNotify(wParam, lParam)) return TRUE;
  return ZBDialogFrame::OnNotify(wParam, lParam, result);
}

void CDlgVideoConvert::Refuse(const std::string& key, CWnd* focus, bool error) {
  error ? EditJobError(key) : EditJobMessage(key);
  if (focus && focus->m_hWnd) focus->SetFocus();
}

void CDlgVideoConvert::OnOK() {
  m_bDone = FALSE;
  const std::string source = m_sourceBox.GetWindowText();
  if (!IsExistingFile(source)) return Refuse("str_msg_one_file_or_more", &m_sourceBox, true);
  // A path typed by hand was never probed: the runner needs its own length, and a file the
  // engine cannot read would only give a broken video.
  int width = 0, height = 0, fps = 25, bitRate = 0, duration = 0;
  if (!ProbeVideoFile(source, &width, &height, &fps, &bitRate, &duration) || width <= 0 || height <= 0 ||
      duration <= 0) {
    return Refuse("str_msg_video_unreadable", &m_sourceBox, true);
  }
  const std::string folder = m_folder.GetWindowText();
  if (!IsExistingFolder(folder)) return Refuse("str_msg_output_dir", &m_folder, true);
  const int format = m_formats.GetCurSel();
  if (format < 0) return Refuse("str_msg_sel_fmt", &m_formats, true);
  const int resolution = m_resolutions.GetCurSel();
  if (resolution < 0) return Refuse("str_msg_sel_resolution", nullptr, false);
  const int rate = m_rates.GetCurSel();
  if (rate < 0 || rate > 3) return Refuse("str_msg_sel_zhenlv", nullptr, true);
  EditJobOutput out;
  out.container = ContainerOfFormatIndex(format);
  ResolutionOfIndex(resolution, &out.width, &out.height);
  out.fps = kRates[rate];
  out.bitRate = out.width == -1 && out.height == -1 && out.fps == -1 ? -1 : 0;
  out.quality = m_quality;
  out.totalMs = duration;
  const std::string final = EditJobOutputPath(source, "str_fmt_convert", out.container, folder);
  Log(kLogInfo, "          视频：%s", source.c_str());
  m_lastJob = out;
  RunJob(final, "          用时：%s  %s %s", [&](EditJobRunner& runner, const std::string& part) {
    out.path = part;
    m_lastJob = out;
    return runner.RunFiles(this, {source}, out, nullptr);
  });
}

void CDlgVideoConvert::DrawForm(CDC* dc) {
  const JobTextPainter text(dc, "font_songti12_normal");
  const struct {
    const char* key;
    int y;
  } labels[] = {{"str_xzysp", 80}, {"str_xzwjj", 130}, {"str_zhge", 180}, {"str_title_resolution", 230},
                {"str_zhenlv", 280}, {"str_video_quality", 330}};
  for (const auto& label : labels) text.Key(label.key, {10, label.y, 90, label.y + 16}, DT_LEFT);
  // Above the slider (which starts at y 330), whole.
  text.Text(std::to_string(m_quality) + "%", {185, 310, 385, 329}, DT_CENTER | DT_BOTTOM);
}
