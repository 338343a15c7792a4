#include "library/OleDropTargetVM.h"

#include "platform/ui/window/Wnd.h"

namespace {

LRESULT SendInfo(CWnd* window, UINT message, COleDropInfo& info) {
  if (!window || !window->m_hWnd) return 0;
  return window->SendMessage(message, reinterpret_cast<WPARAM>(&info), 0);
}

}  // namespace

DROPEFFECT COleDropTargetVM::OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) {
  COleDropInfo info{data, keyState, 0, 0, point};
  return static_cast<DROPEFFECT>(SendInfo(window, WM_OLE_DRAGENTER, info));
}

DROPEFFECT COleDropTargetVM::OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) {
  COleDropInfo info{data, keyState, 0, 0, point};
  return static_cast<DROPEFFECT>(SendInfo(window, WM_OLE_DRAGOVER, info));
}

void COleDropTargetVM::OnDragLeave(CWnd* window) {
  if (window && window->m_hWnd) window->SendMessage(WM_OLE_DRAGLEAVE, 0, 0);
}

BOOL COleDropTargetVM::OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point) {
  COleDropInfo info{data, 0, effect, 0, point};
  return SendInfo(window, WM_OLE_DROP, info) != 0 ? TRUE : FALSE;
}

DROPEFFECT COleDropTargetVM::OnDropEx(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault,
                                      DROPEFFECT dropList, CPoint point) {
  COleDropInfo info{data, 0, dropDefault, dropList, point};
  return static_cast<DROPEFFECT>(SendInfo(window, WM_OLE_DROPEX, info));
}
