// The skin of top-level windows (dialogs and the main frame): the caption with its height,
// colour, icon and title, the caption anchors System, Minimize, Maximize, Restore, Help and
// Close, the client font and colour, minimum and maximum size, a shadow margin around the
// drawn frame, an auto-close period, radio groups of pushable anchors, and the geometry of
// caption, borders and client for a window size. It draws the whole non-client look into a
// device context; the frame classes own hit testing, mouse handling, regions and timers.
// Thread: the UI thread.
#pragma once

#include <string>
#include <vector>

#include "skin/ZBSkinBase.h"

// TRUE when the anchor exists and every bit of the mask (1 visible, 2 enabled, 4 pushed) is
// set in its state.
BOOL AnchorHasState(const _ZB_ANCHOR* anchor, UINT mask);

class ZBFrameSkin : public ZBSkinBase {
 public:
  // Borders without a width of their own or a part to measure are this wide.
  static constexpr int kDefaultBorder = 3;
  // The size of a frame whose skin names none.
  static constexpr SIZE kDefaultFrameSize{800, 700};

  struct RadioGroup {
    int firstId = 0;
    int lastId = 0;
    int selectedId = -1;  // -1: none
  };

  ZBFrameSkin() : ZBSkinBase("ZBFrame") {}
  ~ZBFrameSkin() override;

  BOOL LoadSkin(ZBSkinLoader* loader, std::string_view skinName) override;
  BOOL ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName) override;
  // The frame's nine-grid: inactive windows take the "IA" variants of the top row; where a
  // side has no part the caption colour and border colour fill the stored geometry.
  BOOL DrawParts(CDC* dc, const ZBPartMap& parts, const RECT* rect, UINT state) override;
  void ReleaseSkin() override;
  virtual BOOL DrawCaptionAnchors(CDC* dc, const RECT* origin, BOOL maximized);
  // The complete frame for a window rectangle whose top-left is (0,0).
  virtual BOOL DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active, BOOL maximized);

  // The window size the skin wants for a requested size (its background picture's size,
  // else the request, else the minimum size, else 800 x 700), and the geometry of caption,
  // borders, client and caption buttons for it, in window coordinates.
  SIZE* GetFrameSize(SIZE* out, int width, int height);

  // Changes an anchor's state bits (1 visible, 2 enabled, 4 pushed), keeps its radio group
  // consistent and repaints.
  void SetItemState(int id, UINT setBits, UINT clearBits);
  // Clears the pushed bit; TRUE when it was set.
  BOOL UncheckItem(int id);
  void UpdateGroupSelection(int id, BOOL pushed);
  void AddRadioGroup(int firstId, int lastId) { m_radioGroups.push_back(RadioGroup{firstId, lastId, -1}); }
  const std::vector<RadioGroup>& RadioGroups() const { return m_radioGroups; }

  HICON GetSkinIcon() const { return m_icon; }
  const RECT& GetShadow() const { return m_shadow; }
  const SIZE& GetMinSize() const { return m_minSize; }
  const SIZE& GetMaxSize() const { return m_maxSize; }
  int GetCaptionHeight() const { return m_captionHeight; }
  COLORREF GetCaptionColor() const { return m_captionColor; }
  HFONT GetClientFont() const { return m_clientFont; }
  COLORREF GetClientColor() const { return m_clientColor; }
  const RECT& GetCaptionRect() const { return m_captionRect; }
  const RECT& GetCaptionButtonArea() const { return m_captionButtonArea; }
  const RECT& GetSkinClientRect() const { return m_clientRect; }
  const RECT& GetLeftBorderRect() const { return m_leftBorderRect; }
  const RECT& GetRightBorderRect() const { return m_rightBorderRect; }
  const RECT& GetTopBorderRect() const { return m_topBorderRect; }
  const RECT& GetBottomBorderRect() const { return m_bottomBorderRect; }
  // The AutoClose period as the skin writes it, in seconds; 0: none.
  int GetAutoCloseSeconds() const { return m_autoCloseSeconds; }

 protected:
  BOOL ParseIcon(const ZBXMLElement* element);
  BOOL ParseShadow(const ZBXMLElement* element);
  BOOL ParseClient(const ZBXMLElement* element);
  BOOL ParseSize(const ZBXMLElement* element, SIZE& out);
  BOOL ParseCaption(const ZBXMLElement* element);
  BOOL ParseAutoClose(const ZBXMLElement* element);

  HICON m_icon = nullptr;
  RECT m_shadow{};  // margins left, top, right, bottom between the window edge and the frame
  RECT m_clientRect{};
  SIZE m_minSize{};
  SIZE m_maxSize{};
  int m_captionHeight = 0;
  COLORREF m_captionColor = kNoColor;
  HFONT m_clientFont = nullptr;
  COLORREF m_clientColor = kNoColor;
  RECT m_captionRect{};
  RECT m_captionButtonArea{};
  RECT m_leftBorderRect{};
  RECT m_rightBorderRect{};
  RECT m_topBorderRect{};
  RECT m_bottomBorderRect{};
  int m_autoCloseSeconds = 0;
  UINT_PTR m_autoCloseTimer = 0;  // the frame's running timer, 0: none
  BOOL m_deferredClose = FALSE;   // close once the mouse leaves the window
  std::vector<RadioGroup> m_radioGroups;
};
