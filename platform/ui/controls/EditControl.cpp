// The window procedure of the class "Edit": the text as characters, its layout in lines
// (broken at "\r\n" and, in a multi-line edit without ES_AUTOHSCROLL, wrapped at the width),
// selection by keys and mouse, one level of undo, the clipboard, scrolling the caret into
// view, and painting in the parent's colours.
#include <algorithm>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Utf.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/input/Caret.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/input/KeyboardState.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WindowClass.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/impl/ControlSupport.h"
#include "platform/ui/impl/SystemClasses.h"
#include "platform/ui/impl/WndState.h"

namespace platform::ui::detail {
namespace {

constexpr int kDefaultMargin = 2;
constexpr int kSingleLineLimit = 0x7FFE;
constexpr int kMultiLineLimit = 0x7FFFFFFE;

struct Line {
  int start = 0;
  int end = 0;  // the line break (if any) follows
};

struct Snapshot {
  std::u32string text;
  int anchor = 0;
  int caret = 0;
};

struct EditData : ControlData {
  std::u32string text;
  int anchor = 0;  // where the selection began
  int caret = 0;   // the selection's moving end, where the caret stands
  int limit = -1;  // -1: the style's default
  bool modified = false;
  std::optional<Snapshot> undo;
  bool typing = false;  // the last change was typing that may go on into the same undo step
  char32_t passwordChar = U'*';
  int leftMargin = kDefaultMargin;
  int rightMargin = kDefaultMargin;
  int scrollX = 0;     // pixels the text is moved left
  int firstLine = 0;   // the top visible line
  bool tracking = false;
  bool initialised = false;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
bool Multi(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }

std::u32string FromUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) out.push_back(DecodeUtf8(text, pos));
  return out;
}

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

int Limit(HWND hwnd, const EditData& data) {
  if (data.limit >= 0) return data.limit;
  return Multi(hwnd) ? kMultiLineLimit : kSingleLineLimit;
}

int SelStart(const EditData& data) { return std::min(data.anchor, data.caret); }
int SelEnd(const EditData& data) { return std::max(data.anchor, data.caret); }

// ---- measuring: a memory DC with the control's font ----

class Measure {
 public:
  explicit Measure(HWND hwnd) {
    m_dc.CreateCompatibleDC(nullptr);
    SelectControlFont(hwnd, m_dc);
    TEXTMETRIC metrics;
    m_dc.GetTextMetrics(&metrics);
    m_lineHeight = std::max<int>(metrics.tmHeight, 1);
    m_password = (StyleOf(hwnd) & ES_PASSWORD) != 0;
  }
  void SetPasswordChar(char32_t c) { m_passwordChar = c; }
  int LineHeight() const { return m_lineHeight; }
  std::string Shown(std::u32string_view text) const {
    if (!m_password) return ToUtf8(text);
    return ToUtf8(std::u32string(text.size(), m_passwordChar));
  }
  int Width(std::u32string_view text) const {
    return text.empty() ? 0 : static_cast<int>(m_dc.GetTextExtent(Shown(text)).cx);
  }

 private:
  CDC m_dc;
  int m_lineHeight = 1;
  bool m_password = false;
  char32_t m_passwordChar = U'*';
};

CRect FormatRect(HWND hwnd, const EditData& data) {
  CRect client;
  ::GetClientRect(hwnd, &client);
  client.left += data.leftMargin;
  client.right = std::max<LONG>(client.left, client.right - data.rightMargin);
  client.top += 1;
  return client;
}

bool IsBreak(char32_t c) { return c == U'\r' || c == U'\n'; }

// Where a line that starts at `start` wraps when it may be `width` wide: after the last
// space that fits, or after the last character that fits when no space does.
int WrapEnd(const std::u32string& text, int start, int hardEnd, int width, const Measure& measure) {
  if (measure.Width(std::u32string_view(text).substr(start, hardEnd - start)) <= width) return hardEnd;
  int fit = start;
  while (fit < hardEnd && measure.Width(std::u32string_view(text).substr(start, fit + 1 - start)) <= width) ++fit;
  if (fit == start) return start + 1;  // at least one character per line
  for (int i = fit; i > start; --i) {
    if (text[i - 1] == U' ') return i;
  }
  return fit;
}

std::vector<Line> Layout(HWND hwnd, const EditData& data, const std::u32string& text, const Measure& measure) {
  std::vector<Line> lines;
  const int n = static_cast<int>(text.size());
  if (!Multi(hwnd)) {
    lines.push_back({0, n});
    return lines;
  }
  const bool wrap = !(StyleOf(hwnd) & ES_AUTOHSCROLL);
  const int width = FormatRect(hwnd, data).Width();
  int start = 0;
  while (true) {
    int hardEnd = start;
    while (hardEnd < n && !IsBreak(text[hardEnd])) ++hardEnd;
    int lineStart = start;
    while (wrap && width > 0 && lineStart < hardEnd) {
      const int end = WrapEnd(text, lineStart, hardEnd, width, measure);
      if (end >= hardEnd) break;
      lines.push_back({lineStart, end});
      lineStart = end;
    }
    lines.push_back({lineStart, hardEnd});
    if (hardEnd >= n) break;
    start = hardEnd + ((text[hardEnd] == U'\r' && hardEnd + 1 < n && text[hardEnd + 1] == U'\n') ? 2 : 1);
    if (start >= n) {
      lines.push_back({n, n});
      break;
    }
  }
  return lines;
}

int LineOf(const std::vector<Line>& lines, int pos) {
  for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
    if (pos >= lines[i].start) return i;
  }
  return 0;
}

int VisibleLines(HWND hwnd, const EditData& data, const Measure& measure) {
  return std::max(1, FormatRect(hwnd, data).Height() / measure.LineHeight());
}

// The x where a line's text begins, before scrolling: alignment moves short lines.
int LineOrigin(HWND hwnd, const EditData& data, const std::u32string& text, const Line& line, const Measure& measure) {
  const CRect format = FormatRect(hwnd, data);
  const DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
  if (!align) return format.left;
  const int spare = format.Width() - measure.Width(std::u32string_view(text).substr(line.start, line.end - line.start));
  if (spare <= 0) return format.left;
  return format.left + (align == ES_CENTER ? spare / 2 : spare);
}

CPoint PointOf(HWND hwnd, const EditData& data, const std::vector<Line>& lines, int pos, const Measure& measure) {
  const int index = LineOf(lines, pos);
  const Line& line = lines[static_cast<std::size_t>(index)];
  const int clamped = std::min(pos, line.end);
  const int x = LineOrigin(hwnd, data, data.text, line, measure) - data.scrollX +
                measure.Width(std::u32string_view(data.text).substr(line.start, clamped - line.start));
  const int y = FormatRect(hwnd, data).top + (index - data.firstLine) * measure.LineHeight();
  return CPoint(x, y);
}

// The character boundary nearest a client point.
int PosAt(HWND hwnd, const EditData& data, const std::vector<Line>& lines, CPoint point, const Measure& measure) {
  const CRect format = FormatRect(hwnd, data);
  int index = data.firstLine + (point.y - format.top) / measure.LineHeight();
  if (point.y < format.top) index = data.firstLine - 1;
  index = std::clamp(index, 0, static_cast<int>(lines.size()) - 1);
  const Line& line = lines[static_cast<std::size_t>(index)];
  const int x = point.x - (LineOrigin(hwnd, data, data.text, line, measure) - data.scrollX);
  int best = line.start;
  int previous = 0;
  for (int pos = line.start + 1; pos <= line.end; ++pos) {
    const int width = measure.Width(std::u32string_view(data.text).substr(line.start, pos - line.start));
    if (x < (previous + width + 1) / 2) break;
    best = pos;
    previous = width;
  }
  return best;
}

// ---- telling the parent, showing the change ----

void Notify(HWND hwnd, UINT code) { NotifyParent(hwnd, code); }

void Redraw(HWND hwnd) { ::InvalidateRect(hwnd, nullptr, FALSE); }

void PlaceCaret(HWND hwnd, const EditData& data) {
  if (::GetFocus() != hwnd) return;
  Measure measure(hwnd);
  measure.SetPasswordChar(data.passwordChar);
  const auto lines = Layout(hwnd, data, data.text, measure);
  const CPoint at = PointOf(hwnd, data, lines, data.caret, measure);
  ::SetCaretPos(std::max<int>(at.x - 1, 0), at.y);
}

// Scrolls so that the caret shows: sideways by a quarter of the width at a time, up and
// down by lines.
void ScrollCaretIntoView(HWND hwnd, EditData& data) {
  Measure measure(hwnd);
  measure.SetPasswordChar(data.passwordChar);
  const auto lines = Layout(hwnd, data, data.text, measure);
  const CRect format = FormatRect(hwnd, data);
  const int line = LineOf(lines, data.caret);
  const int visible = VisibleLines(hwnd, data, measure);
  const int oldX = data.scrollX, oldLine = data.firstLine;
  if (line < data.firstLine) data.firstLine = line;
  if (line >= data.firstLine + visible) data.firstLine = line - visible + 1;
  data.firstLine = std::clamp(data.firstLine, 0, std::max(0, static_cast<int>(lines.size()) - 1));
  const Line& current = lines[static_cast<std::size_t>(line)];
  const int origin = LineOrigin(hwnd, data, data.text, current, measure) - format.left;
  const int caretX =
      origin + measure.Width(std::u32string_view(data.text).substr(current.start, data.caret - current.start));
  const int width = format.Width();
  const int step = std::max(width / 4, 1);
  if (caretX < data.scrollX) data.scrollX = std::max(0, caretX - step);
  if (caretX > data.scrollX + width) data.scrollX = caretX - width + step;
  // No empty space after the text's end when the text could fill the width.
  int widest = 0;
  for (const Line& l : lines) widest = std::max(widest, measure.Width(std::u32string_view(data.text).substr(l.start, l.end - l.start)));
  data.scrollX = std::clamp(data.scrollX, 0, std::max(0, std::max(widest, caretX) + 1 - width));
  if (data.scrollX != oldX || data.firstLine != oldLine) Redraw(hwnd);
}

void SyncWindowText(HWND hwnd, const EditData& data) {
  if (WndState* state = StateOf(hwnd)) state->text = ToUtf8(data.text);
}

// Whether a text keeps within the box where the style lets it not scroll.
bool Fits(HWND hwnd, const EditData& data, const std::u32string& text) {
  const DWORD style = StyleOf(hwnd);
  Measure measure(hwnd);
  measure.SetPasswordChar(data.passwordChar);
  const CRect format = FormatRect(hwnd, data);
  if (!(style & ES_MULTILINE)) return (style & ES_AUTOHSCROLL) || measure.Width(text) <= format.Width();
  if (style & ES_AUTOVSCROLL) return true;
  return static_cast<int>(Layout(hwnd, data, text, measure).size()) <= VisibleLines(hwnd, data, measure);
}

// Replaces the selection with `insert` (cut to what the limit leaves room for). False when
// nothing could change; the parent hears EN_MAXTEXT when text was refused.
bool ReplaceSelection(HWND hwnd, EditData& data, std::u32string insert, bool typing) {
  const int start = SelStart(data), end = SelEnd(data);
  const int room = Limit(hwnd, data) - (static_cast<int>(data.text.size()) - (end - start));
  bool refused = false;
  if (static_cast<int>(insert.size()) > room) {
    insert.resize(static_cast<std::size_t>(std::max(room, 0)));
    refused = true;
  }
  std::u32string next = data.text;
  next.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), insert);
  if (!refused && !Fits(hwnd, data, next)) {
    refused = true;
    next = data.text;
    insert.clear();
  }
  if (refused) Notify(hwnd, EN_MAXTEXT);
  if (next == data.text && start == end) return false;
  EditData* live = ControlDataOf<EditData>(hwnd);  // the parent may have done anything
  if (!live) return false;
  if (!(typing && live->typing && start == end)) live->undo = Snapshot{live->text, live->anchor, live->caret};
  live->typing = typing;
  live->text = std::move(next);
  live->anchor = live->caret = start + static_cast<int>(insert.size());
  live->modified = true;
  SyncWindowText(hwnd, *live);
  ScrollCaretIntoView(hwnd, *live);
  Redraw(hwnd);
  PlaceCaret(hwnd, *live);
  Notify(hwnd, EN_UPDATE);
  Notify(hwnd, EN_CHANGE);
  return true;
}

void SetSelection(HWND hwnd, EditData& data, int anchor, int caret) {
  const int n = static_cast<int>(data.text.size());
  anchor = std::clamp(anchor, 0, n);
  caret = std::clamp(caret, 0, n);
  if (anchor == data.anchor && caret == data.caret) return;
  data.anchor = anchor;
  data.caret = caret;
  data.typing = false;
  Redraw(hwnd);
  PlaceCaret(hwnd, data);
}

bool IsWordChar(char32_t c) { return c != U' ' && c != U'\t' && !IsBreak(c); }

int WordLeft(const std::u32string& text, int pos) {
  while (pos > 0 && !IsWordChar(text[pos - 1])) --pos;
  while (pos > 0 && IsWordChar(text[pos - 1])) --pos;
  return pos;
}

int WordRight(const std::u32string& text, int pos) {
  const int n = static_cast<int>(text.size());
  while (pos < n && IsWordChar(text[pos])) ++pos;
  while (pos < n && !IsWordChar(text[pos])) ++pos;
  return pos;
}

// A caret never stands between "\r" and "\n".
int StepLeft(const std::u32string& text, int pos) {
  if (pos <= 0) return 0;
  if (pos >= 2 && text[pos - 1] == U'\n' && text[pos - 2] == U'\r') return pos - 2;
  return pos - 1;
}

int StepRight(const std::u32string& text, int pos) {
  const int n = static_cast<int>(text.size());
  if (pos >= n) return n;
  if (text[pos] == U'\r' && pos + 1 < n && text[pos + 1] == U'\n') return pos + 2;
  return pos + 1;
}

// ---- clipboard and undo ----

void Copy(HWND hwnd, const EditData& data) {
  if ((StyleOf(hwnd) & ES_PASSWORD) || SelStart(data) == SelEnd(data)) return;
  if (!::OpenClipboard(hwnd)) return;
  ::EmptyClipboard();
  ::SetClipboardData(CF_UNICODETEXT,
                     ToUtf8(std::u32string_view(data.text).substr(SelStart(data), SelEnd(data) - SelStart(data))));
  ::CloseClipboard();
}

bool Editable(HWND hwnd) { return !(StyleOf(hwnd) & ES_READONLY); }

void Paste(HWND hwnd, EditData& data) {
  if (!Editable(hwnd) || !::OpenClipboard(hwnd)) return;
  const std::optional<std::string> text = ::GetClipboardData(CF_UNICODETEXT);
  ::CloseClipboard();
  if (!text) return;
  std::u32string insert = FromUtf8(*text);
  if (!Multi(hwnd)) {
    // One line takes the clipboard's first line.
    const auto cut = insert.find_first_of(U"\r\n");
    if (cut != std::u32string::npos) insert.resize(cut);
  }
  ReplaceSelection(hwnd, data, insert, false);
}

void Undo(HWND hwnd, EditData& data) {
  if (!data.undo || !Editable(hwnd)) return;
  Snapshot back{data.text, data.anchor, data.caret};
  data.text = data.undo->text;
  data.anchor = data.undo->anchor;
  data.caret = data.undo->caret;
  // Undoing again redoes.
  data.undo = std::move(back);
  data.typing = false;
  data.modified = true;
  SyncWindowText(hwnd, data);
  ScrollCaretIntoView(hwnd, data);
  Redraw(hwnd);
  PlaceCaret(hwnd, data);
  Notify(hwnd, EN_UPDATE);
  Notify(hwnd, EN_CHANGE);
}

// ---- typing ----

void TypeCharacter(HWND hwnd, EditData& data, char32_t c) {
  const DWORD style = StyleOf(hwnd);
  switch (c) {
    case 1: SetSelection(hwnd, data, 0, static_cast<int>(data.text.size())); return;  // Ctrl+A
    case 3: Copy(hwnd, data); return;                                                    // Ctrl+C
    case 22: Paste(hwnd, data); return;                                                  // Ctrl+V
    case 24:                                                                             // Ctrl+X
      if (!Editable(hwnd) || (style & ES_PASSWORD)) return;
      Copy(hwnd, data);
      ReplaceSelection(hwnd, data, U"", false);
      return;
    case 26: Undo(hwnd, data); return;  // Ctrl+Z
    default: break;
  }
  if (!Editable(hwnd)) return;
  if (c == 8) {
    if (SelStart(data) == SelEnd(data)) {
      if (data.caret == 0) return;
      data.anchor = StepLeft(data.text, data.caret);
    }
    ReplaceSelection(hwnd, data, U"", false);
    return;
  }
  if (c == U'\r' || c == U'\n') {
    if (style & ES_MULTILINE) ReplaceSelection(hwnd, data, U"\r\n", false);
    return;
  }
  if (c == U'\t' && !(style & ES_MULTILINE)) return;
  if (c < 0x20 && c != U'\t') return;
  if (c == 0x7F) return;
  if ((style & ES_NUMBER) && (c < U'0' || c > U'9')) return;
  if (style & ES_UPPERCASE) c = static_cast<char32_t>(std::towupper(static_cast<wint_t>(c)));
  if (style & ES_LOWERCASE) c = static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
  ReplaceSelection(hwnd, data, std::u32string(1, c), true);
}

void KeyDown(HWND hwnd, EditData& data, UINT key) {
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  const bool control = ::GetKeyState(VK_CONTROL) < 0;
  const int n = static_cast<int>(data.text.size());
  Measure measure(hwnd);
  measure.SetPasswordChar(data.passwordChar);
  const auto lines = Layout(hwnd, data, data.text, measure);
  int caret = data.caret;
  const auto vertical = [&](int delta) {
    const int line = LineOf(lines, caret);
    const int target = std::clamp(line + delta, 0, static_cast<int>(lines.size()) - 1);
    if (target == line) return delta < 0 ? (Multi(hwnd) ? caret : 0) : (Multi(hwnd) ? caret : n);
    CPoint at = PointOf(hwnd, data, lines, caret, measure);
    at.y += (target - line) * measure.LineHeight();
    return PosAt(hwnd, data, lines, at, measure);
  };
  switch (key) {
    case VK_LEFT:
      if (!shift && SelStart(data) != SelEnd(data) && !control) caret = SelStart(data);
      else caret = control ? WordLeft(data.text, caret) : StepLeft(data.text, caret);
      break;
    case VK_RIGHT:
      if (!shift && SelStart(data) != SelEnd(data) && !control) caret = SelEnd(data);
      else caret = control ? WordRight(data.text, caret) : StepRight(data.text, caret);
      break;
    case VK_UP: caret = vertical(-1); break;
    case VK_DOWN: caret = vertical(1); break;
    case VK_PRIOR: caret = vertical(-VisibleLines(hwnd, data, measure)); break;
    case VK_NEXT: caret = vertical(VisibleLines(hwnd, data, measure)); break;
    case VK_HOME: caret = control ? 0 : lines[static_cast<std::size_t>(LineOf(lines, caret))].start; break;
    case VK_END: caret = control ? n : lines[static_cast<std::size_t>(LineOf(lines, caret))].end; break;
    case VK_DELETE:
      if (!Editable(hwnd)) return;
      if (shift) {  // Shift+Delete cuts
        TypeCharacter(hwnd, data, 24);
        return;
      }
      if (SelStart(data) == SelEnd(data)) {
        if (data.caret >= n) return;
        data.anchor = StepRight(data.text, data.caret);
      }
      ReplaceSelection(hwnd, data, U"", false);
      return;
    case VK_INSERT:
      if (control) TypeCharacter(hwnd, data, 3);
      else if (shift) TypeCharacter(hwnd, data, 22);
      return;
    default: return;
  }
  SetSelection(hwnd, data, shift ? data.anchor : caret, caret);
  ScrollCaretIntoView(hwnd, data);
  PlaceCaret(hwnd, data);
}

// ---- mouse ----

int PosFromLParam(HWND hwnd, const EditData& data, LPARAM lParam) {
  Measure measure(hwnd);
  measure.SetPasswordChar(data.passwordChar);
  const auto lines = Layout(hwnd, data, data.text, measure);
  const POINT p = PointFromLParam(lParam);
  return PosAt(hwnd, data, lines, CPoint(p.x, p.y), measure);
}

void MouseDown(HWND hwnd, LPARAM lParam) {
  if (::GetFocus() != hwnd) ::SetFocus(hwnd);
  EditData* data = ControlDataOf<EditData>(hwnd);
  if (!data || ::GetFocus() != hwnd) return;
  const int pos = PosFromLParam(hwnd, *data, lParam);
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  SetSelection(hwnd, *data, shift ? data->anchor : pos, pos);
  data->tracking = true;
  ::SetCapture(hwnd);
}

void SelectWordAt(HWND hwnd, EditData& data, LPARAM lParam) {
  const int pos = PosFromLParam(hwnd, data, lParam);
  int start = pos, end = pos;
  const int n = static_cast<int>(data.text.size());
  while (start > 0 && IsWordChar(data.text[start - 1])) --start;
  while (end < n && IsWordChar(data.text[end])) ++end;
  SetSelection(hwnd, data, start, end);
}

// ---- painting ----

void PaintLine(CDC& dc, const EditData& data, const Measure& measure, const Line& line, int x, int y, bool showSelection) {
  const std::u32string_view all(data.text);
  dc.TextOut(x, y, measure.Shown(all.substr(line.start, line.end - line.start)));
  const int from = std::max(SelStart(data), line.start);
  const int to = std::min(SelEnd(data), line.end);
  const bool breakSelected = SelStart(data) <= line.end && SelEnd(data) > line.end;
  if (!showSelection || (from >= to && !breakSelected)) return;
  const int left = x + measure.Width(all.substr(line.start, from - line.start));
  int right = from < to ? x + measure.Width(all.substr(line.start, to - line.start)) : left;
  if (breakSelected) right += measure.Width(U" ");  // a selected line break shows as a space
  dc.FillSolidRect(left, y, right - left, measure.LineHeight(), GetSysColor(COLOR_HIGHLIGHT));
  const COLORREF text = dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
  if (from < to) dc.TextOut(left, y, measure.Shown(all.substr(from, to - from)));
  dc.SetTextColor(text);
}

void Paint(HWND hwnd, EditData& data) {
  PAINTSTRUCT paint;
  HDC hdc = ::BeginPaint(hwnd, &paint);
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc) return;
  CRect client;
  ::GetClientRect(hwnd, &client);
  const DWORD style = StyleOf(hwnd);
  const bool enabled = ::IsWindowEnabled(hwnd);
  const int saved = dc->SaveDC();
  SelectControlFont(hwnd, *dc);
  // A read-only or disabled edit is coloured like a label.
  const UINT question = (!enabled || (style & ES_READONLY)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HBRUSH brush = ControlColors(hwnd, question, *dc);
  if (!StateOf(hwnd)) return;  // the parent's answer may not end the control; if it did, stop
  dc->FillRect(&client, CBrush::FromHandle(brush));
  if (!enabled) dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
  dc->SetBkMode(TRANSPARENT);
  Measure measure(hwnd);
  measure.SetPasswordChar(data.passwordChar);
  const auto lines = Layout(hwnd, data, data.text, measure);
  const CRect format = FormatRect(hwnd, data);
  CRect clip(format.left, client.top, format.right, client.bottom);
  dc->IntersectClipRect(&clip);
  const bool showSelection = ::GetFocus() == hwnd || (style & ES_NOHIDESEL);
  const int visible = VisibleLines(hwnd, data, measure) + 1;
  for (int i = data.firstLine; i < static_cast<int>(lines.size()) && i < data.firstLine + visible; ++i) {
    const Line& line = lines[static_cast<std::size_t>(i)];
    const int x = LineOrigin(hwnd, data, data.text, line, measure) - data.scrollX;
    const int y = format.top + (i - data.firstLine) * measure.LineHeight();
    PaintLine(*dc, data, measure, line, x, y, showSelection);
  }
  dc->RestoreDC(saved);
  ::EndPaint(hwnd, &paint);
}

void Initialise(HWND hwnd, EditData& data) {
  if (data.initialised) return;
  data.initialised = true;
  if (const WndState* state = StateOf(hwnd)) data.text = FromUtf8(state->text);
  if (StyleOf(hwnd) & ES_PASSWORD) data.passwordChar = U'*';
}

LRESULT GetLine(const EditData& data, HWND hwnd, int index, char* buffer) {
  if (!buffer) return 0;
  Measure measure(hwnd);
  const auto lines = Layout(hwnd, data, data.text, measure);
  const std::size_t size = static_cast<unsigned char>(buffer[0]) | (static_cast<unsigned char>(buffer[1]) << 8);
  if (index < 0 || index >= static_cast<int>(lines.size())) return 0;
  const Line& line = lines[static_cast<std::size_t>(index)];
  const std::string text = ToUtf8(std::u32string_view(data.text).substr(line.start, line.end - line.start));
  const std::string_view fitted = Utf8Prefix(text, size);
  std::copy(fitted.begin(), fitted.end(), buffer);
  return static_cast<LRESULT>(fitted.size());
}

}  // namespace

LRESULT EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  EditData* data = ControlDataOf<EditData>(hwnd);
  if (!data) return 0;
  Initialise(hwnd, *data);
  const int n = static_cast<int>(data->text.size());
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Multi(hwnd)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_ERASEBKGND: return TRUE;  // painting covers every pixel
    case WM_PAINT: Paint(hwnd, *data); return 0;
    case WM_SETTEXT: {
      data->text = FromUtf8(lParam ? reinterpret_cast<const char*>(lParam) : "");
      data->anchor = data->caret = 0;
      data->scrollX = 0;
      data->firstLine = 0;
      data->undo.reset();
      data->typing = false;
      data->modified = false;
      SyncWindowText(hwnd, *data);
      Redraw(hwnd);
      PlaceCaret(hwnd, *data);
      Notify(hwnd, EN_UPDATE);
      Notify(hwnd, EN_CHANGE);
      return TRUE;
    }
    case WM_SIZE:
    case WM_SETFONT: {
      const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
      if ((data = ControlDataOf<EditData>(hwnd))) {
        if (message == WM_SETFONT && ::GetFocus() == hwnd) {
          ::CreateCaret(hwnd, nullptr, 1, Measure(hwnd).LineHeight());
          ::ShowCaret(hwnd);
        }
        ScrollCaretIntoView(hwnd, *data);
        PlaceCaret(hwnd, *data);
      }
      Redraw(hwnd);
      return result;
    }
    case WM_SETFOCUS:
      ::CreateCaret(hwnd, nullptr, 1, Measure(hwnd).LineHeight());
      PlaceCaret(hwnd, *data);
      ::ShowCaret(hwnd);
      Redraw(hwnd);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      ::DestroyCaret();
      data->tracking = false;
      data->typing = false;
      Redraw(hwnd);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_CHAR: TypeCharacter(hwnd, *data, static_cast<char32_t>(wParam)); return 0;
    case WM_KEYDOWN: KeyDown(hwnd, *data, static_cast<UINT>(wParam)); return 0;
    case WM_LBUTTONDOWN: MouseDown(hwnd, lParam); return 0;
    case WM_LBUTTONDBLCLK: SelectWordAt(hwnd, *data, lParam); return 0;
    case WM_MOUSEMOVE:
      if (data->tracking) {
        const int pos = PosFromLParam(hwnd, *data, lParam);
        SetSelection(hwnd, *data, data->anchor, pos);
        ScrollCaretIntoView(hwnd, *data);
        PlaceCaret(hwnd, *data);
      }
      return 0;
    case WM_LBUTTONUP:
      if (data->tracking) {
        data->tracking = false;
        if (::GetCapture() == hwnd) ::ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: data->tracking = false; return 0;
    case WM_CUT: TypeCharacter(hwnd, *data, 24); return 0;
    case WM_COPY: Copy(hwnd, *data); return 0;
    case WM_PASTE: Paste(hwnd, *data); return 0;
    case WM_CLEAR:
      if (Editable(hwnd)) ReplaceSelection(hwnd, *data, U"", false);
      return 0;
    case WM_UNDO:
    case EM_UNDO: {
      const bool could = data->undo.has_value() && Editable(hwnd);
      Undo(hwnd, *data);
      return could ? TRUE : FALSE;
    }
    case EM_CANUNDO: return data->undo.has_value() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: data->undo.reset(); data->typing = false; return 0;
    case EM_GETSEL: {
      const auto start = static_cast<DWORD>(SelStart(*data)), end = static_cast<DWORD>(SelEnd(*data));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)),
                                           static_cast<WORD>(std::min<DWORD>(end, 0xFFFF))));
    }
    case EM_SETSEL: {
      const auto start = static_cast<int>(static_cast<std::intptr_t>(wParam));
      auto end = static_cast<int>(lParam);
      if (start == -1) {
        SetSelection(hwnd, *data, data->caret, data->caret);
        return 0;
      }
      if (end < 0) end = n;
      SetSelection(hwnd, *data, start, end);
      return 0;
    }
    case EM_SCROLLCARET:
      ScrollCaretIntoView(hwnd, *data);
      PlaceCaret(hwnd, *data);
      return TRUE;
    case EM_REPLACESEL: {
      std::u32string insert = FromUtf8(lParam ? reinterpret_cast<const char*>(lParam) : "");
      ReplaceSelection(hwnd, *data, std::move(insert), false);
      if (!wParam && (data = ControlDataOf<EditData>(hwnd))) data->undo.reset();
      return 0;
    }
    case EM_LIMITTEXT: data->limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, kMultiLineLimit)) : -1; return 0;
    case EM_GETLIMITTEXT: return Limit(hwnd, *data);
    case EM_GETMODIFY: return data->modified ? TRUE : FALSE;
    case EM_SETMODIFY: data->modified = wParam != 0; return 0;
    case EM_SETREADONLY: {
      const DWORD style = StyleOf(hwnd);
      SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
      Redraw(hwnd);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      const DWORD style = StyleOf(hwnd);
      if (wParam) data->passwordChar = static_cast<char32_t>(wParam);
      SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD)));
      Redraw(hwnd);
      return 0;
    }
    case EM_GETPASSWORDCHAR: return (StyleOf(hwnd) & ES_PASSWORD) ? static_cast<LRESULT>(data->passwordChar) : 0;
    case EM_SETMARGINS:
      if (wParam & EC_LEFTMARGIN) data->leftMargin = LOWORD(static_cast<DWORD>(lParam));
      if (wParam & EC_RIGHTMARGIN) data->rightMargin = HIWORD(static_cast<DWORD>(lParam));
      Redraw(hwnd);
      PlaceCaret(hwnd, *data);
      return 0;
    case EM_GETMARGINS: return MAKELONG(static_cast<WORD>(data->leftMargin), static_cast<WORD>(data->rightMargin));
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(hwnd, *data);
      return 0;
    default: break;
  }
  // The messages about lines.
  switch (message) {
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINELENGTH:
    case EM_LINEFROMCHAR:
    case EM_POSFROMCHAR:
    case EM_CHARFROMPOS:
    case EM_GETFIRSTVISIBLELINE:
    case EM_LINESCROLL:
    case EM_GETLINE: break;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
  Measure measure(hwnd);
  measure.SetPasswordChar(data->passwordChar);
  const auto lines = Layout(hwnd, *data, data->text, measure);
  const int count = static_cast<int>(lines.size());
  const auto index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  switch (message) {
    case EM_GETLINECOUNT: return count;
    case EM_LINEINDEX:
      if (index == -1) return lines[static_cast<std::size_t>(LineOf(lines, data->caret))].start;
      return index >= 0 && index < count ? lines[static_cast<std::size_t>(index)].start : -1;
    case EM_LINELENGTH: {
      if (index == -1 && SelStart(*data) != SelEnd(*data)) {
        // The characters on the selection's lines that are not selected.
        const Line& first = lines[static_cast<std::size_t>(LineOf(lines, SelStart(*data)))];
        const Line& last = lines[static_cast<std::size_t>(LineOf(lines, SelEnd(*data)))];
        return (SelStart(*data) - first.start) + (last.end - std::min(SelEnd(*data), last.end));
      }
      const Line& line = lines[static_cast<std::size_t>(LineOf(lines, index == -1 ? data->caret : std::clamp(index, 0, n)))];
      return line.end - line.start;
    }
    case EM_LINEFROMCHAR: return LineOf(lines, index == -1 ? data->caret : std::clamp(index, 0, n));
    case EM_POSFROMCHAR: {
      if (index < 0 || index > n) return -1;
      const CPoint at = PointOf(hwnd, *data, lines, index, measure);
      return MAKELONG(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
    }
    case EM_CHARFROMPOS: {
      const POINT p = PointFromLParam(lParam);
      const int pos = PosAt(hwnd, *data, lines, CPoint(p.x, p.y), measure);
      return MAKELONG(static_cast<WORD>(pos), static_cast<WORD>(LineOf(lines, pos)));
    }
    case EM_GETFIRSTVISIBLELINE: return Multi(hwnd) ? data->firstLine : 0;
    case EM_LINESCROLL:
      if (!Multi(hwnd)) return FALSE;
      data->firstLine = std::clamp(data->firstLine + static_cast<int>(lParam), 0, std::max(0, count - 1));
      data->scrollX = std::max(0, data->scrollX + index * measure.Width(U"x"));
      Redraw(hwnd);
      PlaceCaret(hwnd, *data);
      return TRUE;
    case EM_GETLINE: return GetLine(*data, hwnd, index, reinterpret_cast<char*>(lParam));
    default: return 0;
  }
}

}  // namespace platform::ui::detail
