#include "platform/ui/window/FrameWnd.h"

#include "platform/ui/window/WindowClass.h"

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

const char* CFrameWnd::FrameClass() { return AfxRegisterWndClass(CS_DBLCLKS); }

BOOL CFrameWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                       const char*, DWORD exStyle, void*) {
  const bool useDefault = rect.left == CW_USEDEFAULT;
  return CWnd::CreateEx(exStyle, className ? className : FrameClass(), windowName ? windowName : "", style,
                        useDefault ? CW_USEDEFAULT : rect.left, useDefault ? CW_USEDEFAULT : rect.top,
                        useDefault ? CW_USEDEFAULT : rect.right - rect.left,
                        useDefault ? CW_USEDEFAULT : rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                        nullptr);
}
