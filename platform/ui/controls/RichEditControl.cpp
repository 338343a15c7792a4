// The window procedure of the class "RICHEDIT50W": the edit control's procedure does the
// typing, selection, undo and notifications; this one adds the background colour, the one
// character format of the whole text, CHARRANGE selections, the composition notice, and
// the vertical layout, which the edit control does not know.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Utf.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/input/Caret.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WindowClass.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/impl/ControlSupport.h"
#include "platform/ui/impl/StringLayout.h"
#include "platform/ui/impl/SystemClasses.h"
#include "platform/ui/impl/WndState.h"

namespace platform::ui::detail {
namespace {

constexpr int kMargin = 2;

struct RichState {
  COLORREF back = 0;
  bool systemBack = true;
  COLORREF text = 0;
  bool autoColor = true;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  HFONT baseFont = nullptr;  // the caller's; the control shows a copy with the format's effects
  std::unique_ptr<CFont> shown;
};

// Keyed by window; the entry goes with WM_NCDESTROY.
std::map<HWND, RichState>& States() {
  static std::map<HWND, RichState> states;
  return states;
}

bool Vertical(HWND hwnd) { return (::GetWindowLongPtr(hwnd, GWL_STYLE) & ES_VERTICAL) != 0; }

COLORREF BackOf(const RichState& state) { return state.systemBack ? GetSysColor(COLOR_WINDOW) : state.back; }
COLORREF TextOf(const RichState& state) { return state.autoColor ? GetSysColor(COLOR_WINDOWTEXT) : state.text; }

// The caller's font with the format's weight, slant and underline.
void ApplyFormat(HWND hwnd, RichState& state, BOOL redraw) {
  LOGFONT logFont;
  if (!state.baseFont || !::GetObject(state.baseFont, sizeof logFont, &logFont))
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
  logFont.lfWeight = state.bold ? FW_BOLD : FW_NORMAL;
  logFont.lfItalic = state.italic ? 1 : 0;
  logFont.lfUnderline = state.underline ? 1 : 0;
  auto font = std::make_unique<CFont>();
  font->CreateFontIndirect(&logFont);
  SetOwnControlColors(hwnd, TextOf(state), BackOf(state));
  EditWindowProc(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font->GetSafeHandle())), redraw);
  state.shown = std::move(font);  // the old one goes only once the control lets go of it
}

std::u32string TextOfWindow(HWND hwnd) {
  std::u32string out;
  if (const WndState* state = StateOf(hwnd)) {
    const std::string& text = state->text;
    for (std::size_t pos = 0; pos < text.size();) out.push_back(DecodeUtf8(text, pos));
  }
  return out;
}

// ---- vertical layout: each line a column, the first at the right ----
// CJK characters stand upright, one cell each; other characters lie sideways, turned
// clockwise, and take their width down the column, as CJK typesetting sets Latin words.

struct Cell {
  int column = 0;
  int offset = 0;  // pixels down the column
};

struct VerticalMetrics {
  int cell = 1;  // an upright character's height and a column's width
};

VerticalMetrics MetricsOf(HWND hwnd) {
  return {ControlFontHeight(hwnd)};
}

// How far a character reaches down its column.
int AdvanceOf(HWND hwnd, char32_t c, const VerticalMetrics& m) {
  if (StandsUprightInVerticalText(c)) return m.cell;
  CClientDC dc(CWnd::FromHandle(hwnd));
  SelectControlFont(hwnd, dc);
  std::string glyph;
  AppendUtf8(glyph, c);
  return std::max(1, static_cast<int>(dc.GetTextExtent(glyph).cx));
}

// Where the character at pos (or the caret before it) stands.
Cell CellOf(HWND hwnd, const std::u32string& text, int pos, const VerticalMetrics& m) {
  Cell cell;
  for (int i = 0; i < pos && i < static_cast<int>(text.size()); ++i) {
    if (text[i] == U'\r') continue;
    if (text[i] == U'\n') {
      ++cell.column;
      cell.offset = 0;
      continue;
    }
    cell.offset += AdvanceOf(hwnd, text[i], m);
  }
  return cell;
}

CPoint CellOrigin(HWND hwnd, const Cell& cell, const VerticalMetrics& m) {
  CRect client;
  ::GetClientRect(hwnd, &client);
  return CPoint(client.right - kMargin - (cell.column + 1) * m.cell, client.top + kMargin + cell.offset);
}

int PosAtPoint(HWND hwnd, const std::u32string& text, CPoint point, const VerticalMetrics& m) {
  CRect client;
  ::GetClientRect(hwnd, &client);
  const int column = std::max(0, (client.right - kMargin - static_cast<int>(point.x)) / m.cell);
  const int down = static_cast<int>(point.y) - kMargin;
  int pos = 0;
  for (int c = 0; c < column && pos < static_cast<int>(text.size()); ++pos) {
    if (text[pos] == U'\n') ++c;
  }
  // The caret goes before the character whose middle lies below the point.
  for (int offset = 0; pos < static_cast<int>(text.size()) && text[pos] != U'\r' && text[pos] != U'\n'; ++pos) {
    const int advance = AdvanceOf(hwnd, text[pos], m);
    if (down < offset + advance / 2) break;
    offset += advance;
  }
  return pos;
}

void PlaceVerticalCaret(HWND hwnd) {
  if (::GetFocus() != hwnd) return;
  const VerticalMetrics m = MetricsOf(hwnd);
  DWORD start = 0, end = 0;
  EditWindowProc(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The caret stands where the selection's moving end is; a plain caret has both ends equal.
  const CPoint at = CellOrigin(hwnd, CellOf(hwnd, TextOfWindow(hwnd), static_cast<int>(end), m), m);
  ::CreateCaret(hwnd, nullptr, m.cell, 2);
  ::SetCaretPos(at.x, std::max<int>(at.y - 1, 0));
  ::ShowCaret(hwnd);
}

void PaintVertical(HWND hwnd, const RichState& state) {
  PAINTSTRUCT paint;
  HDC hdc = ::BeginPaint(hwnd, &paint);
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc) return;
  CRect client;
  ::GetClientRect(hwnd, &client);
  const int saved = dc->SaveDC();
  dc->FillSolidRect(&client, BackOf(state));
  SelectControlFont(hwnd, *dc);
  dc->SetBkMode(TRANSPARENT);
  const VerticalMetrics m = MetricsOf(hwnd);
  const std::u32string text = TextOfWindow(hwnd);
  DWORD start = 0, end = 0;
  EditWindowProc(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const bool showSelection = ::GetFocus() == hwnd;
  // The control's font turned clockwise, for the sideways characters.
  CFont turned;
  if (CFont* upright = dc->GetCurrentFont()) {
    LOGFONT lf{};
    if (upright->GetLogFont(&lf)) {
      lf.lfEscapement = lf.lfOrientation = 2700;
      turned.CreateFontIndirect(&lf);
    }
  }
  Cell cell;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    const char32_t c = text[i];
    if (c == U'\r') continue;
    if (c == U'\n') {
      ++cell.column;
      cell.offset = 0;
      continue;
    }
    std::string glyph;
    AppendUtf8(glyph, c);
    const CPoint at = CellOrigin(hwnd, cell, m);
    const int width = static_cast<int>(dc->GetTextExtent(glyph).cx);
    const bool upright = StandsUprightInVerticalText(c) || !turned.GetSafeHandle();
    const int advance = upright ? m.cell : std::max(1, width);
    const bool selected = showSelection && i >= static_cast<int>(std::min(start, end)) &&
                          i < static_cast<int>(std::max(start, end));
    if (selected) dc->FillSolidRect(at.x, at.y, m.cell, advance, GetSysColor(COLOR_HIGHLIGHT));
    dc->SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : TextOf(state));
    if (upright) {
      dc->TextOut(at.x + (m.cell - width) / 2, at.y, glyph);
    } else {
      // Turned clockwise, the top-left of the letter's box is at the column's right edge.
      CFont* old = dc->SelectObject(&turned);
      dc->TextOut(at.x + m.cell, at.y, glyph);
      dc->SelectObject(old);
    }
    cell.offset += advance;
  }
  dc->RestoreDC(saved);
  ::EndPaint(hwnd, &paint);
}

}  // namespace

LRESULT RichEditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto [entry, fresh] = States().try_emplace(hwnd);
  RichState& state = entry->second;
  // The control colours itself; its parent is never asked.
  if (fresh) SetOwnControlColors(hwnd, TextOf(state), BackOf(state));
  switch (message) {
    case WM_NCDESTROY: {
      const LRESULT result = EditWindowProc(hwnd, message, wParam, lParam);
      ClearOwnControlColors(hwnd);
      States().erase(hwnd);
      return result;
    }
    case WM_SETFONT:
      state.baseFont = reinterpret_cast<HFONT>(wParam);
      ApplyFormat(hwnd, state, static_cast<BOOL>(lParam));
      if (Vertical(hwnd)) PlaceVerticalCaret(hwnd);
      return 0;
    case EM_SETBKGNDCOLOR: {
      const COLORREF previous = BackOf(state);
      state.systemBack = wParam != 0;
      state.back = static_cast<COLORREF>(lParam);
      SetOwnControlColors(hwnd, TextOf(state), BackOf(state));
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return static_cast<LRESULT>(previous);
    }
    case EM_SETCHARFORMAT: {
      const auto* format = reinterpret_cast<const CHARFORMATW*>(lParam);
      if (!format) return FALSE;
      // One format serves the whole text, whichever range was asked for.
      if (format->dwMask & CFM_COLOR) {
        state.autoColor = (format->dwEffects & CFE_AUTOCOLOR) != 0;
        state.text = format->crTextColor;
      }
      if (format->dwMask & CFM_BOLD) state.bold = (format->dwEffects & CFE_BOLD) != 0;
      if (format->dwMask & CFM_ITALIC) state.italic = (format->dwEffects & CFE_ITALIC) != 0;
      if (format->dwMask & CFM_UNDERLINE) state.underline = (format->dwEffects & CFE_UNDERLINE) != 0;
      ApplyFormat(hwnd, state, TRUE);
      return TRUE;
    }
    case EM_EXGETSEL: {
      auto* range = reinterpret_cast<CHARRANGE*>(lParam);
      DWORD start = 0, end = 0;
      EditWindowProc(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      if (range) *range = {static_cast<LONG>(start), static_cast<LONG>(end)};
      return static_cast<LRESULT>(end);
    }
    case EM_EXSETSEL: {
      const auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
      if (!range) return 0;
      EditWindowProc(hwnd, EM_SETSEL, static_cast<WPARAM>(range->cpMin), static_cast<LPARAM>(range->cpMax));
      if (Vertical(hwnd)) PlaceVerticalCaret(hwnd);
      DWORD start = 0, end = 0;
      EditWindowProc(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      return static_cast<LRESULT>(end);
    }
    case WM_IME_COMPOSITION: {
      // The box grows with the composition before it is committed.
      NotifyParent(hwnd, EN_IMECHANGE);
      return 0;
    }
    default:
      break;
  }
  if (!Vertical(hwnd)) return EditWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      PaintVertical(hwnd, state);
      return 0;
    case WM_LBUTTONDOWN: {
      const int pos = PosAtPoint(hwnd, TextOfWindow(hwnd), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)),
                                 MetricsOf(hwnd));
      ::SetFocus(hwnd);
      EditWindowProc(hwnd, EM_SETSEL, static_cast<WPARAM>(pos), static_cast<LPARAM>(pos));
      PlaceVerticalCaret(hwnd);
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      return 0;
    default: {
      const LRESULT result = EditWindowProc(hwnd, message, wParam, lParam);
      switch (message) {
        case WM_CHAR:
        case WM_KEYDOWN:
        case WM_SETFOCUS:
        case WM_SETTEXT:
        case EM_SETSEL:
        case EM_REPLACESEL:
        case WM_SIZE:
        case WM_UNDO:
        case EM_UNDO:
        case WM_PASTE:
        case WM_CUT:
        case WM_CLEAR:
          if (StateOf(hwnd)) {
            PlaceVerticalCaret(hwnd);
            ::InvalidateRect(hwnd, nullptr, FALSE);
          }
          break;
        default:
          break;
      }
      return result;
    }
  }
}

}  // namespace platform::ui::detail

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("RICHEDIT50W", "", style, rect, parent, id);
}

COLORREF CRichEditCtrl::SetBackgroundColor(BOOL useSystemColor, COLORREF color) {
  return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, static_cast<WPARAM>(useSystemColor), color));
}

BOOL CRichEditCtrl::SetCharFormat(WPARAM scope, const CHARFORMATW& format) {
  return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, scope, reinterpret_cast<LPARAM>(&format)));
}

void CRichEditCtrl::GetSel(CHARRANGE& range) const {
  const_cast<CRichEditCtrl*>(this)->SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void CRichEditCtrl::SetSel(CHARRANGE& range) { SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range)); }
