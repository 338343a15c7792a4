// One drag event handed to a window as a message by COleDropTargetVM. It lives on the target's
// stack while the message is handled: a handler that needs the data later copies it (for
// files: ReadDropFiles of the data object's CF_HDROP block).
// Thread: the UI thread.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/ui/dnd/OleDragDrop.h"

// Sent (never posted) to the registered window; lParam 0.
inline constexpr UINT WM_OLE_DRAGENTER = 3000;  // wParam COleDropInfo*; reply: the DROPEFFECT
inline constexpr UINT WM_OLE_DRAGOVER = 3001;   // wParam COleDropInfo*; reply: the DROPEFFECT
inline constexpr UINT WM_OLE_DROP = 3002;       // wParam COleDropInfo*; reply: non-zero when taken
// wParam COleDropInfo*; reply: the DROPEFFECT of the drop, or -1 to have it delivered once
// more as WM_OLE_DROP.
inline constexpr UINT WM_OLE_DROPEX = 3003;
inline constexpr UINT WM_OLE_DRAGLEAVE = 3004;  // wParam 0; the reply is ignored

struct COleDropInfo {
  COleDataObject* m_pDataObject = nullptr;
  DWORD m_dwKeyState = 0;               // MK_* while entering and moving; 0 otherwise
  DROPEFFECT m_dropEffect = 0;          // the drop's effect, or the default one of a drop with a list
  DROPEFFECT m_dropEffectList = 0;      // the allowed effects of a drop with a list
  CPoint m_point;                       // the target window's client coordinates
};
