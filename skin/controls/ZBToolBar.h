// The skinned tool bar, behind every button row of the program. Its items are the anchors of
// a skin of class "ZBToolBar" (ids from 7 in document order unless the skin gives one); a
// click on an item reaches the owner as WM_NOTIFY whose code is the item's id.
//   ZBToolBarSkin  the windowless part: hit testing, hover and press, radio groups, tool
//                  tips and the title; any host that passes it its mouse messages can use it.
//   ZBToolBar      a child window of class "ZBToolBar" hosting its own skin; it hands its
//                  children's commands, notifications, keys, owner draw and scrolling up.
//   ZBToolBar4Tip  a tool bar that also tells its parent when the hovered item changes.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "skin/controls/SkinControl.h"
#include "skin/ZBDirectUIBase.h"

class CToolTipCtrl;

// Posted by ZBToolBar4Tip to its parent: wParam = the hot item (0 = none), lParam = the bar's
// control id.
constexpr UINT WM_TOOLBAR_HOTITEM = 0x161F;

class ZBToolBarSkin : public ZBDirectUIBase {
 public:
  ZBToolBarSkin();
  ~ZBToolBarSkin() override;

  BOOL LoadSkin(ZBSkinLoader* loader, std::string_view skinName) override;
  BOOL ParseAnchors(const ZBXMLElement* element) override;
  BOOL ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName) override;
  BOOL HandleMessage(MSG* msg) override;
  void ReleaseSkin() override;
  BOOL OnSkinMouseDown(const POINT* point) override;
  BOOL OnSkinMouseUp(const POINT* point) override;
  void OnSkinMouseMove(const POINT* point) override;
  void OnSkinMouseLeave() override;
  BOOL AttachHost(const char* text, const RECT* rect, HWND host, int controlId) override;
  virtual void SetHotItem(int id);
  virtual BOOL DrawSelf(CDC* dc);

  // The bar takes a new rectangle (host client coordinates) and lays its items out for it.
  void Resize(const RECT* rect);
  // The title lies between the first caption anchor and the leftmost visible item.
  void UpdateTitleRect();
  void RebuildTooltips();
  // The item under a point of the host's client area; 0 for none. Where visible items
  // overlap, the higher id wins.
  int HitTestItem(const POINT* point) const;

  // ---- items ----
  // Changes state bits (visible 1, enabled 2, pushed 4) of an item; null `anchor` looks it up.
  void SetItemState(int id, _ZB_ANCHOR* anchor, UINT setBits, UINT clearBits);
  // FALSE for an id without an item; TRUE, changing nothing, when it is pushed already.
  BOOL CheckItem(int id);
  void UncheckItem(int id);
  // Items firstId..lastId form a group of which at most one is pushed. Groups may overlap;
  // the first one added that holds an id is its group.
  void AddRadioGroup(int firstId, int lastId);
  void UpdateGroupSelection(int id, BOOL select);
  // Pushes the item and releases every other item of its group.
  void SelectInGroup(int id);
  void ShowItem(int id, BOOL show);
  // The Hover and Down looks both become `hoverDown`; the Disable look stays.
  void SetItemImages(int id, const RECT& normal, const RECT& hoverDown);
  // Skin coordinates; shows at the next repaint.
  void SetItemRect(int id, const RECT& rect);
  // The item's place in the host (an empty rectangle for an unknown id).
  void GetItemRect(int id, RECT* out) const;
  // At most 79 characters are kept; null empties the text.
  void SetItemText(int id, const char* text);

  // Where the bar reports clicks. A pop-up's parent is its top-level owner, so a drop-down that
  // a pane opens names the pane here; unset, the host's parent hears them.
  void SetNotifyTarget(HWND target) { m_notifyTarget = target; }

  const RECT& GetTitleRect() const { return m_titleRect; }
  HCURSOR GetCurrentCursor() const { return m_cursor; }
  CToolTipCtrl* GetToolTip() const { return m_toolTip.get(); }

 protected:
  struct RadioGroup {
    int first = 0;
    int last = 0;
    int selected = -1;
  };
  RadioGroup* FindGroup(int id);
  // The last id an item can have: the anchor count past the first user id.
  int LastItemId() const;
  RECT ResolvedRect(const _ZB_ANCHOR& anchor) const;
  void RepaintAll() { InvalidateSkin(nullptr); }
  // The click notification, to the notify target, else the host's parent (or the host when
  // it has none).
  void NotifyClick(int id);

  std::vector<RadioGroup> m_groups;
  std::unique_ptr<CToolTipCtrl> m_toolTip;
  HCURSOR m_cursor = nullptr;
  BOOL m_tracking = FALSE;
  BOOL m_showTitle = FALSE;
  RECT m_titleRect{};
  HWND m_notifyTarget = nullptr;
};

class ZBToolBar : public ZBControlWnd, public ZBToolBarSkin {
 public:
  ZBToolBar();
  ~ZBToolBar() override;

  void InvalidateSkin(const RECT* rect) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  // The colours of a child control; false leaves the message to the default processing.
  bool CtlColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

class ZBToolBar4Tip : public ZBToolBar {
 public:
  void SetHotItem(int id) override;
};
