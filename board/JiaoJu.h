// A teaching aid laid on an annotation canvas: a ruler, two set squares, a protractor or a
// compass, drawn to real lengths at a fixed 3.4 px per mm in a colour that stands out from
// the canvas's background. The canvas owns its aids, drags them by the parts HitTest names
// and turns a compass's sweep into an arc object.
// Thread: the UI thread of its canvas.
#pragma once

#include <string>

#include "platform/base/Geometry.h"
#include "platform/ui/gdiplus/GdiplusTypes.h"

namespace Gdiplus {
class Graphics;
}
class CDrawWnd;
struct _ZB_IMAGEEX;

// The values are bits, as the tool bars send them.
enum JiaoJuKind : int {
  JIAOJU_RULER = 1,
  JIAOJU_ISOSCELES_TRIANGLE = 2,
  JIAOJU_RIGHT_TRIANGLE = 4,
  JIAOJU_PROTRACTOR = 8,
  JIAOJU_COMPASS = 16,
};

// What a point on an aid touches.
enum JiaoJuPart : int {
  JIAOJU_PART_NONE = 0,
  JIAOJU_PART_BODY = 1,
  JIAOJU_PART_SIZE = 2,
  JIAOJU_PART_CLOSE = 3,
  JIAOJU_PART_DRAW = 4,  // the compass's head, which draws an arc
};

// A float rectangle by its edges, as the aids keep theirs.
struct JiaoJuRectF {
  float left = 0, top = 0, right = 0, bottom = 0;
};

struct JiaoJuColor {
  int red = 0;
  int green = 0;
  int blue = 0;
};

class CJiaoJu {
 public:
  static constexpr float kScale = 3.4f;  // px per mm, whatever the screen

  // Centred in the canvas's client area (none: at the origin).
  CJiaoJu(int kind, CDrawWnd* canvas);

  // The aid's length (a protractor's diameter); a value outside the kind's limits changes
  // nothing.
  void SetSize(float size);
  void SetAngle(int degrees);
  Gdiplus::PointF GetPivot() const;
  // The box around the turned rectangle.
  JiaoJuRectF GetRotatedBounds() const;
  int HitTest(int x, int y);
  void Draw(Gdiplus::Graphics* graphics);
  JiaoJuColor GetContrastColor() const;
  // A compass's spread in centimetres, as it is written between its legs.
  std::string GetRadiusLabel() const;
  // Strictly inside, whichever order each pair of the rectangle's values is in.
  static BOOL IsInsideRectF(const JiaoJuRectF& rect, int x, int y);

  COLORREF m_backColor = 0xFFFFFF;
  float m_scale = kScale;
  float m_minSize = 0;
  float m_maxSize = 0;
  int m_kind = JIAOJU_RULER;
  float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
  RECT m_closeRect{};
  RECT m_sizeRect{};
  RECT m_rotateRect{};
  int m_angle = 0;  // clockwise on screen
  CDrawWnd* m_canvas = nullptr;
  RECT m_dragRect{};  // at the last press on the aid, truncated
  int m_dragAngle = 0;
  int m_direction = 0;  // compass: 0 not yet known, 1 clockwise, -1 counter-clockwise

 private:
  // The handles follow the rectangle; they are placed again before every hit test and
  // drawing, so a change of size is never tested against stale rectangles.
  void PlaceParts();
  void DrawRuler(Gdiplus::Graphics* graphics);
  void DrawSetSquare(Gdiplus::Graphics* graphics);
  void DrawProtractor(Gdiplus::Graphics* graphics);
  void DrawCompass(Gdiplus::Graphics* graphics);
  void DrawHandles(Gdiplus::Graphics* graphics, float closeShift);
  void Repaint();
};
