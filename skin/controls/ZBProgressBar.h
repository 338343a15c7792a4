// The skinned progress bar and slider behind every progress display and slider of the
// program. One control holds one or more named progresses (a range, a position, an
// orientation, fills, an optional title and text) with named thumbs the user drags and spots
// that mark places. The control reports hover, clicks and drags to its parent with WM_NOTIFY
// (ZBProgressNotify); the parent decides the new value and moves the thumb itself. A skin
// may name a progress tip pop-up that the parent shows while the mouse rests on the bar.
// Thread: the UI thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "skin/controls/SkinControl.h"
#include "skin/controls/ZBPanel.h"
#include "skin/ZBSkinBase.h"

struct _ZB_THUMB {
  enum Flags : int { kVisible = 1, kEnabled = 2, kHover = 4, kPressed = 8 };
  std::string name;
  int flags = kEnabled;
  int position = -1;  // -1: not placed, never drawn
  RECT placement{};   // worked out at each paint
  RECT normal{}, hover{}, down{}, disable{};
};

struct _ZB_SPOT {
  enum Flags : int { kVisible = 1, kEnabled = 2, kActive = 4 };
  int position = -1;
  int flags = 0;
  RECT placement{};
};

struct _ZB_PROGRESS {
  enum Flags : int {
    kVisible = 1,
    kEnabled = 2,
    kShowTitle = 4,
    kShowText = 8,
    kShowNumber = 0x10,
    kShowPercent = 0x20,
  };
  enum Orientation : int { kHorizontal = 1, kVertical = 2 };
  enum Fill : int { kNoFill = 0, kImageFill = 1, kColorFill = 2 };

  std::string name;
  int flags = kVisible | kEnabled | kShowText;
  int orientation = kHorizontal;
  int minimum = -1;
  int maximum = -1;
  int position = -1;
  RECT rect{};  // client coordinates; empty until laid out
  int backgroundKind = kNoFill;
  COLORREF backgroundColor = kNoColor;
  _ZB_IMAGEEX* backgroundImage = nullptr;
  int foregroundKind = kNoFill;
  COLORREF foregroundColor = kNoColor;
  _ZB_IMAGEEX* foregroundImage = nullptr;
  COLORREF textColor = kNoColor;
  HFONT textFont = nullptr;  // the loader's or the skin's title font, never the progress's own
  std::string title;
  std::string text;
  // Thumb names are exact.
  std::map<std::string, std::unique_ptr<_ZB_THUMB>, std::less<>> thumbs;
  std::map<int, _ZB_SPOT> spots;
  // Fills written inline in the skin; references stay the loader's.
  std::unique_ptr<_ZB_IMAGEEX> ownedBackground;
  std::unique_ptr<_ZB_IMAGEEX> ownedForeground;

  bool IsVertical() const { return orientation == kVertical; }
  bool HasRange() const { return minimum < maximum; }
};

// The WM_NOTIFY record of a progress bar (wParam = the control id). Codes:
//   1 the mouse rested over a progress      value under the mouse   progress
//   2 the mouse left every progress         -1 (x, y 0)              null
//   3 click on a progress, not on a spot    value under the mouse   progress
//   4 press on a thumb                      value under the mouse   thumb
//   5 drag of a captured thumb              value under the mouse   thumb
//   6 release of a captured thumb           value, the range's end past an end   thumb
//   7 click on a spot                       the spot's position     progress
struct ZBProgressNotify {
  enum Code : UINT { kHover = 1, kLeave = 2, kClick = 3, kThumbDown = 4, kThumbDrag = 5, kThumbUp = 6, kSpotClick = 7 };
  NMHDR hdr;
  int pos = 0;
  int x = 0;
  int y = 0;
  void* item = nullptr;
};

class ZBProgressBarSkin : public ZBSkinBase {
 public:
  // Fills lie this far inside the control along the bar, and across it without an image.
  static constexpr int kEndInset = 7;
  static constexpr int kSideInset = 5;
  // Between stacked progresses, and between a bar and its title or text.
  static constexpr int kStackGap = 10;
  static constexpr int kLabelGap = 5;

  ZBProgressBarSkin() : ZBSkinBase("ZBProgressBar") {}
  ~ZBProgressBarSkin() override;

  BOOL ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName) override;
  void ReleaseSkin() override;
  virtual BOOL DrawProgresses(CDC* dc, const RECT* client);
  virtual BOOL DrawThumbs(CDC* dc, _ZB_PROGRESS* progress);
  virtual BOOL DrawSpots(CDC* dc, _ZB_PROGRESS* progress);
  virtual BOOL DrawSelf(CDC* dc, const RECT* client);

  // The bar of one progress inside a rectangle, leaving room for its title and text.
  void LayoutProgress(CDC* dc, _ZB_PROGRESS* progress, const RECT& area);
  // Lays out every progress with a range (with `onlyUnplaced`, those not placed yet),
  // stacked one after the other across the bars.
  void LayoutAll(CDC* dc, const RECT& client, bool onlyUnplaced);

  // Null name: the first progress (in name order), or the first thumb of the progress.
  _ZB_PROGRESS* FindProgress(const char* name) const;
  static _ZB_THUMB* FindThumb(const _ZB_PROGRESS* progress, const char* name);
  // Pixels per unit along the bar; 0 for an empty range or an unplaced bar.
  static double Scale(const _ZB_PROGRESS& progress);
  // The value at a point: the minimum plus the distance from the bar's start (its left, or
  // its bottom for a vertical bar) in units, rounded half up. Not clamped. The minimum where
  // the bar has no scale.
  static int ValueAt(const _ZB_PROGRESS& progress, POINT point);

  const std::map<std::string, std::unique_ptr<_ZB_PROGRESS>, std::less<>>& Progresses() const { return m_progresses; }
  const std::string& GetTipFrame() const { return m_tipFrame; }

 protected:
  BOOL ParseProgress(const ZBXMLElement& element);
  BOOL ParseFill(const ZBXMLElement& element, int& kind, COLORREF& color, _ZB_IMAGEEX*& image,
                 std::unique_ptr<_ZB_IMAGEEX>& owned);
  BOOL ParseThumb(const ZBXMLElement& element, _ZB_PROGRESS& progress);
  BOOL ReadSprite(const std::string& value, RECT& out) const;
  void DrawFill(CDC* dc, const RECT& rect, int kind, COLORREF color, const _ZB_IMAGEEX* image);
  void DrawSprite(CDC* dc, const RECT& sprite, RECT& placement, const _ZB_PROGRESS& progress, int position);
  SIZE MeasureLabel(CDC* dc, const std::string& text) const;

  std::map<std::string, std::unique_ptr<_ZB_PROGRESS>, std::less<>> m_progresses;
  RECT m_spotNormal{};
  RECT m_spotActive{};
  std::string m_tipFrame;
};

class ZBProgressBar : public ZBControlWnd, public ZBProgressBarSkin {
 public:
  ZBProgressBar(ZBSkinLoader* loader, const char* skinName);
  ~ZBProgressBar() override;

  // The range becomes 0..maximum whatever `ignored` says; position and thumbs stay.
  void SetRange(int ignored, int maximum, const char* progress = nullptr);
  // On the first progress, held inside its range; the previous position, or -1 when there
  // is no progress or nothing changes.
  int SetPos(int position, int unused = 0);
  int GetPos() const;
  void SetProgressRect(const RECT* rect, int unused = 0);
  // At most 79 characters; null or empty clears it.
  void SetText(const char* text, int unused = 0);
  // Shows the thumb; TRUE when it was visible already.
  BOOL ShowThumb(int ignored, const char* thumb = nullptr, const char* progress = nullptr);
  // Held inside the range; the previous position, or -1 when not found or nothing changes.
  int SetThumbPos(int position, const char* thumb = nullptr, const char* progress = nullptr, int unused = 0);
  void SetThumbFlags(_ZB_THUMB* thumb, int setBits, int clearBits);

  ZBProgressTip& GetTip() { return m_tip; }
  // Where the bar reports; unset, its parent (for a pop-up, its top-level owner).
  void SetNotifyTarget(HWND target) { m_notifyTarget = target; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseHover(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;

 private:
  HWND m_notifyTarget = nullptr;
  _ZB_PROGRESS* HitProgress(POINT point) const;
  static _ZB_THUMB* HitThumb(const _ZB_PROGRESS& progress, POINT point);
  static _ZB_SPOT* HitSpot(_ZB_PROGRESS& progress, POINT point);
  // The current thumb loses its hover and pressed looks and is dropped.
  void DropCurrentThumb();
  void TrackHover();
  void EndHover();
  void Notify(UINT code, int position, POINT point, void* item);

  ZBProgressTip m_tip;
  BOOL m_hoverTracking = FALSE;
  BOOL m_leaveTracking = FALSE;
  BOOL m_captured = FALSE;
  _ZB_PROGRESS* m_currentProgress = nullptr;
  _ZB_THUMB* m_currentThumb = nullptr;
};
