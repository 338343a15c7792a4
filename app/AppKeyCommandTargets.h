// The program's targets of the hot keys and key commands: the right-hand panel's annotation
// tools in work modes 1 to 3, the canvas of the mode's view for Delete and Escape, and the
// courseware container for whether a document is open. The rest (the desktop dialog, the
// record buttons, the editing pages) is what the main window's own targets already reach.
//
// Thread: the UI thread.
#pragma once

#include "mainwnd/KeyCommandTargets.h"

class CAppKeyCommandTargets : public KeyCommandTargets {
 public:
  void SelectTool(Side side, Tool tool) override;
  void ClearCanvas(Side side) override;
  void SetPenColor(Side side, COLORREF color) override;
  void SetPenWidth(Side side, int width) override;
  void DeleteSelection(int workMode) override;
  void ClearSelection(int workMode) override;
  bool IsCoursewareDocumentOpen() override;
};
