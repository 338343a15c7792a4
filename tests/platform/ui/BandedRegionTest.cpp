// The drawn pixels of a layered window kept in bands: every operation against one plain
// region doing the same, over random areas and shapes that cross band edges.
#include <gtest/gtest.h>

#include <QtGui/QRegion>
#include <random>

#include "platform/ui/impl/BandedRegion.h"

namespace {

using platform::ui::detail::BandedRegion;

bool SameArea(const QRegion& a, const QRegion& b) { return a.xored(b).isEmpty(); }

QRect RandomRect(std::mt19937& random, int width, int height) {
  std::uniform_int_distribution<int> x(-10, width), y(-10, height), size(1, 70);
  return QRect(x(random), y(random), size(random), size(random));
}

// What a scan of a window's pixels hands over: one-row spans, not merged with the rows
// around them.
QRegion RowSpans(const QRegion& region) {
  QRegion rows;
  for (const QRect& r : region) {
    for (int y = r.top(); y <= r.bottom(); ++y) rows += QRect(r.left(), y, r.width(), 1);
  }
  std::vector<QRect> spans;
  for (int y = rows.boundingRect().top(); !rows.isEmpty() && y <= rows.boundingRect().bottom(); ++y) {
    for (const QRect& r : rows & QRect(-1000, y, 3000, 1)) spans.push_back(r);
  }
  QRegion out;
  if (!spans.empty()) out.setRects(spans.data(), static_cast<int>(spans.size()));
  return out;
}

TEST(BandedRegion, ReplacingAreasKeepsWhatOnePlainRegionKeeps) {
  constexpr int kWidth = 300;
  constexpr int kHeight = 200;
  std::mt19937 random(7);
  BandedRegion banded;
  QRegion model;
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    const QRect area = RandomRect(random, kWidth, kHeight).intersected(QRect(0, 0, kWidth, kHeight));
    QRegion drawn;
    for (int i = 0; i < 4; ++i) drawn += RandomRect(random, kWidth, kHeight);
    drawn &= area;
    // Merged rectangles that span several bands, as region operations make them, and rows
    // of spans, as a scan makes them.
    banded.Replace(area, step % 2 ? RowSpans(drawn) : drawn);
    model = (model - area) | drawn;

    ASSERT_TRUE(SameArea(banded.Whole(), model));
    const QRect probe = RandomRect(random, kWidth, kHeight);
    EXPECT_TRUE(SameArea(banded.Within(probe), model & probe));
    const QPoint p = probe.topLeft();
    EXPECT_EQ(banded.Contains(p), model.contains(p));
  }
  banded.Crop(QRect(0, 0, 120, 90));
  EXPECT_TRUE(SameArea(banded.Whole(), model & QRect(0, 0, 120, 90)));
  EXPECT_FALSE(banded.IsEmpty());
  banded.Clear();
  EXPECT_TRUE(banded.IsEmpty());
  EXPECT_TRUE(banded.Whole().isEmpty());
}

}  // namespace
