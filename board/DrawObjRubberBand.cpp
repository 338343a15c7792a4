#include "board/DrawObj.h"

// No kind has an outline yet: every move repaints the object's area instead.
BOOL CDrawObj::DrawRubberBand(Gdiplus::Graphics*) { return FALSE; }
