// The whiteboard's pop-up, the strip below the view in the whiteboard mode: paging with the
// page counter, the pane's background colour and ruled paper, fitting the pane's picture, the
// document camera's synchronisation and the four pane layouts. It always shows the record of
// the current page. Thread: the UI thread.
#pragma once

#include <memory>

#include "board/BKMenuBar.h"
#include "board/whiteboard/WBContainer.h"
#include "platform/ui/controls/ColorButton.h"
#include "skin/SolidWnd.h"
#include "skin/controls/ZBToolBar.h"

class CBaiBanWnd;
class ZBSkinLoader;

class CBaiBanParaTip : public CSolidWnd {
 public:
  static constexpr UINT kToolBarId = 10001;
  static constexpr UINT kColorButtonId = 10101;
  static constexpr int kBarWidth = 622;
  enum Item {
    kPrevPage = 7,
    kCounter = 8,
    kNextPage = 9,
    kBackground = 10,
    kFit = 11,
    kSourceSize = 12,
    kSyncOn = 13,
    kSyncOff = 14,
    kOnePane = 15,
    kSideBySide = 16,
    kAboveEachOther = 17,
    kFourPanes = 18,
  };

  CBaiBanParaTip();
  ~CBaiBanParaTip() override;

  // A child of the centre pane; the skin is the board's (none in tests of other windows,
  // which leaves a plain strip).
  BOOL Create(CWnd* parent, UINT id);

  // Shows the current page's record: colour white, its layout checked, the sync pair, the
  // counter "index/count".
  void ShowPage();
  void ShowBkMenu(BOOL show);
  // What a click on a tool bar item does.
  void OnItem(int id);
  // A ruled paper picked in the pattern menu (its item id 7 to 13).
  void OnPattern(int id);

  CBaiBanWnd* m_pBoard = nullptr;
  WBPageRecord* m_pageRecord = nullptr;
  // Items 13 and 14 of the tool bar (camera sync off and on).
  BOOL m_item13Shown = TRUE;
  BOOL m_item14Shown = FALSE;
  ZBToolBar m_toolBar;
  CMFCColorButton m_colorButton;
  std::unique_ptr<CBKMenuBar> m_bkMenu;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CWBContainer* Page() const;
  void ShowSyncPair(BOOL synced);
  ZBSkinLoader* m_pSkin = nullptr;
};
