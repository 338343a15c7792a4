// The finer copy of bitmaps drawn for a 200 % screen: a plain copy between two of them
// carries the finer pixels along where the source has them, and every other device pixel
// shows the logical pixel it belongs to, enlarged.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/impl/FinePixels.h"
#include "platform/ui/impl/GdiObjects.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using platform::ui::detail::AgreedFine;
using platform::ui::detail::BitmapObject;
using platform::ui::detail::LookupBitmap;

constexpr int k = 2;
constexpr QRgb kDestination = 0xFF2050A0u;
constexpr QRgb kSourceLogical = 0xFF40A040u;

// A bitmap as one made for a window at ratio 2, its logical pixels one colour.
std::shared_ptr<BitmapObject> FineBitmap(CBitmap& bitmap, int width, int height, QRgb colour) {
  EXPECT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, width, height));
  auto object = LookupBitmap(bitmap.GetSafeHandle());
  object->fine.scale = k;
  object->image.fill(colour);
  return object;
}

// The device pixel's own colour in the source's finer copy: not the enlarged logical one.
QRgb SharpAt(int x, int y) { return ((x + y) % 2) ? 0xFFFFFFFFu : 0xFF000000u; }

class FinePixelsTest : public uitest::UiTest {};

TEST_F(FinePixelsTest, APlainCopyCarriesTheSourcesFinerPixelsAndLeavesTheRestEnlarged) {
  struct Case {
    const char* name;
    QRect copied;     // in the destination
    QSize source;     // the source bitmap's size
    QPoint from;      // in the source
  };
  const Case kCases[] = {
      {"over the whole bitmap", {0, 0, 120, 90}, {120, 90}, {0, 0}},
      {"a part", {30, 20, 50, 40}, {120, 90}, {10, 5}},
      {"a source smaller than asked", {0, 0, 120, 90}, {60, 45}, {0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CBitmap destination, source;
    const auto dst = FineBitmap(destination, 120, 90, kDestination);
    const auto src = FineBitmap(source, c.source.width(), c.source.height(), kSourceLogical);
    QImage* sharp = AgreedFine(src->fine, src->image, k);
    ASSERT_NE(sharp, nullptr);
    for (int y = 0; y < sharp->height(); ++y) {
      for (int x = 0; x < sharp->width(); ++x) sharp->setPixel(x, y, SharpAt(x, y));
    }
    platform::ui::detail::Agree(src->fine, src->image);

    CDC to, from;
    ASSERT_TRUE(to.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(from.CreateCompatibleDC(nullptr));
    CBitmap* oldTo = to.SelectObject(&destination);
    CBitmap* oldFrom = from.SelectObject(&source);
    ASSERT_TRUE(to.BitBlt(c.copied.x(), c.copied.y(), c.copied.width(), c.copied.height(), &from, c.from.x(), c.from.y(),
                          SRCCOPY));
    to.SelectObject(oldTo);
    from.SelectObject(oldFrom);

    const QRect reached = QRect(c.from, c.copied.size()).intersected(QRect(QPoint(0, 0), c.source))
                              .translated(c.copied.topLeft() - c.from);
    const QImage& fine = dst->fine.image;
    ASSERT_EQ(fine.size(), dst->image.size() * k);
    int wrong = 0;
    for (int y = 0; y < fine.height(); ++y) {
      for (int x = 0; x < fine.width(); ++x) {
        const QPoint logical(x / k, y / k);
        const QPoint inSource = QPoint(x, y) + (c.from - c.copied.topLeft()) * k;
        const QRgb want = reached.contains(logical) ? SharpAt(inSource.x(), inSource.y()) : kDestination;
        if (fine.pixel(x, y) != want && ++wrong <= 3) ADD_FAILURE() << "device pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
