// The window that shows an office document inside a whiteboard or document-camera pane: a
// child over the pane's client area, 3 px in from its edges, with a 50-px tool bar (the
// document's path and a close button) over the page view. Its picture owns it (created with
// new, destroyed by the picture's Close). The page view shows the conversion's progress, then
// the pages or the failure text. A left press anywhere in it reaches the pane first. While a
// drag is over it the page view steps aside, and comes back when the drag leaves.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>

#include "courseware/DocumentView.h"
#include "library/OleDropTargetVM.h"
#include "skin/SolidWnd.h"
#include "skin/controls/ZBToolBar.h"

class CWBOfficeWnd : public CSolidWnd {
 public:
  static constexpr UINT kWindowId = 74565;
  static constexpr UINT kViewId = 74566;
  static constexpr UINT kDropWndId = 74599;
  static constexpr UINT kToolBarId = 10001;
  static constexpr int kToolBarBottom = 50;
  static constexpr int kInset = 3;
  enum ToolItem : int { kTitle = 7, kCloseEx = 8 };
  enum Kind : int { kOther = 0, kPresentation = 1, kWord = 2, kSheet = 3 };

  CWBOfficeWnd();
  ~CWBOfficeWnd() override;

  // Creates the window over `host`'s client area. FALSE without a host window.
  BOOL CreateViewer(CWnd* host);
  // Starts showing the document: TRUE once its conversion has started (the view shows the
  // progress, then the pages or the failure text); FALSE without a view.
  BOOL OpenDocument(const std::string& path);
  void CloseViewer();
  const std::string& GetFilePath() const { return m_path; }
  // Follows the parent's client area after size changes.
  void RecalcLayout();

  int GetKind() const { return m_kind; }
  CDocumentView* GetView() const { return m_view.get(); }
  CWnd* GetDropWnd() const { return m_dropWnd.get(); }
  ZBToolBar& GetToolBar() { return m_toolBar; }
  // The drag events, as the drop target's messages bring them.
  DROPEFFECT DragEntered(COleDataObject* data);
  void DragLeft();

 protected:
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::unique_ptr<CDocumentView> m_view;
  int m_kind = kOther;
  std::string m_path;
  ZBToolBar m_toolBar;
  std::unique_ptr<COleDropTargetVM> m_dropTarget;
  std::unique_ptr<CSolidWnd> m_dropWnd;
  BOOL m_opened = FALSE;
};
