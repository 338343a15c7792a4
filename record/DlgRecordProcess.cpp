/*
 * Runs a blocking stop on a worker thread while a modal dialog stays free to paint. OnInitDialog
 * sizes the dialog, names it as the receiver of the engine's texts and then starts the worker.
 * OnRecorderText moves the dots with each text, and DrawNonClient paints the line that MainLine
 * builds. m_workerDone is the gate for closing: the worker sets it before it posts WM_CLOSE.
 */
#include "record/DlgRecordProcess.h"

#include <algorithm>
#include <memory>

#include "core/DialogTemplateIds.h"
#include "platform/base/Thread.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "record/RecordWndHost.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

// Two buttons for Enter and Esc, outside the dialog's reduced size.
UINT RegisterFinishingTemplate() {
  // The id is built from the template group as well as IDD, whose value 328 CDlgFrameSection uses
  // too.
  return RegisterHiddenButtonsTemplate(DialogTemplateId(kTemplatesOfRecordFinishing, CDlgRecordProcess::IDD),
                                       WS_POPUP | DS_MODALFRAME);
}

constexpr const char* kDots[5] = {".    ", "..   ", "...  ", ".... ", "....."};

}  // namespace

CDlgRecordProcess::CDlgRecordProcess(RecordFinisher& finisher)
    : ZBDialogFrame(RecordSkin(), "child_record_end_dlg", RegisterFinishingTemplate(), nullptr), m_finisher(finisher) {}

CDlgRecordProcess::~CDlgRecordProcess() {
  // The window goes first, while the OnDestroy override still applies. The explicit join matters
  // because members die in reverse order: m_workerDone, which the worker writes, would be gone
  // before m_worker's own destructor joins.
  if (m_hWnd) DestroyWindow();
  if (m_worker.joinable()) m_worker.join();
}

BOOL CDlgRecordProcess::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  CRect window;
  GetWindowRect(&window);
  const int caption = IsLoaded() ? m_captionHeight : 0;
  SetWindowPos(nullptr, 0, 0, DialogWidth(), caption + 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (IsLoaded()) UpdateRegion();
  CenterWindow();
  m_strSecondLine.clear();
  m_finisher.SetOwnerWindow(m_hWnd, WM_RECORDER_TEXT);
  // Started last: the worker posts to m_hWnd, and the engine must already know where its texts go.
  m_worker = platform::StartThread("rec-stop", [this](std::stop_token) { RecordStopThread(this); });
  return TRUE;
}

// The order is fixed: the result is stored before the flag, and the flag before the post. A
// WM_CLOSE handled while the flag is still false would be ignored, and the dialog would stay open.
void CDlgRecordProcess::RecordStopThread(CDlgRecordProcess* dialog) {
  dialog->m_nResult = dialog->m_finisher.StopRecordVideo();
  dialog->m_workerDone = true;
  ::PostMessage(dialog->m_hWnd, WM_CLOSE, 0, 0);
}

// The dialog must outlive the worker, which writes into it and posts to it: until then Enter,
// Esc and the close box do nothing.
void CDlgRecordProcess::OnOK() {
  if (m_workerDone) ZBDialogFrame::OnCancel();
}

void CDlgRecordProcess::OnCancel() {
  if (m_workerDone) ZBDialogFrame::OnCancel();
}

void CDlgRecordProcess::OnDestroy() {
  // The engine lives on; its later texts must not go to a window that is gone.
  m_finisher.SetOwnerWindow(nullptr, 0);
  // Waits for a stop still running, because the worker reads m_hWnd for its post.
  if (m_worker.joinable()) m_worker.join();
  ZBDialogFrame::OnDestroy();
}

LRESULT CDlgRecordProcess::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_RECORDER_TEXT) return OnRecorderText(wParam, lParam);
  return ZBDialogFrame::WindowProc(message, wParam, lParam);
}

LRESULT CDlgRecordProcess::OnRecorderText(WPARAM wParam, LPARAM /*lParam*/) {
  // The sender allocated the text and hands it over with the message.
  const std::unique_ptr<std::string> owned(reinterpret_cast<std::string*>(wParam));
  // A null pointer counts as an empty text, which still moves the dots.
  const std::string text = owned ? *owned : std::string();
  ++m_nDots;
  const std::size_t at = text.find("frame=");
  if (at != std::string::npos) m_finisher.StampProgress();
  Invalidate(FALSE);
  if (IsLoaded()) InvalidateSkin(nullptr);
  return 0;
}

int CDlgRecordProcess::DialogWidth() {
  // 200 px hold the Chinese line; a longer translation widens the box so that the dots show.
  constexpr int kWidth = 200;
  HFONT font = nullptr;
  if (!m_loader || !m_loader->GetFont("font_songti16_normal", font)) return kWidth;
  CClientDC dc(this);
  CFont* oldFont = dc.SelectObject(CFont::FromHandle(font));
  const int text = dc.GetTextExtent(RecordSkinText("str_text_recording") + kDots[4]).cx;
  dc.SelectObject(oldFont);
  // Measured with all five dots, so the width holds for every step: a 150 px text keeps 200, a 250
  // px text gives 280.
  return std::max(kWidth, text + 30);
}

std::string CDlgRecordProcess::MainLine() const {
  std::string text = RecordSkinText("str_text_recording");
  // Adding 5 keeps the index within 0 to 4 for a negative count as well: -1 gives 4.
  return text + kDots[((m_nDots % 5) + 5) % 5];
}

BOOL CDlgRecordProcess::DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                                      BOOL maximized) {
  if (!ZBDialogFrame::DrawNonClient(dc, windowRect, title, active, maximized)) return FALSE;
  CRect r(*windowRect);
  r.top += m_captionHeight;
  if (m_backgroundColor != kNoColor) dc->FillSolidRect(&r, m_backgroundColor);
  const int h = r.Height();
  CRect main(r.left + 10, r.top + h / 2 - 20, r.right, r.top + h / 2 + 20);
  HFONT font = nullptr;
  if (m_loader) m_loader->GetFont("font_songti16_normal", font);
  CFont* oldFont = font ? dc->SelectObject(CFont::FromHandle(font)) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kTextColor);
  dc->DrawText(MainLine(), &main, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  CRect second(main.left, main.bottom, main.right, main.bottom + 40);
  dc->DrawText(m_strSecondLine, &second, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (oldFont) dc->SelectObject(oldFont);
  return TRUE;
}
