#include "platform/ui/controls/ToolTipCtrl.h"

#include <vector>

namespace {

// The tool of a window and id, as the class library names tools: id 0 is the window itself.
TOOLINFO ToolOf(CWnd* window, UINT_PTR id) {
  TOOLINFO info;
  const HWND hwnd = window ? window->m_hWnd : nullptr;
  if (id == 0) {
    info.uFlags = TTF_IDISHWND;
    info.hwnd = hwnd ? ::GetParent(hwnd) : nullptr;
    if (!info.hwnd) info.hwnd = hwnd;
    info.uId = reinterpret_cast<UINT_PTR>(hwnd);
  } else {
    info.hwnd = hwnd;
    info.uId = id;
  }
  return info;
}

LPARAM Param(const TOOLINFO& info) { return reinterpret_cast<LPARAM>(&info); }

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, TOOLTIPS_CLASS, nullptr, WS_POPUP | style,
                  CRect(0, 0, 0, 0), parent, 0);
}

void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate ? TRUE : FALSE, 0); }

BOOL CToolTipCtrl::AddTool(CWnd* window, const char* text, LPCRECT rect, UINT_PTR id) {
  if (!window) return FALSE;
  TOOLINFO info = ToolOf(window, id);
  if (rect) {
    info.rect = *rect;
  } else if (id != 0) {
    window->GetClientRect(&info.rect);
  }
  std::string copy = text && text != LPSTR_TEXTCALLBACK ? text : "";
  info.lpszText = text == LPSTR_TEXTCALLBACK ? LPSTR_TEXTCALLBACK : copy.data();
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, Param(info)));
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR id) {
  const TOOLINFO info = ToolOf(window, id);
  SendMessage(TTM_DELTOOL, 0, Param(info));
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* window, UINT_PTR id) {
  TOOLINFO info = ToolOf(window, id);
  std::string copy = text && text != LPSTR_TEXTCALLBACK ? text : "";
  info.lpszText = text == LPSTR_TEXTCALLBACK ? LPSTR_TEXTCALLBACK : copy.data();
  SendMessage(TTM_UPDATETIPTEXT, 0, Param(info));
}

void CToolTipCtrl::SetToolRect(CWnd* window, UINT_PTR id, LPCRECT rect) {
  if (!rect) return;
  TOOLINFO info = ToolOf(window, id);
  info.rect = *rect;
  SendMessage(TTM_NEWTOOLRECT, 0, Param(info));
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(::SendMessage(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)); }

BOOL CToolTipCtrl::GetToolInfo(TOOLINFO& info, CWnd* window, UINT_PTR id) const {
  info = ToolOf(window, id);
  return static_cast<BOOL>(::SendMessage(m_hWnd, TTM_GETTOOLINFO, 0, Param(info)));
}

void CToolTipCtrl::GetText(std::string& text, CWnd* window, UINT_PTR id) const {
  TOOLINFO info = ToolOf(window, id);
  std::vector<char> buffer(256);
  for (;;) {
    info.lpszText = buffer.data();
    const auto length = static_cast<std::size_t>(
        ::SendMessage(m_hWnd, TTM_GETTEXT, static_cast<WPARAM>(buffer.size()), Param(info)));
    if (length + 4 < buffer.size()) {
      text.assign(buffer.data(), length);
      return;
    }
    buffer.resize(buffer.size() * 4);
  }
}

BOOL CToolTipCtrl::GetCurrentTool(LPTOOLINFO info) const {
  return static_cast<BOOL>(::SendMessage(m_hWnd, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(info)));
}

void CToolTipCtrl::RelayEvent(const MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }

void CToolTipCtrl::Pop() { SendMessage(TTM_POP, 0, 0); }

void CToolTipCtrl::SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(delay)); }

void CToolTipCtrl::SetDelayTime(DWORD which, int milliseconds) {
  SendMessage(TTM_SETDELAYTIME, which, static_cast<LPARAM>(milliseconds));
}
