#include "editor/timeline/BlockPicture.h"

bool BlockPicture::Redraw(const RECT& area, const BlockLook& look, const std::function<void(CDC*)>& draw) {
  m_valid = false;
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return false;
  if (!m_dc.GetSafeHdc() && !m_dc.CreateCompatibleDC(nullptr)) return false;
  // A block's picture keeps its bitmap while its size stays, as it does while it is dragged.
  if (m_bitmapSize.cx != width || m_bitmapSize.cy != height) {
    CBitmap bitmap;
    if (!bitmap.CreateBitmap(width, height, 1, 32, nullptr)) return false;
    m_dc.SelectObject(&bitmap);
    m_bitmap.DeleteObject();
    m_bitmap.Attach(bitmap.Detach());
    m_bitmapSize = SIZE{width, height};
  }
  const int saved = m_dc.SaveDC();
  m_dc.SetWindowOrg(area.left, area.top);
  draw(&m_dc);
  m_dc.RestoreDC(saved);
  m_look = look;
  m_valid = true;
  return true;
}

void BlockPicture::CopyTo(CDC* dc, const RECT& area) {
  dc->BitBlt(area.left, area.top, area.right - area.left, area.bottom - area.top, &m_dc, 0, 0, SRCCOPY);
}
