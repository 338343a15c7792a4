/*
 * Checks, lays out and paints a nine-piece picture frame around a rectangle. DrawRahmenSet drives
 * the work: it refuses an incomplete set, has LayoutRahmen turn the rectangle into a list of
 * placements, and then draws that list in order. LayoutRahmen reads the pieces' source sizes
 * without null checks, so the completeness check has to come first. Nothing is kept between calls,
 * and the set is only read.
 */
#include "mainwnd/RahmenData.h"

#include <algorithm>

#include "skin/ZBImage.h"

namespace {

SIZE PieceSize(const RAHMEN_DATA& set, RahmenPiece piece) {
  const RECT& source = set.images[piece]->source;
  return {source.right - source.left, source.bottom - source.top};
}

}  // namespace

// The order of the tests matters: a missing piece is caught before its picture is touched. The
// "All" piece counts too, although no layout places it.
BOOL IsRahmenComplete(const RAHMEN_DATA& set) {
  return std::all_of(set.images.begin(), set.images.end(),
                     [](const _ZB_IMAGEEX* image) { return image && image->image && !image->image->IsEmpty(); })
             ? TRUE
             : FALSE;
}

RahmenLayoutResult LayoutRahmen(const RAHMEN_DATA& set, int paneNo, int layoutItem, const RECT& rc) {
  RahmenLayoutResult result;
  const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
  // Every corner is drawn as large as the upper left one.
  const SIZE corner = PieceSize(set, kRahmenTopLeft);
  const int cw = corner.cx, ch = corner.cy;
  const int topH = PieceSize(set, kRahmenTop).cy;
  const int bottomH = PieceSize(set, kRahmenBottom).cy;
  const int rightW = PieceSize(set, kRahmenRight).cx;
  const int leftW = PieceSize(set, kRahmenLeft).cx;
  // The edge length left after both corners and a 4-pixel gap beside each. With rc 0,0,200,100 and
  // 20 x 20 corners, W is 180 - 24 - 4 = 152, so the top edge runs from x 24 to 176 and the right
  // corner starts at 180; H is 80 - 24 - 4 = 52.
  const int W = (r - cw) - (l + cw + 4) - 4;
  const int H = (b - ch) - (t + ch + 4) - 4;
  // Too small for the edges to get any length: the corners would overlap and reach past the
  // rectangle, so nothing is drawn at all.
  if (W <= 0 || H <= 0) return result;

  auto put = [&](RahmenPiece piece, int x, int y, int w, int h) {
    result.placements.push_back({piece, CRect(x, y, x + w, y + h)});
  };
  // A one-pane page ignores the pane number. The pieces then go clockwise from the upper left
  // corner.
  const bool whole = paneNo < 0 || layoutItem == kLayoutOnePane;
  if (whole) {
    put(kRahmenTopLeft, l, t, cw, ch);
    put(kRahmenTop, l + cw + 4, t, W, topH);
    put(kRahmenTopRight, r - cw, t, cw, ch);
    put(kRahmenRight, r - rightW, t + ch + 4, rightW, H);
    put(kRahmenBottomRight, r - cw, b - ch, cw, ch);
    put(kRahmenBottom, l + cw + 4, b - bottomH, W, bottomH);
    put(kRahmenBottomLeft, l, b - ch, cw, ch);
    put(kRahmenLeft, l, t + ch + 4, leftW, H);
    return result;
  }
  // Edges that reach a side where the pane meets another run to the pane's edge.
  const int toRight = r - l - cw - 4;   // from the left corner's gap to the right side
  const int fromLeft = r - cw - l - 4;  // from the left side to the right corner's gap
  const int toBottom = b - t - ch - 4;
  const int fromTop = b - ch - t - 4;
  // Layout and pane share one key, for example 16 * 10 + 1 = 161 for the right pane of a
  // side-by-side page. The keys stay distinct while the pane number has one digit.
  switch (layoutItem * 10 + paneNo) {
    case kLayoutSideBySide * 10 + 0:
      put(kRahmenTopLeft, l, t, cw, ch);
      put(kRahmenTop, l + cw + 4, t, toRight, topH);
      put(kRahmenBottom, l + cw + 4, b - bottomH, toRight, bottomH);
      put(kRahmenBottomLeft, l, b - ch, cw, ch);
      put(kRahmenLeft, l, t + ch + 4, leftW, H);
      break;
    case kLayoutSideBySide * 10 + 1:
      put(kRahmenTop, l, t, fromLeft, topH);
      put(kRahmenTopRight, r - cw, t, cw, ch);
      put(kRahmenRight, r - rightW, t + ch + 4, rightW, H);
      put(kRahmenBottomRight, r - cw, b - ch, cw, ch);
      put(kRahmenBottom, l, b - bottomH, fromLeft, bottomH);
      break;
    case kLayoutAboveEachOther * 10 + 0:
      put(kRahmenTopLeft, l, t, cw, ch);
      put(kRahmenTop, l + cw + 4, t, W, topH);
      put(kRahmenTopRight, r - cw, t, cw, ch);
      put(kRahmenRight, r - rightW, t + ch + 4, rightW, toBottom);
      put(kRahmenLeft, l, t + ch + 4, leftW, toBottom);
      break;
    // The lower pane is number 2 here, not 1, like the lower left one of the four-pane page; pane
    // 1 of this layout falls to the default.
    case kLayoutAboveEachOther * 10 + 2:
      put(kRahmenRight, r - rightW, t, rightW, fromTop);
      put(kRahmenBottomRight, r - cw, b - ch, cw, ch);
      put(kRahmenBottom, l + cw + 4, b - bottomH, W, bottomH);
      put(kRahmenBottomLeft, l, b - ch, cw, ch);
      put(kRahmenLeft, l, t, leftW, fromTop);
      break;
    case kLayoutFourPanes * 10 + 0:
      put(kRahmenTopLeft, l, t, cw, ch);
      put(kRahmenTop, l + cw + 4, t, toRight, topH);
      put(kRahmenLeft, l, t + ch + 4, leftW, toBottom);
      break;
    case kLayoutFourPanes * 10 + 1:
      put(kRahmenTop, l, t, fromLeft, topH);
      put(kRahmenTopRight, r - cw, t, cw, ch);
      put(kRahmenRight, r - rightW, t + ch + 4, rightW, toBottom);
      break;
    case kLayoutFourPanes * 10 + 2:
      put(kRahmenBottom, l + cw + 4, b - bottomH, toRight, bottomH);
      put(kRahmenBottomLeft, l, b - ch, cw, ch);
      put(kRahmenLeft, l, t, leftW, fromTop);
      break;
    case kLayoutFourPanes * 10 + 3:
      put(kRahmenRight, r - rightW, t, rightW, fromTop);
      put(kRahmenBottomRight, r - cw, b - ch, cw, ch);
      put(kRahmenBottom, l, b - bottomH, fromLeft, bottomH);
      break;
    default:
      result.shown = false;
      break;
  }
  return result;
}

BOOL DrawRahmenSet(HDC dc, const RAHMEN_DATA* set, int paneNo, int layoutItem, const RECT& rc) {
  if (!set) return TRUE;
  if (!IsRahmenComplete(*set)) return FALSE;
  const RahmenLayoutResult layout = LayoutRahmen(*set, paneNo, layoutItem, rc);
  if (!layout.shown) return FALSE;
  for (const RahmenPlacement& place : layout.placements) {
    const _ZB_IMAGEEX& image = *set->images[place.piece];
    // Corners are all cut as large as the upper left one, from their own origin.
    const bool corner = place.piece == kRahmenTopLeft || place.piece == kRahmenTopRight ||
                        place.piece == kRahmenBottomRight || place.piece == kRahmenBottomLeft;
    const RECT& src = image.source;
    // A corner takes as many source pixels as it covers, so it is not scaled, and a larger corner
    // picture is cut off. An edge keeps its own thickness and is stretched from its whole source
    // to the length the layout gave it.
    const int srcW = corner ? place.destination.Width() : src.right - src.left;
    const int srcH = corner ? place.destination.Height() : src.bottom - src.top;
    if (!image.image->Draw(dc, place.destination.left, place.destination.top, place.destination.Width(),
                           place.destination.Height(), src.left, src.top, srcW, srcH, kNoColor, kNoColor)) {
      return FALSE;
    }
  }
  return TRUE;
}
