// The pop-up tips that the centre window keeps along the lower edge of the centre area, one
// per work mode: the document camera's (its own file), the whiteboard's (with the page record
// it works on) and, in the courseware folder, the page-turn tip. Their tool bars come with
// their views. Thread: the UI thread.
#pragma once

#include "board/camera/WeiKeParaTip.h"
#include "board/whiteboard/BaiBanParaTip.h"
#include "board/whiteboard/WBContainer.h"
#include "skin/SolidWnd.h"

// A tip strip: a child of the centre pane with a plain dark background.
class CParaTipStrip : public CSolidWnd {
 public:
  CParaTipStrip() : CSolidWnd(RGB(34, 34, 34)) {}
  BOOL Create(CWnd* parent, UINT id);
};


