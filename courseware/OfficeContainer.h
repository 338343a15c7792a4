// The courseware view: an office document shown in the centre area, with its annotation canvas,
// a second pop-up over it and the open tool bar shown while no document is open. The document
// and its viewer come with courseware control; this view keeps the state the main window's
// work modes act on. Thread: the UI thread.
#pragma once

#include <vector>

#include "platform/sys/Processes.h"
#include "skin/SolidWnd.h"

class COfficeApplication;

class COfficeContainer : public CSolidWnd {
 public:
  COfficeContainer() : CSolidWnd(RGB(40, 40, 40)) {}
  static constexpr UINT_PTR kRefitTimer = 3;
  static constexpr UINT kRefitDelayMs = 1000;

  BOOL Create(CWnd* parent, UINT id);

  BOOL HasDocument() const { return m_pOfficeApp != nullptr; }
  // Closes the open document (the viewer programs it started keep running until their owner
  // ends them; see m_officeProcesses).
  void CloseCourseware() { m_pOfficeApp = nullptr; }
  // Keeps the canvas pop-up over the container and the open tool bar centred.
  void RecalcLayout() { ++m_layouts; }
  void ShowCanvas(BOOL show) { m_canvasShown = show; }
  void ShowSecondPopup(BOOL show) { m_secondPopupShown = show; }
  // Re-fits the document once, a second after courseware mode was chosen.
  void ArmRefitTimer() { SetTimer(kRefitTimer, kRefitDelayMs); }

  COfficeApplication* m_pOfficeApp = nullptr;  // the open document; null: none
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
  void OnTimer(UINT_PTR id) override;
};

// The page-turn tip of courseware mode: a child of the centre pane.
class CKeJianParaTip : public CSolidWnd {
 public:
  CKeJianParaTip() : CSolidWnd(RGB(34, 34, 34)) {}
  BOOL Create(CWnd* parent, UINT id);
};
