// The records that skin parsers fill and skinned classes draw from.
// Thread: the UI thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/ui/window/Handles.h"
#include "skin/parse/ZBParseBase.h"

class ZBImage;

// One entry of the Images table, or the image of a skin: a picture of the loader's image
// cache (the loader owns it), the piece of it that is meant, and its colour-key range.
struct _ZB_IMAGEEX {
  ZBImage* image = nullptr;
  RECT source{};
  COLORREF minMask = kNoColor;
  COLORREF maxMask = kNoColor;
};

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

// One anchor of a skin: a caption button, a tool-bar item, a label or another clickable or
// drawn region. Texts hold at most kMaxText UTF-16 units, as the fixed fields they stand for.
struct _ZB_ANCHOR {
  static constexpr std::size_t kMaxText = 79;

  // Fixed ids of the caption anchors; user anchors count from kFirstUserId.
  enum Id : int { kSystem = 1, kMinimize = 2, kMaximize = 3, kRestore = 4, kHelp = 5, kClose = 6, kFirstUserId = 7 };
  enum Style : int { kPushdown = 1, kTabButton = 2, kLabel = 4, kSeperator = 8, kRadio = 16, kFull = 32 };
  enum State : int { kVisible = 1, kEnabled = 2, kPushed = 4 };
  enum LayoutMode : int { kNoLayout = -1, kAuto = 0, kOffsetX = 1, kOffsetY = 2, kSthechX = 16, kSthechY = 32 };

  std::string name;
  int id = 0;
  int style = 0;
  int state = 0;
  RECT workRect{};
  RECT rect{};
  COLORREF markerColor = 0;  // set on single anchors by the windows that use them
  int markerHalfSize = 0;
  _ZB_STATEBG normalBg, hoverBg, downBg, disableBg;
  RECT hotspot{};
  RECT normal{}, hover{}, down{}, disable{};  // sprite rectangles
  std::string text;
  std::string tip;
  HCURSOR cursor = nullptr;  // shared system cursor, never freed
  ZBPartMap parts;
  int layoutMode = kNoLayout;
  int layoutValue = 0;
  int workValue = 0;
};
// Anchors by id; the records stay where they are while the map lives.
using ZBAnchorMap = std::map<int, std::unique_ptr<_ZB_ANCHOR>>;
