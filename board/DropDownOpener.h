// The drop-down an annotation tool bar has open, and the opening of the next one, for the
// owners of such tool bars (the desktop tool window and the right-hand panel). A click inside
// the open drop-down, or one that comes right after the owner closed a drop-down (the click
// that closed it), opens nothing; the open drop-down's own item keeps it; another item's
// drop-down replaces it. The owner makes the drop-downs and says what opening one chooses.
// Thread: the UI thread.
#pragma once

#include <functional>

#include "platform/ui/window/Wnd.h"
#include "skin/controls/ZBToolBar.h"

class ZBSkinLoader;

class CDropDownOpener {
 public:
  // A click this soon after the owner closed a drop-down is the click that closed it.
  static constexpr DWORD kReopenMs = 100;

  // Opens the item's drop-down below its place on the bar (at the top of `fallback` without a
  // bar window). popupFor makes the drop-down (null: it has none); prepare runs before it shows.
  // cursor: where the pointer is, null when unknown; now: the owner's tick.
  void OpenDropDown(int item, ZBToolBar& bar, const RECT& fallback, const POINT* cursor, DWORD now,
                    const std::function<CWnd*(int)>& popupFor, const std::function<void(int)>& prepare);
  // Hides the open drop-down and forgets it; stamp remembers when, for the reopening rule.
  void HideDropDown(BOOL stamp, DWORD now);
  // The step every tool choice shares: the open drop-down goes, the item takes the named icon
  // (none keeps its own), a kind-keeping item (storedKind not null) remembers the kind, and a
  // tool item becomes the one selected in its radio group. item -1 only closes.
  void ChooseToolItem(ZBToolBar& bar, ZBSkinLoader* skin, BOOL stamp, DWORD now, int item, const char* icon,
                      int kind, int* storedKind);

  CWnd* m_popup = nullptr;
  int m_popupItem = -1;
  DWORD m_popupHiddenTick = 0;

 private:
  bool m_opening = false;  // a drop-down's own code may call the opener again
};

// Whether an annotation tool bar item joins the tools' radio group (mouse, select, line,
// text, shape, eraser, tablet).
bool IsGroupedToolItem(int item);
