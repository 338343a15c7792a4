#include "platform/ui/impl/ControlSupport.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/SystemMetrics.h"

namespace platform::ui::detail {

HBRUSH DefaultControlColors(UINT message, CDC* dc) {
  const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  const int face = message == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : (window ? COLOR_WINDOW : COLOR_BTNFACE);
  if (dc) {
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkColor(GetSysColor(face));
  }
  return GetSysColorBrush(face);
}

namespace {

struct OwnColors {
  COLORREF text = 0;
  std::unique_ptr<CBrush> back;
};

std::map<HWND, OwnColors>& OwnColorTable() {
  static std::map<HWND, OwnColors> table;
  return table;
}

}  // namespace

void SetOwnControlColors(HWND hwnd, COLORREF text, COLORREF back) {
  OwnColors& own = OwnColorTable()[hwnd];
  own.text = text;
  own.back = std::make_unique<CBrush>(back);
}

void ClearOwnControlColors(HWND hwnd) { OwnColorTable().erase(hwnd); }

HBRUSH ControlColors(HWND hwnd, UINT message, CDC& dc) {
  const auto own = OwnColorTable().find(hwnd);
  if (own != OwnColorTable().end()) {
    dc.SetTextColor(own->second.text);
    return static_cast<HBRUSH>(own->second.back->GetSafeHandle());
  }
  const HWND parent = (::GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) ? ::GetParent(hwnd) : nullptr;
  return ControlColors(parent, hwnd, message, dc);
}

HBRUSH ControlColors(HWND parent, HWND hwnd, UINT message, CDC& dc) {
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  if (parent) {
    const LRESULT brush =
        ::SendMessage(parent, message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(hwnd));
    if (brush) return reinterpret_cast<HBRUSH>(brush);
  }
  return DefaultControlColors(message, &dc);
}

void SelectControlFont(HWND hwnd, CDC& dc) {
  if (auto font = reinterpret_cast<HFONT>(::SendMessage(hwnd, WM_GETFONT, 0, 0))) dc.SelectObject(font);
}

int ControlFontHeight(HWND hwnd) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  SelectControlFont(hwnd, dc);
  TEXTMETRIC metrics;
  dc.GetTextMetrics(&metrics);
  return std::max<int>(metrics.tmHeight, 1);
}

std::string ItemTextByMessages(HWND hwnd, UINT lengthMessage, UINT textMessage, int index) {
  const LRESULT length = ::SendMessage(hwnd, lengthMessage, static_cast<WPARAM>(index), 0);
  if (length <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  const LRESULT copied =
      ::SendMessage(hwnd, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  return std::string(buffer.data(), static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
}

void AskParentToDraw(HWND hwnd, UINT ctlType, HDC hdc, const RECT& rect, UINT itemState) {
  DRAWITEMSTRUCT item;
  item.CtlType = ctlType;
  item.CtlID = static_cast<UINT>(::GetDlgCtrlID(hwnd));
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = itemState;
  item.hwndItem = hwnd;
  item.hDC = hdc;
  item.rcItem = rect;
  if (const HWND parent = ::GetParent(hwnd)) ::SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void NotifyParent(HWND hwnd, UINT code) {
  const HWND parent = ::GetParent(hwnd);
  if (!parent || !::IsWindow(hwnd)) return;
  ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(::GetDlgCtrlID(hwnd)), static_cast<WORD>(code)),
                reinterpret_cast<LPARAM>(hwnd));
}

}  // namespace platform::ui::detail
