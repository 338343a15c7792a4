#include "skin/controls/CPJEdit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/base/Utf.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/input/KeyboardState.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "skin/BufferedPaint.h"
#include "skin/FontCache.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr COLORREF kHintColor = RGB(195, 195, 195);
constexpr BYTE kGb2312Charset = 134;

ZBSkinLoader* g_loader = nullptr;  // UI thread only

int CountChars(const std::string& text) { return static_cast<int>(platform::Utf8ToWide(text).size()); }

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The leading number of a text, as _wtof reads it (0 when none).
double ReadDouble(std::string_view text) {
  text = SkipBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return negative ? -value : value;
}

// The leading integer of a text, as _wtoi reads it (0 when none; saturated).
int ReadInt(std::string_view text) {
  text = SkipBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) value = std::numeric_limits<long long>::max();
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string FormatFixed(double value, int decimals) {
  char buffer[400];
  std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, value);
  return buffer;
}

}  // namespace

CPJEdit::CPJEdit(CWnd* owner, const char* initialText, const char* hintText)
    : m_pOwner(owner), m_strInitText(initialText ? initialText : ""), m_strHintText(hintText ? hintText : "") {
  m_brushWhite.CreateSolidBrush(RGB(255, 255, 255));
}

CPJEdit::~CPJEdit() { DestroyWindow(); }

void CPJEdit::SetSkinLoader(ZBSkinLoader* loader) { g_loader = loader; }

void CPJEdit::Notify(UINT message, WPARAM wParam, LPARAM lParam) {
  const BOOL sentBefore = m_bNotified;
  m_bNotified = TRUE;
  if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd) && (m_bRepeat || !sentBefore)) {
    ::SendMessage(m_pOwner->m_hWnd, message, wParam, lParam);
  }
}

int CPJEdit::OnCreate(LPCREATESTRUCT cs) {
  if (CEdit::OnCreate(cs) == -1) return -1;
  if (!m_pOwner) m_pOwner = GetParent();
  if (m_pOwner && !::IsWindow(m_pOwner->m_hWnd)) m_pOwner = nullptr;
  HFONT ownerFont = m_pOwner ? reinterpret_cast<HFONT>(::SendMessage(m_pOwner->m_hWnd, WM_GETFONT, 0, 0)) : nullptr;
  if (ownerFont) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(ownerFont), TRUE);
  } else {
    const std::string face = g_loader ? g_loader->GetString("font_default") : std::string();
    if (CFont* font = GetFontCache()->GetFont(FontDesc(face, -12, FW_NORMAL, 0, 0, 0, 0, 0, 0, kGb2312Charset))) {
      SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), TRUE);
    }
  }
  m_clrBack = GetSysColor(COLOR_WINDOW);
  m_clrHint = kHintColor;
  SetWindowText(m_strInitText);
  if (m_bSelectAll) {
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_SCROLLCARET);
  }
  if (m_bFocus) SetFocus();
  if (m_bCapture) SetCapture();
  return 0;
}

void CPJEdit::OnDestroy() {
  // Only our own hold on the mouse is let go; another window's drag goes on.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  CEdit::OnDestroy();
}

void CPJEdit::OnSetFocus(CWnd* oldWnd) {
  CEdit::OnSetFocus(oldWnd);
  m_bFocused = TRUE;
  Notify(WM_PJEDIT_FOCUS, reinterpret_cast<WPARAM>(m_hWnd), static_cast<LPARAM>(GetDlgCtrlID()));
  if (m_nDecimals == 0 && ::IsWindow(m_hWnd)) {
    std::string text = GetWindowText();
    if (text.find('%') != std::string::npos) {
      text.erase(std::remove(text.begin(), text.end(), '%'), text.end());
      SetWindowText(text);
    }
  }
}

void CPJEdit::OnKillFocus(CWnd* newWnd) {
  CEdit::OnKillFocus(newWnd);
  m_bFocused = FALSE;
  Notify(WM_PJEDIT_DONE, reinterpret_cast<WPARAM>(m_hWnd), static_cast<LPARAM>(GetDlgCtrlID()));
}

BOOL CPJEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    Notify(WM_PJEDIT_KEY, msg->wParam, static_cast<LPARAM>(GetDlgCtrlID()));
    return TRUE;
  }
  if (msg->message == WM_KEYDOWN && (GetAsyncKeyState(VK_CONTROL) & 0x8000)) {
    switch (msg->wParam) {
      case 'A':
        SendMessage(EM_SETSEL, 0, -1);
        SendMessage(EM_SCROLLCARET);
        return TRUE;
      case 'C': SendMessage(WM_COPY); return TRUE;
      case 'V': SendMessage(WM_PASTE); return TRUE;
      case 'X': SendMessage(WM_CUT); return TRUE;
      case 'Z': SendMessage(EM_UNDO); return TRUE;
      default: break;
    }
  }
  if (msg->message == WM_LBUTTONDOWN) {
    CRect window;
    GetWindowRect(&window);
    if (!window.PtInRect(msg->pt)) {
      Notify(WM_PJEDIT_DONE, reinterpret_cast<WPARAM>(m_hWnd), static_cast<LPARAM>(GetDlgCtrlID()));
      return TRUE;
    }
  }
  return CEdit::PreTranslateMessage(msg);
}

void CPJEdit::OnChar(UINT nChar, UINT repeatCount, UINT flags) {
  if (m_pOwner && (nChar == VK_ESCAPE || nChar == VK_RETURN)) {
    Notify(WM_PJEDIT_KEY, nChar, static_cast<LPARAM>(GetDlgCtrlID()));
    return;
  }
  if (m_nDecimals < 0) {
    CEdit::OnChar(nChar, repeatCount, flags);
    return;
  }
  const std::string oldText = GetWindowText();
  int oldStart = 0, oldEnd = 0;
  GetSel(oldStart, oldEnd);
  CEdit::OnChar(nChar, repeatCount, flags);
  if (!::IsWindow(m_hWnd)) return;
  KeepRules(oldText, oldStart, oldEnd, static_cast<char32_t>(nChar));
}

void CPJEdit::KeepRules(const std::string& oldText, int oldStart, int oldEnd, char32_t c) {
  const std::string text = GetWindowText();
  const int n = CountChars(text);
  if (n == 1 && c == U'\r') {
    SetWindowText("0");
    SetSel(0, 0);
    return;
  }
  const std::size_t point = text.find('.');
  bool refused = m_nMaxLength >= 0 && n > m_nMaxLength;
  if (point != std::string::npos && CountChars(text.substr(point + 1)) > m_nDecimals) refused = true;
  if (!text.empty() && text.front() == '.') refused = true;
  if (c == U'+' || c == U'-') {
    if (n > 1) refused = true;  // a sign only into an empty field
  } else if (c == 0) {
    // Pasted text: a sign only at the start, and one point at most.
    if (text.find_first_of("+-", 1) != std::string::npos) refused = true;
    if (point != std::string::npos && text.find('.', point + 1) != std::string::npos) refused = true;
  }
  if (c == U'.' && oldText.find('.') != std::string::npos) refused = true;
  if (refused) {
    SetWindowText(oldText);
    SetSel(oldStart, oldEnd);
    return;
  }
  if (!m_bRange) return;
  std::string clamped;
  if (m_nDecimals > 0) {
    const double v = ReadDouble(text);
    if (v > m_dMax) clamped = FormatFixed(m_dMax, m_nDecimals);
    else if (v < m_dMin) clamped = FormatFixed(m_dMin, m_nDecimals);
  } else {
    const int v = ReadInt(text);
    const auto max = static_cast<int>(m_dMax), min = static_cast<int>(m_dMin);
    if (v > max) clamped = std::to_string(max);
    else if (v < min) clamped = std::to_string(min);
  }
  if (clamped.empty()) return;
  // The selection moves by what the text grew since before the input.
  const int moved = CountChars(clamped) - CountChars(oldText);
  SetWindowText(clamped);
  SetSel(oldStart + moved, oldEnd + moved);
}

void CPJEdit::PasteChecked() {
  const std::string oldText = GetWindowText();
  int oldStart = 0, oldEnd = 0;
  GetSel(oldStart, oldEnd);
  Default();
  if (!::IsWindow(m_hWnd) || GetWindowText() == oldText) return;
  KeepRules(oldText, oldStart, oldEnd, 0);
}

LRESULT CPJEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A paste into a numeric or limited field keeps the rules typing keeps.
  if (message == WM_PASTE && (m_nDecimals >= 0 || m_nMaxLength >= 0)) {
    PasteChecked();
    return 0;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

void CPJEdit::OnPaint() {
  Default();
  if (m_bFocused || GetWindowTextLength() != 0 || !::IsWindow(m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  CDC* dc = GetDC();
  if (!dc) return;
  {
    CBufferedDC buffer(*dc, client);
    if (buffer.IsReady()) DrawHint(buffer.GetDC(), client);
    buffer.Present();
  }
  ReleaseDC(dc);
}

void CPJEdit::DrawHint(CDC& memory, const CRect& client) {
  memory.FillSolidRect(&client, m_clrBack);
  HFONT font = nullptr;
  if (!g_loader || !g_loader->GetFont("font_songti12_normal", font)) {
    font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  }
  HGDIOBJ oldFont = font ? memory.SelectObject(font) : nullptr;
  memory.SetBkMode(TRANSPARENT);
  memory.SetTextColor(m_clrHint);
  CRect text(client);
  memory.DrawText(m_strHintText, &text,
                  DT_WORDBREAK | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS);
  if (oldFont) memory.SelectObject(oldFont);
}

BOOL CPJEdit::OnEraseBkgnd(CDC*) { return TRUE; }

HBRUSH CPJEdit::CtlColor(CDC* dc, UINT) {
  if (dc) dc->SetBkColor(m_clrBack);
  return static_cast<HBRUSH>(m_brushWhite.GetSafeHandle());
}

ATTRI_FIELD::~ATTRI_FIELD() { delete edit; }

namespace {

CFont* LabelFont() {
  const std::string face = g_loader ? g_loader->GetString("font_default") : std::string();
  return GetFontCache()->GetFont(FontDesc(face, -12, FW_NORMAL, 0, 0, 0, 0, 0, 0, kGb2312Charset));
}

}  // namespace

int ATTRI_FIELD::LabelWidth(CDC* dc) const {
  if (!dc || label.empty()) return 0;
  CFont* font = LabelFont();
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  const int width = dc->GetTextExtent(label).cx;
  if (old) dc->SelectObject(old);
  return width;
}

void ATTRI_FIELD::Draw(CDC* dc, int indent) const {
  if (!dc) return;
  const UINT textFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_WORD_ELLIPSIS | DT_END_ELLIPSIS;
  if (!label.empty()) {
    CFont* font = LabelFont();
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    CRect labelRect(indent, rect.top, rect.right - 4, rect.bottom);
    dc->DrawText(label, &labelRect, textFormat);
    if (!edit && !value.empty()) {
      CRect valueRect(rect.left + 2, rect.top, rect.right - 2, rect.bottom);
      dc->DrawText(value, &valueRect, textFormat);
    }
    if (old) dc->SelectObject(old);
  } else if (!edit && !value.empty()) {
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    CRect valueRect(rect.left + 2, rect.top, rect.right - 2, rect.bottom);
    dc->DrawText(value, &valueRect, textFormat);
  }
  if (edit) {
    const CRect box(rect.left, rect.top + 1, rect.right, rect.bottom - 2);
    dc->FillSolidRect(&box, RGB(255, 255, 255));
    CBrush frame(state == 1 ? RGB(33, 127, 226) : RGB(200, 215, 225));
    dc->FrameRect(&box, &frame);
  }
}
