// CDC: blits with raster operations, colour keys and alpha.
#include <QPainter>
#include <cstring>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/impl/DcDrawing.h"
#include "platform/ui/impl/Raster.h"

using namespace platform::ui::detail;
namespace raster = platform::ui::detail::raster;

namespace {

struct Source {
  std::shared_ptr<DcObject> dc;
  const QImage* image = nullptr;
  QPoint offset;
  std::shared_ptr<const QImage> screen;  // the picture read for a screen DC
};

bool IsMonochrome(const DcObject* dc) {
  return dc && dc->dcKind == DcKind::Memory && dc->bitmap && dc->bitmap->monochrome;
}

// How source pixels read when the source and the destination differ in colour depth: a
// monochrome source's 1 and 0 become the destination's background and text colours; a
// colour source read into a monochrome destination gives 1 where it has the source's
// background colour.
struct SourceColours {
  enum class Kind { AsIs, MonoToColour, ColourToMono } kind = Kind::AsIs;
  QRgb one = 0, zero = 0, key = 0;
  SourceColours(const DcObject* src, const DcObject* dst) {
    if (!src || !dst) return;
    if (IsMonochrome(src) && !IsMonochrome(dst)) {
      kind = Kind::MonoToColour;
      one = OpaqueRgb(dst->attrs.bkColor);
      zero = OpaqueRgb(dst->attrs.textColor);
    } else if (!IsMonochrome(src) && IsMonochrome(dst)) {
      kind = Kind::ColourToMono;
      key = OpaqueRgb(src->attrs.bkColor) & 0x00FFFFFFu;
    }
  }
  QRgb operator()(QRgb p) const {
    switch (kind) {
      case Kind::MonoToColour: return (p & 0x00FFFFFFu) ? one : zero;
      case Kind::ColourToMono: return (p & 0x00FFFFFFu) == key ? 0xFFFFFFFFu : 0xFF000000u;
      default: return p;
    }
  }
};

// Copies source pixels (srcOrigin is the pixel for dst's top-left) through the raster
// operation; pixels outside the source are left alone.
// A plain copy from a source with a finer copy of the destination's scale copies those finer
// pixels too (`sourceFine`), so what was drawn sharp into a buffer stays sharp on the screen.
void BlitImage(Drawing& d, const QRect& dst, const QImage& source, QPoint srcOrigin, unsigned code,
               const SourceColours& colours = SourceColours(nullptr, nullptr), const FinePixels* sourceFine = nullptr) {
  const QRect valid = QRect(srcOrigin, dst.size()).intersected(source.rect());
  const QRect area = valid.translated(dst.topLeft() - srcOrigin).intersected(d.target->rect());
  if (area.isEmpty()) return;
  const QPoint shift = srcOrigin - dst.topLeft();
  const raster::Pattern pattern(d.dc->attrs.brush.get(), *d.dc);
  const bool usesPattern = raster::Rop3UsesPattern(code);
  raster::ForEachClipRect(d.clip, area, [&](const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* out = reinterpret_cast<QRgb*>(d.target->scanLine(y));
      const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y + shift.y())) + shift.x();
      if (code == 0xCC && colours.kind == SourceColours::Kind::AsIs) {
        std::memcpy(out + r.left(), in + r.left(), static_cast<std::size_t>(r.width()) * sizeof(QRgb));
        continue;
      }
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = usesPattern && !pattern.IsNull() ? pattern.At(x, y) : 0;
        out[x] = raster::Rop3(code, p, colours(in[x]), out[x]);
      }
    }
  });
  const bool fineCopy = code == 0xCC && colours.kind == SourceColours::Kind::AsIs && sourceFine && d.fine &&
                        sourceFine->scale == d.fine->scale && sourceFine->image.size() == source.size() * sourceFine->scale;
  if (fineCopy) {
    const int k = d.fine->scale;
    raster::ForEachClipRect(d.clip, area, [&](const QRect& r) {
      const std::size_t bytes = static_cast<std::size_t>(r.width()) * k * sizeof(QRgb);
      for (int y = r.top() * k; y < (r.bottom() + 1) * k; ++y) {
        std::memcpy(d.fine->image.scanLine(y) + r.left() * k * sizeof(QRgb),
                    sourceFine->image.constScanLine(y + shift.y() * k) + (r.left() + shift.x()) * k * sizeof(QRgb), bytes);
      }
    });
  }
  d.Touch(area, fineCopy ? DcObject::FineCopy::Drawn : DcObject::FineCopy::Follow);
}

Source SourceOf(CDC* src) {
  Source s;
  if (!src) return s;
  s.dc = LookupDc(src->m_hDC);
  if (!s.dc) return s;
  if (s.dc->screen) {
    auto picture = std::make_shared<const QImage>(ReadScreenPicture());
    if (!picture->isNull()) {
      s.screen = picture;
      s.image = picture.get();
      s.offset = s.dc->attrs.viewportOrigin - s.dc->attrs.windowOrigin;
      return s;
    }
  }
  s.image = s.dc->Target();
  s.offset = s.dc->Offset();
  return s;
}

// The source rectangle scaled to the destination size, mirrored where one of the widths
// (or heights) is negative, as StretchBlt does.
QImage ScaledPart(const QImage& source, const QRect& srcRect, bool mirrorX, bool mirrorY, QSize size, bool smooth) {
  QImage part = source.copy(srcRect);
  if (part.size() != size) {
    part = part.scaled(size, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
  }
  if (mirrorX || mirrorY) part = part.mirrored(mirrorX, mirrorY);
  return part;
}

QRect Normalized(int x, int y, int w, int h) {
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  return QRect(x, y, w, h);
}

}  // namespace

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  Drawing d = BeginDrawing(m_hDC);
  if (!d.dc) return FALSE;
  if (!d) return TRUE;
  const QRect area = Normalized(x, y, width, height).translated(d.Offset());
  FillThroughRop(d, d.clip, area, raster::Pattern(d.dc->attrs.brush.get(), *d.dc), raster::Rop3Code(rop));
  return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop) {
  const unsigned code = raster::Rop3Code(rop);
  if (!raster::Rop3UsesSource(code)) return PatBlt(x, y, width, height, rop);
  const Source s = SourceOf(src);
  // A plain copy from a source that has every pixel asked for gives each destination pixel a
  // value of its own: a back buffer copied over a whole window leaves nothing of the
  // window's finer copy to enlarge first.
  const QRect copied(x, y, width, height);
  const bool replaces = code == 0xCC && s.image && width > 0 && height > 0 &&
                        s.image->rect().contains(QRect(QPoint(srcX, srcY) + s.offset, copied.size()));
  Drawing d = BeginDrawing(m_hDC, replaces ? &copied : nullptr);
  if (!d.dc || !s.dc) return FALSE;
  if (!d || !s.image || width <= 0 || height <= 0) return TRUE;
  const QRect dst = copied.translated(d.Offset());
  QPoint srcOrigin = QPoint(srcX, srcY) + s.offset;
  if (s.image == d.target) {
    // Overlapping copies within one surface read the picture as it was before.
    const QRect from = QRect(srcOrigin, dst.size()).intersected(s.image->rect());
    const QImage copy = s.image->copy(from);
    BlitImage(d, dst.translated(from.topLeft() - srcOrigin), copy, QPoint(0, 0), code);
    return TRUE;
  }
  BlitImage(d, dst, *s.image, srcOrigin, code, SourceColours(s.dc.get(), d.dc.get()), s.screen ? nullptr : s.dc->Fine());
  return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth, int srcHeight,
                     DWORD rop) {
  if (width == srcWidth && height == srcHeight && width > 0 && height > 0) {
    return BitBlt(x, y, width, height, src, srcX, srcY, rop);
  }
  const unsigned code = raster::Rop3Code(rop);
  if (!raster::Rop3UsesSource(code)) return PatBlt(x, y, width, height, rop);
  Drawing d = BeginDrawing(m_hDC);
  const Source s = SourceOf(src);
  if (!d.dc || !s.dc) return FALSE;
  if (!d || !s.image || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return TRUE;
  const QRect dst = Normalized(x, y, width, height).translated(d.Offset());
  const QRect from = Normalized(srcX, srcY, srcWidth, srcHeight).translated(s.offset);
  const QImage scaled = ScaledPart(*s.image, from, (width < 0) != (srcWidth < 0), (height < 0) != (srcHeight < 0),
                                   dst.size(), d.dc->attrs.stretchMode == HALFTONE);
  BlitImage(d, dst, scaled, QPoint(0, 0), code, SourceColours(s.dc.get(), d.dc.get()));
  return TRUE;
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                         int srcHeight, UINT key) {
  Drawing d = BeginDrawing(m_hDC);
  const Source s = SourceOf(src);
  if (!d.dc || !s.dc || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return FALSE;
  if (!d || !s.image) return TRUE;
  const QRect dst = QRect(x, y, width, height).translated(d.Offset());
  const QRect from = QRect(srcX, srcY, srcWidth, srcHeight).translated(s.offset);
  const QImage part = ScaledPart(*s.image, from, false, false, dst.size(), false);
  const QRgb keyRgb = OpaqueRgb(key) & 0x00FFFFFFu;
  const QRect area = dst.intersected(d.target->rect());
  raster::ForEachClipRect(d.clip, area, [&](const QRect& r) {
    for (int py = r.top(); py <= r.bottom(); ++py) {
      auto* out = reinterpret_cast<QRgb*>(d.target->scanLine(py));
      const auto* in = reinterpret_cast<const QRgb*>(part.constScanLine(py - dst.top())) - dst.left();
      for (int px = r.left(); px <= r.right(); ++px) {
        if ((in[px] & 0x00FFFFFFu) != keyRgb) out[px] = 0xFF000000u | in[px];
      }
    }
  });
  d.Touch(area);
  return TRUE;
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                     int srcHeight, BLENDFUNCTION blend) {
  Drawing d = BeginDrawing(m_hDC);
  const Source s = SourceOf(src);
  if (!d.dc || !s.dc || !s.image || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
  if (blend.BlendOp != AC_SRC_OVER) return FALSE;
  const QRect from = QRect(srcX, srcY, srcWidth, srcHeight).translated(s.offset);
  // Windows refuses a source rectangle outside the source bitmap, and the same DC.
  if (!s.image->rect().contains(from) || s.dc == d.dc) return FALSE;
  if (!d) return TRUE;
  const QRect dst = QRect(x, y, width, height).translated(d.Offset());
  // Without per-pixel alpha the source counts as opaque: read its pixels as RGB.
  const QImage view = (blend.AlphaFormat & AC_SRC_ALPHA)
                          ? QImage(s.image->constBits(), s.image->width(), s.image->height(),
                                   s.image->bytesPerLine(), QImage::Format_ARGB32_Premultiplied)
                          : QImage(s.image->constBits(), s.image->width(), s.image->height(),
                                   s.image->bytesPerLine(), QImage::Format_RGB32);
  QPainter painter(d.target);
  painter.setClipRegion(d.clip);
  painter.setOpacity(blend.SourceConstantAlpha / 255.0);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, d.dc->attrs.stretchMode == HALFTONE);
  painter.drawImage(dst, view, from);
  painter.end();
  d.Touch(dst);
  return TRUE;
}
