// The skinned container window (class "ZBPanel", skin "panel"): background, parts, border
// and an optional title, with the controls inside it talking to the window above it (their
// commands, notifications, keys and owner draw are handed up). The editor's panes derive
// from it. ZBPopupBar is a panel for pop-ups; ZBProgressTip is the small top-most pop-up of
// a progress bar or slider, drawn by a callback of its owner.
// Thread: the UI thread.
#pragma once

#include "skin/controls/SkinControl.h"
#include "skin/ZBDirectUIBase.h"

class ZBPanelSkin : public ZBDirectUIBase {
 public:
  ZBPanelSkin() : ZBDirectUIBase("ZBPanel") {}
  ~ZBPanelSkin() override;

  BOOL ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName) override;
  void ReleaseSkin() override;
  // The skin in a rectangle, with a title (UTF-8; none when empty) indented from its left.
  virtual BOOL DrawPanel(CDC* dc, const RECT* rect, const char* text);
  // The skin at the element's rectangle with the host text.
  virtual BOOL DrawSelf(CDC* dc);
};

class ZBPanel : public ZBControlWnd, public ZBPanelSkin {
 public:
  // Loads the skin "panel"; derived panes may load another one afterwards. The second
  // argument is not used.
  explicit ZBPanel(ZBSkinLoader* loader, void* unused = nullptr);
  ~ZBPanel() override;

  void InvalidateSkin(const RECT* rect) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // A panel whose owner loads the skin.
  ZBPanel() = default;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
};

class ZBPopupBar : public ZBPanel {
 public:
  explicit ZBPopupBar(ZBSkinLoader* loader, void* unused = nullptr) : ZBPanel(loader, unused) {}

 protected:
  ZBPopupBar() = default;
};

class ZBProgressTip : public ZBPopupBar {
 public:
  // Draws the tip: the value under the mouse (-1 for none), the mouse position, the memory
  // context to draw into and the owner's data.
  using PaintCallback = void (*)(int position, POINT* point, CDC* dc, void* user);

  // No skin is loaded: the owner loads one and creates the pop-up.
  ZBProgressTip() = default;

  int m_position = -1;
  POINT m_point{};
  PaintCallback m_paint = nullptr;
  void* m_user = nullptr;

 protected:
  // Always class "ZBPanel" and top-most, whatever the creator asked for.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
};
