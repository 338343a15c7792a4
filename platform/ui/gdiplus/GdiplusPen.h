// Gdiplus::Pen: a width in world units, an ARGB colour or a brush, dashes scaled by the
// width, end caps, joins and alignment. Any thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/gdiplus/GdiplusBrush.h"
#include "platform/ui/gdiplus/GdiplusLineCap.h"

namespace Gdiplus {

class Pen {
 public:
  Pen(const Color& color, REAL width = 1.0f);
  Pen(const Brush* brush, REAL width = 1.0f);
  Pen(const Pen& other);
  Pen& operator=(const Pen&) = delete;
  ~Pen();
  Pen* Clone() const { return new Pen(*this); }

  Status SetColor(const Color& color);
  Status GetColor(Color* color) const;
  Status SetBrush(const Brush* brush);
  const Brush* GetBrush() const { return m_brush.get(); }
  Status SetWidth(REAL width);
  REAL GetWidth() const { return m_width; }
  Status SetDashStyle(DashStyle style);
  DashStyle GetDashStyle() const { return m_dashStyle; }
  // Lengths of dashes and gaps in pen widths; sets the custom style.
  Status SetDashPattern(const REAL* pattern, INT count);
  const std::vector<REAL>& GetDashPattern() const { return m_dashes; }
  Status SetDashOffset(REAL offset);
  REAL GetDashOffset() const { return m_dashOffset; }
  Status SetStartCap(LineCap cap);
  Status SetEndCap(LineCap cap);
  Status SetLineCap(LineCap start, LineCap end, DashCap dashCap);
  LineCap GetStartCap() const { return m_startCap; }
  LineCap GetEndCap() const { return m_endCap; }
  // The cap is copied; the end's cap becomes LineCapCustom.
  Status SetCustomStartCap(const CustomLineCap* cap);
  Status SetCustomEndCap(const CustomLineCap* cap);
  const CustomLineCap* GetCustomStartCap() const { return m_customStart.get(); }
  const CustomLineCap* GetCustomEndCap() const { return m_customEnd.get(); }
  Status SetLineJoin(LineJoin join);
  LineJoin GetLineJoin() const { return m_join; }
  Status SetMiterLimit(REAL limit);
  REAL GetMiterLimit() const { return m_miterLimit; }
  Status SetAlignment(PenAlignment alignment);
  PenAlignment GetAlignment() const { return m_alignment; }
  Status GetLastStatus() const { return m_status; }

 private:
  Color m_color;
  REAL m_width = 1;
  std::unique_ptr<Brush> m_brush;
  DashStyle m_dashStyle = DashStyleSolid;
  std::vector<REAL> m_dashes;
  REAL m_dashOffset = 0;
  LineCap m_startCap = LineCapFlat;
  LineCap m_endCap = LineCapFlat;
  std::unique_ptr<CustomLineCap> m_customStart;
  std::unique_ptr<CustomLineCap> m_customEnd;
  LineJoin m_join = LineJoinMiter;
  REAL m_miterLimit = 10;
  PenAlignment m_alignment = PenAlignmentCenter;
  mutable Status m_status = Ok;
};

}  // namespace Gdiplus
