// The courseware view: the centre area's child that shows one courseware document with the
// page-turn tip beside it, and the open tool bar while no document is open. The document is
// shown by its driver (see OfficeApplication.h) in a page view inside this window; offices
// documents are converted first, meanwhile the page view shows its progress.
// Thread: the UI thread.
#pragma once

#include <string>
#include <vector>

#include "courseware/CoursewareCanvas.h"
#include "courseware/OfficeApplication.h"
#include "platform/sys/Processes.h"
#include "platform/ui/controls/ComboBox.h"
#include "skin/SolidWnd.h"
#include "skin/controls/ZBToolBar.h"

class CKeJianParaTip;

class COfficeContainer : public CSolidWnd {
 public:
  static constexpr UINT_PTR kAutoPageTimer = 2;  // IDT_AUTO_PAGE
  static constexpr UINT_PTR kRefitTimer = 3;     // IDT_REFIT_COURSEWARE
  static constexpr UINT kRefitDelayMs = 1000;
  // Posted to itself when shown: the canvas follows once the view is visible.
  static constexpr UINT WM_PLACE_CANVAS = WM_USER + 214;
  static constexpr UINT kOpenBarId = 112;
  enum OpenItem : int { kOpenPpt = 7, kOpenWord, kOpenExcel, kOpenPdf };

  COfficeContainer() : CSolidWnd(RGB(0x22, 0x22, 0x22)) {}
  ~COfficeContainer() override;

  BOOL Create(CWnd* parent, UINT id);
  // The annotation canvas over the view, given before Create (the view creates its window and
  // fails without it); not owned. Without one the view has no annotations.
  void SetCanvas(CoursewareCanvas* canvas) { m_pCanvas = canvas; }
  CoursewareCanvas* GetCanvas() const { return m_pCanvas; }
  // The page-turn tip that pages this view (a child of the centre pane, made elsewhere).
  void SetTip(CKeJianParaTip* tip) { m_pTip = tip; }

  BOOL HasDocument() const { return m_pOfficeApp != nullptr; }
  // Opens a document; FALSE (after the failure box) when it cannot. Office documents are
  // converted on a thread: their failure comes later, with the same box.
  BOOL OpenCourseware(const std::string& path);
  // Closes the open document, if any, and returns to the open buttons.
  void CloseCourseware();
  void PageUp();
  void PageDown();
  // Lays the document over the view, or the open tool bar in its centre.
  void RecalcLayout();
  // The centre area's mode switch: the canvas shows while a document is open and the view is.
  void ShowCanvas(BOOL show);
  void ShowSecondPopup(BOOL show) { m_secondPopupShown = show; }
  // Re-fits the document once, a second after courseware mode was chosen.
  void ArmRefitTimer() { SetTimer(kRefitTimer, kRefitDelayMs); }
  // Automatic paging every `periodMs`; 0 stops it.
  void SetAutoPage(UINT periodMs);
  UINT GetAutoPagePeriod() const { return m_autoPageMs; }
  // One tick of automatic paging, as its timer gives it; it stops at the last page.
  void OnAutoPageTick();
  // The open buttons: the file dialog of the kind, then OpenCourseware.
  void OnOpenButton(int item);
  const std::string& GetRememberedExe() const { return m_rememberedExe; }
  ZBToolBar& GetOpenBar() { return m_openBar; }

  COfficeApplication* m_pOfficeApp = nullptr;  // the open document; owned; null: none
  BOOL m_bShowSecondPopup = FALSE;            // the second pop-up is to be shown in mode 3
  BOOL m_canvasShown = FALSE;
  BOOL m_secondPopupShown = FALSE;
  int m_layouts = 0;
  int m_refits = 0;
  // The office programs this container started for its documents, with their start times so
  // that a process id used again by another program is never taken for one of them. Only
  // these are ended when the program closes: the teacher's own documents stay open.
  std::vector<platform::sys::ProcessEntry> m_officeProcesses;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void DestroyDriver();
  void ShowOpenBar(BOOL show);
  void OpenEnded(BOOL opened);
  void Failed(const std::string& driverText, bool handToShell);
  // Lays the canvas over the view's client area and shows it when it is wanted.
  void PlaceCanvas();

  ZBToolBar m_openBar;
  CoursewareCanvas* m_pCanvas = nullptr;
  CKeJianParaTip* m_pTip = nullptr;
  std::string m_rememberedExe;
  std::string m_failedPath;  // what the shell is handed after a failed open
  UINT m_autoPageMs = 0;
};

// The page-turn tip of courseware mode: previous and next page, automatic paging every 1 to
// 10 seconds for presentations, and the close button. A child of the centre pane.
class CKeJianParaTip : public CWnd {
 public:
  static constexpr UINT kPageBarId = 10001;
  static constexpr UINT kCloseBarId = 10002;
  static constexpr UINT kIntervalId = 107;
  enum PageItem : int { kPrev = 7, kNext = 8, kPlayCheck = 9, kPlayNotCheck = 10 };
  enum CloseItem : int { kCloseEx = 7 };
  static constexpr int kDefaultInterval = 2;  // 3 seconds

  BOOL Create(CWnd* parent, UINT id);
  void SetContainer(COfficeContainer* container) { m_pContainer = container; }

  void ShowTip(BOOL show, BOOL presentation);
  void ShowCloseBar(BOOL show);
  // Hides the close bar, the interval box and the page bar.
  void HideAll();

  // The tip's events, as its bars and box give them.
  void OnPageItem(int item);
  void OnCloseItem(int item);
  void OnIntervalChanged();

  BOOL IsAutoPaging() const { return m_bAutoPage; }
  ZBToolBar& GetPageBar() { return m_pageBar; }
  ZBToolBar& GetCloseBar() { return m_closeBar; }
  CComboBox& GetIntervalBox() { return m_interval; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowPlayAnchors(BOOL playing);
  void StartAutoPage();

  BOOL m_bAutoPage = FALSE;
  ZBToolBar m_closeBar;
  ZBToolBar m_pageBar;
  CComboBox m_interval;
  COfficeContainer* m_pContainer = nullptr;
};
