// The decorative frame sets that the main window can draw around the lesson picture: each
// nine pieces of the skin's images ("Rahmen1_All", "Rahmen1_TopLeft", ...), and how a set is
// laid on a rectangle, whole or as one pane of a split whiteboard page.
// Thread: the UI thread.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "skin/parse/ZBSkinRecords.h"

enum RahmenPiece : int {
  kRahmenAll,
  kRahmenTopLeft,
  kRahmenTop,
  kRahmenTopRight,
  kRahmenRight,
  kRahmenBottomRight,
  kRahmenBottom,
  kRahmenBottomLeft,
  kRahmenLeft,
  kRahmenPieceCount,
};

// The piece names, in RahmenPiece order, as they follow "Rahmen<n>_" in the skin.
inline constexpr std::array<const char*, kRahmenPieceCount> kRahmenPieceNames = {
    "All", "TopLeft", "Top", "TopRight", "Right", "BottomRight", "Bottom", "BottomLeft", "Left"};

struct RAHMEN_DATA {
  std::string name;  // empty: the photo-frame list shows the "All" picture, no text
  // Images of the skin loader's table (not owned); null for a piece the skin lacks.
  std::array<const _ZB_IMAGEEX*, kRahmenPieceCount> images{};
};

// Whiteboard page splits, as the page record's layout item names them.
inline constexpr int kLayoutOnePane = 15;
inline constexpr int kLayoutSideBySide = 16;
inline constexpr int kLayoutAboveEachOther = 17;
inline constexpr int kLayoutFourPanes = 18;

// TRUE when all nine pieces are set and each shows a loaded picture.
BOOL IsRahmenComplete(const RAHMEN_DATA& set);

// One piece of a frame at its place on the target.
struct RahmenPlacement {
  RahmenPiece piece;
  CRect destination;  // x, y and size packed as left, top, right, bottom
  bool operator==(const RahmenPlacement&) const = default;
};

// Where the pieces of a complete set go on `rc`, in drawing order. paneNo -1 (or a one-pane
// page) frames `rc` as a whole; 0..3 is a pane of a split page and gets the pieces on the
// page's outer border only. `shown` is false when the layout has no such pane (nothing to
// draw, a failure for the caller). A rectangle too small for two corners and both 4-pixel
// gaps on an edge gets no placements and `shown` stays true: nothing is drawn there.
struct RahmenLayoutResult {
  bool shown = true;
  std::vector<RahmenPlacement> placements;
};
RahmenLayoutResult LayoutRahmen(const RAHMEN_DATA& set, int paneNo, int layoutItem, const RECT& rc);

// Draws the set on the context: TRUE when drawn or when there is nothing to draw (no set, a
// rectangle too small); FALSE for an incomplete set, a pane the layout does not show, or the
// first piece that failed to draw (the pieces before it stay).
BOOL DrawRahmenSet(HDC dc, const RAHMEN_DATA* set, int paneNo, int layoutItem, const RECT& rc);
