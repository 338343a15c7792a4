#include "board/DrawObj.h"

#include "skin/ZBImage.h"

BOOL CDrawObj::IsResizableKind(int kind) {
  return (kind == DRAWKIND_LINE || kind == DRAWKIND_ARROW || kind == DRAWKIND_WAVE || kind == DRAWKIND_DASH ||
          (kind >= DRAWKIND_RECT && kind <= DRAWKIND_POLYGON) || kind == DRAWKIND_PICTURE)
             ? TRUE
             : FALSE;
}

CDrawObj::CDrawObj(int kind, int flash, const RECT& pixels, DrawObjCanvas* canvas)
    : m_canvas(canvas), m_kind(kind), m_flash(flash) {
  SetRect(pixels);
}

CDrawObj::~CDrawObj() = default;

RECT CDrawObj::ClientRect() const { return m_canvas ? m_canvas->ObjectClientRect() : RECT{}; }
void CDrawObj::Invalidate() {}
void CDrawObj::GetRect(RECT* out, BOOL) const { *out = RECT{}; }
RECT CDrawObj::GetRect(BOOL normalize) const {
  RECT r;
  GetRect(&r, normalize);
  return r;
}
void CDrawObj::SetRect(const RECT&) {}
POINT CDrawObj::GetCenter() const { return POINT{}; }
RECT CDrawObj::GetRotatedRect() const { return RECT{}; }
void CDrawObj::RotatePoint(POINT, POINT&) const {}
void CDrawObj::SetColor(COLORREF) {}
void CDrawObj::SetFillColor(COLORREF) {}
void CDrawObj::SetFontObject(void*) {}
void CDrawObj::SetWidth(int) {}
void CDrawObj::SetAlpha(int) {}
void CDrawObj::SetLogFont(const LOGFONTW&) {}
BOOL CDrawObj::IsFlashStroke() const { return FALSE; }
void CDrawObj::AddPoint(POINT) {}
std::vector<CDrawObj::PointF> CDrawObj::GetPoints() const { return {}; }
void CDrawObj::SetPoint(int, float, float) {}
POINT CDrawObj::GetPointAt(int) const { return POINT{}; }
void CDrawObj::AddHandBoardPoint(float, float, float) {}
std::vector<CDrawObj::HandPoint> CDrawObj::GetHandBoardPoints() const { return {}; }
void CDrawObj::SetHandBoardPoint(int, float, float, float) {}
CDrawObj::HandPoint CDrawObj::GetHandBoardPointAt(int) const { return HandPoint{}; }
BOOL CDrawObj::RecalcPointBounds(BOOL) { return FALSE; }
BOOL CDrawObj::RecalcHandBoardBounds(BOOL) { return FALSE; }
void CDrawObj::MoveTo(const RECT&) {}
void CDrawObj::MoveHandleTo(int, int, int, BOOL, BOOL) {}
int CDrawObj::HitTest(int, int, BOOL) { return 0; }
BOOL CDrawObj::Intersects(const RECT&) { return FALSE; }
POINT CDrawObj::GetHandle(int, BOOL) { return POINT{}; }
HCURSOR CDrawObj::GetHandleCursor(int) { return nullptr; }
const char* CDrawObj::GetHandleCursorName(int) const { return nullptr; }
RECT CDrawObj::GetHandleRect(int, BOOL) { return RECT{}; }
void CDrawObj::Draw(Gdiplus::Graphics*) {}
void CDrawObj::DrawTracker(Gdiplus::Graphics*, int) {}
