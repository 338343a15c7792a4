#include "library/jobs/EditJobDlg.h"

#include "core/DialogTemplateIds.h"
#include "library/LibraryHost.h"
#include "library/jobs/EditJobFiles.h"
#include "platform/base/Tick.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Pen.h"

CEditJobDlg::CEditJobDlg(const char* skinName, CWnd* parent)
    : ZBDialogFrame(EditJobSkin(), skinName, RegisterEditJobTemplate(DialogTemplateId(kTemplatesOfEditJobs, IDD)), parent) {}

CEditJobDlg::~CEditJobDlg() {
  if (m_hWnd) DestroyWindow();
}

void CEditJobDlg::InitJobDialog(const char* titleKey) {
  SizeEditJobDialog(this);
  SetWindowText(LibraryText(titleKey));
  CreateEditJobButtons(this, m_btnOk, m_btnCancel);
}

void CEditJobDlg::UseJobFont(CWnd& control) const {
  if (HFONT font = EditJobFont("common_txt")) control.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
}

void CEditJobDlg::CreateQuality(const RECT& rect, UINT id) {
  m_qualityId = id;
  m_qualitySlider = CreateQualitySlider(this, rect, id, m_quality);
}

bool CEditJobDlg::OnQualityNotify(WPARAM wParam, LPARAM lParam) {
  const int quality = QualityFromNotify(wParam, lParam, m_qualityId, m_qualitySlider.get());
  if (quality < 0) return false;
  m_quality = quality;
  Invalidate(FALSE);
  return true;
}

void CEditJobDlg::RunJob(const std::string& finalPath, const char* logFormat, const Job& job) {
  const unsigned long long start = GetTickCount64();
  m_output = RunEditJobToFile(finalPath, [&](const std::string& part) {
    EditJobRunner* runner = GetEditJobRunner();
    return runner ? job(*runner, part) : EditJobOutcome::Failed;
  });
  m_bDone = !m_output.empty();
  LogEditJobEnd(logFormat, start, m_bDone, m_bDone ? m_output : finalPath);
  PostMessage(WM_CLOSE, 0, 0);
}

void CEditJobDlg::OnPaint() {
  PAINTSTRUCT ps;
  if (CDC* dc = BeginPaint(&ps)) DrawForm(dc);
  EndPaint(&ps);
}

JobTextPainter::JobTextPainter(CDC* dc, const char* font) : m_dc(dc) {
  if (HFONT handle = EditJobFont(font)) m_oldFont = dc->SelectObject(static_cast<HGDIOBJ>(handle));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(255, 255, 255));
}

JobTextPainter::~JobTextPainter() {
  if (m_oldFont) m_dc->SelectObject(m_oldFont);
}

void JobTextPainter::Text(const std::string& text, RECT rect, UINT format) const {
  m_dc->DrawText(text, &rect, format | DT_SINGLELINE | DT_NOPREFIX);
}

void JobTextPainter::Key(const char* key, RECT rect, UINT format) const { Text(LibraryText(key), rect, format); }

void JobTextPainter::Line(int left, int right, int y) const {
  CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* old = m_dc->SelectObject(&pen);
  m_dc->MoveTo(left, y);
  m_dc->LineTo(right, y);
  m_dc->SelectObject(old);
}
