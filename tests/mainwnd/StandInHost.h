// A stand-in for the application object behind the main window: the real mode bookkeeping
// over its own camera picture, with the boxes it would show and the desktop switches it would
// make written down instead. Registers itself while it lives. Thread: the UI thread.
#pragma once

#include <string>
#include <vector>

#include "board/camera/CameraPicture.h"
#include "library/FileListHost.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainWndHost.h"
#include "mainwnd/WorkModes.h"
#include "media/Tramino.h"
#include "record/SeekerWnd.h"
#include "skin/parse/ZBSkinLoader.h"

namespace testing_support {

class StandInHost : public MainWndHost, public FileListHost {
 public:
  StandInHost() {
    SetMainWndHost(this);
    SetFileListHost(this);
  }
  ~StandInHost() override {
    SetMainWndHost(nullptr);
    SetFileListHost(nullptr);
    if (m_engineStarted) {
      m_camera.Close(FALSE);
      Tramino_FiniLib();
    }
  }

  // Gives the camera an engine instance that shows nothing (a preview with no tracks keeps
  // its instance), so that pausing and resuming it can be watched.
  void GiveCameraAnInstance(CLumbrixWnd* view) {
    if (!m_engineStarted) m_engineStarted = Tramino_InitLib() == 0;
    m_camera.OpenComposition(view, 0, FALSE);
  }

  WorkModeState& GetModeState() override { return m_modes; }
  void SetWorkMode(int mode, BOOL keepPaused) override {
    m_modeCalls.push_back(mode);
    ApplyWorkMode(m_modes, m_centre, m_camera, m_paraTip, mode, keepPaused);
  }
  void SwitchDesktopMode() override { ++m_desktopSwitches; }
  CCameraPicture& GetCameraPicture() override { return m_camera; }
  CMainFrame* GetMainFrame() override { return m_frame; }
  void RaiseRecordStateWindow() override { ++m_raises; }
  CSeekerWnd& GetStatusWindow() override { return m_seeker; }
  int ShowBox(UINT type, const std::string& text) override {
    m_boxes.push_back({type, text});
    return m_answer;
  }
  bool IsMessageBoxOpen() override { return false; }
  std::string GetSkinText(const std::string& key) override {
    return m_loader ? m_loader->GetString(key) : "<" + key + ">";
  }
  void OnUsbDeviceArrived() override { ++m_usbArrivals; }
  void OnDesktopSwitchDue() override { ++m_desktopSwitchesDue; }
  int& ModalCount() override { return m_modalCount; }
  bool IsPortraitKeyEnabled() override { return m_portraitKeyEnabled; }
  void SetPortraitKeyEnabled(bool enabled) override { m_portraitKeyEnabled = enabled; }
  bool AreMainShortcutsSuspended() override { return m_shortcutsSuspended; }

  // The lists of the panels draw with the same skin and write their boxes down alike.
  ZBSkinLoader* GetSkin() override { return m_loader; }
  bool IsRecordingOrPaused() override { return false; }
  int ShowMessageBox(const std::string& text, UINT type) override { return ShowBox(type, text); }
  void SetMainShortcutsSuspended(bool suspended) override { m_shortcutsSuspended = suspended; }
  void DeleteMaterialRecord(int, BOOL) override {}
  std::vector<const RAHMEN_DATA*> GetRahmenSets() override {
    std::vector<const RAHMEN_DATA*> sets;
    for (const RAHMEN_DATA& set : m_rahmenSets) sets.push_back(&set);
    return sets;
  }
  void SelectRahmen(int index) override { m_rahmenChoices.push_back(index); }

  // The windows the bookkeeping acts on, once they exist.
  void Attach(CCenterWnd* centre, CVideoParaTip* paraTip, CMainFrame* frame = nullptr) {
    m_centre = centre;
    m_paraTip = paraTip;
    m_frame = frame;
  }

  struct Box {
    UINT type;
    std::string text;
  };

  ZBSkinLoader* m_loader = nullptr;  // texts from it when set
  WorkModeState m_modes;
  CSeekerWnd m_seeker;
  CCameraPicture m_camera{PictureKind::DocumentCamera};
  std::vector<int> m_modeCalls;
  std::vector<Box> m_boxes;
  std::vector<RAHMEN_DATA> m_rahmenSets;  // offered to the photo-frame list
  std::vector<int> m_rahmenChoices;
  int m_answer = IDYES;
  int m_desktopSwitches = 0;
  int m_desktopSwitchesDue = 0;
  int m_raises = 0;
  int m_usbArrivals = 0;
  int m_modalCount = 0;
  bool m_portraitKeyEnabled = true;
  bool m_shortcutsSuspended = false;

 private:
  CCenterWnd* m_centre = nullptr;
  CVideoParaTip* m_paraTip = nullptr;
  CMainFrame* m_frame = nullptr;
  bool m_engineStarted = false;
};

}  // namespace testing_support
