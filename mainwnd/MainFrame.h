// The main window: the skinned frame over the whole screen holding the centre pane (and, from
// their first use, the editing pages in its place). It paints its own caption, lays its panes
// out after each size change has settled, keeps the custom capture rectangle and reopens the
// document camera when the camera is plugged in again. Closing it is the program's usual way
// out: it writes the clean-exit bookkeeping, tidies the recorder's leftovers and ends every
// process of the program.
//
// Thread: the UI thread. Other threads reach it with posted or sent messages
// (WM_TOGGLE_PORTRAIT, WM_MAINFRAME_REPAINT).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "mainwnd/CenterPane.h"
#include "platform/ui/window/DeviceNotify.h"
#include "skin/frame/ZBWndFrameT.h"

class CVideoEditWnd;

// Frame styles of the class library, beside the window styles of LoadFrame.
inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
inline constexpr DWORD FWS_PREFIXTITLE = 0x00004000;
inline constexpr DWORD FWS_SNAPTOBARS = 0x00002000;
// The main window's resources: its icon.
inline constexpr UINT IDR_MAINFRAME = 128;

inline constexpr UINT WM_KEY_COMMAND = 0x2AA2;
// wParam the WM_SIZE kind to lay the panes out for; lParam kLayoutSettled for the frame's own
// post after size changes, which lays out for the last of them.
inline constexpr UINT WM_MAINFRAME_RELAYOUT = 0x2AA3;
inline constexpr UINT WM_MAINFRAME_REPAINT = 0x2AA4;
// WM_CONFIRM_CUSTOM_REGION and WM_SAVE_CUSTOM_REGION come from the region frame's header.

inline constexpr const char* kProgramVersion = "V3.2.6.006";

// The thirteen hot keys of the main window (F6 to F12, most also with Ctrl); a key another
// program holds is logged and left out. The number registered.
int RegisterHotKeys(HWND hwnd);
void UnregisterHotKeys(HWND hwnd);

class CMainFrame : public ZBWndFrameT<CWnd> {
 public:
  static constexpr UINT kVideoEditId = 11001;
  // A camera reopen waits this long after the arrival that completed the camera.
  static constexpr UINT kReopenDelayMs = 3000;
  // Portrait requests in the first seconds after start-up do not open it.
  static constexpr DWORD kPortraitQuietMs = 5000;

  // Drawn with the skin `skinName` ("main") of the loader's document.
  CMainFrame(ZBSkinLoader* loader, std::string_view skinName);
  ~CMainFrame() override;

  // Creates the window with the icon of resource `resourceId`. FALSE when it cannot be created.
  BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                 void* context = nullptr);

  const std::string& GetSkinName() const { return m_skinName; }
  CBottomWnd& GetBottomWnd() { return m_wndCenterPane.m_bottomWnd; }
  CCenterPane& GetCenterPane() { return m_wndCenterPane; }
  // The pen settings every canvas of the main window draws with.
  tagDrawSettings m_drawSettings;
  CVideoEditWnd* GetVideoEditWnd() { return m_pVideoEditWnd.get(); }

  // sizeType: the WM_SIZE kind (0 restored, 1 minimised, 2 maximised), or -1 to force the
  // centre pane visible.
  void LayoutPanes(int sizeType);
  // Runs the layout that size changes posted and that has not run yet, now: the start calls
  // it between the maximising show and the first paint, so that the panes are painted once,
  // at the size they are shown at. The posted message then finds nothing left to do.
  void SettleLayout();
  void ShowVideoEditWnd(BOOL bShow, BOOL bKeepPaused);
  // The rectangle to record, in screen coordinates.
  void GetCaptureRect(RECT* out);
  void ConfirmCustomRegion(BOOL bAsk);
  // The close sequence up to the ending of the program's processes: FALSE when it stopped
  // earlier (the full-screen layout was left, or a recording runs) and the program goes on.
  BOOL PrepareExit();
  // Arms the one-shot wait between hiding the frame and showing the desktop dialog, so that the
  // window system has unmapped the frame first; the host's OnDesktopSwitchDue follows.
  void WaitForDesktopSwitch();
  static constexpr UINT_PTR kDesktopSwitchTimer = 0x2F00;
  static constexpr UINT kDesktopSwitchDelayMs = 500;
  // Repeat timers of held keys: panning and zooming, turning.
  static constexpr UINT_PTR IDT_KEY_PAN = 3;
  static constexpr UINT_PTR IDT_KEY_ROTATE = 4;

  // Outside the camera mode, whether the current view keeps the picture keys to itself (a
  // whiteboard page or courseware not following the camera).
  BOOL ViewOwnsKeys();
  // Hides the panels round the centre window, or brings them back.
  void ToggleFullScreen();

  // Screen coordinates; empty until stored or first needed.
  CRect m_rcCustomCapture;
  // The skin's default face in the two sizes the frame's windows write in; the font cache owns them.
  CFont* m_pFont14 = nullptr;
  CFont* m_pFont12 = nullptr;
  int m_cameraArrived = 0;
  int m_partnerArrived = 0;
  // Camera reopens done since creation (tests), and their wait (shortened by tests).
  int m_reopens = 0;
  UINT m_reopenDelayMs = kReopenDelayMs;
  // Held keys: one set from a key-down until any key-up.
  int m_keyHeld = 0;
  int m_panRight = 0;
  int m_panLeft = 0;
  int m_panUp = 0;
  int m_panDown = 0;
  int m_zoomIn = 0;
  int m_zoomOut = 0;
  int m_rotateForward = 0;
  int m_rotateBack = 0;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnClose() override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnWindowPosChanged(WINDOWPOS* pos) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The held picture keys, the wheel over the live picture, Delete and Escape on the canvas,
  // and the focus following the mouse between the side panels.
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL DrawCaptionAnchors(CDC* dc, const RECT* origin, BOOL maximized) override;
  BOOL DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                     BOOL maximized) override;

 private:
  LRESULT OnSaveCustomRegion();
  LRESULT OnTogglePortrait();
  // -1 while a modal window runs or for anything but a key-down (keyState 1), else 0.
  LRESULT OnKeyCommand(WPARAM keyState, LPARAM code);
  LRESULT OnHotKey(WPARAM id);
  // action: a KeyCommandTargets::Record; to the desktop dialog while it is shown.
  void RunRecordAction(int action);
  // Pause when recording, resume when paused, start when idle; nothing without an engine.
  void ToggleRecording();
  void StopRecordingByKey();
  void StartKeyRepeat(int& flag, UINT_PTR timer, UINT ms);
  void ClearHeldKeys();
  void OnKeyRepeatTimer(UINT_PTR id);
  LRESULT OnDeviceChange(WPARAM event, LPARAM data);
  void ReopenCamera();

  static constexpr LPARAM kLayoutSettled = 1;

  std::string m_skinName;
  CCenterPane m_wndCenterPane;
  // A layout posted by OnSize and not run yet, for the kind of the last size change.
  bool m_relayoutPosted = false;
  int m_settledSizeType = SIZE_RESTORED;
  std::unique_ptr<CVideoEditWnd> m_pVideoEditWnd;
  HDEVNOTIFY m_deviceNotify = nullptr;
  UINT_PTR m_nextReopenTimer = 0;
};
