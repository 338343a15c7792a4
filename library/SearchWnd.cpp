#include "library/SearchWnd.h"

#include "library/FileListHost.h"
#include "library/lists/VideoListCtrl.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiConstants.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/BufferedPaint.h"
#include "skin/FontCache.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBSkinRecords.h"

namespace {

constexpr UINT_PTR kHoverTimer = 1;
constexpr COLORREF kBarBack = RGB(34, 34, 34);
constexpr COLORREF kBoxBorder = RGB(0, 161, 233);
constexpr COLORREF kButtonDown = RGB(191, 217, 231);
constexpr COLORREF kButtonHover = RGB(219, 230, 238);

}  // namespace

CSearchWnd::CSearchWnd() = default;
CSearchWnd::~CSearchWnd() = default;

BOOL CSearchWnd::Create(CWnd* parent, const RECT& rect) {
  const char* windowClass = AfxRegisterWndClass(CS_DBLCLKS);
  return CreateEx(0, windowClass, "CSearchWnd", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, kControlId);
}

int CSearchWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_boxColor = GetSysColor(COLOR_WINDOW);
  m_edit = std::make_unique<CSearchEdit>(this, GetFileListHost().GetSkinText("str_input_srh"));
  if (!m_edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), this, kEditId)) return -1;
  if (FontCache* cache = GetFontCache()) {
    if (CFont* font = cache->GetFont(FontDesc(GetFileListHost().GetSkinText("font_default"), -12, 400, 0, 0, 0, 0,
                                              0, 0, GB2312_CHARSET))) {
      m_edit->SetFont(font, FALSE);
    }
  }
  Layout();
  return 0;
}

std::string CSearchWnd::GetText() const { return m_edit && m_edit->m_hWnd ? m_edit->GetWindowText() : std::string(); }

void CSearchWnd::Layout() {
  CRect client;
  GetClientRect(&client);
  const int middle = (client.top + client.bottom - 22) / 2;
  m_buttonRect = CRect(client.right - 26, middle, client.right - 2, middle + 22);
  if (!m_edit || !m_edit->m_hWnd) return;
  const int editTop = (client.top + 2 + client.bottom - 2) / 2 - 7;
  m_edit->MoveWindow(client.left + 4, editTop, client.right - (client.left + 4) - 28, 18, TRUE);
}

void CSearchWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout();
}

int CSearchWnd::HitTest(CPoint point) const {
  CRect client;
  GetClientRect(&client);
  return client.PtInRect(point) && CRect(m_buttonRect).PtInRect(point) ? kButton : kNothing;
}

void CSearchWnd::OnPaint() {
  PaintBuffered(*this, [this](CDC& memory, const CRect& client) {
    memory.FillSolidRect(&client, kBarBack);
    CPen pen(PS_SOLID, 2, kBoxBorder);
    CBrush brush(m_boxColor);
    CPen* oldPen = memory.SelectObject(&pen);
    CBrush* oldBrush = memory.SelectObject(&brush);
    const int boxTop = (client.Height() - 26) / 2;
    memory.Rectangle(client.left + 1, boxTop, client.right, boxTop + 26);
    memory.SelectObject(oldBrush);
    memory.SelectObject(oldPen);
    const COLORREF buttonColor = m_pressed == kButton ? kButtonDown : m_hover == kButton ? kButtonHover : m_boxColor;
    memory.FillSolidRect(&m_buttonRect, buttonColor);
    _ZB_IMAGEEX* image = nullptr;
    ZBSkinLoader* skin = GetFileListHost().GetSkin();
    if (!skin || !skin->GetImage("img_edit_srh", image) || !image || !image->image) return;
    const RECT& s = image->source;
    const int w = s.right - s.left;
    const int h = s.bottom - s.top;
    const int x = (m_buttonRect.left + m_buttonRect.right - w) / 2;
    const int y = (m_buttonRect.top + m_buttonRect.bottom - h) / 2;
    image->image->Draw(memory.GetSafeHdc(), x, y, w, h, s.left, s.top, w, h, kNoColor, kNoColor);
  });
}

BOOL CSearchWnd::OnEraseBkgnd(CDC*) {
  if (m_edit && m_edit->m_hWnd) m_edit->Invalidate(FALSE);
  return TRUE;
}

void CSearchWnd::UpdateHover() {
  CPoint point;
  GetCursorPos(&point);
  ScreenToClient(&point);
  const int part = HitTest(point);
  if (part == m_hover) return;
  m_hover = part;
  KillTimer(kHoverTimer);
  // The timer notices the pointer leaving the bar, which sends no message of its own.
  if (part == kButton) SetTimer(kHoverTimer, 200);
  Invalidate(FALSE);
}

void CSearchWnd::OnMouseMove(UINT flags, CPoint point) {
  CWnd::OnMouseMove(flags, point);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  UpdateHover();
}

void CSearchWnd::OnTimer(UINT_PTR id) {
  if (id == kHoverTimer) {
    UpdateHover();
    return;
  }
  CWnd::OnTimer(id);
}

void CSearchWnd::OnLButtonDown(UINT flags, CPoint point) {
  CWnd::OnLButtonDown(flags, point);
  m_pressed = HitTest(point);
  Invalidate(FALSE);
}

void CSearchWnd::OnLButtonUp(UINT flags, CPoint point) {
  CWnd::OnLButtonUp(flags, point);
  const bool clicked = m_pressed == kButton && HitTest(point) == kButton;
  m_pressed = kNothing;
  Invalidate(FALSE);
  if (clicked) Search();
}

void CSearchWnd::Search() {
  CWnd* parent = GetParent();
  if (!parent || !parent->IsWindowVisible()) return;
  Send(GetText());
}

void CSearchWnd::Send(const std::string& text) {
  CWnd* parent = GetParent();
  if (!parent || !parent->IsWindowVisible()) return;
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  parent->SendMessage(WM_VIDEO_SEARCH, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SetCursor(old);
  Invalidate(FALSE);
}

BOOL CSearchWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) {
    const std::string text = GetText();
    if (text != m_lastSent) {
      m_lastSent = text;
      Send(text);
    }
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

LRESULT CSearchWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PJEDIT_KEY:
      if (wParam == VK_RETURN) Search();
      return 0;
    case WM_PJEDIT_DONE:
    case WM_PJEDIT_FOCUS:
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
