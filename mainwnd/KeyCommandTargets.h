// What the hot keys and key commands reach beyond the main frame's own windows: the annotation
// tools of the right-hand panel (work modes 1 to 3) or of the desktop dialog (mode 4), the
// selection on the current canvas, the desktop dialog's record buttons and its way back to
// the main window, and the editing pages. The parts that own those register their targets;
// until one does, the default below does what today's windows can (the mouse tool, the way
// back from the desktop dialog, the left panel's simple-edit page) and ignores the rest.
//
// Thread: the UI thread.
#pragma once

#include "platform/base/WinTypes.h"

class KeyCommandTargets {
 public:
  enum class Side { Panel, Desktop };
  enum class Tool { Mouse, HandBoard, Line, Eraser, Select, PenNormal, PenFlash };
  enum class Record { Start, Pause, Resume, Stop };

  virtual ~KeyCommandTargets() = default;

  virtual void SelectTool(Side side, Tool tool);
  virtual void ClearCanvas(Side side);
  virtual void SetPenColor(Side side, COLORREF color);
  virtual void SetPenWidth(Side side, int width);
  // Delete and Escape over the centre: the canvas of the work mode's view (1, 2 or 4).
  virtual void DeleteSelection(int workMode);
  virtual void ClearSelection(int workMode);

  // The desktop dialog exists and is the application's main window.
  virtual bool IsDesktopWindowShown();
  // The record buttons: the bottom bar's (Panel) or the desktop dialog's, each with its own
  // refusals.
  virtual void RunRecordAction(Side side, Record action);
  virtual void DesktopBackToMain();

  // The editing pages: whether the advanced editor is up, leaving the pages for a work mode,
  // and the ways into the simple and advanced editors.
  virtual bool IsAdvancedEditorVisible();
  virtual void LeaveEditingPages();
  virtual void OpenSimpleEdit();
  virtual void OpenAdvancedEdit();
  virtual void AdvancedToSimpleEdit();

  // Courseware shows a document of its own (work mode 3).
  virtual bool IsCoursewareDocumentOpen();
  // The file lists' picture-edit dialog runs (by default: the host suspends the main window's
  // shortcuts): the main window's keys are left alone.
  virtual bool IsPictureEditRunning();
};

// The registered targets, or the default when none is.
KeyCommandTargets& GetKeyCommandTargets();
// Null brings back the default.
void SetKeyCommandTargets(KeyCommandTargets* targets);
