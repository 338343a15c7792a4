/*
 * Checks rectangle arithmetic and the packing of coordinates and colours into integers, on fixed
 * values without shared state.
 */
#include <gtest/gtest.h>

#include "platform/base/Geometry.h"

TEST(Geometry, IntersectAndUnionFollowWindows) {
  struct Case {
    const char* name;
    CRect a, b, intersection, unionRect;
    bool intersects;
  };
  const Case kCases[] = {
      {"overlap", {0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, {0, 0, 20, 20}, true},
      {"touching edges do not intersect", {0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, {0, 0, 20, 10}, false},
      {"empty operand is ignored by union", {0, 0, 0, 0}, {3, 4, 5, 6}, {0, 0, 0, 0}, {3, 4, 5, 6}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // One rectangle takes both results in turn, so the union check also shows that UnionRect
    // overwrites what IntersectRect left there.
    CRect r;
    EXPECT_EQ(r.IntersectRect(c.a, c.b), c.intersects);
    EXPECT_EQ(r, c.intersection);
    r.UnionRect(c.a, c.b);
    EXPECT_EQ(r, c.unionRect);
  }
}

TEST(Geometry, RightAndBottomEdgesAreExclusive) {
  const CRect r(10, 20, 30, 40);
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(30, 25)));
  EXPECT_FALSE(r.PtInRect(CPoint(15, 40)));
  EXPECT_EQ(r.Size(), CSize(20, 20));
}

TEST(Geometry, PackedCoordinatesKeepTheirSign) {
  // The cast turns -5 into 65531 in the low word, so GET_X_LPARAM has to read those 16 bits as
  // signed.
  const LPARAM lp = MAKELPARAM(static_cast<WORD>(-5), 300);
  EXPECT_EQ(GET_X_LPARAM(lp), -5);
  EXPECT_EQ(GET_Y_LPARAM(lp), 300);
  // Red sits in the lowest byte: 1 + 2 * 256 + 3 * 65536 is 0x030201.
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
}
