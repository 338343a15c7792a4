// A courseware driver: shows one document (a presentation, a Word-format document, a
// spreadsheet or a PDF) inside a host window and turns its pages. Here every driver shows its
// document in a CDocumentView; the office kinds first go through LibreOffice. The owner calls
// Close and then deletes the driver; a driver whose Open failed is deleted without Close.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>

#include "courseware/DocumentView.h"
#include "platform/base/WinTypes.h"

class COfficeApplication {
 public:
  static constexpr UINT kViewId = 74566;

  COfficeApplication(std::string programPath, int externalRequest)
      : m_programPath(std::move(programPath)), m_externalRequest(externalRequest) {}
  virtual ~COfficeApplication();

  virtual BOOL Open(const std::string& path, HWND host, std::string& errorText);
  // The exe name to end later; empty when the driver leaves nothing running.
  virtual std::string Close();
  virtual void PageUp() { DoPageUp(); }
  virtual void PageDown() { DoPageDown(); }
  // Fits the document to the host.
  virtual void Resize();
  // How the view's open ended, once it has (the view converts on a thread).
  virtual void OnOpenEnded(BOOL opened) { (void)opened; }

  const std::string& GetFilePath() const { return m_documentPath; }
  const std::string& GetFileName() const { return m_fileName; }
  const std::string& GetVersionText() const { return m_versionText; }
  const std::string& GetProgramPath() const { return m_programPath; }
  BOOL IsOpened() const { return m_opened; }
  CDocumentView* GetView() const { return m_view.get(); }

 protected:
  virtual void Prepare() = 0;
  virtual void SetExeName() = 0;
  virtual BOOL DoOpen() = 0;
  virtual void DoClose() = 0;
  virtual void DoPageUp();
  virtual void DoPageDown();

  // The shared Prepare and SetExeName of the converting drivers: the version of the LibreOffice
  // in use; no exe name, since nothing stays running once a conversion has finished.
  void PrepareConverted();
  void ClearExeName();
  // The view over the host's client area; FALSE when it cannot be made.
  BOOL CreateView(DocumentKind kind);
  // Converting drivers: the view converts on a thread; the open succeeds at once.
  BOOL OpenConverted(DocumentKind kind);
  // Converting drivers: a conversion still running is left to the courseware view's time-out.
  void CloseConverted();

  std::string m_programPath;
  int m_externalRequest = 0;
  BOOL m_isWps = FALSE;
  std::string m_versionText;
  std::string m_exeName;
  std::string m_documentPath;
  std::string m_fileName;
  HWND m_hostWnd = nullptr;
  std::string m_errorText;
  BOOL m_opened = FALSE;
  std::unique_ptr<CDocumentView> m_view;
};

// Picks the driver for a file by its extension (any case) and what is installed: null with
// the error text set when the program it needs is missing, null with the text untouched for a
// file no driver shows (no "." at all, or another extension).
COfficeApplication* CreateOfficeApplication(const std::string& path, std::string& errorText);

// Version texts, compared as case-insensitive text, never as numbers.
// "%02d.%02d.%02d.%d" of four parts, "%02d.%02d.%02d" of three; other counts give "".
void NormalizeVersionText(std::string& text);
// The version in an install path's folder name (".../11.1.0.9999/office6/x" gives "11.1.0";
// a name of at most five characters gets a leading "0"); "" when it has none.
std::string VersionFromInstallPath(const std::string& path);
// The normalized version of the LibreOffice whose soffice is `exePath`; "" for other paths.
std::string GetFileVersionText(const std::string& exePath);
// The case-insensitive comparison of two version texts (<0, 0, >0).
int CompareVersionText(const std::string& a, const std::string& b);
