// The finer copy of a drawing surface. On a screen of device-pixel ratio above 1 (2 on a 4K
// panel at 200 %) a window's surface and the bitmaps made for it keep, beside their logical
// pixels, a picture of k × k pixels for each of them, k the ratio rounded up: at a whole ratio
// those are the device pixels, at a fractional one (1.5) the picture is shrunk to them as it
// is shown. Text, GDI+ drawing and skin art with art drawn at k are drawn into both;
// everything else that changes the logical pixels (raster operations, colour keys, pixels
// written by hand) is copied into the finer picture enlarged, so the two always show the same
// thing and the finer one is never wrong, only sometimes no sharper than the logical one.
//
// The logical pixels stay what every reader sees (GetPixel, shapes from drawn pixels, colour
// keys, screenshots of windows); the finer picture is only ever shown.
// Only platform/ui includes this header. Thread: that of the surface it belongs to.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

namespace platform::ui::detail {

struct FinePixels {
  QImage image;   // null: no finer copy
  int scale = 0;  // finer pixels per logical pixel on each axis
  // The logical picture's cacheKey when the two last agreed: Qt changes it whenever someone
  // asks for writable pixels, so a change nobody reported shows.
  qint64 agreedKey = 0;

  bool Holds(int k) const { return k > 1 && !image.isNull() && scale == k; }
  void Drop() { *this = FinePixels(); }
};

// The finer scale for a device-pixel ratio: the ratio rounded up from 1.25 on, else 0 (the
// logical pixels are shown enlarged).
inline constexpr double kLeastFinerRatio = 1.25;
int FineScaleFor(double ratio);

// The finer copy of `logical` at scale k, made fresh (enlarged) when there is none, it has
// another scale or size, or the logical pixels changed behind its back. Null for k < 2.
// `Overwritten`: the caller is about to give every pixel of both pictures a value that does
// not depend on what they hold, so a copy that disagrees is only sized and counted as
// agreeing; its old pixels are not enlarged into it (at 4K a whole back buffer's 33 MB, at
// each paint, only to be filled over).
enum class FineRefill { Enlarged, Overwritten };
QImage* AgreedFine(FinePixels& fine, const QImage& logical, int k, FineRefill refill = FineRefill::Enlarged);
// The logical pixels of `area` copied into the finer picture, each one k × k times.
void FollowLogical(FinePixels& fine, const QImage& logical, const QRegion& area);
// Both pictures agree again (after drawing into both).
void Agree(FinePixels& fine, const QImage& logical);

// A finer picture nobody needs any more, kept for the next one of its size: a window that
// paints through a back buffer makes a bitmap of its whole size at every paint, and fresh
// memory for its finer copy (33 MB at 4K) faults page by page each time. Any thread.
void GiveBackFine(FinePixels& fine);

// A logical region of a surface as the finer picture's pixels.
QRegion FineRegion(const QRegion& logical, int k);

}  // namespace platform::ui::detail
