// The annotation canvas of the courseware view: a canvas of the teaching board with its own
// tool record, laid over the view as a whole-frame overlay. The centre area owns it, hands it
// to the view and forwards the panels' tool choices to it as to the other canvases.
// Thread: the UI thread.
#pragma once

#include "board/DrawTool.h"
#include "board/DrawWnd.h"
#include "courseware/CoursewareCanvas.h"

class COfficeCanvas : public CoursewareCanvas {
 public:
  COfficeCanvas() = default;
  ~COfficeCanvas() override;

  BOOL CreateOverlay(CWnd* view) override;
  void Destroy() override;
  BOOL Exists() const override { return m_canvas.m_hWnd != nullptr; }
  void Place(const RECT& screen) override;
  void Show(BOOL show) override;
  BOOL IsShown() const override;
  void ClearAll() override;

  // Hands the tool record to the canvas again after its kind or flash changed.
  void ApplyTool(BOOL redraw);
  // Points the tool record at the main window's shared pen settings.
  void ApplySharedSettings(tagDrawSettings* settings);

  CDrawWnd& GetCanvas() { return m_canvas; }
  tagDrawTool m_toolRecord;

 private:
  CDrawWnd m_canvas;
};
