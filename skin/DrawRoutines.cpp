#include "skin/DrawRoutines.h"

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/Pen.h"
#include "skin/BufferedPaint.h"

void DrawFramedRect(CDC* dc, COLORREF color, int penWidth, int left, int top, int right, int bottom) {
  if (!dc) return;
  CPen pen(PS_SOLID, penWidth, color);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->Rectangle(left, top, right, bottom);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void DrawLine(CDC* dc, COLORREF color, int x1, int y1, int x2, int y2) {
  if (!dc) return;
  CPen pen(PS_SOLID, 1, color);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
  dc->SelectObject(oldPen);
}

std::string IntToString(int value) { return std::to_string(value); }

void ExcludeRectFromRgn(RECT rect, CRgn* region) {
  CRgn cut, result;
  cut.CreateRectRgnIndirect(&rect);
  result.CreateRectRgn(0, 0, 0, 0);
  result.CombineRgn(region, &cut, RGN_DIFF);
  region->CopyRgn(&result);
}

void FillClientBuffered(CDC* dc, const RECT& client, COLORREF color) {
  const CRect area(client);
  DrawBuffered(dc, client, [&](CDC* memory) { memory->FillSolidRect(&area, color); });
}

void DrawBuffered(CDC* dc, const RECT& client, const std::function<void(CDC*)>& draw) {
  if (!dc) return;
  CBufferedDC buffer(*dc, client);
  if (!buffer.IsReady()) return;
  draw(&buffer.GetDC());
  buffer.Present();
}

void DrawTipGround(CDC* dc, const RECT& rect) {
  if (!dc) return;
  CBrush brush(RGB(34, 34, 34));
  CPen pen(PS_SOLID, 1, RGB(0, 161, 233));
  CBrush* oldBrush = dc->SelectObject(&brush);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->Rectangle(&rect);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}
