// The records that skin parsers fill and skinned classes draw from.
// Thread: the UI thread.
#pragma once

#include <map>
#include <string>

#include "platform/base/Geometry.h"
#include "skin/ZBParseBase.h"

// One named piece of the skin image and how it fills its place.
struct _ZB_PART {
  enum Mode : int { kTile = 0, kStretch = 1 };
  RECT rect{};  // source rectangle in the skin image
  int mode = kStretch;
};
// Part names are exact.
using ZBPartMap = std::map<std::string, _ZB_PART, std::less<>>;

// The look of an anchor in one state: a sprite, or a box of a fill colour and a border.
struct _ZB_STATEBG {
  RECT sprite{};
  COLORREF fill = kNoColor;
  COLORREF border = kNoColor;
  int borderLeft = 0;
  int borderTop = 0;
  int borderRight = 0;
  int borderBottom = 0;
};
