// The window procedure of the class "tooltips_class32": tools, the relayed mouse, the
// delays and the pop-up that shows a tip.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Utf.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/impl/SystemClasses.h"
#include "platform/ui/impl/WndState.h"

namespace platform::ui::detail {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3;  // watches the mouse while a tip is armed or shows
constexpr UINT kLeaveCheckMs = 100;
constexpr UINT kDefaultInitialMs = 500;
constexpr int kPaddingX = 5;
constexpr int kPaddingY = 3;
constexpr int kCursorGap = 20;  // below the cursor's hot spot, clear of its picture
constexpr COLORREF kBorder = RGB(118, 118, 118);

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  std::string text;
  bool callback = false;
  LPARAM lParam = 0;

  // The window the mouse must be over for the tool.
  HWND Window() const { return (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(id) : hwnd; }
};

struct ToolTipData : ControlData {
  std::vector<Tool> tools;
  bool active = true;
  // The tool under the mouse (armed or showing) and one a click silenced until the mouse
  // leaves it; by window and id.
  std::optional<std::pair<HWND, UINT_PTR>> hover;
  std::optional<std::pair<HWND, UINT_PTR>> silenced;
  bool shown = false;
  std::string shownText;
  UINT initialMs = kDefaultInitialMs;
  UINT autopopMs = kDefaultInitialMs * 10;
  UINT reshowMs = kDefaultInitialMs / 5;
};

std::pair<HWND, UINT_PTR> KeyOf(const TOOLINFO& info) { return {info.hwnd, info.uId}; }
std::pair<HWND, UINT_PTR> KeyOf(const Tool& tool) { return {tool.hwnd, tool.id}; }

Tool* Find(ToolTipData& data, const std::pair<HWND, UINT_PTR>& key) {
  const auto at = std::find_if(data.tools.begin(), data.tools.end(), [&](const Tool& t) { return KeyOf(t) == key; });
  return at == data.tools.end() ? nullptr : &*at;
}

void Fill(const Tool& tool, TOOLINFO* info) {
  info->uFlags = tool.flags;
  info->hwnd = tool.hwnd;
  info->uId = tool.id;
  info->rect = tool.rect;
  info->lParam = tool.lParam;
  if (tool.callback) info->lpszText = LPSTR_TEXTCALLBACK;
}

HFONT TipFont(HWND hwnd) {
  if (auto font = reinterpret_cast<HFONT>(::SendMessage(hwnd, WM_GETFONT, 0, 0))) return font;
  // The system's tips use the status-bar font.
  static const HFONT status = [] {
    NONCLIENTMETRICS metrics;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirect(&metrics.lfStatusFont);  // kept for the whole process
  }();
  return status;
}

UINT TextFormat(HWND hwnd) {
  const bool noPrefix = (GetWindowLongPtr(hwnd, GWL_STYLE) & TTS_NOPREFIX) != 0;
  return DT_LEFT | DT_NOCLIP | (noPrefix ? DT_NOPREFIX : DT_HIDEPREFIX);
}

// Whether the mouse is over the tool now, as the window system sees it.
bool MouseOverTool(const Tool& tool) {
  POINT cursor;
  if (!GetCursorPos(&cursor)) return false;
  const HWND window = tool.Window();
  if (WindowFromPoint(cursor) != window) return false;
  if (tool.flags & TTF_IDISHWND) return true;
  ::ScreenToClient(window, &cursor);
  return CRect(tool.rect).PtInRect(cursor);
}

std::string TextOf(HWND self, const Tool& tool) {
  if (!tool.callback) return tool.text;
  NMTTDISPINFO info;
  info.hdr.hwndFrom = self;
  info.hdr.idFrom = tool.id;
  info.hdr.code = TTN_GETDISPINFO;
  info.uFlags = tool.flags;
  info.lParam = tool.lParam;
  ::SendMessage(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
  if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK && info.lpszText != info.szText) return info.lpszText;
  info.szText[sizeof info.szText - 1] = '\0';
  return info.szText;
}

void Hide(HWND self, ToolTipData& data) {
  ::KillTimer(self, kShowTimer);
  ::KillTimer(self, kPopTimer);
  ::KillTimer(self, kLeaveTimer);
  data.hover.reset();
  if (!data.shown) return;
  data.shown = false;
  ::ShowWindow(self, SW_HIDE);
}

// The tip goes and its tool stays quiet until the mouse has left it; the leave check goes
// on to notice that.
void Silence(HWND self, ToolTipData& data) {
  const auto hover = data.hover;
  Hide(self, data);
  if (!hover) return;
  data.silenced = hover;
  ::SetTimer(self, kLeaveTimer, kLeaveCheckMs, nullptr);
}

void Arm(HWND self, ToolTipData& data, const Tool& tool) {
  const bool reshow = data.shown;
  Hide(self, data);
  data.hover = KeyOf(tool);
  ::SetTimer(self, kShowTimer, reshow ? data.reshowMs : data.initialMs, nullptr);
  ::SetTimer(self, kLeaveTimer, kLeaveCheckMs, nullptr);
}

void Show(HWND self, ToolTipData& data) {
  ::KillTimer(self, kShowTimer);
  const Tool* tool = data.hover ? Find(data, *data.hover) : nullptr;
  if (!tool || !data.active || !MouseOverTool(*tool)) {
    Hide(self, data);
    return;
  }
  std::string text = TextOf(self, *tool);
  // The window may have changed its tools while it answered.
  if (!::IsWindow(self) || !data.hover || !Find(data, *data.hover)) return;
  if (text.empty()) return;  // an empty tip shows nothing, but stays the tool under the mouse
  CWnd* window = CWnd::FromHandle(self);
  CClientDC dc(window);
  CFont* old = dc.SelectObject(CFont::FromHandle(TipFont(self)));
  CRect extent(0, 0, 0, 0);
  dc.DrawText(text, &extent, TextFormat(self) | DT_CALCRECT);
  dc.SelectObject(old);
  const int width = extent.Width() + 2 * kPaddingX;
  const int height = extent.Height() + 2 * kPaddingY;
  POINT cursor;
  GetCursorPos(&cursor);
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  int x = cursor.x;
  int y = cursor.y + kCursorGap;
  if (x + width > work.right) x = std::max<int>(work.left, work.right - width);
  if (y + height > work.bottom) y = std::max<int>(work.top, cursor.y - height - 2);
  data.shownText = std::move(text);
  data.shown = true;
  window->SetWindowPos(&CWnd::wndTopMost, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  window->Invalidate(FALSE);
  ::SetTimer(self, kPopTimer, data.autopopMs, nullptr);
}

// The tool under a relayed mouse message, if any.
const Tool* ToolAt(const ToolTipData& data, const MSG& msg) {
  POINT point = PointFromLParam(msg.lParam);
  if (msg.message == WM_NCMOUSEMOVE) ::ScreenToClient(msg.hwnd, &point);
  for (const Tool& tool : data.tools) {
    if (tool.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(tool.id) == msg.hwnd) return &tool;
    } else if (tool.hwnd == msg.hwnd && CRect(tool.rect).PtInRect(point)) {
      return &tool;
    }
  }
  return nullptr;
}

void Relay(HWND self, ToolTipData& data, const MSG* msg) {
  if (!msg || !data.active) return;
  switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
      // A click silences the tool until the mouse has left it.
      Silence(self, data);
      return;
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE:
      data.silenced.reset();
      Hide(self, data);
      return;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: break;
    default: return;
  }
  const Tool* tool = ToolAt(data, *msg);
  if (!tool) {
    data.silenced.reset();
    Hide(self, data);
    return;
  }
  if (data.silenced && *data.silenced != KeyOf(*tool)) data.silenced.reset();
  if (data.hover == KeyOf(*tool) || data.silenced == KeyOf(*tool)) return;
  Arm(self, data, *tool);
}

void Paint(HWND self, const ToolTipData& data) {
  PAINTSTRUCT paint;
  CDC* dc = CDC::FromHandle(::BeginPaint(self, &paint));
  if (!dc) return;
  CRect client;
  ::GetClientRect(self, &client);
  dc->FillSolidRect(&client, GetSysColor(COLOR_INFOBK));
  CBrush border(kBorder);
  dc->FrameRect(&client, &border);
  CFont* old = dc->SelectObject(CFont::FromHandle(TipFont(self)));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GetSysColor(COLOR_INFOTEXT));
  CRect text(client);
  text.DeflateRect(kPaddingX, kPaddingY);
  dc->DrawText(data.shownText, &text, TextFormat(self));
  dc->SelectObject(old);
  ::EndPaint(self, &paint);
}

void SetDelays(ToolTipData& data, WPARAM which, LPARAM value) {
  const auto ms = static_cast<int>(value);
  switch (which) {
    case TTDT_INITIAL: data.initialMs = ms < 0 ? kDefaultInitialMs : static_cast<UINT>(ms); break;
    case TTDT_AUTOPOP: data.autopopMs = ms < 0 ? kDefaultInitialMs * 10 : static_cast<UINT>(ms); break;
    case TTDT_RESHOW: data.reshowMs = ms < 0 ? kDefaultInitialMs / 5 : static_cast<UINT>(ms); break;
    default: {
      const UINT initial = ms < 0 ? kDefaultInitialMs : static_cast<UINT>(ms);
      data.initialMs = initial;
      data.autopopMs = initial * 10;
      data.reshowMs = initial / 5;
      break;
    }
  }
}

}  // namespace

LRESULT ToolTipWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ToolTipData* data = ControlDataOf<ToolTipData>(hwnd);
  if (!data) return 0;
  auto* info = reinterpret_cast<TOOLINFO*>(lParam);
  switch (message) {
    case TTM_ACTIVATE:
      data->active = wParam != 0;
      if (!data->active) Hide(hwnd, *data);
      return 0;
    case TTM_SETDELAYTIME: SetDelays(*data, wParam, lParam); return 0;
    case TTM_RELAYEVENT: Relay(hwnd, *data, reinterpret_cast<const MSG*>(lParam)); return 0;
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(data->tools.size());
    case TTM_POP: Silence(hwnd, *data); return 0;
    case TTM_ADDTOOL: {
      if (!info) return FALSE;
      Tool tool;
      tool.flags = info->uFlags;
      tool.hwnd = info->hwnd;
      tool.id = info->uId;
      tool.rect = info->rect;
      tool.callback = info->lpszText == LPSTR_TEXTCALLBACK;
      if (!tool.callback && info->lpszText) tool.text = info->lpszText;
      tool.lParam = info->lParam;
      if (Tool* same = Find(*data, KeyOf(tool))) {
        *same = std::move(tool);
      } else {
        data->tools.push_back(std::move(tool));
      }
      return TRUE;
    }
    case TTM_DELTOOL: {
      if (!info) return 0;
      const auto key = KeyOf(*info);
      if (data->hover == key) Hide(hwnd, *data);
      if (data->silenced == key) data->silenced.reset();
      auto& tools = data->tools;
      tools.erase(std::remove_if(tools.begin(), tools.end(), [&](const Tool& t) { return KeyOf(t) == key; }), tools.end());
      return 0;
    }
    case TTM_NEWTOOLRECT:
      if (Tool* tool = info ? Find(*data, KeyOf(*info)) : nullptr) tool->rect = info->rect;
      return 0;
    case TTM_UPDATETIPTEXT:
      if (Tool* tool = info ? Find(*data, KeyOf(*info)) : nullptr) {
        tool->callback = info->lpszText == LPSTR_TEXTCALLBACK;
        tool->text = !tool->callback && info->lpszText ? info->lpszText : "";
        // A tip on screen shows the new text at once.
        if (data->shown && data->hover == KeyOf(*tool)) Show(hwnd, *data);
      }
      return 0;
    case TTM_GETTOOLINFO: {
      const Tool* tool = info ? Find(*data, KeyOf(*info)) : nullptr;
      if (!tool) return FALSE;
      Fill(*tool, info);
      return TRUE;
    }
    case TTM_ENUMTOOLS:
      if (!info || wParam >= data->tools.size()) return FALSE;
      Fill(data->tools[wParam], info);
      return TRUE;
    case TTM_GETTEXT: {
      const Tool* tool = info ? Find(*data, KeyOf(*info)) : nullptr;
      if (!info || !info->lpszText || info->lpszText == LPSTR_TEXTCALLBACK || wParam == 0) return 0;
      const std::string_view fitted = Utf8Prefix(tool ? std::string_view(tool->text) : std::string_view(), wParam - 1);
      std::memcpy(info->lpszText, fitted.data(), fitted.size());
      info->lpszText[fitted.size()] = '\0';
      return static_cast<LRESULT>(fitted.size());
    }
    case TTM_GETCURRENTTOOL: {
      const Tool* tool = data->shown && data->hover ? Find(*data, *data->hover) : nullptr;
      if (!tool) return FALSE;
      if (info) Fill(*tool, info);
      return TRUE;
    }
    case WM_TIMER:
      if (wParam == kShowTimer) {
        Show(hwnd, *data);
      } else if (wParam == kPopTimer) {
        Silence(hwnd, *data);
      } else if (wParam == kLeaveTimer) {
        const auto watched = data->hover ? data->hover : data->silenced;
        const Tool* tool = watched ? Find(*data, *watched) : nullptr;
        if (!tool || !MouseOverTool(*tool)) {
          data->silenced.reset();
          Hide(hwnd, *data);
        }
      }
      return 0;
    case WM_MOUSEMOVE:
      // The mouse reached the tip itself: it is in the way.
      Hide(hwnd, *data);
      return 0;
    case WM_PAINT: Paint(hwnd, *data); return 0;
    case WM_ERASEBKGND: return TRUE;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace platform::ui::detail
