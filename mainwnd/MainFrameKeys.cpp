// The main frame's keys: the system-wide hot keys, the key commands of pen tablets, of the
// recording status window and of other windows, and the keys held inside the main window that
// move, zoom and turn the live document-camera picture.
#include <cstdio>
#include <string>

#include "board/camera/CameraPicture.h"
#include "core/Log.h"
#include "core/ProgramKeys.h"
#include "core/ProgramLanguage.h"
#include "mainwnd/KeyCommandTargets.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainWndHost.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/input/HotKey.h"
#include "platform/sys/Folders.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinStyles.h"
#include "record/RecordController.h"

namespace {

using Record = KeyCommandTargets::Record;
using Side = KeyCommandTargets::Side;
using Tool = KeyCommandTargets::Tool;

// The recorder's state for the keys: the engine's, or this when there is no engine.
constexpr int kNoEngine = 3;

constexpr UINT kPanMs = 20;
constexpr UINT kZoomMs = 10;
constexpr UINT kRotateMs = 30;
constexpr float kZoomInStep = 1.01f;
constexpr float kZoomOutStep = 0.99f;
// Held with a key that turns the picture; any key-up clears it.
BOOL s_ctrlHeld = FALSE;

int WorkModeNow() {
  MainWndHost* host = GetMainWndHost();
  return host ? host->GetModeState().workMode : kModeCamera;
}

// As the record buttons see it, so that keys and buttons never disagree.
int RecorderState() {
  MainWndHost* host = GetMainWndHost();
  if (CMainFrame* frame = host ? host->GetMainFrame() : nullptr) return frame->GetBottomWnd().GetRecorderState();
  const CRecordController& controller = GetRecordController();
  return controller.HasEngine() ? static_cast<int>(controller.GetState()) : kNoEngine;
}

bool CursorIn(CWnd& window) {
  if (!window.m_hWnd) return false;
  CRect rect;
  window.GetWindowRect(&rect);
  POINT cursor{};
  GetCursorPos(&cursor);
  return rect.PtInRect(cursor);
}

}  // namespace

int RegisterHotKeys(HWND hwnd) {
  int registered = 0;
  // A desktop that binds the keys itself lists them with these words.
  const bool english = LanguageOfProgramFolder(platform::sys::ProgramFolder()) == kLanguageEnglish;
  for (const ProgramKey& key : ProgramKeys()) {
    if (key.hotKeyId == 0) continue;
    const char* words = KeyActionText(key.action, english);
    if (platform::ui::RegisterHotKeyDescribed(hwnd, key.hotKeyId, key.modifiers, static_cast<UINT>(key.virtualKey),
                                              words ? words : "")) {
      ++registered;
    } else {
      // The key still works in the program that holds it; here it does nothing.
      LogInfo("主程序  ：热键 %s 已被其他程序占用", key.name);
    }
  }
  return registered;
}

void UnregisterHotKeys(HWND hwnd) {
  for (const ProgramKey& key : ProgramKeys()) {
    if (key.hotKeyId != 0) ::UnregisterHotKey(hwnd, key.hotKeyId);
  }
}

void CMainFrame::RunRecordAction(int action) {
  KeyCommandTargets& targets = GetKeyCommandTargets();
  targets.RunRecordAction(targets.IsDesktopWindowShown() ? Side::Desktop : Side::Panel, static_cast<Record>(action));
}

void CMainFrame::ToggleRecording() {
  switch (RecorderState()) {
    case CRecordApp::kRecording: RunRecordAction(static_cast<int>(Record::Pause)); break;
    case CRecordApp::kPaused: RunRecordAction(static_cast<int>(Record::Resume)); break;
    case CRecordApp::kIdle: RunRecordAction(static_cast<int>(Record::Start)); break;
    default: break;
  }
}

void CMainFrame::StopRecordingByKey() {
  const int state = RecorderState();
  if (state == CRecordApp::kRecording || state == CRecordApp::kPaused) RunRecordAction(static_cast<int>(Record::Stop));
}

LRESULT CMainFrame::OnHotKey(WPARAM id) {
  const ProgramKey* key = ProgramHotKey(static_cast<int>(id));
  if (!key) return 0;
  switch (key->action) {
    case KeyAction::StartRecording:
      if (RecorderState() != CRecordApp::kRecording) RunRecordAction(static_cast<int>(Record::Start));
      break;
    case KeyAction::PauseResumeRecording:
      ToggleRecording();
      break;
    case KeyAction::StopRecording:
      StopRecordingByKey();
      break;
    case KeyAction::LeaveDesktopMode:
      if (GetKeyCommandTargets().IsDesktopWindowShown()) GetKeyCommandTargets().DesktopBackToMain();
      break;
    case KeyAction::HidePanels: {
      const int mode = WorkModeNow();
      if (mode == kModeCamera || mode == kModeWhiteboard || mode == kModeCourseware) ToggleFullScreen();
      break;
    }
    case KeyAction::ShowVersion:
      if (MainWndHost* host = GetMainWndHost()) {
        char text[64];
        std::snprintf(text, sizeof text, "当前软件版本: %s", kProgramVersion);
        host->ShowBox(MB_OK | MB_ICONINFORMATION | MB_TOPMOST, text);
      }
      break;
    default:
      break;
  }
  return 0;
}

void CMainFrame::ToggleFullScreen() {
  CCenterPane& pane = m_wndCenterPane;
  if (pane.m_panelsVisible) {
    pane.SetPanelsVisible(FALSE);
    return;
  }
  pane.m_panelsVisible = 1;
  pane.RecalcLayout();
  pane.m_centerWnd.SwitchMode(WorkModeNow());
  if (MainWndHost* host = GetMainWndHost()) host->GetCameraPicture().FitWidth();
}

LRESULT CMainFrame::OnKeyCommand(WPARAM keyState, LPARAM code) {
  MainWndHost* host = GetMainWndHost();
  if ((host && host->ModalCount() > 0) || keyState != 1) return -1;
  KeyCommandTargets& targets = GetKeyCommandTargets();
  const int mode = WorkModeNow();
  const bool main = mode == kModeCamera || mode == kModeWhiteboard || mode == kModeCourseware;
  const bool desktop = mode == kModeDesktop;
  const Side side = desktop ? Side::Desktop : Side::Panel;
  CBottomWnd& bar = GetBottomWnd();

  auto tool = [&](Tool t) {
    if (main || desktop) targets.SelectTool(side, t);
  };
  auto penColor = [&](COLORREF color) {
    if (main || desktop) targets.SetPenColor(side, color);
  };
  auto penWidth = [&](int width) {
    if (main || desktop) targets.SetPenWidth(side, width);
  };
  // Codes 10 to 12 may come from any mode: the editing pages or the desktop dialog give way
  // first.
  auto leaveForMainMode = [&] {
    if (mode == kModeEditing) targets.LeaveEditingPages();
    if (mode == kModeDesktop) targets.DesktopBackToMain();
  };

  switch (code) {
    case 1:
      if (main || desktop) ToggleRecording();
      break;
    case 2:
      StopRecordingByKey();
      break;
    case 3: tool(Tool::Mouse); break;
    case 4:
      if (main) ToggleFullScreen();
      break;
    case 5: tool(Tool::HandBoard); break;
    case 6: tool(Tool::Line); break;
    case 7: tool(Tool::Eraser); break;
    case 8:
      if (main || desktop) targets.ClearCanvas(side);
      break;
    case 9:
      if (mode == kModeEditing) targets.LeaveEditingPages();
      if (main || mode == kModeEditing) bar.OnModeDesktop();
      break;
    case 10:
      leaveForMainMode();
      bar.OnModeCourseware();
      break;
    case 11:
      leaveForMainMode();
      bar.OnModeWhiteboard();
      break;
    case 12:
      leaveForMainMode();
      bar.OnModeCamera();
      break;
    case 13:
      if (main || desktop) {
        const int state = RecorderState();
        if (state == CRecordApp::kPaused) RunRecordAction(static_cast<int>(Record::Resume));
        if (state == CRecordApp::kIdle) RunRecordAction(static_cast<int>(Record::Start));
      }
      break;
    case 14:
      if ((main || desktop) && RecorderState() == CRecordApp::kRecording) RunRecordAction(static_cast<int>(Record::Pause));
      break;
    case 15: tool(Tool::Select); break;
    case 16:
      OnClose();
      break;
    case 17:
    case 1001:
      if (!host || host->IsPortraitKeyEnabled()) OnTogglePortrait();
      break;
    case 18:
    case 19:
      if (desktop) targets.DesktopBackToMain();
      if (main || desktop) {
        targets.OpenSimpleEdit();
        if (code == 19) targets.OpenAdvancedEdit();
      } else if (code == 18 && targets.IsAdvancedEditorVisible()) {
        targets.AdvancedToSimpleEdit();
      } else if (code == 19 && !targets.IsAdvancedEditorVisible()) {
        targets.OpenAdvancedEdit();
      }
      break;
    case 20: tool(Tool::PenNormal); break;
    case 21: tool(Tool::PenFlash); break;
    case 22: penColor(0x0000FF); break;
    case 23: penColor(0x00FFFF); break;
    case 24: penColor(0xFF0000); break;
    case 25: penColor(0x00FF00); break;
    case 26: penWidth(1); break;
    case 27: penWidth(5); break;
    case 28: penWidth(10); break;
    default:
      break;
  }
  return 0;
}

BOOL CMainFrame::ViewOwnsKeys() {
  const CBaiBanParaTip& tip = m_wndCenterPane.m_centerWnd.m_baiBanTip;
  if (!tip.m_pageRecord || tip.m_pageRecord->m_camSynced) return FALSE;
  const int mode = WorkModeNow();
  if (mode == kModeWhiteboard) return TRUE;
  if (mode == kModeCourseware) return GetKeyCommandTargets().IsCoursewareDocumentOpen() ? FALSE : TRUE;
  return FALSE;
}

void CMainFrame::StartKeyRepeat(int& flag, UINT_PTR timer, UINT ms) {
  flag = 1;
  SetTimer(timer, ms);
}

void CMainFrame::ClearHeldKeys() {
  m_keyHeld = 0;
  m_panRight = m_panLeft = m_panUp = m_panDown = 0;
  m_zoomIn = m_zoomOut = 0;
  m_rotateForward = m_rotateBack = 0;
  s_ctrlHeld = FALSE;
  KillTimer(IDT_KEY_PAN);
  KillTimer(IDT_KEY_ROTATE);
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  KeyCommandTargets& targets = GetKeyCommandTargets();
  if (targets.IsPictureEditRunning()) return ZBWndFrameT::PreTranslateMessage(msg);
  const int mode = WorkModeNow();
  const bool allowed = mode == kModeCamera || !ViewOwnsKeys();
  CCenterWnd& centre = m_wndCenterPane.m_centerWnd;

  switch (msg->message) {
    case WM_MOUSEWHEEL: {
      CLumbrixWnd* view = nullptr;
      MainWndHost* host = GetMainWndHost();
      // A whiteboard pane shows the live picture only once the panes come with the whiteboard.
      if (mode == kModeCamera && host && host->GetCameraPicture().IsLiveIn(&centre.m_lumbrixWnd)) {
        view = &centre.m_lumbrixWnd;
      }
      if (view && CursorIn(*view)) {
        if (allowed) view->SendMessage(WM_MOUSEWHEEL, msg->wParam, msg->lParam);
        return TRUE;
      }
      break;
    }
    case WM_KEYDOWN: {
      m_keyHeld = 1;
      const int vk = static_cast<int>(msg->wParam);
      if (vk == VK_CONTROL) {
        s_ctrlHeld = TRUE;
        return TRUE;
      }
      const ProgramKey* key = ProgramWindowKey(vk, s_ctrlHeld != FALSE);
      if (!key) break;
      const bool overCentre = centre.m_hWnd && centre.IsWindowVisible() && CursorIn(centre);
      switch (key->action) {
        case KeyAction::PanLeft:
        case KeyAction::PanRight:
        case KeyAction::PanUp:
        case KeyAction::PanDown:
          if (!overCentre) break;
          if (allowed) {
            int& flag = key->action == KeyAction::PanRight  ? m_panRight
                        : key->action == KeyAction::PanLeft ? m_panLeft
                        : key->action == KeyAction::PanUp   ? m_panUp
                                                            : m_panDown;
            StartKeyRepeat(flag, IDT_KEY_PAN, kPanMs);
          }
          return TRUE;
        case KeyAction::RotateLeft:
        case KeyAction::RotateRight:
          if (allowed) {
            StartKeyRepeat(key->action == KeyAction::RotateLeft ? m_rotateForward : m_rotateBack, IDT_KEY_ROTATE,
                           kRotateMs);
          }
          return TRUE;
        case KeyAction::ZoomIn:
        case KeyAction::ZoomOut:
          if (!overCentre) break;
          if (allowed) StartKeyRepeat(key->action == KeyAction::ZoomIn ? m_zoomIn : m_zoomOut, IDT_KEY_PAN, kZoomMs);
          return TRUE;
        case KeyAction::DeleteSelection:
        case KeyAction::ClearSelection:
          if (!CursorIn(centre) || (mode != kModeCamera && mode != kModeWhiteboard && mode != kModeDesktop)) break;
          if (key->action == KeyAction::DeleteSelection) {
            targets.DeleteSelection(mode);
          } else {
            targets.ClearSelection(mode);
          }
          return TRUE;
        default:
          break;
      }
      break;
    }
    case WM_KEYUP:
      ClearHeldKeys();
      break;
    case WM_MOUSEMOVE: {
      if (mode == kModeCourseware && targets.IsCoursewareDocumentOpen()) {
        // The document's program window keeps the keyboard otherwise, and the page keys
        // would go to it.
        ZBToolBar& pageBar = centre.m_keJianTip.GetPageBar();
        CWeiKeParaTip& cameraTip = centre.m_weiKeTip;
        if (pageBar.m_hWnd && pageBar.IsWindowVisible() && CursorIn(pageBar) && cameraTip.m_hWnd &&
            ::GetFocus() != cameraTip.m_hWnd) {
          cameraTip.SetFocus();
        }
        break;
      }
      // Taking the focus from an open pop-up would close it under the pointer.
      CRightWnd& right = m_wndCenterPane.m_rightWnd;
      CBottomWnd& bar = GetBottomWnd();
      const bool toolPopupShown = right.m_popup && right.m_popup->m_hWnd && right.m_popup->IsWindowVisible();
      const bool paraPopupShown = bar.m_wndTip.m_hWnd && bar.m_wndTip.IsWindowVisible();
      if (right.m_hWnd && right.IsWindowVisible() && CursorIn(right)) {
        if (!toolPopupShown && ::GetFocus() != right.m_hWnd) right.SetFocus();
      } else if (bar.m_hWnd && bar.IsWindowVisible() && CursorIn(bar)) {
        if (!paraPopupShown && ::GetFocus() != bar.m_hWnd) bar.SetFocus();
      }
      break;
    }
    default:
      break;
  }
  return ZBWndFrameT::PreTranslateMessage(msg);
}

void CMainFrame::OnKeyRepeatTimer(UINT_PTR id) {
  if (!m_keyHeld) return;
  MainWndHost* host = GetMainWndHost();
  if (!host) return;
  CCameraPicture& picture = host->GetCameraPicture();
  if (id == IDT_KEY_PAN) {
    CWeiKeParaTip& tip = m_wndCenterPane.m_centerWnd.m_weiKeTip;
    if (m_panLeft) tip.MoveLeft();
    if (m_panRight) tip.MoveRight();
    if (m_panUp) tip.MoveUp();
    if (m_panDown) tip.MoveDown();
    if (m_zoomIn) picture.SetScale(picture.GetScale() * kZoomInStep, FALSE);
    if (m_zoomOut) picture.SetScale(picture.GetScale() * kZoomOutStep, FALSE);
  } else if (id == IDT_KEY_ROTATE) {
    if (m_rotateForward) picture.Rotate(1);
    if (m_rotateBack) picture.Rotate(-1);
  }
}
