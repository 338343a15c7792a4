// The window that hosts an office document inside a view: a child laid over the host view's
// client area, 3 px in from its edges, with the document's viewer under a tool bar strip.
// Its picture owns it (created with new, destroyed by the picture's Close). Until the
// document viewer comes, the viewer area stays empty; the window keeps the document's path.
// Thread: the UI thread.
#pragma once

#include <string>

#include "skin/SolidWnd.h"

class CWBOfficeWnd : public CSolidWnd {
 public:
  CWBOfficeWnd() : CSolidWnd(RGB(255, 255, 255)) {}

  // Creates the window over `host`'s client area. FALSE without a host window.
  BOOL CreateViewer(CWnd* host);
  void OpenDocument(const std::string& path) { m_path = path; }
  const std::string& GetFilePath() const { return m_path; }
  // Fills the parent's client area again after size changes.
  void RecalcLayout();

 private:
  std::string m_path;
};
