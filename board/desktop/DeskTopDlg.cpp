/*
 * Runs the tool window of desktop mode: a small topmost bar whose items draw on a canvas window
 * lying just beneath it and control recording. Toolbar and popup choices arrive through OnNotify,
 * change the shared tool and settings structs, and are handed to the canvas with SetTool.
 * ShowDesktopMode records what is wanted and ApplyShow carries it out, at once or after a settling
 * timer. Further timers hide the window at a screen edge and bring it back under the cursor. A
 * worker thread posts a periodic message so that the UI thread can put the live portrait back on
 * top.
 */
#include "board/desktop/DeskTopDlg.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "board/BoardHost.h"
#include "board/HandBoard.h"
#include "board/camera/HeadWnd.h"
#include "board/desktop/DeskTopHost.h"
#include "core/Log.h"
#include "platform/base/Thread.h"
#include "platform/base/Tick.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/window/ScreenWindows.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WinStyles.h"
#include "skin/frame/CaptionPlate.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr int kIconSize = 16;
// The caption title starts at 6 + 16 + 4 = 26 pixels, so changing the icon's size or place moves
// the title with it.
constexpr int kIconLeft = 6;

// The rectangle of the dialog for which the catch window's shape was last cut (one dialog
// per process).
RECT s_hookCutFor{};

// Evaluated as an argument of the base class constructor, so the template exists before the base
// sees its id. The lookup makes a repeated call harmless.
UINT RegisterDeskTopTemplate() {
  if (!FindDialogTemplate(CDeskTopDlg::IDD)) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CLIPCHILDREN;
    t.rect = {0, 0, CDeskTopDlg::kWidth, CDeskTopDlg::kHeight};
    RegisterDialogTemplate(CDeskTopDlg::IDD, std::move(t));
  }
  return CDeskTopDlg::IDD;
}

// Null when there is no board host. The constructor passes that null on, and OnInitDialog then
// refuses to finish.
ZBSkinLoader* BoardSkin() {
  BoardHost* host = GetBoardHost();
  return host ? host->GetBoardSkin() : nullptr;
}

void ReleaseTablet() {
  if (CHandBoard* tablet = GetHandBoard()) tablet->ClearTarget();
}

// Guards the subscript of m_storedKinds, which is indexed by the item number itself. Items outside
// this inclusive range have no slot: they read as 0 and are given a null slot pointer.
bool StoresKind(int item) { return item >= CDeskTopDlg::kItemLine && item <= CDeskTopDlg::kItemAids; }

// The worker's wake-up: it sleeps on this until its time is up, it is asked to stop, or
// keeping the portrait on top was switched.
struct KeepTopWait {
  std::mutex lock;
  std::condition_variable_any wake;
};

// Built on first use and shared by the worker and ShowDesktopMode. A reference is returned because
// both sides must use the same mutex and condition.
KeepTopWait& Wait() {
  static KeepTopWait wait;
  return wait;
}

}  // namespace

DWORD CDeskTopDlg::s_lastShowTick = 0;
BOOL (*CDeskTopDlg::s_pickRegion)(CWnd*, RECT&) = nullptr;

// The tool struct holds raw pointers to this dialog, its canvas and its settings, so the object
// must stay at one address for its whole life. The popups are only objects here and may not have a
// window yet, which is why later code tests their m_hWnd.
CDeskTopDlg::CDeskTopDlg() : ZBDialogFrame(BoardSkin(), "desktop", RegisterDeskTopTemplate(), nullptr) {
  m_settings.SetDefaults();
  m_tool.owner = this;
  m_tool.canvas = &m_canvas;
  m_tool.settings = &m_settings;
  m_tool.kind = DRAWKIND_MOUSE;
  ZBSkinLoader* skin = BoardSkin();
  m_penMenu = std::make_unique<CDeskMenuBarTool>(this, skin, "pen_tool", 0);
  m_lineMenu = std::make_unique<CDeskMenuBarTool>(this, skin, "line_tool", 1);
  m_textMenu = std::make_unique<CDeskMenuBarTool>(this, skin, "txt_tool", 2);
  m_shapeMenu = std::make_unique<CDeskMenuBarTool>(this, skin, "shape_tool", 3);
  m_widthMenu = std::make_unique<CDeskMenuBarTool>(this, skin, "pen_style", 4);
  m_aidMenu = std::make_unique<CDeskMenuBarTool>(this, skin, "jiaoju", 6);
  m_colorBar = std::make_unique<CDeskColorBar>(this, skin);
  m_slider = std::make_unique<CDeskMenuBarSlider>(this, skin);
  // Started last, when everything the loop could reach through `this` is built. Until Create
  // stores the window handle the loop finds null and posts nothing.
  m_keepTopThread = platform::StartThread("desk-keeptop", [this](std::stop_token stop) { KeepTopLoop(stop); });
}

CDeskTopDlg::~CDeskTopDlg() {
  // Woken at once: the worker waits on the stop token as well as on its timeout.
  m_keepTopThread.request_stop();
  // The join comes before any window or member goes away, because the worker reads members and
  // posts to the dialog's handle. It cannot deadlock with the UI thread, since the worker posts
  // its message and does not wait for an answer.
  if (m_keepTopThread.joinable()) m_keepTopThread.join();
  for (CWnd* popup : std::initializer_list<CWnd*>{m_penMenu.get(), m_lineMenu.get(), m_textMenu.get(),
                                                   m_shapeMenu.get(), m_widthMenu.get(), m_aidMenu.get(),
                                                   m_colorBar.get(), m_slider.get()}) {
    if (popup && popup->m_hWnd) popup->DestroyWindow();
  }
  // The canvas was created without an owner, so destroying the dialog would not take it along.
  if (m_canvas.m_hWnd) m_canvas.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

void CDeskTopDlg::KeepTopLoop(std::stop_token stop) {
  KeepTopWait& wait = Wait();
  while (!stop.stop_requested()) {
    // One reading of the flag serves the whole round. If the flag changes after this line, the
    // wait's predicate is already true and the worker loops at once instead of sleeping on an
    // outdated value.
    const bool keep = m_keepTop.load();
    if (keep) {
      // The stacking check touches windows and tool state that belong to the UI thread, so the
      // worker only sends a wake-up there and OnKeepTop decides.
      if (HWND hwnd = m_hWndForWorker.load()) ::PostMessage(hwnd, WM_DESKTOP_KEEPTOP, 0, 0);
    }
    std::unique_lock<std::mutex> lock(wait.lock);
    wait.wake.wait_for(lock, stop, std::chrono::milliseconds(keep ? kKeepTopMs : 3000),
                       [&] { return m_keepTop.load() != keep; });
  }
}

BOOL CDeskTopDlg::Create() {
  if (!ZBDialogFrame::Create(IDD, nullptr)) return FALSE;
  m_hWndForWorker = m_hWnd;
  return TRUE;
}

// A function set in m_tickCount replaces the system clock for the settling time and the drop-down
// timing. CursorPos and MoveCursor can be redirected in the same way.
DWORD CDeskTopDlg::Now() const { return m_tickCount ? m_tickCount() : GetTickCount(); }

BOOL CDeskTopDlg::CursorPos(POINT* point) const {
  return m_getCursor ? m_getCursor(point) : ::GetCursorPos(point);
}

void CDeskTopDlg::MoveCursor(int x, int y) {
  if (m_setCursor) {
    m_setCursor(x, y);
  } else {
    ::SetCursorPos(x, y);
  }
}

BOOL CDeskTopDlg::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  m_tool.canvas = &m_canvas;
  m_tool.settings = &m_settings;
  if (BoardHost* host = GetBoardHost()) SetWindowText(host->GetSkinText("str_r_zhuomian").c_str());
  ZBSkinLoader* skin = BoardSkin();
  HICON icon = nullptr;
  if (skin && skin->GetIcon("main_icon", icon) && icon) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
    // The title starts right of the icon the caption shows.
    m_titleIndent = kIconLeft + kIconSize + 4;
  }
  InvalidateSkin(nullptr);

  // On failure the canvas is never created, which is one reason the tool methods test
  // m_canvas.m_hWnd before using it.
  if (!skin || !m_toolBar.LoadSkin(skin, "tool_desktop") ||
      !m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kToolBarId)) {
    Log(kLogError, "电脑桌面：工具栏创建失败");
    return FALSE;
  }
  m_toolBar.AddRadioGroup(kItemFullScreen, kItemCustom);
  m_toolBar.AddRadioGroup(kItemMouse, kItemTablet);
  m_toolBar.SelectInGroup(kItemMouse);
  if (m_toolBar.Anchors().count(kItemColor)) {
    _ZB_ANCHOR* swatch = m_toolBar.Anchors()[kItemColor].get();
    swatch->markerColor = kDefaultColor;
    swatch->markerHalfSize = 12;
  }
  m_toolBar.Invalidate(FALSE);

  // No owner: an owned window is kept above its owner, and the canvas must lie below the tool
  // window. It is kept on top of other programs' windows by its own topmost place instead.
  m_canvas.CreateOverlay(nullptr, FALSE, FALSE, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  m_canvas.SetBackground(0xFFFFFF);
  m_canvas.SetTool(&m_tool, FALSE);
  // Sets up the line item on the tool bar only. m_tool.kind stays DRAWKIND_MOUSE, because only
  // ApplyKind and ApplyPenFlash change it after construction in these methods.
  SetToolItem(TRUE, kItemLine, "ico_freeline", DRAWKIND_PEN);
  UpdateRecordButtons(m_host ? m_host->GetRecorderState() : 3);
  PlaceDialog(FALSE);
  return TRUE;
}

// The base paints first, then the caption band is filled over it and the icon drawn on top. The
// icon is centred in the band: a height of 36 gives (36 - 16) / 2 = 10 pixels above it.
BOOL CDeskTopDlg::DrawBackground(CDC* dc, const RECT* rect) {
  if (!ZBDialogFrame::DrawBackground(dc, rect)) return FALSE;
  const COLORREF back = GetBackgroundColor();
  const int caption = GetCaptionHeight();
  if (caption <= 0) return TRUE;
  if (back != kNoColor) dc->FillSolidRect(rect->left, rect->top, rect->right - rect->left, caption, back);
  if (HICON icon = m_hWnd ? GetIcon(FALSE) : nullptr) {
    const CRect band(GetCaptionRect());
    DrawIconEx(dc->GetSafeHdc(), rect->left + band.left + kIconLeft,
               rect->top + band.top + (band.Height() - kIconSize) / 2, icon, kIconSize, kIconSize, 0, nullptr,
               DI_NORMAL);
  }
  return TRUE;
}

BOOL CDeskTopDlg::DrawCaptionAnchors(CDC* dc, const RECT* origin, BOOL maximized) {
  return DrawCaptionAnchorsOnPlate(*this, dc, origin, maximized, kCaptionHotPlate);
}

void CDeskTopDlg::OnSize(UINT type, int cx, int cy) {
  ZBDialogFrame::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  // A size message can arrive before OnInitDialog has created the tool bar, and an empty client
  // area would give it a negative width.
  if (client.IsRectEmpty() || !m_toolBar.m_hWnd) return;
  const int caption = GetCaptionHeight();
  m_toolBar.MoveWindow(client.left + 10, client.top + caption, client.Width() - 20, client.Height() - caption - 2, TRUE);
}

// ---- the mode ----

void CDeskTopDlg::PlaceDialog(BOOL dock) {
  if (!m_hWnd) return;
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  if (!dock) {
    // Ending 4 pixels short of the work area's right side keeps the window clear of EdgeWatch's
    // tests, which look for a window touching the screen edge or exactly 1 pixel from it.
    MoveWindow(work.right - kWidth - 4, work.top + 20, kWidth, kHeight, FALSE);
    return;
  }
  CRect rc;
  GetWindowRect(&rc);
  MoveWindow(rc.left, work.top, rc.Width(), kHeight, TRUE);
  // The slide and the edge watch must not run together, as both move the window. The slide's timer
  // handler restarts the watch when the slide is done.
  SetTimer(kTimerSlideOut, 1, nullptr);
  KillTimer(kTimerEdgeWatch);
}

void CDeskTopDlg::ShowDesktopMode(BOOL show) {
  const bool keep = show != FALSE;
  if (m_keepTop.exchange(keep) != keep && keep) {
    // A worker sleeping out its idle wait would leave the live portrait under another window
    // for up to three seconds more: it looks at once.
    { std::lock_guard<std::mutex> hold(Wait().lock); }
    // The flag changes outside the lock, so the lock is taken and released before notifying.
    // Otherwise the notification could fall between the worker's predicate check and its sleep and
    // be lost.
    Wait().wake.notify_all();
  }
  // This is the mode asked for, while m_bShown is what ApplyShow last carried out. The two can
  // differ while a reversal waits for its timer.
  m_bDesktopMode = show;
  const DWORD now = Now();
  // Unsigned subtraction stays right when the tick counter wraps: a last tick of 0xFFFFFFFB and a
  // current one of 5 give 10.
  const DWORD since = now - s_lastShowTick;
  // Stamped on every call, even one that is held back, so each call starts a new settling time for
  // the next.
  s_lastShowTick = now;
  if (!m_hWnd) return;
  if (since <= kShowSettleMs) {
    // A reversal inside the window is applied when it closes: dropping it would leave the
    // tool window and the canvas over the main window.
    if ((show != FALSE) != (m_bShown != FALSE)) {
      m_pendingShow = show;
      // The timer covers what is left of the settling time. With a setting of 300 and a reversal
      // after 100 ms it runs 300 - 100 + 1 = 201 ms. Returning to the state already shown cancels
      // it instead.
      SetTimer(kTimerPendingShow, kShowSettleMs - since + 1, nullptr);
    } else {
      KillTimer(kTimerPendingShow);
    }
    return;
  }
  KillTimer(kTimerPendingShow);
  ApplyShow(show);
}

void CDeskTopDlg::ApplyShow(BOOL show) {
  m_bShown = show;
  if (show) {
    if (m_regionFrame.m_hWnd && m_regionFrame.IsWindowVisible()) m_regionFrame.ShowWindow(SW_HIDE);
    PlaceDialog(FALSE);
    // The canvas first: of two topmost windows the one raised last lies on top.
    if (m_canvas.m_hWnd) {
      m_canvas.SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      m_canvas.SetTool(&m_tool, FALSE);
    }
    // Shown here too: a show that waited out the settling time has no caller left to show it.
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow();
    const int state = m_host ? m_host->GetRecorderState() : 3;
    // In recorder states 0 and 1 the recording area is left as it is. Without a host the state
    // counts as 3, so the area is set.
    if (state != 0 && state != 1) SetRecordArea(m_bFullScreen);
    SetTimer(kTimerEdgeWatch, 500, nullptr);
    return;
  }
  m_regionFrame.Reset();
  KillTimer(kTimerEdgeWatch);
  ShowWindow(SW_HIDE);
  if (m_canvas.m_hWnd) m_canvas.ShowWindow(SW_HIDE);
  // The catch window is hidden separately from the canvas. Left visible, it would go on covering
  // the screen after the tool window had gone.
  if (m_canvas.m_hook.m_hWnd) m_canvas.m_hook.ShowWindow(SW_HIDE);
}

void CDeskTopDlg::OnBackToMain() {
  LogInfo("电脑桌面：返回主界面");
  m_keepTop = false;
  // The portrait is undocked and its margins saved before the host leaves desktop mode. In full
  // view it is only placed again, otherwise it goes through Undock.
  if (m_host) {
    if (CHeadWnd* head = m_host->GetHeadWnd(); head && head->m_hWnd && head->m_bDocked) {
      head->m_bDocked = FALSE;
      head->SaveMargins();
      if (head->m_bFullView) {
        head->UpdatePlacement(TRUE);
      } else {
        head->Undock(FALSE);
      }
    }
    m_host->LeaveDesktopMode();
  }
}

void CDeskTopDlg::OnShrink() { PlaceDialog(TRUE); }

void CDeskTopDlg::OnClose() {
  KillTimer(kTimerEdgeWatch);
  OnBackToMain();
}

// Esc is not a way out of desktop mode: the teacher may be drawing when pressing it.
void CDeskTopDlg::OnCancel() {}

// ---- edges ----

void CDeskTopDlg::MoveTo(int left, int top) {
  CRect rc;
  GetWindowRect(&rc);
  MoveWindow(left, top, rc.Width(), rc.Height(), TRUE);
}

// Moves one step towards hiding and returns FALSE when nothing is left to do. One pixel stays on
// screen for the cursor to find: a window 300 wide at left 0, with a step of 20, goes to -20, -40
// and so on to -280, then stops at 1 - 300 = -299. Left is tested before top, and top before
// right. The bottom edge has no branch, so a window there does not hide.
BOOL CDeskTopDlg::SlideOutStep() {
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  CRect rc;
  GetWindowRect(&rc);
  const int w = rc.Width();
  const int h = rc.Height();
  if (rc.left <= 0 && rc.right > 1) {
    MoveTo(std::max(rc.left - kStep, 1 - w), rc.top);
  } else if (rc.top <= 0 && rc.bottom > 1) {
    MoveTo(rc.left, std::max(rc.top - kStep, 1 - h));
  } else if (rc.right >= cx && rc.left < cx - 1) {
    MoveTo(std::min(rc.left + kStep, cx - 1), rc.top);
  } else {
    return FALSE;
  }
  return TRUE;
}

// The reverse of SlideOutStep, stopping at most 1 pixel inside the edge: from -299 with a step of
// 20 the window ends at 1. EdgeWatch recognises that 1 pixel gap and hides the window again once
// the cursor leaves.
BOOL CDeskTopDlg::SlideInStep() {
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  CRect rc;
  GetWindowRect(&rc);
  const int w = rc.Width();
  if (rc.left < 0) {
    MoveTo(std::min(rc.left + kStep, 1), rc.top);
  } else if (rc.top < 0) {
    MoveTo(rc.left, std::min(rc.top + kStep, 1));
  } else if (rc.right > cx) {
    MoveTo(std::max(rc.left - kStep, cx - w - 1), rc.top);
  } else {
    return FALSE;
  }
  return TRUE;
}

void CDeskTopDlg::EdgeWatch() {
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  CRect rc;
  GetWindowRect(&rc);
  POINT cursor{};
  if (!CursorPos(&cursor)) return;
  if (!rc.PtInRect(cursor)) {
    // Touching or crossing an edge while more than the last pixel still shows: the window begins
    // to hide. A window already hidden fails these tests, so it is not started again on every
    // tick.
    if ((rc.left <= 0 && rc.right > 1) || (rc.top <= 0 && rc.bottom > 1) || (rc.right >= cx && rc.left < cx - 1)) {
      KillTimer(kTimerEdgeWatch);
      SetTimer(kTimerSlideOut, 1, nullptr);
      return;
    }
    bool snapped = true;
    // A gap of exactly 1 pixel is what SlideInStep leaves behind. The window is first set flush
    // with the edge, because SlideOutStep acts only on a window that touches it.
    if (rc.top == 1) {
      MoveTo(rc.left, 0);
    } else if (rc.left == 1) {
      MoveTo(0, rc.top);
    } else if (rc.bottom == cy - 1) {
      MoveTo(rc.left, cy - rc.Height());
    } else if (rc.right == cx - 1) {
      MoveTo(cx - rc.Width(), rc.top);
    } else {
      snapped = false;
    }
    if (snapped) {
      SetTimer(kTimerSlideOut, 1, nullptr);
      KillTimer(kTimerEdgeWatch);
    }
    return;
  }
  // Keeps the cursor off the very edge, where the window system could take it for its own.
  if (cursor.y <= 10) {
    MoveCursor(cursor.x, 10);
  } else if (cursor.x <= 10) {
    MoveCursor(10, cursor.y);
  }
  // The first step is taken here, and its result tells whether the window was hidden at all. Once
  // the slide timer runs, the cursor is not looked at until the window is fully in, so pushing the
  // cursor inwards cannot stop it halfway.
  if (SlideInStep()) {
    KillTimer(kTimerEdgeWatch);
    SetTimer(kTimerSlideIn, 1, nullptr);
  }
}

void CDeskTopDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case kTimerEdgeWatch:
      EdgeWatch();
      break;
    case kTimerSlideIn:
      // Each tick makes one step. The first tick that finds nothing to move ends the slide and
      // hands over to the edge watch.
      if (!SlideInStep()) {
        KillTimer(kTimerSlideIn);
        SetTimer(kTimerEdgeWatch, 400, nullptr);
      }
      break;
    case kTimerSlideOut:
      if (!SlideOutStep()) {
        KillTimer(kTimerSlideOut);
        SetTimer(kTimerEdgeWatch, 400, nullptr);
      }
      break;
    case kTimerPendingShow:
      KillTimer(kTimerPendingShow);
      // Compared again because the state may have changed since the timer was set; a show that is
      // already in force is not applied twice.
      if ((m_pendingShow != FALSE) != (m_bShown != FALSE)) ApplyShow(m_pendingShow);
      break;
    default:
      ZBDialogFrame::OnTimer(id);
      break;
  }
}

void CDeskTopDlg::OnWindowPosChanged(WINDOWPOS* pos) {
  ZBDialogFrame::OnWindowPosChanged(pos);
  if (!IsWindowVisible()) return;
  if (m_host) {
    if (CHeadWnd* head = m_host->GetHeadWnd(); head && head->m_hWnd) head->ApplyPendingShift();
  }
  CWnd& hook = m_canvas.m_hook;
  if (!hook.m_hWnd) return;
  CRect rc;
  GetWindowRect(&rc);
  // Stacking changes also end up here, and raising the window is frequent. The shape is cut again
  // only when the dialog's rectangle differs from the last one.
  if (rc == CRect(s_hookCutFor)) return;
  s_hookCutFor = rc;
  // The full-screen catch window must never cover the tool window, or the tool bar could not
  // be clicked while a drawing tool is active.
  CRect hookRect;
  hook.GetWindowRect(&hookRect);
  CRgn whole;
  CRgn dialog;
  whole.CreateRectRgn(0, 0, hookRect.Width(), hookRect.Height());
  // The region is relative to the catch window's own corner. With that corner at (0, 0) and the
  // dialog at 1500..1900 by 20..100, exactly that rectangle is cut out, and clicks there reach the
  // tool bar.
  dialog.CreateRectRgn(rc.left - hookRect.left, rc.top - hookRect.top, rc.right - hookRect.left,
                       rc.bottom - hookRect.top);
  whole.CombineRgn(&whole, &dialog, RGN_DIFF);
  // Detach gives up the handle because the system owns a region once it is set on a window.
  // Without it the CRgn destructor would delete a region still in use.
  hook.SetWindowRgn(static_cast<HRGN>(whole.Detach()), TRUE);
}

BOOL CDeskTopDlg::HasLostTop(CWnd* window) { return !IsTopOfStacking(window->m_hWnd); }

LRESULT CDeskTopDlg::OnKeepTop() {
  // The portrait is raised only while the mouse tool is chosen and the portrait is live. The raise
  // does not activate it, so this periodic check cannot take the focus from the program in use.
  if (m_tool.kind != DRAWKIND_MOUSE || !m_host) return 0;
  CHeadWnd* head = m_host->GetHeadWnd();
  if (!head || !head->m_hWnd || !head->m_bLive) return 0;
  if (HasLostTop(head)) {
    head->SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ++m_keepTopRaises;
  }
  return 0;
}

BOOL CDeskTopDlg::PreTranslateMessage(MSG* msg) {
  // The low four bits of a system command are used by Windows itself and must be masked off before
  // comparing. OnWndMsg makes the same test for a command that does not pass through here.
  if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_MINIMIZE && msg->hwnd == m_hWnd) {
    ShowDesktopMode(FALSE);
    return TRUE;
  }
  // The dialog takes the focus when the mouse moves over it, except while the text item's popup is
  // open, which would otherwise lose the focus to it.
  if (msg->message == WM_MOUSEMOVE && IsWindowVisible() && !(m_popupItem == kItemText && m_popup)) {
    POINT cursor{};
    CRect rc;
    GetWindowRect(&rc);
    if (CursorPos(&cursor) && rc.PtInRect(cursor) && GetFocus() != this) SetFocus();
  }
  return ZBDialogFrame::PreTranslateMessage(msg);
}

BOOL CDeskTopDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_DESKTOP_KEEPTOP:
      *result = OnKeepTop();
      return TRUE;
    case WM_DESKTOP_APPLYAREA:
      SetRecordArea(m_bFullScreen);
      *result = 0;
      return TRUE;
    case WM_SAVE_CUSTOM_REGION:
      *result = OnSaveCustomRegion();
      return TRUE;
    case WM_CONFIRM_CUSTOM_REGION:
      *result = OnConfirmCustomRegion();
      return TRUE;
    case WM_SYSCOMMAND:
      // The caption's minimise button: desktop mode stays, only its windows go.
      if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        ShowDesktopMode(FALSE);
        *result = 0;
        return TRUE;
      }
      break;
    default:
      break;
  }
  return ZBDialogFrame::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDeskTopDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return ZBDialogFrame::OnNotify(wParam, lParam, result);
  const int code = static_cast<int>(header->code);
  // For the tool bar the notification code is the item number itself. The handle is tested first
  // because a window not yet created has a null m_hWnd, which a null sender would match.
  if (m_toolBar.m_hWnd && header->hwndFrom == m_toolBar.m_hWnd) {
    switch (code) {
      case kItemMouse: OnToolMouse(); break;
      case kItemSelect: OnToolSelect(); break;
      case kItemEraser: OnToolEraser(); break;
      case kItemClear: ClearScreen(); break;
      case kItemTablet: OnToolHandBoard(); break;
      case kItemDelete: OnDeleteSelection(); break;
      case kItemFullScreen: OnFullScreen(); break;
      case kItemCustom: OnCustomRegion(); break;
      case kItemStart: OnRecordStart(); break;
      case kItemPause: OnRecordPause(); break;
      case kItemResume: OnRecordResume(); break;
      case kItemStop: OnRecordStop(); break;
      case kItemBack: OnBackToMain(); break;
      case kItemShrink: OnShrink(); break;
      default:
        if (code >= kItemPen && code <= kItemAlpha) OnMenuItem(code);
        break;
    }
    return TRUE;
  }
  for (CDeskMenuBarTool* menu : {m_penMenu.get(), m_lineMenu.get(), m_textMenu.get(), m_shapeMenu.get(),
                                 m_widthMenu.get(), m_aidMenu.get()}) {
    if (menu->m_hWnd && header->hwndFrom == menu->m_hWnd) {
      OnMenuChoice(menu, code);
      return TRUE;
    }
  }
  if (m_colorBar->m_hWnd && header->hwndFrom == m_colorBar->m_hWnd) {
    // Colour items are numbered from 7, so the last valid code is 6 + kColors. Other codes from
    // the bar are swallowed without effect.
    if (code >= 7 && code < 7 + CColorMenuBar::kColors) SetPenColor(CColorMenuBar::ColorOf(code));
    return TRUE;
  }
  if (m_slider->m_hWnd && header->hwndFrom == m_slider->m_hWnd) {
    // The cast to the longer struct is made only after the sender is known to be the slider.
    // Clicks and drags are treated alike, and the position is held to 0..100 before it is used as
    // a percentage.
    const auto* notify = reinterpret_cast<const ZBProgressNotify*>(lParam);
    if (code == ZBProgressNotify::kClick || code == ZBProgressNotify::kThumbDrag) {
      const int percent = std::clamp(notify->pos, 0, 100);
      m_slider->SetPos(percent);
      m_slider->SetThumbPos(percent);
      m_slider->Invalidate(FALSE);
      ShowAlpha(percent, TRUE);
    }
    return TRUE;
  }
  return ZBDialogFrame::OnNotify(wParam, lParam, result);
}

// ---- tools ----

int CDeskTopDlg::GetStoredKind(int item) const { return StoresKind(item) ? m_storedKinds[item] : 0; }

void CDeskTopDlg::CloseDropDown() { HideDropDown(TRUE, Now()); }

// Updates the tool bar only. The tool handlers follow it with ApplyKind or ApplyPenFlash, which
// change what the canvas does.
void CDeskTopDlg::SetToolItem(BOOL stamp, int item, const char* icon, int kind) {
  ChooseToolItem(m_toolBar, BoardSkin(), stamp, Now(), item, icon, kind,
                 StoresKind(item) ? &m_storedKinds[item] : nullptr);
}

// Every kind other than the tablet's releases the tablet, so it does not keep a target after the
// user has moved to another tool.
void CDeskTopDlg::ApplyKind(int kind) {
  m_tool.kind = kind;
  if (kind != DRAWKIND_HANDBOARD) ReleaseTablet();
  if (m_canvas.m_hWnd) m_canvas.SetTool(&m_tool, TRUE);
}

// Switches between plain and flashing without losing a chosen line shape: a kind from
// DRAWKIND_LINE to DRAWKIND_WAVE is kept, and any other becomes DRAWKIND_PEN.
void CDeskTopDlg::ApplyPenFlash(int flash) {
  m_tool.flash = flash;
  if (m_tool.kind < DRAWKIND_LINE || m_tool.kind > DRAWKIND_WAVE) {
    m_tool.kind = DRAWKIND_PEN;
    ReleaseTablet();
  }
  if (m_canvas.m_hWnd) m_canvas.SetTool(&m_tool, TRUE);
}

void CDeskTopDlg::OnToolMouse() {
  ++m_mouseSelections;
  LogInfo("电脑桌面：批注：鼠标");
  m_canvas.m_smoothing = 0;
  if (m_canvas.m_hWnd) m_canvas.Invalidate(FALSE);
  SetToolItem(TRUE, kItemMouse, nullptr, 0);
  ApplyKind(DRAWKIND_MOUSE);
}

void CDeskTopDlg::OnToolSelect() {
  LogInfo("电脑桌面：批注：选择");
  SetToolItem(TRUE, kItemSelect, nullptr, DRAWKIND_SELECT);
  ApplyKind(DRAWKIND_SELECT);
}

void CDeskTopDlg::OnToolEraser() {
  LogInfo("电脑桌面：批注：橡皮擦");
  SetToolItem(TRUE, kItemEraser, nullptr, DRAWKIND_ERASER);
  ApplyKind(DRAWKIND_ERASER);
}

void CDeskTopDlg::OnToolHandBoard() {
  LogInfo("电脑桌面：批注：手写板");
  SetToolItem(TRUE, kItemTablet, nullptr, DRAWKIND_HANDBOARD);
  ApplyKind(DRAWKIND_HANDBOARD);
}

void CDeskTopDlg::ClearScreen() {
  LogInfo("电脑桌面：批注：清屏");
  CloseDropDown();
  if (m_canvas.m_hWnd) m_canvas.ClearAll();
}

void CDeskTopDlg::OnDeleteSelection() {
  CloseDropDown();
  if (m_canvas.m_hWnd) m_canvas.DeleteSelection();
}

void CDeskTopDlg::SelectPen() {
  SetToolItem(TRUE, kItemPen, "ico_pen", 0);
  ApplyPenFlash(0);
}

void CDeskTopDlg::SelectFlashPen() {
  SetToolItem(TRUE, kItemPen, "ico_flashpen", 0);
  ApplyPenFlash(1);
}

// m_tool points at m_settings, so storing the width there is enough for the tool, and SetTool then
// passes it to the canvas again. The current selection is given the new width as well.
void CDeskTopDlg::SetPenWidth(int width) {
  CloseDropDown();
  m_settings.width = width;
  if (m_canvas.m_hWnd) {
    m_canvas.SetSelectionWidth(width);
    m_canvas.SetTool(&m_tool, FALSE);
    m_canvas.Invalidate(FALSE);
  }
}

void CDeskTopDlg::SetPenColor(COLORREF color) {
  LogInfo("电脑桌面：批注：颜色 0x%X", static_cast<unsigned>(color));
  CloseDropDown();
  m_settings.color = color;
  // The item is looked up with count first, because a skin may lack it and the subscript alone
  // would then yield an empty entry to dereference. The colour itself is stored either way.
  if (m_toolBar.m_hWnd && m_toolBar.Anchors().count(kItemColor)) {
    m_toolBar.Anchors()[kItemColor]->markerColor = color;
    m_toolBar.InvalidateSkin(nullptr);
  }
  if (m_canvas.m_hWnd) {
    m_canvas.SetSelectionColor(color);
    m_canvas.SetTool(&m_tool, FALSE);
    m_canvas.Invalidate(FALSE);
  }
}
