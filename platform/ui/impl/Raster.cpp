#include "platform/ui/impl/Raster.h"

#include <array>
#include <cstdlib>

namespace platform::ui::detail::raster {
namespace {

constexpr QRgb kOpaque = 0xFF000000u;
constexpr std::uint32_t kRgb = 0x00FFFFFFu;

// Cosmetic dash patterns: lengths of alternating on and off runs, as Windows draws them.
struct Dashes {
  std::array<int, 6> runs;
  int count;
};
constexpr Dashes kDash{{18, 6}, 2};
constexpr Dashes kDot{{3, 3}, 2};
constexpr Dashes kDashDot{{9, 6, 3, 6}, 4};
constexpr Dashes kDashDotDot{{9, 3, 3, 3, 3, 3}, 6};

const Dashes* DashesFor(int style) {
  switch (style) {
    case PS_DASH: return &kDash;
    case PS_DOT: return &kDot;
    case PS_DASHDOT: return &kDashDot;
    case PS_DASHDOTDOT: return &kDashDotDot;
    default: return nullptr;
  }
}

bool DashOn(const Dashes& d, int phase) {
  int total = 0;
  for (int i = 0; i < d.count; ++i) total += d.runs[static_cast<std::size_t>(i)];
  int at = phase % total;
  for (int i = 0; i < d.count; ++i) {
    at -= d.runs[static_cast<std::size_t>(i)];
    if (at < 0) return (i % 2) == 0;
  }
  return true;
}

bool HatchBit(int hatch, int x, int y) {
  const int hx = x & 7;
  const int hy = y & 7;
  const bool horizontal = hy == 7;
  const bool vertical = hx == 7;
  const bool forward = ((hx - hy) & 7) == 0;
  const bool backward = ((hx + hy) & 7) == 7;
  switch (hatch) {
    case HS_HORIZONTAL: return horizontal;
    case HS_VERTICAL: return vertical;
    case HS_FDIAGONAL: return forward;
    case HS_BDIAGONAL: return backward;
    case HS_CROSS: return horizontal || vertical;
    case HS_DIAGCROSS: return forward || backward;
    default: return false;
  }
}

int FloorMod(int a, int b) {
  const int m = a % b;
  return m < 0 ? m + b : m;
}

}  // namespace

QRgb Rop2(int rop, QRgb pen, QRgb dst) {
  const std::uint32_t p = pen & kRgb;
  const std::uint32_t d = dst & kRgb;
  std::uint32_t r = d;
  switch (rop) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: return dst;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_COPYPEN: r = p; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_WHITE: r = kRgb; break;
    default: break;
  }
  return kOpaque | (r & kRgb);
}

QRgb Rop3(unsigned code, QRgb pattern, QRgb source, QRgb dst) {
  const std::uint32_t p = pattern & kRgb;
  const std::uint32_t s = source & kRgb;
  const std::uint32_t d = dst & kRgb;
  std::uint32_t r = 0;
  switch (code) {
    case 0xCC: r = s; break;
    case 0xF0: r = p; break;
    case 0x66: r = s ^ d; break;
    case 0x88: r = s & d; break;
    case 0xEE: r = s | d; break;
    case 0x5A: r = p ^ d; break;
    case 0x55: r = ~d; break;
    case 0x33: r = ~s; break;
    case 0x00: r = 0; break;
    case 0xFF: r = kRgb; break;
    case 0xAA: r = d; break;
    default:
      // Any other code: its bit i gives the result for pattern bit i>>2, source bit
      // (i>>1)&1 and destination bit i&1, applied to all bits at once.
      for (unsigned i = 0; i < 8; ++i) {
        if (!((code >> i) & 1u)) continue;
        r |= ((i & 4u) ? p : ~p) & ((i & 2u) ? s : ~s) & ((i & 1u) ? d : ~d);
      }
      break;
  }
  return kOpaque | (r & kRgb);
}

bool Rop3UsesSource(unsigned code) { return (((code >> 2) ^ code) & 0x33u) != 0; }
bool Rop3UsesPattern(unsigned code) { return (((code >> 4) ^ code) & 0x0Fu) != 0; }
bool Rop3UsesDestination(unsigned code) { return (((code >> 1) ^ code) & 0x55u) != 0; }

Pattern::Pattern(const BrushObject* brush, const DcObject& dc) {
  if (!brush || brush->style == BS_NULL) return;
  m_origin = dc.base + dc.attrs.brushOrigin;
  m_color = OpaqueRgb(brush->color);
  switch (brush->style) {
    case BS_SOLID: m_kind = Kind::Solid; break;
    case BS_HATCHED:
      m_kind = Kind::Hatch;
      m_hatch = brush->hatch;
      m_background = OpaqueRgb(dc.attrs.bkColor);
      m_transparentBackground = dc.attrs.bkMode == TRANSPARENT;
      break;
    case BS_PATTERN:
      if (brush->pattern.isNull()) return;
      m_kind = Kind::Image;
      m_image = &brush->pattern;
      // Windows paints a monochrome tile's 0 bits in the text colour and its 1 bits in the
      // background colour of the DC.
      m_monochrome = brush->monochrome;
      m_color = OpaqueRgb(dc.attrs.textColor);
      m_background = OpaqueRgb(dc.attrs.bkColor);
      break;
    default: break;
  }
}

Pattern Pattern::Solid(COLORREF color) {
  Pattern p;
  p.m_kind = Kind::Solid;
  p.m_color = OpaqueRgb(color);
  return p;
}

bool Pattern::Covers(int x, int y) const {
  if (m_kind == Kind::None) return false;
  if (m_kind == Kind::Hatch && m_transparentBackground) return HatchBit(m_hatch, x - m_origin.x(), y - m_origin.y());
  return true;
}

QRgb Pattern::At(int x, int y) const {
  switch (m_kind) {
    case Kind::Solid: return m_color;
    case Kind::Hatch: return HatchBit(m_hatch, x - m_origin.x(), y - m_origin.y()) ? m_color : m_background;
    case Kind::Image: {
      const int px = FloorMod(x - m_origin.x(), m_image->width());
      const int py = FloorMod(y - m_origin.y(), m_image->height());
      const QRgb pixel = reinterpret_cast<const QRgb*>(m_image->constScanLine(py))[px] & kRgb;
      if (m_monochrome) return pixel ? m_background : m_color;
      return kOpaque | pixel;
    }
    default: return m_color;
  }
}

void ForEachClipRect(const QRegion& clip, const QRect& area, const std::function<void(const QRect&)>& fn) {
  for (const QRect& r : clip) {
    const QRect part = r.intersected(area);
    if (!part.isEmpty()) fn(part);
  }
}

void PatternFill(QImage& target, const QRegion& clip, const QRect& area, const Pattern& pattern, unsigned rop3) {
  const QRect bounds = area.intersected(target.rect());
  ForEachClipRect(clip, bounds, [&](const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(target.scanLine(y));
      if (rop3 == 0xF0 && pattern.IsSolid()) {
        std::fill(row + r.left(), row + r.right() + 1, pattern.Color());
        continue;
      }
      for (int x = r.left(); x <= r.right(); ++x) {
        if (Rop3UsesPattern(rop3) && !pattern.Covers(x, y)) continue;
        row[x] = Rop3(rop3, pattern.IsNull() ? 0 : pattern.At(x, y), 0, row[x]);
      }
    }
  });
}

void PatternFillRop2(QImage& target, const QRegion& clip, const QRect& area, const Pattern& pattern, int rop2) {
  if (pattern.IsNull()) return;
  if (rop2 == R2_COPYPEN) {
    PatternFill(target, clip, area, pattern, 0xF0);
    return;
  }
  const QRect bounds = area.intersected(target.rect());
  ForEachClipRect(clip, bounds, [&](const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(target.scanLine(y));
      for (int x = r.left(); x <= r.right(); ++x) {
        if (pattern.Covers(x, y)) row[x] = Rop2(rop2, pattern.At(x, y), row[x]);
      }
    }
  });
}

void LinePixels(QPoint a, QPoint b, const std::function<void(int, int)>& plot) {
  int x = a.x();
  int y = a.y();
  const int dx = std::abs(b.x() - x);
  const int dy = -std::abs(b.y() - y);
  const int sx = x < b.x() ? 1 : -1;
  const int sy = y < b.y() ? 1 : -1;
  int err = dx + dy;
  while (x != b.x() || y != b.y()) {
    plot(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void DrawCosmeticLine(QImage& target, const QRegion& clip, QPoint a, QPoint b, const PenObject& pen,
                      const DcAttributes& attrs, int& dashPhase, QRect& touched) {
  const Dashes* dashes = DashesFor(pen.Style());
  const QRgb penColor = OpaqueRgb(pen.color);
  const QRgb gapColor = OpaqueRgb(attrs.bkColor);
  const bool opaqueGaps = attrs.bkMode == OPAQUE;
  const QRect bounds = target.rect();
  const bool simpleClip = clip.rectCount() <= 1;
  const QRect clipRect = clip.boundingRect();
  LinePixels(a, b, [&](int x, int y) {
    const bool on = !dashes || DashOn(*dashes, dashPhase);
    ++dashPhase;
    if (!on && !opaqueGaps) return;
    const QPoint p(x, y);
    if (!bounds.contains(p)) return;
    if (simpleClip ? !clipRect.contains(p) : !clip.contains(p)) return;
    QRgb& pixel = reinterpret_cast<QRgb*>(target.scanLine(y))[x];
    pixel = Rop2(attrs.rop2, on ? penColor : gapColor, pixel);
    touched |= QRect(p, QSize(1, 1));
  });
}

void ComposeMask(QImage& target, const QRegion& clip, const QImage& mask, QPoint maskOrigin, const Pattern& pattern,
                 int rop2) {
  if (pattern.IsNull()) return;
  const QRect area = QRect(maskOrigin, mask.size()).intersected(target.rect());
  ForEachClipRect(clip, area, [&](const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(target.scanLine(y));
      const uchar* m = mask.constScanLine(y - maskOrigin.y());
      for (int x = r.left(); x <= r.right(); ++x) {
        if (m[x - maskOrigin.x()] < 128 || !pattern.Covers(x, y)) continue;
        row[x] = Rop2(rop2, pattern.At(x, y), row[x]);
      }
    }
  });
}

}  // namespace platform::ui::detail::raster
