// What the main window asks of the application object: the work mode and its history, the
// live camera picture, the desktop switch and the program's message boxes. The application
// object implements it and registers itself; tests register a stand-in.
// Thread: the UI thread.
#pragma once

#include <string>
#include <vector>

#include "mainwnd/RahmenData.h"
#include "platform/base/WinTypes.h"

class CCameraPicture;
class CMainFrame;
class CSeekerWnd;

// The application's work modes.
enum WorkMode : int {
  kModeNone = -1,
  kModeCamera = 1,
  kModeWhiteboard = 2,
  kModeCourseware = 3,
  kModeDesktop = 4,
  kModeEditing = 5,
};

struct WorkModeState {
  int workMode = kModeCamera;
  // The last mode set other than editing and none.
  int lastContentMode = kModeCamera;
  // The mode last chosen by a mode button (1..3), to which desktop mode and the editing pages
  // return.
  int lastMainWindowMode = kModeCamera;
  // Cleared while the video list has the editing pages open.
  BOOL mainViewActive = TRUE;
  // The switch into desktop mode waits for the frame to go; mode requests are ignored then.
  bool switchPending = false;
};

class MainWndHost {
 public:
  virtual ~MainWndHost() = default;

  virtual WorkModeState& GetModeState() = 0;
  // Records the mode and pauses or resumes the pictures that belong to it.
  virtual void SetWorkMode(int mode, BOOL keepPaused) = 0;
  // Enters desktop mode while the main frame is the main window, else leaves it.
  virtual void SwitchDesktopMode() = 0;
  virtual CCameraPicture& GetCameraPicture() = 0;
  // Null before the frame is made (and in tests of single windows).
  virtual CMainFrame* GetMainFrame() = 0;
  // Brings the recording status window to the top while a recording runs or is paused.
  virtual void RaiseRecordStateWindow() = 0;
  // The recording status window (its window exists while a recording is shown).
  virtual CSeekerWnd& GetStatusWindow() = 0;
  // The program's message box with its caption; the pressed button (IDYES, ...).
  virtual int ShowBox(UINT type, const std::string& text) = 0;
  // True while one of the program's message boxes is open.
  virtual bool IsMessageBoxOpen() = 0;
  virtual std::string GetSkinText(const std::string& key) = 0;
  // A USB device arrived: the device list is read again and the pen tablet chosen.
  virtual void OnUsbDeviceArrived() = 0;
  // The main frame's wait before the desktop dialog is over (see CMainFrame::WaitForDesktopSwitch).
  virtual void OnDesktopSwitchDue() = 0;
  // The modal counter: above 0 while a modal dialog, menu or folder chooser runs that key
  // commands must not disturb.
  virtual int& ModalCount() = 0;
  // Whether the portrait key (the camera's key, key commands 17 and 1001) may show or hide the
  // portrait window; cleared while the editing pages are shown.
  virtual bool IsPortraitKeyEnabled() = 0;
  virtual void SetPortraitKeyEnabled(bool enabled) = 0;
  // True while a dialog the file lists opened (the picture editor) takes the keyboard and the
  // wheel: the frame's own shortcuts must not act behind it.
  virtual bool AreMainShortcutsSuspended() { return false; }
  // The photo-frame sets the resource panel offers, in their numbering (not owned), and the
  // choice of one (-1: no frame). A host without frames offers none.
  virtual std::vector<const RAHMEN_DATA*> GetRahmenSets() { return {}; }
  virtual void SelectRahmen(int index) { (void)index; }
};

// The registered host; null while none is.
MainWndHost* GetMainWndHost();
void SetMainWndHost(MainWndHost* host);

// Raises the host's modal counter for its lifetime (nothing without a host).
class ModalCountScope {
 public:
  ModalCountScope() : m_host(GetMainWndHost()) {
    if (m_host) ++m_host->ModalCount();
  }
  ~ModalCountScope() {
    if (m_host) --m_host->ModalCount();
  }
  ModalCountScope(const ModalCountScope&) = delete;
  ModalCountScope& operator=(const ModalCountScope&) = delete;

 private:
  MainWndHost* m_host;
};


