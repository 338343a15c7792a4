#include "mainwnd/BottomWnd.h"

#include <memory>

#include "core/AppServices.h"
#include "core/Log.h"
#include "mainwnd/CenterPane.h"
#include "mainwnd/MainWndHost.h"
#include "platform/ui/DC.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiRuntime.h"

namespace {

// Carries a warning posted from another thread: wParam the id, lParam a heap string that the
// bar takes over.
constexpr UINT kMsgPostedWarning = WM_APP + 0x101;

constexpr COLORREF kBackground = RGB(49, 49, 49);
constexpr COLORREF kSeparator = RGB(70, 70, 70);
constexpr COLORREF kWarningText = RGB(255, 196, 0);
constexpr COLORREF kLoadText = RGB(221, 221, 221);
constexpr int kMargin = 12;
constexpr int kLoadWidth = 110;
// The mode buttons start this far right of the bar's middle.
constexpr int kModeBarOffset = 80;
constexpr int kModeBarWidth = 420;

// Desktop attempts refused while the list loads; process-wide, UI thread only.
int s_desktopRefusals = 0;

}  // namespace

BOOL CBottomWnd::Create(CWnd* parent, UINT id, ZBSkinLoader* skin) {
  m_skin = skin;
  return CreateEx(0, nullptr, "CBottomWnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP,
                  CRect(0, 0, 0, 0), parent, id);
}

int CBottomWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // A bar that cannot be made leaves the bottom bar without it; the window still comes.
  if (!m_skin || !m_toolBarRight.LoadSkin(m_skin, "toolbar_bottom_right") ||
      !m_toolBarRight.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kRightToolBarId)) {
    return 0;
  }
  m_toolBarRight.AddRadioGroup(kItemCamera, kItemCourseware);
  SelectModeItem(kItemCamera);
  return 0;
}

void CBottomWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty() || !m_toolBarRight.m_hWnd) return;
  const int width = client.Width();
  m_toolBarRight.MoveWindow(client.left + width / 2 + kModeBarOffset, client.top, kModeBarWidth, client.Height(), TRUE);
}

void CBottomWnd::SetWarning(int id, const std::string& text) {
  ASSERT_UI_THREAD();
  bool found = false;
  for (Warning& warning : m_warnings) {
    if (warning.id == id) {
      warning.text = text;
      found = true;
    }
  }
  if (!found) m_warnings.push_back({id, text});
  if (m_hWnd) Invalidate(FALSE);
}

BOOL CBottomWnd::PostWarning(HWND bottomBar, int id, const std::string& text) {
  auto carried = std::make_unique<std::string>(text);
  if (!::PostMessage(bottomBar, kMsgPostedWarning, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(carried.get()))) {
    return FALSE;
  }
  carried.release();  // the bar's window procedure deletes it
  return TRUE;
}

LRESULT CBottomWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CPU_USAGE: {
      const int load = static_cast<int>(wParam);
      m_cpuUsage = load < 0 ? 0 : (load > 99 ? 99 : load);
      Invalidate(FALSE);
      return 0;
    }
    case kMsgPostedWarning: {
      const std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
      if (text) SetWarning(static_cast<int>(wParam), *text);
      return 0;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

BOOL CBottomWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CBottomWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kBackground);
  dc.FillSolidRect(client.left, client.top, client.Width(), 1, kSeparator);

  CFont font;
  font.CreatePointFont(100, "微软雅黑", &dc);
  CFont* oldFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);

  CRect load(client.right - kLoadWidth, client.top, client.right - kMargin, client.bottom);
  if (m_cpuUsage >= 0) {
    dc.SetTextColor(kLoadText);
    dc.DrawText("CPU " + std::to_string(m_cpuUsage) + "%", &load, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }

  std::string warnings;
  for (const Warning& warning : m_warnings) {
    if (!warnings.empty()) warnings += "    ";
    warnings += "● " + warning.text;
  }
  // The ticker keeps to the left of the mode buttons.
  const int tickerRight = m_toolBarRight.m_hWnd ? client.left + client.Width() / 2 + kModeBarOffset : load.left;
  CRect ticker(client.left + kMargin, client.top, tickerRight - kMargin, client.bottom);
  dc.SetTextColor(kWarningText);
  dc.DrawText(warnings, &ticker, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  dc.SelectObject(oldFont);
}

void CBottomWnd::ResetDesktopRefusals() { s_desktopRefusals = 0; }

BOOL CBottomWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header || static_cast<UINT>(wParam) != kRightToolBarId) return CWnd::OnNotify(wParam, lParam, result);
  switch (header->code) {
    case kItemCamera:
      OnModeCamera();
      break;
    case kItemWhiteboard:
      OnModeWhiteboard();
      break;
    case kItemCourseware:
      OnModeCourseware();
      break;
    case kItemDesktop:
      OnModeDesktop();
      break;
    default:
      return CWnd::OnNotify(wParam, lParam, result);
  }
  if (result) *result = 0;
  return TRUE;
}

void CBottomWnd::SelectModeItem(int item) {
  m_selectedModeItem = item;
  if (m_toolBarRight.m_hWnd) m_toolBarRight.SelectInGroup(item);
}

void CBottomWnd::OnModeCamera() {
  auto* pane = dynamic_cast<CCenterPane*>(GetParent());
  MainWndHost* host = GetMainWndHost();
  if (!pane || !host || host->GetModeState().switchPending) return;
  pane->ConfirmCustomRegion(FALSE);
  WorkModeState& modes = host->GetModeState();
  if (modes.workMode == kModeCamera) return;
  LogInfo("主界面  ：微课仪模式");
  modes.lastMainWindowMode = kModeCamera;
  pane->m_centerWnd.SwitchMode(kModeCamera);
  SelectModeItem(kItemCamera);
  host->RaiseRecordStateWindow();
}

void CBottomWnd::OnModeWhiteboard() {
  auto* pane = dynamic_cast<CCenterPane*>(GetParent());
  MainWndHost* host = GetMainWndHost();
  if (!pane || !host || host->GetModeState().switchPending) return;
  pane->ConfirmCustomRegion(FALSE);
  WorkModeState& modes = host->GetModeState();
  if (modes.workMode == kModeWhiteboard) return;
  LogInfo("主界面  ：白板模式");
  modes.lastMainWindowMode = kModeWhiteboard;
  host->SetWorkMode(kModeWhiteboard, FALSE);
  CCenterWnd& centre = pane->m_centerWnd;
  centre.HideAllButWhiteboard();
  centre.ShowWhiteboard(SW_SHOWNORMAL);
  if (CWBContainer* page = centre.m_baiBanWnd.GetCurrentPage()) page->ApplyTool(TRUE);
  SelectModeItem(kItemWhiteboard);
  host->RaiseRecordStateWindow();
}

void CBottomWnd::OnModeCourseware() {
  auto* pane = dynamic_cast<CCenterPane*>(GetParent());
  MainWndHost* host = GetMainWndHost();
  if (!pane || !host || host->GetModeState().switchPending) return;
  pane->ConfirmCustomRegion(FALSE);
  WorkModeState& modes = host->GetModeState();
  if (modes.workMode == kModeCourseware) return;
  LogInfo("主界面  ：课件模式");
  modes.lastMainWindowMode = kModeCourseware;
  host->SetWorkMode(kModeCourseware, FALSE);
  pane->m_centerWnd.ShowCourseware();
  SelectModeItem(kItemCourseware);
  host->RaiseRecordStateWindow();
  pane->m_centerWnd.m_officeContainer.ArmRefitTimer();
}

void CBottomWnd::OnModeDesktop() {
  auto* pane = dynamic_cast<CCenterPane*>(GetParent());
  MainWndHost* host = GetMainWndHost();
  if (!pane || !host || host->GetModeState().switchPending) return;
  pane->ConfirmCustomRegion(FALSE);
  if (!pane->m_leftWnd.IsListLoaded()) {
    if (++s_desktopRefusals <= kDesktopRefusals) {
      host->ShowBox(MB_TOPMOST | MB_ICONERROR, host->GetSkinText("str_VideoListLoad"));
      return;
    }
    s_desktopRefusals = 0;
  }
  LogInfo("主界面  ：桌面模式");
  host->GetModeState().mainViewActive = TRUE;
  CHeadWnd& head = pane->m_centerWnd.m_headWnd;
  head.m_bPendingShift = TRUE;
  head.m_bDocked = TRUE;
  head.SaveMargins();
  if (pane->m_sizingSeeker.m_hWnd && pane->m_sizingSeeker.IsWindowVisible()) pane->m_sizingSeeker.ShowWindow(SW_HIDE);
  host->SwitchDesktopMode();
}

void CBottomWnd::SelectMode(int mode) {
  switch (mode) {
    case kModeCamera:
      OnModeCamera();
      break;
    case kModeWhiteboard:
      OnModeWhiteboard();
      break;
    case kModeCourseware:
      OnModeCourseware();
      break;
    default:
      break;
  }
}
