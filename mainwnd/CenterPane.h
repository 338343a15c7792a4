// The centre pane: the one child that fills the main frame's client area, holding the left
// panel, the right-hand panel, the bottom bar and, between them, the centre window sized by
// the stored resolution index, and the red capture-region frame of a custom region.
// Thread: the UI thread.
#pragma once

#include <string>

#include "library/LeftWnd.h"
#include "mainwnd/BottomWnd.h"
#include "mainwnd/CenterWnd.h"
#include "mainwnd/RightWnd.h"
#include "record/SizingSeeker.h"

class ZBSkinLoader;

// The centre window's content size for a resolution index ("QINGXI_INDEX"), and whether the
// index marks the custom region. Sizes of 0 fill the centre area.
struct ContentSize {
  int width = 0;
  int height = 0;
  int customRegion = 0;
};
// The stored text trimmed; empty counts as 3, anything else as its decimal value.
int ParseResolutionIndex(const std::string& stored);
ContentSize ContentSizeForIndex(int index);

class CCenterPane : public CWnd {
 public:
  static constexpr UINT kId = 100;
  static constexpr UINT kLeftId = 11001;
  static constexpr UINT kCenterId = 11002;
  static constexpr UINT kRightId = 11003;
  static constexpr UINT kBottomId = 11004;
  static constexpr int kTopMargin = 6;
  static constexpr int kPanelWidth = 162;
  static constexpr int kAreaInset = 168;
  static constexpr int kDefaultRenderWidth = 646;

  ~CCenterPane() override;

  // The child "center" of the frame, filling it later through RecalcLayout's caller.
  BOOL Create(CWnd* frame, ZBSkinLoader* skin);

  // Places every child for the pane's size, the stored resolution index and the layout.
  void RecalcLayout();
  // TRUE: the normal layout; FALSE: the full-screen layout without the panels.
  void SetPanelsVisible(BOOL show);
  void ResetRegionFrame();
  // Ends the adjustment of the custom region; with bAsk the teacher confirms first. Nothing
  // while a message box is open or no frame is shown.
  void ConfirmCustomRegion(BOOL bAsk);
  // The custom capture rectangle (screen coordinates) the main frame keeps; the pane's own
  // when it has no main frame.
  CRect& CustomCaptureRect();

  CCenterWnd m_centerWnd;
  CRightWnd m_rightWnd;
  CLeftWnd m_leftWnd;
  CBottomWnd m_bottomWnd;
  CSizingSeeker m_sizingSeeker;
  CRect m_centerArea;
  int m_customRegionActive = 0;
  int m_panelsVisible = 1;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

 private:
  void PlaceRegionFrame();

  ZBSkinLoader* m_skin = nullptr;
  CRect m_ownCustomRect;
};
