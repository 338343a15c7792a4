#include "skin/frame/CaptionPlate.h"

#include "platform/ui/gdi/DC.h"
#include "skin/parse/ZBParseBase.h"

BOOL DrawCaptionAnchorsOnPlate(ZBFrameSkin& frame, CDC* dc, const RECT* origin, BOOL maximized, COLORREF plate) {
  if (!dc || !origin) return FALSE;
  for (int id : {frame.GetHotId(), frame.GetPressedId()}) {
    const _ZB_ANCHOR* anchor = id ? frame.GetAnchor(id) : nullptr;
    if (!anchor || !AnchorHasState(anchor, _ZB_ANCHOR::kVisible)) continue;
    // Maximize and Restore share a place; the window's state shows one.
    if ((id == _ZB_ANCHOR::kMaximize && maximized) || (id == _ZB_ANCHOR::kRestore && !maximized)) continue;
    // Anchors may be placed from the right or bottom edge; this resolves them as drawing does.
    RECT area = anchor->rect;
    OffsetSkinRect(*origin, area);
    dc->FillSolidRect(&area, plate);
  }
  // The frame's own drawing, not an override that would come back here.
  return frame.ZBFrameSkin::DrawCaptionAnchors(dc, origin, maximized);
}
