// A drop target for plain windows: every drag event over the window it is registered on
// arrives there as a sent message (WM_OLE_DRAGENTER .. WM_OLE_DRAGLEAVE) carrying a
// COleDropInfo, and the window's reply goes back to the drag source. A window that does not
// handle the messages replies 0: no effect, nothing dropped.
// Thread: the UI thread.
#pragma once

#include "library/OleDropInfo.h"

class COleDropTargetVM : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
  void OnDragLeave(CWnd* window) override;
  BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
  DROPEFFECT OnDropEx(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                      CPoint point) override;
};
