// The drop-downs of the right-hand panel's annotation tool bar: the shared drop-down bars
// bound to the panel (its font boxes, and the shared alpha of new annotations).
// Thread: the UI thread.
#pragma once

#include "board/DropDownBars.h"

class CRightWnd;
class ZBSkinLoader;

// One tool menu; its clicks reach the panel, which sets the last choice.
class CWBMenuBar : public CToolMenuBar {
 public:
  CWBMenuBar(CRightWnd* owner, ZBSkinLoader* loader, const char* skinName, int group);
  CRightWnd* m_owner = nullptr;
};

// The colour palette: sixteen swatches, codes 7 to 22.
class CWBColorBar : public CColorMenuBar {
 public:
  CWBColorBar(CRightWnd* owner, ZBSkinLoader* loader);
  CRightWnd* m_owner = nullptr;
};

// The transparency slider, 0 to 100 %: the annotations' shared alpha takes it.
class CWBMenuBar2 : public CSliderMenuBar {
 public:
  CWBMenuBar2(CWnd* owner, ZBSkinLoader* loader);
};
