// The skinned push button (skins "button", "button_ok", "button_cancel" and others of class
// "ZBButton"): nine-grid parts with Hot, Down and Disable variants, a title and an optional
// 16 x 16 icon. ZBButtonSkin draws it and can live without a window inside a host that
// passes it its mouse messages (a click then posts WM_COMMAND to the host); ZBButton is a
// real button window drawn owner-draw from it, whose clicks are the button's own
// (BN_CLICKED to the parent).
// Thread: the UI thread.
#pragma once

#include "platform/ui/controls/Button.h"
#include "skin/ZBDirectUIBase.h"

class ZBButtonSkin : public ZBDirectUIBase {
 public:
  // The title of a disabled button.
  static constexpr COLORREF kDisabledTextColor = RGB(160, 172, 209);
  static constexpr int kIconSize = 16;

  ZBButtonSkin() : ZBDirectUIBase("ZBButton") {}
  ~ZBButtonSkin() override;

  BOOL ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName) override;
  void ReleaseSkin() override;
  BOOL OnSkinMouseDown(const POINT* point) override;
  BOOL OnSkinMouseUp(const POINT* point) override;
  void OnSkinMouseMove(const POINT* point) override;
  void OnSkinMouseLeave() override;
  // The skin, the icon and the title at the element's rectangle, in the current draw state.
  virtual BOOL DrawSelf(CDC* dc);

  // The owner-draw state bits the button is drawn with (ODS_SELECTED, ODS_DISABLED, ...) and
  // ODS_HOTLIGHT while the mouse is over it.
  UINT GetDrawState() const { return m_drawState; }
  HICON GetButtonIcon() const { return m_icon; }
  const RECT& GetShadow() const { return m_shadow; }

 protected:
  // Changes state bits and repaints when that changed anything.
  void ChangeState(UINT set, UINT clear);

  HICON m_icon = nullptr;
  RECT m_shadow{};
  BOOL m_armed = FALSE;
  UINT m_drawState = 0;
};

class ZBButton : public CButton, public ZBButtonSkin {
 public:
  ZBButton() = default;
  ~ZBButton() override;

  // Enables the window; before the window exists, only the skin's disabled bit changes.
  virtual void EnableButton(BOOL enable);
  void InvalidateSkin(const RECT* rect) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;

 private:
  BOOL m_tracking = FALSE;
};
