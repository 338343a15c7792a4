#include "mainwnd/MainFrame.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "board/camera/CameraDevices.h"
#include "board/camera/CameraPicture.h"
#include "core/AppServices.h"
#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/db/SqliteDb.h"
#include "library/VideoEditWnd.h"
#include "mainwnd/MainWndHost.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/SystemMetrics.h"
#include "record/RecordController.h"
#include "skin/frame/CaptionPlate.h"
#include "skin/FontCache.h"

namespace {

// The work area before the panes draw on it, when the skin gives no background colour.
constexpr COLORREF kWorkAreaBack = RGB(0, 0, 0);
constexpr DWORD kFrameStyles = FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS;
constexpr COLORREF kAnchorHotBack = 0x505050;
constexpr int kIconSize = 16;
constexpr int kIconLeft = 6;
constexpr int kTitleGap = 10;
// Camera reopens each get a timer of their own from here on.
constexpr UINT_PTR kFirstReopenTimer = 0x3000;
constexpr UINT_PTR kLastReopenTimer = 0x3FFF;
constexpr int kMinCaptureSide = 10;

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

int CurrentWorkMode() {
  MainWndHost* host = GetMainWndHost();
  return host ? host->GetModeState().workMode : kModeCamera;
}

}  // namespace

CMainFrame::CMainFrame(ZBSkinLoader* loader, std::string_view skinName)
    : ZBWndFrameT(loader, skinName), m_skinName(skinName) {
  m_drawSettings.SetDefaults();
}

CMainFrame::~CMainFrame() {
  if (m_hWnd) DestroyWindow();
  if (CLumbrixWnd::s_sharedSettings == &m_drawSettings) CLumbrixWnd::s_sharedSettings = nullptr;
}

BOOL CMainFrame::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, void*) {
  // The frame styles steer the frame's title; they are no window styles.
  if (!Create("", style & ~kFrameStyles, CRect(0, 0, 1024, 680), parent)) return FALSE;
  if (HICON icon = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(resourceId))) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (ZBWndFrameT::OnCreate(cs) == -1) return -1;
  // The skin's anchors are the caption buttons.
  ModifyStyle(0, WS_SYSMENU | WS_MINIMIZEBOX);
  MainWndHost* host = GetMainWndHost();
  if (host) {
    SetWindowText(host->GetSkinText("str_title") + kProgramVersion);
    InvalidateSkin(nullptr);
  }
  if (HICON icon = GetSkinIcon()) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  if (!m_wndCenterPane.Create(this, GetLoader())) return -1;
  m_wndCenterPane.m_centerWnd.m_sharedSettings = &m_drawSettings;
  m_wndCenterPane.m_centerWnd.ApplyPenSettings();

  const std::string face = host ? host->GetSkinText("font_default") : std::string();
  m_pFont12 = GetFontCache()->GetFont(FontDesc(face, -12, FW_NORMAL, 0, 0, 0, 0, 0, 0, GB2312_CHARSET));
  m_pFont14 = GetFontCache()->GetFont(FontDesc(face, -14, FW_NORMAL, 0, 0, 0, 0, 0, 0, GB2312_CHARSET));

  CRect stored;
  if (LoadWeikeRecordRect(stored) && stored != m_rcCustomCapture) m_rcCustomCapture = stored;

  if (m_pVideoEditWnd && m_pVideoEditWnd->m_hWnd) m_pVideoEditWnd->ShowWindow(SW_HIDE);
  m_wndCenterPane.ShowWindow(SW_SHOW);
  CCenterWnd& centre = m_wndCenterPane.m_centerWnd;
  if (centre.m_portraitVisible) centre.ShowPortrait(TRUE);
  if (host) host->SetWorkMode(host->GetModeState().workMode, FALSE);
  // A frame made maximised is sized right after this: the layout its size change posts lays the
  // panes out once, at the size they are shown at, not first at the size it was made with.
  if (!(cs->style & WS_MAXIMIZE)) LayoutPanes(-1);
  m_deviceNotify = RegisterDeviceNotification(m_hWnd);
  RegisterHotKeys(m_hWnd);
  m_wndCenterPane.m_rightWnd.OnToolMouse();
  return 0;
}

void CMainFrame::OnDestroy() {
  if (m_deviceNotify) UnregisterDeviceNotification(m_deviceNotify);
  m_deviceNotify = nullptr;
  if (m_pVideoEditWnd && m_pVideoEditWnd->m_hWnd) m_pVideoEditWnd->DestroyWindow();
  ZBWndFrameT::OnDestroy();
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  ZBWndFrameT::OnSize(type, cx, cy);
  CBottomWnd& bar = GetBottomWnd();
  if (type == SIZE_MINIMIZED) {
    LogInfo("主程序  ：窗口最小化");
    bar.m_videoParaTip.m_bAdjustingRegion = FALSE;
    m_wndCenterPane.ResetRegionFrame();
    if (m_wndCenterPane.m_hWnd) m_wndCenterPane.ShowWindow(SW_HIDE);
  } else if (type == SIZE_RESTORED || type == SIZE_MAXIMIZED) {
    CRect client;
    GetClientRect(&client);
    if (type == SIZE_RESTORED) {
      LogInfo("主程序  ：窗口还原   top: %d  left: %d  right: %d  bottom: %d", client.top, client.left, client.right,
              client.bottom);
    } else {
      LogInfo("主程序  ：窗口最大化 top: %d  left: %d  right: %d  bottom: %d", client.top, client.left, client.right,
              client.bottom);
    }
    bar.m_videoParaTip.m_bAdjustingRegion = FALSE;
    m_wndCenterPane.ResetRegionFrame();
    if (m_wndCenterPane.m_hWnd) m_wndCenterPane.ShowWindow(SW_SHOW);
  }
  // The real layout waits until the size change has settled. Changes that come before it
  // (the creation's size, then the maximising show) share one layout, at the last size.
  m_settledSizeType = static_cast<int>(type);
  if (!m_relayoutPosted) m_relayoutPosted = PostMessage(WM_MAINFRAME_RELAYOUT, type, kLayoutSettled) != FALSE;
}

void CMainFrame::SettleLayout() {
  if (!std::exchange(m_relayoutPosted, false)) return;
  LayoutPanes(m_settledSizeType);
}

void CMainFrame::LayoutPanes(int sizeType) {
  if (!m_wndCenterPane.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (!client.IsRectEmpty()) m_wndCenterPane.MoveWindow(&client, TRUE);
  m_wndCenterPane.RecalcLayout();
  CCenterWnd& centre = m_wndCenterPane.m_centerWnd;
  if (centre.m_baiBanWnd.m_hWnd && centre.m_baiBanWnd.IsWindowVisible()) {
    if (CWBContainer* page = centre.m_baiBanWnd.GetCurrentPage()) page->ArmRefreshTimer();
  }
  const int mode = CurrentWorkMode();
  if (centre.m_hWnd && centre.IsWindowVisible()) centre.SwitchMode(mode);
  if (m_pVideoEditWnd && m_pVideoEditWnd->m_hWnd && !client.IsRectEmpty()) m_pVideoEditWnd->MoveWindow(&client, TRUE);
  bool show;
  if (mode == kModeCamera || mode == kModeWhiteboard || mode == kModeCourseware) {
    show = sizeType != SIZE_MINIMIZED;
  } else {
    show = sizeType == -1;
  }
  m_wndCenterPane.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CMainFrame::OnWindowPosChanged(WINDOWPOS* pos) {
  ZBWndFrameT::OnWindowPosChanged(pos);
  if (!m_wndCenterPane.m_hWnd || !m_wndCenterPane.IsWindowVisible()) return;
  m_wndCenterPane.m_centerWnd.RefreshView();
  CBottomWnd& bar = GetBottomWnd();
  if (bar.m_hWnd && bar.IsWindowVisible()) bar.SetFocus();
}

void CMainFrame::ShowVideoEditWnd(BOOL bShow, BOOL bKeepPaused) {
  CRect client;
  GetClientRect(&client);
  if (bShow && (!m_pVideoEditWnd || !m_pVideoEditWnd->m_hWnd)) {
    m_pVideoEditWnd = std::make_unique<CVideoEditWnd>();
    if (!m_pVideoEditWnd->Create(this, kVideoEditId)) {
      m_pVideoEditWnd.reset();
      return;
    }
    m_pVideoEditWnd->MoveWindow(&client, TRUE);
  }
  if (m_pVideoEditWnd && m_pVideoEditWnd->m_hWnd) m_pVideoEditWnd->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  // The portrait window is out of sight behind the pages: its key must not bring it back.
  if (MainWndHost* host = GetMainWndHost()) host->SetPortraitKeyEnabled(!bShow);
  // A parameter pop-up of the bottom bar would float over the pages.
  if (bShow) GetBottomWnd().m_wndTip.HideAll();
  m_wndCenterPane.ShowWindow(bShow ? SW_HIDE : SW_SHOW);
  CCenterWnd& centre = m_wndCenterPane.m_centerWnd;
  if (centre.m_headWnd.m_hWnd) {
    if (bShow) {
      centre.m_headWnd.ShowWindow(SW_HIDE);
    } else if (centre.m_headWnd.m_bVisible) {
      centre.m_headWnd.ShowWindow(SW_SHOWNOACTIVATE);
    }
  }
  if (MainWndHost* host = GetMainWndHost()) {
    host->SetWorkMode(bShow ? kModeEditing : host->GetModeState().workMode, bKeepPaused);
  }
}

void CMainFrame::GetCaptureRect(RECT* out) {
  CRect centre;
  if (m_wndCenterPane.m_centerWnd.m_hWnd) m_wndCenterPane.m_centerWnd.GetWindowRect(&centre);
  CRect result = centre;
  if (ParseResolutionIndex(GetSqliteDb().GetConfig(kCfgQingxiIndex)) == 4 &&
      !GetSqliteDb().GetConfig(kCfgQingxiIndex).empty()) {
    if (m_rcCustomCapture.Width() <= 0 || m_rcCustomCapture.Height() <= 0) m_rcCustomCapture = centre;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    result = m_rcCustomCapture;
    using Side = decltype(result.left);
    result.left = std::max<Side>(result.left, 0);
    result.top = std::max<Side>(result.top, 0);
    result.right = std::min<Side>(result.right, screenW - 1);
    result.bottom = std::min<Side>(result.bottom, screenH - 1);
    if (result.Width() < kMinCaptureSide || result.Height() < kMinCaptureSide) result = CRect(0, 0, screenW - 1, screenH - 1);
  }
  if (result.left > result.right) std::swap(result.left, result.right);
  if (result.top > result.bottom) std::swap(result.top, result.bottom);
  *out = result;
}

void CMainFrame::ConfirmCustomRegion(BOOL bAsk) { m_wndCenterPane.ConfirmCustomRegion(bAsk); }

LRESULT CMainFrame::OnSaveCustomRegion() {
  CSizingSeeker& seeker = m_wndCenterPane.m_sizingSeeker;
  if (seeker.m_hWnd && seeker.IsWindowVisible()) {
    seeker.GetWindowRect(&m_rcCustomCapture);
    SaveWeikeRecordRect(m_rcCustomCapture.left, m_rcCustomCapture.top, m_rcCustomCapture.right,
                        m_rcCustomCapture.bottom);
    GetRecordController().SetCaptureRegion(m_rcCustomCapture);
  }
  return 1;
}

LRESULT CMainFrame::OnTogglePortrait() {
  CCenterWnd& centre = m_wndCenterPane.m_centerWnd;
  CHeadWnd& head = centre.m_headWnd;
  CVideoParaTip& para = GetBottomWnd().m_videoParaTip;
  if (head.m_bStarting) return 0;
  BOOL on;
  if (head.m_hWnd && head.IsWindowVisible()) {
    LogInfo("主程序  ：关闭一键人像");
    para.ClosePortrait();
    centre.ShowPortrait(FALSE);
    on = FALSE;
  } else {
    if (GetTickCount() - para.m_createdTick < kPortraitQuietMs) return 0;
    LogInfo("主程序  ：打开一键人像");
    para.OpenPortrait();
    centre.ShowPortrait(TRUE);
    on = TRUE;
  }
  SetCameraPortrait(on);
  return 0;
}

LRESULT CMainFrame::OnDeviceChange(WPARAM event, LPARAM data) {
  const auto* header = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE*>(data);
  if (event != DBT_DEVICEARRIVAL || !header || header->dbcc_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return 0;
  if (MainWndHost* host = GetMainWndHost()) host->OnUsbDeviceArrived();
  const std::string& name = header->dbcc_name;
  if (name.size() > 4) {
    const std::string id = Upper(name.substr(4));
    if (id.find("PID_C498") != std::string::npos) {
      m_cameraArrived = 1;
    } else if (id.find("PID_C499") != std::string::npos || id.find("PID_C497") != std::string::npos) {
      m_partnerArrived = 1;
    }
  }
  if (m_cameraArrived && m_partnerArrived) {
    CLumbrixWnd& view = m_wndCenterPane.m_centerWnd.m_lumbrixWnd;
    view.m_bReady = 0;
    if (view.m_hWnd) view.Invalidate(TRUE);
    // One timer per reopen: arrivals during a wait start another reopen, and all of them run
    // on this thread, one after the other.
    const UINT_PTR timer = kFirstReopenTimer + m_nextReopenTimer;
    m_nextReopenTimer = (m_nextReopenTimer + 1) % (kLastReopenTimer - kFirstReopenTimer + 1);
    SetTimer(timer, m_reopenDelayMs);
  }
  return 0;
}

void CMainFrame::ReopenCamera() {
  CCenterWnd& centre = m_wndCenterPane.m_centerWnd;
  CVideoParaTip& para = GetBottomWnd().m_videoParaTip;
  para.ReopenMainCamera();
  if (centre.m_lumbrixWnd.m_hWnd) {
    centre.m_lumbrixWnd.Invalidate(TRUE);
    centre.m_lumbrixWnd.UpdateWindow();
  }
  para.ReopenPortraitCamera();
  MainWndHost* host = GetMainWndHost();
  if (host && !host->GetModeState().mainViewActive) {
    centre.m_headWnd.m_bVisible = FALSE;
    centre.m_portraitVisible = 0;
    if (centre.m_headWnd.m_hWnd) centre.m_headWnd.ShowWindow(SW_HIDE);
  }
  m_cameraArrived = 0;
  m_partnerArrived = 0;
  ++m_reopens;
}

void CMainFrame::WaitForDesktopSwitch() { SetTimer(kDesktopSwitchTimer, kDesktopSwitchDelayMs); }

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id == kDesktopSwitchTimer) {
    KillTimer(id);
    if (MainWndHost* host = GetMainWndHost()) host->OnDesktopSwitchDue();
    return;
  }
  if (id == IDT_KEY_PAN || id == IDT_KEY_ROTATE) {
    OnKeyRepeatTimer(id);
    return;
  }
  if (id >= kFirstReopenTimer && id <= kLastReopenTimer) {
    KillTimer(id);
    ReopenCamera();
    return;
  }
  ZBWndFrameT::OnTimer(id);
}

void CMainFrame::OnPaint() {
  if (!IsLoaded()) {
    ZBWndFrameT::OnPaint();
    return;
  }
  // The skin draws caption and border; the client area belongs to the panes, and until they
  // exist the frame fills it with the skin's background.
  CPaintDC dc(this);
  PaintFrame(&dc, FALSE);
  CRect client;
  GetClientRect(&client);
  const COLORREF back = GetBackgroundColor();
  dc.FillSolidRect(&client, back == kNoColor ? kWorkAreaBack : back);
}

BOOL CMainFrame::DrawCaptionAnchors(CDC* dc, const RECT* origin, BOOL maximized) {
  // The anchor under the mouse and the pressed one stand on a grey plate.
  return DrawCaptionAnchorsOnPlate(*this, dc, origin, maximized, kAnchorHotBack);
}

BOOL CMainFrame::DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                               BOOL maximized) {
  // The caption is one band of the caption colour instead of the skin's image parts.
  if (!ZBWndFrameT::DrawBackground(dc, windowRect)) return FALSE;
  if (!DrawBorder(dc, windowRect)) return FALSE;
  (void)active;
  const CRect window(*windowRect);
  const int captionHeight = GetCaptionHeight();
  const COLORREF captionColor = GetCaptionColor();
  if (captionColor != kNoColor) dc->FillSolidRect(window.left, window.top, window.Width(), captionHeight, captionColor);
  const CRect caption(window.left, window.top, window.right, window.top + captionHeight);
  if (HICON icon = GetSkinIcon()) {
    DrawIconEx(dc->GetSafeHdc(), caption.left + kIconLeft, caption.top + (caption.Height() - kIconSize) / 2, icon,
               kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
  }
  if (!DrawCaptionAnchors(dc, windowRect, maximized)) return FALSE;
  CRect titleRect(caption.left + kIconLeft + kIconSize + kTitleGap, caption.top, caption.right, caption.bottom);
  const CRect& buttons = GetCaptionButtonArea();
  if (buttons.right > buttons.left && buttons.left > titleRect.left) titleRect.right = buttons.left;
  if (!title.empty()) {
    UINT align = DT_LEFT;
    if (GetTitleAlign() == 2) align = DT_CENTER;
    if (GetTitleAlign() == 4) align = DT_RIGHT;
    HGDIOBJ oldFont = GetTitleFont() ? dc->SelectObject(static_cast<HGDIOBJ>(GetTitleFont())) : nullptr;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(GetTitleColor() == kNoColor ? RGB(255, 255, 255) : GetTitleColor());
    dc->DrawText(title, &titleRect, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    if (oldFont) dc->SelectObject(oldFont);
  }
  return TRUE;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TOGGLE_PORTRAIT:
      return OnTogglePortrait();
    case WM_SAVE_CUSTOM_REGION:
      return OnSaveCustomRegion();
    case WM_CONFIRM_CUSTOM_REGION:
      ConfirmCustomRegion(lParam != 1);
      return 0;
    case WM_MAINFRAME_RELAYOUT:
      if (lParam == kLayoutSettled) {
        SettleLayout();
      } else {
        LayoutPanes(static_cast<int>(wParam));
      }
      return 0;
    case WM_MAINFRAME_REPAINT:
      for (CWnd* wnd : {static_cast<CWnd*>(&m_wndCenterPane.m_leftWnd), static_cast<CWnd*>(&m_wndCenterPane.m_centerWnd),
                        static_cast<CWnd*>(&GetBottomWnd()), static_cast<CWnd*>(&m_wndCenterPane)}) {
        if (wnd->m_hWnd) wnd->Invalidate(TRUE);
      }
      return 0;
    case WM_DEVICECHANGE:
      return OnDeviceChange(wParam, lParam);
    case WM_KEY_COMMAND:
      return OnKeyCommand(wParam, lParam);
    case WM_HOTKEY:
      return OnHotKey(wParam);
    case WM_RECORD_START_FAILED:
      GetBottomWnd().SetRecordButtons(static_cast<int>(wParam));
      return 0;
    default:
      return ZBWndFrameT::WindowProc(message, wParam, lParam);
  }
}
