/*
 * Holds the window work that skinned controls have in common: class registration, handing on child
 * messages, brushes for static controls and buffered painting. A control passes a message to
 * RouteChildMessage, which filters it, offers commands and notifications to the control's own
 * handlers, and otherwise sends it to the parent window. FALSE from there means the message is
 * still undecided. PaintBuffered lets a callback draw into a memory DC and then copies the result
 * to the window.
 */
#include "skin/controls/SkinControl.h"

#include "core/Log.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiConstants.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/BufferedPaint.h"
#include "skin/ZBSkinBase.h"

namespace skin {

BOOL RegisterControlClass(const char* className) {
  WNDCLASS wc;
  if (GetClassInfo(AfxGetInstanceHandle(), className, &wc)) return TRUE;
  wc = WNDCLASS{};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW));
  wc.lpszClassName = className;
  if (RegisterClass(&wc)) return TRUE;
  LogInfo("RegisterClass %s failed", className);
  return FALSE;
}

bool IsChildMessage(UINT message, bool withKeys) {
  switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_NOTIFY:
    case WM_COMMAND: return true;
    case WM_KEYDOWN:
    case WM_KEYUP: return withKeys;
    default: return false;
  }
}

BOOL ForwardToParent(CWnd& self, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  HWND parent = ::GetParent(self.m_hWnd);
  result = parent ? ::SendMessage(parent, message, wParam, lParam) : 1;
  if (message != WM_NOTIFY || !lParam) return TRUE;
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // Both the wide and the narrow code of the request carry UTF-8 here.
  if (header->code != TTN_GETDISPINFO && header->code != TTN_FIRST) return TRUE;
  const auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
  if (info->hinst) return TRUE;
  // LPSTR_TEXTCALLBACK is a marker value and not an address, so it must be caught before
  // lpszText[0] is read below.
  if (info->lpszText == LPSTR_TEXTCALLBACK) return TRUE;
  const bool empty = (!info->lpszText || !info->lpszText[0]) && !info->szText[0];
  return empty ? FALSE : TRUE;
}

void TrackMouseLeave(HWND window) {
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = window;
  ::TrackMouseEvent(&track);
}

HBRUSH StaticControlBrush(const ZBSkinBase& skin, HWND container, HDC dc, HWND control) {
  HBRUSH brush = skin.GetBackgroundBrush();
  CDC* cdc = CDC::FromHandle(dc);
  if (!brush || !cdc) return nullptr;
  if (skin.GetBackgroundKind() == ZBSkinBase::kImageBackground && skin.GetBackgroundImage()) {
    RECT where{};
    ::GetWindowRect(control, &where);
    POINT corner{where.left, where.top};
    ::ScreenToClient(container, &corner);
    const RECT& source = skin.GetBackgroundImage()->source;
    // A control 30 px right of the container's corner, over an image part that starts at x = 100,
    // gets origin -130. Its left edge then shows pattern column 130, the one that belongs at that
    // place in the container.
    cdc->SetBrushOrg(-source.left - corner.x, -source.top - corner.y);
  }
  cdc->SetBkMode(TRANSPARENT);
  return brush;
}

}  // namespace skin

BOOL ZBControlWnd::RouteChildMessage(UINT message, WPARAM wParam, LPARAM lParam, bool withKeys, LRESULT& result) {
  if (!skin::IsChildMessage(message, withKeys)) return FALSE;
  result = 0;
  if (message == WM_COMMAND && OnCommand(wParam, lParam)) return TRUE;
  if (message == WM_NOTIFY && OnNotify(wParam, lParam, &result)) return TRUE;
  return skin::ForwardToParent(*this, message, wParam, lParam, result);
}

void ZBControlWnd::PaintBuffered(const std::function<void(CDC*)>& draw, Children children) {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CBufferedDC buffer(paint, client);
  if (!buffer.IsReady()) return;
  draw(&buffer.GetDC());
  if (children == Children::Skip) {
    for (CWnd* child = GetTopWindow(); child; child = child->GetNextWindow()) {
      if (!(child->GetStyle() & WS_VISIBLE)) continue;
      CRect r;
      child->GetWindowRect(&r);
      ScreenToClient(&r);
      // The clip applies to the window's DC and not to the buffer, so `draw` can still paint the
      // whole client area; the cut-outs only have to be in place before Present copies it.
      paint.ExcludeClipRect(&r);
    }
  }
  buffer.Present();
}
