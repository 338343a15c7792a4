#include "skin/BufferedPaint.h"

CBufferedDC::CBufferedDC(CDC& target, const RECT& area) : m_target(target), m_area(area) {
  if (m_area.IsRectEmpty()) return;
  if (!m_memory.CreateCompatibleDC(&target) ||
      !m_bitmap.CreateCompatibleBitmap(&target, m_area.Width(), m_area.Height())) {
    return;
  }
  m_old = m_memory.SelectObject(&m_bitmap);
  m_memory.SetWindowOrg(m_area.left, m_area.top);
  m_ready = true;
}

CBufferedDC::~CBufferedDC() {
  if (m_ready) m_memory.SelectObject(m_old);
}

void CBufferedDC::Present() {
  if (!m_ready) return;
  const CPoint origin = m_memory.SetWindowOrg(0, 0);
  m_target.BitBlt(m_area.left, m_area.top, m_area.Width(), m_area.Height(), &m_memory, 0, 0, SRCCOPY);
  m_memory.SetWindowOrg(origin.x, origin.y);
}

void PaintBuffered(CWnd& wnd, const std::function<void(CDC& dc, const CRect& client)>& draw) {
  CPaintDC dc(&wnd);
  CRect client;
  wnd.GetClientRect(&client);
  CBufferedDC buffer(dc, client);
  if (!buffer.IsReady()) return;
  draw(buffer.GetDC(), client);
  buffer.Present();
}
