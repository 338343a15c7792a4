// A stand-in for the application in the media library's window tests: the shipped skin of one
// language, error boxes written down instead of shown, and the main window's part in simple
// editing counted, with editing pages of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/MediaFileNames.h"
#include "library/FileListHost.h"
#include "library/LibraryHost.h"
#include "library/VideoEditWnd.h"
#include "platform/ui/gdi/Resource.h"
#include "skin/controls/CPJEdit.h"
#include "skin/parse/ZBSkinLoader.h"

namespace librarytest {

class StandInLibraryHost : public FileListHost, public LibraryHost {
 public:
  // 129 Chinese, 330 English.
  explicit StandInLibraryHost(int document = 129) {
    EXPECT_TRUE(m_loader.LoadFromResource(AfxGetInstanceHandle(), document));
    CPJEdit::SetSkinLoader(&m_loader);
    SetLibraryHost(this);
    SetFileListHost(this);
    SetNameCheckMessages([this](const std::string& key) { return m_loader.GetString(key); });
  }
  ~StandInLibraryHost() override {
    SetNameCheckMessages(nullptr);
    SetFileListHost(nullptr);
    SetLibraryHost(nullptr);
    CPJEdit::SetSkinLoader(nullptr);
    if (m_pages.m_hWnd) m_pages.DestroyWindow();
  }

  ZBSkinLoader* GetSkin() override { return &m_loader; }
  std::string GetSkinText(const std::string& key) override { return m_loader.GetString(key); }
  bool IsRecordingOrPaused() override { return recording; }
  int ShowMessageBox(const std::string& text, UINT) override {
    boxes.push_back(text);
    return answer;
  }
  void SetMainShortcutsSuspended(bool suspended) override { shortcutsSuspended = suspended; }
  void DeleteMaterialRecord(int, BOOL) override {}
  void ShowError(const std::string& text) override { errors.push_back(text); }
  void ConfirmCustomRegion(BOOL bAsk) override { confirms.push_back(bAsk); }
  bool IsPortraitCameraStarting() override { return portraitStarting; }
  CVideoEditWnd* ShowEditingPages() override {
    ++pagesShown;
    return &m_pages;
  }
  void SetMainViewActive(BOOL active) override { mainViewActive = active; }
  void HidePortraitWindow() override { ++portraitHidden; }
  void LeaveEditingPages() override { ++leftEditing; }
  void RescanVideoList() override { ++listRescans; }

  CVideoEditWnd& Pages() { return m_pages; }
  // The editing pages as a window over `parent`, as the main window makes them.
  bool MakePagesWindow(CWnd* parent, const RECT& rect) {
    if (!m_pages.Create(parent, 11001)) return false;
    m_pages.MoveWindow(&rect, TRUE);
    m_pages.ShowWindow(SW_SHOW);
    return true;
  }
  ZBSkinLoader& Loader() { return m_loader; }

  std::vector<std::string> errors;
  std::vector<std::string> boxes;
  int answer = IDNO;  // what every box answers
  bool shortcutsSuspended = false;
  int leftEditing = 0;
  int listRescans = 0;
  bool recording = false;
  std::vector<BOOL> confirms;
  bool portraitStarting = false;
  int pagesShown = 0;
  BOOL mainViewActive = TRUE;
  int portraitHidden = 0;

 private:
  ZBSkinLoader m_loader;
  CVideoEditWnd m_pages;  // a window only where a test makes it one
};

}  // namespace librarytest
