// The upload page of the editing pages and its dialogs. Uploading happens in the web browser:
// the upload dialog offers the video platform set up for this installation and a custom
// address the teacher types, which is kept. Only web addresses (http, https) are handed to the
// desktop; any other text would be run or opened as a file.
// Thread: the UI thread.
#pragma once

#include <string>

#include "platform/ui/controls/Edit.h"
#include "skin/controls/ZBButton.h"
#include "skin/frame/ZBDialogFrame.h"
#include "skin/controls/ZBToolBar.h"

class CVideoEditWnd;

// True for an http:// or https:// address with something after the scheme.
bool IsWebAddress(const std::string& text);
// Opens a web address in the desktop's browser; anything else gets "str_msg_url_invalid".
// True when the browser was asked.
bool OpenWebAddress(const std::string& text);

class CDlgLogin : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 323;
  static constexpr UINT kToolBarId = 1001;
  static constexpr int kItemSite = 7;
  static constexpr int kItemCustom = 8;

  explicit CDlgLogin(CWnd* parent);
  ~CDlgLogin() override;

  BOOL OnInitDialog() override;
  // The platform of UPLOAD_SITE_URL, or a box when none is set up.
  void OnUploadSite();
  void OnCustomAddress();
  ZBToolBar& GetToolBar() { return m_toolBar; }

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  ZBToolBar m_toolBar;
};

class CDlgUrl : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 329;
  static constexpr UINT kEditId = 1000;

  explicit CDlgUrl(CWnd* parent = nullptr);
  ~CDlgUrl() override;

  BOOL OnInitDialog() override;
  CEdit& GetEdit() { return m_edit; }

 protected:
  void OnOK() override;

 private:
  CEdit m_edit;
  ZBButton m_btnOk;
  ZBButton m_btnCancel;
};

class CUpVideoWnd : public CWnd {
 public:
  static constexpr UINT kLeftBarId = 1001;
  static constexpr UINT kRightBarId = 1002;

  BOOL Create(CWnd* parent, UINT id);
  void OnBack();
  void OnUpload();
  ZBToolBar& GetLeftBar() { return m_left; }
  ZBToolBar& GetRightBar() { return m_right; }
  CVideoEditWnd* m_pPages = nullptr;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  ZBToolBar m_left;
  ZBToolBar m_right;
};

// Runs the upload dialog over `parent` with the main window's keys quiet meanwhile.
void RunUploadDialog(CWnd* parent);
