#include "mainwnd/WBMenuBar.h"

#include "mainwnd/RightWnd.h"

CWBMenuBar::CWBMenuBar(CRightWnd* owner, ZBSkinLoader* loader, const char* skinName, int group)
    : CToolMenuBar(owner, loader, skinName, group), m_owner(owner) {
  m_onFontFace = [owner] { owner->OnFontFaceChosen(); };
  m_onFontSize = [owner] { owner->OnFontSizeChosen(); };
}

CWBColorBar::CWBColorBar(CRightWnd* owner, ZBSkinLoader* loader) : CColorMenuBar(owner, loader), m_owner(owner) {}

CWBMenuBar2::CWBMenuBar2(CWnd* owner, ZBSkinLoader* loader) : CSliderMenuBar(owner, loader) {
  m_onApply = [](int percent) { SetAnnotationAlpha(PercentToAlpha(percent)); };
}
