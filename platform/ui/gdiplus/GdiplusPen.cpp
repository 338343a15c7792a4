#include "platform/ui/gdiplus/GdiplusPen.h"

namespace Gdiplus {

Pen::Pen(const Color& color, REAL width) : m_color(color), m_width(width) {}

Pen::Pen(const Brush* brush, REAL width) : m_width(width) { SetBrush(brush); }

Pen::Pen(const Pen& other)
    : m_color(other.m_color), m_width(other.m_width), m_brush(other.m_brush ? other.m_brush->Clone() : nullptr),
      m_dashStyle(other.m_dashStyle), m_dashes(other.m_dashes), m_dashOffset(other.m_dashOffset),
      m_startCap(other.m_startCap), m_endCap(other.m_endCap),
      m_customStart(other.m_customStart ? other.m_customStart->Clone() : nullptr),
      m_customEnd(other.m_customEnd ? other.m_customEnd->Clone() : nullptr), m_join(other.m_join), m_miterLimit(other.m_miterLimit),
      m_alignment(other.m_alignment) {}

Pen::~Pen() = default;

Status Pen::SetColor(const Color& color) {
  m_color = color;
  m_brush.reset();
  return m_status = Ok;
}

Status Pen::GetColor(Color* color) const {
  if (!color) return m_status = InvalidParameter;
  *color = m_color;
  return m_status = Ok;
}

Status Pen::SetBrush(const Brush* brush) {
  if (!brush) return m_status = InvalidParameter;
  m_brush.reset(brush->Clone());
  return m_status = Ok;
}

Status Pen::SetWidth(REAL width) {
  m_width = width;
  return m_status = Ok;
}

Status Pen::SetDashStyle(DashStyle style) {
  m_dashStyle = style;
  return m_status = Ok;
}

Status Pen::SetDashPattern(const REAL* pattern, INT count) {
  if (!pattern || count <= 0 || count % 2) return m_status = InvalidParameter;
  m_dashes.assign(pattern, pattern + count);
  m_dashStyle = DashStyleCustom;
  return m_status = Ok;
}

Status Pen::SetDashOffset(REAL offset) {
  m_dashOffset = offset;
  return m_status = Ok;
}

Status Pen::SetStartCap(LineCap cap) {
  m_startCap = cap;
  m_customStart.reset();
  return m_status = Ok;
}

Status Pen::SetEndCap(LineCap cap) {
  m_endCap = cap;
  m_customEnd.reset();
  return m_status = Ok;
}

Status Pen::SetLineCap(LineCap start, LineCap end, DashCap) {
  SetStartCap(start);
  return SetEndCap(end);
}

Status Pen::SetCustomStartCap(const CustomLineCap* cap) {
  if (!cap) return m_status = InvalidParameter;
  m_customStart.reset(cap->Clone());
  m_startCap = LineCapCustom;
  return m_status = Ok;
}

Status Pen::SetCustomEndCap(const CustomLineCap* cap) {
  if (!cap) return m_status = InvalidParameter;
  m_customEnd.reset(cap->Clone());
  m_endCap = LineCapCustom;
  return m_status = Ok;
}

Status Pen::SetLineJoin(LineJoin join) {
  m_join = join;
  return m_status = Ok;
}

Status Pen::SetMiterLimit(REAL limit) {
  m_miterLimit = limit;
  return m_status = Ok;
}

Status Pen::SetAlignment(PenAlignment alignment) {
  m_alignment = alignment;
  return m_status = Ok;
}

}  // namespace Gdiplus
