#include "board/EditExEx.h"

#include <algorithm>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"

namespace {
constexpr UINT kFrameId = 1;
constexpr UINT kEsc = 27;
}  // namespace

void CRichEdit::OnChar(UINT nChar, UINT repeatCount, UINT flags) {
  CRichEditCtrl::OnChar(nChar, repeatCount, flags);
  CWnd* frame = GetParent();
  if (nChar == kEsc) {
    // The canvas drops the box; posting lets this handler finish before that.
    if (frame && frame->GetParent())
      frame->GetParent()->PostMessage(WM_TEXTBOX_CLOSE, reinterpret_cast<WPARAM>(m_hWnd), kId);
    return;
  }
  if (auto* box = dynamic_cast<CEditExEx*>(frame)) box->AutoSize();
}

CEditExEx::CEditExEx(BOOL vertical) { m_edit.m_vertical = vertical ? 1 : 0; }

CEditExEx::~CEditExEx() {
  if (m_edit.m_hWnd) m_edit.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

BOOL CEditExEx::CreateBox(const RECT& rect, CWnd* parent) {
  if (!Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, rect, parent, kFrameId)) return FALSE;
  // The frame's border is the box's only one.
  DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  if (m_edit.m_vertical) style |= ES_VERTICAL;
  return m_edit.Create(style, CRect(0, 0, 0, 0), this, CRichEdit::kId);
}

void CEditExEx::SetTextFont(const LOGFONTW& font, COLORREF color) {
  auto made = std::make_unique<CFont>();
  made->CreateFontIndirect(&font);
  {
    CClientDC dc(&m_edit);
    CFont* old = dc.SelectObject(made.get());
    TEXTMETRIC metrics;
    dc.GetTextMetrics(&metrics);
    // The default mapping: logical units are pixels.
    m_edit.m_charSize = {metrics.tmAveCharWidth + 5, static_cast<LONG>(1.2 * metrics.tmHeight)};
    dc.SelectObject(old);
  }
  m_edit.m_font = std::move(made);
  AutoSize();
  m_edit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_edit.m_font->GetSafeHandle())), TRUE);

  CHARRANGE saved;
  m_edit.GetSel(saved);
  CHARRANGE all{0, -1};
  m_edit.SetSel(all);
  CHARFORMATW format;
  format.dwMask = CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;
  if (font.lfWeight == FW_BOLD) format.dwEffects |= CFE_BOLD;
  if (font.lfItalic) format.dwEffects |= CFE_ITALIC;
  if (font.lfUnderline) format.dwEffects |= CFE_UNDERLINE;
  format.crTextColor = color;
  m_edit.SetCharFormat(SCF_ALL, format);
  m_edit.SetSel(saved);
}

void CEditExEx::SetBackColor(COLORREF color) { m_edit.SetBackgroundColor(FALSE, color); }

void CEditExEx::AutoSize() {
  if (!m_hWnd || !m_edit.m_hWnd) return;
  CRect frame;
  CWnd::GetWindowRect(&frame);
  std::string text;
  m_edit.GetWindowText(text);
  CRect measured(frame.left, frame.top, frame.left, frame.top);
  if (!text.empty()) {
    CClientDC dc(&m_edit);
    CFont* old = m_edit.m_font ? dc.SelectObject(m_edit.m_font.get()) : nullptr;
    dc.DrawText(text, &measured, DT_CALCRECT);
    if (old) dc.SelectObject(old);
  }
  const int tw = measured.Width();
  const int th = measured.Height();
  const int cx = m_edit.m_charSize.cx;
  const int cy = m_edit.m_charSize.cy;
  int width, height;
  if (m_edit.m_vertical) {
    width = std::max(static_cast<int>(2.5 * cx), th + static_cast<int>(1.2 * cy));
    height = std::max(5 * cy, tw + 2 * cx + 40);
  } else {
    width = std::max(10 * cx, tw + 2 * cx + 40);
    height = std::max(cy, th + cy);
  }
  SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

std::string CEditExEx::GetText() {
  std::string text;
  if (m_edit.m_hWnd) m_edit.GetWindowText(text);
  return text;
}

RECT CEditExEx::GetWindowRect() {
  CRect r(0, 0, 0, 0);
  if (m_hWnd) CWnd::GetWindowRect(&r);
  return r;
}

void CEditExEx::Focus() {
  if (m_edit.m_hWnd) m_edit.SetFocus();
}

void CEditExEx::Destroy() { delete this; }

CanvasTextBox* CEditExEx::MakeForCanvas(CDrawWnd* canvas, POINT at, BOOL vertical) {
  auto box = std::make_unique<CEditExEx>(vertical);
  // Right and bottom 0: the first font sizes the box.
  if (!box->CreateBox(CRect(at.x, at.y, 0, 0), canvas)) return nullptr;
  return box.release();  // the canvas destroys it through Destroy
}

void CEditExEx::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (m_edit.m_hWnd) m_edit.MoveWindow(0, 0, cx + 3, cy + 3, TRUE);
}

BOOL CEditExEx::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT code = HIWORD(wParam);
  if (LOWORD(wParam) == CRichEdit::kId && (code == EN_CHANGE || code == EN_IMECHANGE)) {
    AutoSize();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}
