#include "library/BufferedPaint.h"

#include "platform/ui/gdi/Bitmap.h"

void PaintBuffered(CWnd& wnd, const std::function<void(CDC& dc, const CRect& client)>& draw) {
  CPaintDC dc(&wnd);
  CRect client;
  wnd.GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CDC memory;
  CBitmap bitmap;
  if (!memory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) return;
  CBitmap* old = memory.SelectObject(&bitmap);
  draw(memory, client);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}
