#include "skin/ZBDirectUIBase.h"

#include <algorithm>

#include "platform/ui/window/Wnd.h"

ZBDirectUIBase::~ZBDirectUIBase() { m_host = nullptr; }

BOOL ZBDirectUIBase::HandleMessage(MSG* msg) {
  if (!m_loaded || !msg) return FALSE;
  const POINT point = PointFromLParam(msg->lParam);
  switch (msg->message) {
    case WM_MOUSEMOVE: OnSkinMouseMove(&point); return FALSE;
    case WM_LBUTTONDOWN: return OnSkinMouseDown(&point) ? TRUE : FALSE;
    case WM_LBUTTONUP: return OnSkinMouseUp(&point) ? TRUE : FALSE;
    case WM_MOUSELEAVE: OnSkinMouseLeave(); return FALSE;
    default: return FALSE;
  }
}

void ZBDirectUIBase::InvalidateSkin(const RECT* rect) {
  if (!::IsWindow(m_host)) return;
  const RECT& area = rect ? *rect : m_rect;
  // Coordinates beyond what a 16-bit word holds would wrap into a wrong, tiny area; the
  // clipped area still covers all of the element that a host can show.
  auto word = [](LONG v) { return static_cast<WORD>(std::clamp<LONG>(v, 0, 0xFFFF)); };
  ::PostMessage(m_host, WM_SKIN_INVALIDATE, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(word(area.left), word(area.top)))),
                static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(word(area.right), word(area.bottom)))));
}

BOOL ZBDirectUIBase::OnSkinMouseDown(const POINT*) { return FALSE; }
BOOL ZBDirectUIBase::OnSkinMouseUp(const POINT*) { return FALSE; }
void ZBDirectUIBase::OnSkinMouseMove(const POINT*) {}
void ZBDirectUIBase::OnSkinMouseLeave() {}

BOOL ZBDirectUIBase::AttachHost(const char* text, const RECT* rect, HWND host, int controlId) {
  if (!host) return FALSE;
  if (rect) m_rect = *rect;
  m_controlId = controlId;
  m_host = host;
  m_text = text ? text : "";
  return TRUE;
}

BOOL ZBDirectUIBase::PaintSelf(CDC* dc, UINT state) { return ZBSkinBase::Paint(dc, &m_rect, state); }
