// What the media library's lists and panes ask of the application: the skin and its texts,
// boxes, whether a recording runs, the material index, and the main window's part in opening
// the simple-edit page. Thread: the application thread.
#pragma once

#include <atomic>

#include "library/FileListHost.h"
#include "library/LibraryHost.h"

class CAppLibraryHost : public FileListHost, public LibraryHost {
 public:
  ZBSkinLoader* GetSkin() override;
  std::string GetSkinText(const std::string& key) override;
  bool IsRecordingOrPaused() override;
  int ShowMessageBox(const std::string& text, UINT type) override;
  void SetMainShortcutsSuspended(bool suspended) override { m_shortcutsSuspended = suspended; }
  void DeleteMaterialRecord(int resourceRow, BOOL deleteFiles) override;

  void ShowError(const std::string& text) override;
  void ConfirmCustomRegion(BOOL bAsk) override;
  bool IsPortraitCameraStarting() override;
  CVideoEditWnd* ShowEditingPages() override;
  void SetMainViewActive(BOOL active) override;
  void HidePortraitWindow() override;
  void LeaveEditingPages() override;
  void RescanVideoList() override;

  bool AreMainShortcutsSuspended() const { return m_shortcutsSuspended; }

 private:
  std::atomic<bool> m_shortcutsSuspended{false};
};
