// The contents of the bottom bar's parameter pop-ups: child windows of the pop-up frame, which
// shows one at a time and asks the shown one whether it may hide it. The settings each one
// carries are added to these windows by the pop-ups themselves; until then each shows the
// pop-ups' background. Thread: the UI thread.
#pragma once

#include <initializer_list>

#include "platform/ui/window/Wnd.h"

class ZBToolBar;

class CVirtualTip : public CWnd {
 public:
  // FALSE while the content has a pop-up of its own open (a slider), so the frame stays.
  virtual BOOL CanClose() { return TRUE; }

 protected:
  // A child window of class and name `name` (registered with CS_DBLCLKS, no cursor, brush or
  // icon), WS_CHILD | WS_VISIBLE | WS_TABSTOP, over `rect` under `parent` with control id `id`.
  BOOL CreateTip(const char* name, const RECT* rect, CWnd* parent, UINT id);
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;

  // Lays the skinned bar over the client area, 1 px in, and lets `controls` (children of this
  // window lying over the bar) show through holes of the bar, each centred on the bar's height.
  void LayOutBar(ZBToolBar& bar, std::initializer_list<CWnd*> controls);
  // Paints black the strip of the client area that the bar leaves (right and bottom).
  void PaintAroundBar(ZBToolBar& bar);
};
