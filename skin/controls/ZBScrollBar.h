// The skinned stand-alone scroll bar (class "ZBScrollBar", skins such as
// "edit_layer_scrollbarh" and "edit_layer_scrollbarv"). Towards its parent it behaves like a
// scroll-bar control: it keeps a SCROLLINFO, draws two arrows and a thumb from sprites of
// the skin image and sends WM_HSCROLL or WM_VSCROLL with the SB_ codes, repeating line
// requests every 50 ms while an arrow is held. It never moves itself: the parent answers
// with SetScrollPos or SetScrollInfo.
// Thread: the UI thread.
#pragma once

#include "platform/ui/window/ScrollInfo.h"
#include "skin/controls/SkinControl.h"
#include "skin/ZBSkinBase.h"

class ZBScrollBarSkin : public ZBSkinBase {
 public:
  enum Orientation : int { kNone = 0, kHorizontal = 1, kVertical = 2 };
  enum State : int { kShown = 1, kScrollable = 2, kHot = 4, kThumbPressed = 8 };
  // What lies under a point.
  enum Part : int { kNoPart = 0, kPageUp = 1, kPageDown = 2, kFirstArrow = 3, kSecondArrow = 4, kThumb = 5 };
  enum Look : int { kNormal = 0, kHover = 1, kDown = 2, kDisable = 3 };

  ZBScrollBarSkin();
  ~ZBScrollBarSkin() override;

  BOOL ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName) override;
  void ReleaseSkin() override;
  virtual BOOL DrawArrows(CDC* dc, const RECT* client);
  virtual BOOL DrawThumb(CDC* dc, const RECT* client);
  virtual BOOL DrawSelf(CDC* dc, const RECT* client);

  // The stretch of the bar between the arrows, along its axis.
  void GetTrackRange(const RECT& client, int& low, int& high) const;
  // Where the thumb starts along the axis and how long it is; (0, 0) when nothing scrolls.
  void GetThumbExtent(const RECT& client, int& start, int& length) const;
  int HitTestPart(POINT point) const;

  int GetOrientation() const { return m_orientation; }
  bool IsVertical() const { return m_orientation == kVertical; }
  // How thick the owner makes the bar.
  int GetThickness() const { return m_thickness; }
  int GetState() const { return m_barState; }
  const RECT& GetThumbRect() const { return m_thumbRect; }
  const RECT& GetArrowRect(int which) const { return which == 0 ? m_firstArrow : m_secondArrow; }
  const SCROLLINFO& GetInfo() const { return m_info; }

 protected:
  BOOL ParseButton(const ZBXMLElement& element);
  BOOL ParseThumb(const ZBXMLElement& element);
  // nMax - nPage - nMin: how far the position can travel.
  long long Extent() const;
  void UpdateScrollable();

  int m_orientation = kNone;
  int m_thickness = 0;
  RECT m_firstArrow{};
  RECT m_secondArrow{};
  RECT m_thumbRect{};
  int m_barState = 0;
  SCROLLINFO m_info{};
  RECT m_firstSprites[4]{};
  RECT m_secondSprites[4]{};
  ZBPartMap m_thumbParts;
  BOOL m_dragging = FALSE;
};

class ZBScrollBar : public ZBControlWnd, public ZBScrollBarSkin {
 public:
  static constexpr UINT_PTR TIMER_SCROLL_REPEAT = 123;
  static constexpr UINT kRepeatMs = 50;

  ZBScrollBar(ZBSkinLoader* loader, const char* skinName);
  ~ZBScrollBar() override;

  using ZBControlWnd::Create;
  // A visible child with an empty rectangle; the owner moves it into place.
  BOOL Create(HWND parent, int controlId);
  // FALSE for null or a cbSize other than 28. While the thumb is dragged values are stored
  // without a repaint, so the parent's answers do not fight the thumb under the mouse.
  BOOL SetScrollInfo(const SCROLLINFO* info, BOOL redraw = TRUE);
  // The fields the mask asks for, positions in full (the messages carry only 16 bits).
  BOOL GetScrollInfo(SCROLLINFO* info) const;
  // The previous position; a position outside nMin..nMax is ignored and gives 0.
  int SetScrollPos(int pos, BOOL redraw = TRUE);
  void InvalidateSkin(const RECT* rect) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnTimer(UINT_PTR id) override;
  void OnCaptureChanged(CWnd* wnd) override;
  void OnDestroy() override;

 private:
  void Send(UINT code, int position = 0);
  // Moves the thumb with the mouse, d pixels from where the drag started, kept on the track.
  void MoveThumb(const RECT& client, int d);
  // The position a drag of d pixels leads to; false when it does not move the position.
  bool DragPosition(const RECT& client, int d, int& position) const;
  void StopRepeat();

  BOOL m_tracking = FALSE;
  POINT m_dragStart{};
  int m_dragStartPos = 0;
  RECT m_dragStartThumb{};
  UINT_PTR m_repeatTimer = 0;
  int m_repeatPart = kNoPart;
};
