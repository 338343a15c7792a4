// A timeline block drawn once into a picture of its own and copied onto its track for as long
// as nothing it shows changes, so that a paint of hundreds of blocks is mostly copies. The
// picture holds the block over its track's plain backdrop; BlockLook names everything its
// pixels depend on, and a picture shows only the look it was drawn for.
// Thread: the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "editor/timeline/ClipWaveform.h"
#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"

struct BlockLook {
  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
  };
  static Box From(const RECT& r, int x, int y) { return Box{r.left - x, r.top - y, r.right - x, r.bottom - y}; }

  // The picture's size; the block and its visible part from the picture's top-left corner.
  int width = 0;
  int height = 0;
  Box block;
  Box visible;
  // The track's backdrop: its body colour, and the colour of its bottom line from lineTop.
  COLORREF body = 0;
  COLORREF line = 0;
  int lineTop = 0;
  // The material's side.
  bool selected = false;
  bool usable = false;
  int type = 0;
  int speed = 0;
  std::string name;  // the path, or a subtitle's text: the label comes from it
  int skin = 0;      // the editor skin's generation: icons, fonts and texts
  WaveLook wave;
  bool operator==(const BlockLook&) const = default;
};

class BlockPicture {
 public:
  bool Shows(const BlockLook& look) const { return m_valid && m_look == look; }
  // Draws the picture again: `draw` gets a DC whose logical coordinates are those of `area` on
  // the track (what lies outside the area is cut off). False when no picture could be made.
  bool Redraw(const RECT& area, const BlockLook& look, const std::function<void(CDC*)>& draw);
  // Puts the picture at the area's place.
  void CopyTo(CDC* dc, const RECT& area);

 private:
  // The DC goes first, so that the bitmap is never deleted while selected into it.
  CBitmap m_bitmap;
  CDC m_dc;
  SIZE m_bitmapSize{};
  BlockLook m_look;
  bool m_valid = false;
};
