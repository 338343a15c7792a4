#include "courseware/DocumentView.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "courseware/CoursewareHost.h"
#include "courseware/CoursewareSetup.h"
#include "platform/office/OfficeConverter.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/input/VirtualKeys.h"

namespace fs = std::filesystem;

CDocumentView::~CDocumentView() {
  if (m_job) CoursewareSetup::Get().CancelConversion(m_job);
}

BOOL CDocumentView::Create(CWnd* parent, const RECT& rect, UINT id) {
  return CreateEx(0, nullptr, "CDocumentView", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

BOOL CDocumentView::OpenOffice(const fs::path& document) {
  CoursewareSetup& setup = CoursewareSetup::Get();
  const fs::path pdf = setup.CachedPdfFor(document);
  if (pdf.empty()) {
    Finish(FALSE, platform::office::kConvertUnreadable);
    return FALSE;
  }
  std::error_code ec;
  if (fs::exists(pdf, ec) && OpenPdf(pdf)) {
    Finish(TRUE, 0);
    return TRUE;
  }
  fs::create_directories(pdf.parent_path(), ec);
  m_pdf = pdf;
  m_state = State::Converting;
  m_text = CoursewareText("str_msg_converting", "Opening the document…");
  const HWND self = m_hWnd;
  m_job = setup.StartConversion(document, pdf, [self](int code) {
    ::PostMessage(self, WM_DOCVIEW_CONVERTED, static_cast<WPARAM>(code), 0);
  });
  Invalidate(FALSE);
  return TRUE;
}

BOOL CDocumentView::OpenPdf(const fs::path& pdf) {
  auto renderer = PageRenderer::Open(pdf, m_hWnd, WM_DOCVIEW_RENDERED);
  if (!renderer) {
    LogInfo("课件：无法打开PDF：%s", renderer.error().text.c_str());
    return FALSE;
  }
  m_renderer = std::move(*renderer);
  m_pdf = pdf;
  m_page = 0;
  m_top = 0;
  m_state = State::Showing;
  m_text.clear();
  Turned();
  return TRUE;
}

void CDocumentView::ShowFailure(const std::string& text) {
  m_renderer.reset();
  m_state = State::Failed;
  m_text = text;
  if (m_hWnd) Invalidate(FALSE);
}

void CDocumentView::Finish(BOOL opened, int code) {
  m_job = 0;
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_DOCVIEW_OPENED, opened, code);
}

LRESULT CDocumentView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DOCVIEW_CONVERTED) {
    if (m_state != State::Converting) return 0;
    const int code = static_cast<int>(wParam);
    if (code == 0 && OpenPdf(m_pdf)) {
      CoursewareSetup::Get().TrimCache(CoursewareSetup::kCacheLimitBytes, m_pdf);
      Finish(TRUE, 0);
    } else {
      ShowFailure(CoursewareText("str_msg_openfailed", "Open failed!"));
      Finish(FALSE, code == 0 ? platform::office::kConvertFailed : code);
    }
    return 0;
  }
  if (message == WM_DOCVIEW_RENDERED) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}

int CDocumentView::ScaledHeight(int page) const {
  const auto size = m_renderer->PageSize(page);
  const PageKey key = KeyFor(page, 0);
  return size.width > 0 ? static_cast<int>(std::lround(size.height * key.width / size.width)) : 0;
}

PageKey CDocumentView::KeyFor(int page, int top) const {
  PageKey key;
  if (!m_renderer || !m_hWnd) return key;
  CRect client;
  GetClientRect(&client);
  const auto size = m_renderer->PageSize(page);
  if (size.width <= 0 || size.height <= 0 || client.IsRectEmpty()) return key;
  key.page = page;
  double scale = 0;
  if (Scrolls()) {
    scale = m_kind == DocumentKind::Sheet ? std::min(kSheetDpi / 72.0, client.Width() / size.width)
                                          : client.Width() / size.width;
    key.width = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    key.height = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    key.top = std::clamp(top, 0, key.height - 1);
    key.rows = std::min(client.Height(), key.height - key.top);
  } else {
    scale = std::min(client.Width() / size.width, client.Height() / size.height);
    key.width = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    key.height = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    key.rows = key.height;
  }
  return key;
}

CRect CDocumentView::PageRect() const {
  const PageKey key = CurrentKey();
  if (key.width == 0) return CRect(0, 0, 0, 0);
  CRect client;
  GetClientRect(&client);
  const int left = (client.Width() - key.width) / 2;
  const int top = Scrolls() ? 0 : (client.Height() - key.height) / 2;
  return CRect(left, top, left + key.width, top + key.rows);
}

BOOL CDocumentView::PageDown() {
  if (m_state != State::Showing) return FALSE;
  if (Scrolls()) {
    const PageKey key = CurrentKey();
    if (key.top + key.rows < key.height) {
      m_top = key.top + key.rows;
      Turned();
      return TRUE;
    }
  }
  if (m_page + 1 >= GetPageCount()) return FALSE;
  ++m_page;
  m_top = 0;
  Turned();
  return TRUE;
}

BOOL CDocumentView::PageUp() {
  if (m_state != State::Showing) return FALSE;
  CRect client;
  GetClientRect(&client);
  const int viewHeight = std::max(1, client.Height());
  if (Scrolls() && m_top > 0) {
    m_top = std::max(0, m_top - viewHeight);
    Turned();
    return TRUE;
  }
  if (m_page == 0) return FALSE;
  --m_page;
  // A sheet is entered from below: its last view height shows.
  m_top = Scrolls() ? (std::max(0, ScaledHeight(m_page) - 1) / viewHeight) * viewHeight : 0;
  Turned();
  return TRUE;
}

void CDocumentView::Turned() {
  if (!m_hWnd) return;
  Invalidate(FALSE);
  PrefetchAround();
}

void CDocumentView::PrefetchAround() {
  if (!m_renderer) return;
  std::vector<PageKey> keys;
  // What Page Down shows next comes first, then what Page Up shows.
  const PageKey current = CurrentKey();
  if (Scrolls() && current.top + current.rows < current.height) {
    keys.push_back(KeyFor(m_page, current.top + current.rows));
  } else if (m_page + 1 < GetPageCount()) {
    keys.push_back(KeyFor(m_page + 1, 0));
  }
  CRect client;
  GetClientRect(&client);
  if (Scrolls() && m_top > 0) {
    keys.push_back(KeyFor(m_page, std::max(0, m_top - client.Height())));
  } else if (m_page > 0) {
    const int top = Scrolls() && client.Height() > 0
                        ? (std::max(0, ScaledHeight(m_page - 1) - 1) / client.Height()) * client.Height()
                        : 0;
    keys.push_back(KeyFor(m_page - 1, top));
  }
  std::erase_if(keys, [](const PageKey& key) { return key.width == 0; });
  m_renderer->Prefetch(std::move(keys));
}

COLORREF CDocumentView::Background() const { return m_kind == DocumentKind::Slides ? kSlideBack : kPageBack; }

void CDocumentView::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  const CSize size(std::max(1, client.Width()), std::max(1, client.Height()));
  if (m_back.GetBitmapDimension() != size) {
    m_back.DeleteObject();
    m_back.CreateCompatibleBitmap(&dc, size.cx, size.cy);
  }
  CBitmap* old = memory.SelectObject(&m_back);
  memory.FillSolidRect(&client, m_state == State::Showing ? Background() : kPageBack);
  if (m_state == State::Showing && m_renderer) {
    const PageKey key = CurrentKey();
    if (key.width > 0) {
      if (auto page = m_renderer->RenderNow(key)) {
        const CRect where = PageRect();
        CDC pageDc;
        pageDc.CreateCompatibleDC(&dc);
        CBitmap* oldPage = pageDc.SelectObject(const_cast<CBitmap*>(&page->bitmap));
        memory.BitBlt(where.left, where.top, key.width, key.rows, &pageDc, 0, 0, SRCCOPY);
        pageDc.SelectObject(oldPage);
      }
    }
  } else if (!m_text.empty()) {
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(RGB(230, 230, 230));
    CRect text = client;
    memory.DrawText(m_text, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

void CDocumentView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (Scrolls() && cy > 0) m_top = (m_top / cy) * cy;
  Turned();
}

BOOL CDocumentView::OnMouseWheel(UINT, short delta, CPoint) {
  if (delta > 0) PageUp();
  if (delta < 0) PageDown();
  return TRUE;
}

void CDocumentView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  switch (key) {
    case VK_PRIOR: case VK_UP: case VK_LEFT: PageUp(); return;
    case VK_NEXT: case VK_DOWN: case VK_RIGHT: case VK_SPACE: PageDown(); return;
    default: CWnd::OnKeyDown(key, repeat, flags);
  }
}

void CDocumentView::OnLButtonDown(UINT flags, CPoint point) {
  SetFocus();
  CWnd::OnLButtonDown(flags, point);
}

BOOL CDocumentView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (m_state != State::Converting) return CWnd::OnSetCursor(wnd, hitTest, message);
  ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  return TRUE;
}
