#include "skin/ZBLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CRect Box(int x, int y, int w, int h) { return CRect(x, y, x + w, y + h); }

// A layout designed at 100 x 100 whose targets tests read back.
struct Layout {
  Layout() { layout.SetDesignRect(RECT{0, 0, 100, 100}); }
  RECT& Add(int mode, int value, RECT design) {
    targets.push_back(std::make_unique<RECT>(design));
    layout.Add(static_cast<int>(targets.size()), mode, value, &design, targets.back().get());
    return *targets.back();
  }
  BOOL Resize(int cx, int cy) {
    const SIZE size{cx, cy};
    return layout.Resize(&size);
  }
  ZBLayout layout;
  std::vector<std::unique_ptr<RECT>> targets;
};

TEST(ZBLayoutTest, BucketsFollowTheMinimalStandardHash) {
  // Small keys land in bucket 16807 * k mod 17 = 11 * k mod 17; large and negative keys go
  // through the quotient and the folding.
  struct Case {
    int key;
    unsigned bucket;
  };
  const Case kCases[] = {{0, 0}, {1, 11}, {10, 8}, {20, 16}, {30, 7}, {17, 0}, {127773, 11}, {-1, 14}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ZBLayout::BucketOf(c.key), c.bucket);
  }
}

TEST(ZBLayoutTest, ModesMoveOrStretchByTheirShareOfTheGrowth) {
  struct Case {
    const char* name;
    int mode;
    int value;
    SIZE size;
    CRect want;
  };
  const CRect design = Box(10, 10, 20, 20);
  const Case kCases[] = {
      {"offset x grows by half of 15", ZBLayout::kOffsetX, 50, {115, 100}, Box(17, 10, 20, 20)},
      {"offset x shrinks by half of 15", ZBLayout::kOffsetX, 50, {85, 100}, Box(3, 10, 20, 20)},
      {"offset y", ZBLayout::kOffsetY, 100, {100, 130}, Box(10, 40, 20, 20)},
      {"stretch x", ZBLayout::kSthechX, 100, {140, 100}, Box(10, 10, 60, 20)},
      {"stretch y truncates toward zero", ZBLayout::kSthechY, 33, {100, 90}, Box(10, 10, 20, 17)},
      {"sum of the offset modes stays", 3, 100, {150, 150}, design},
      {"auto stays", ZBLayout::kAuto, 100, {150, 150}, design},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Layout l;
    RECT& target = l.Add(c.mode, c.value, design);
    EXPECT_TRUE(l.Resize(c.size.cx, c.size.cy));
    EXPECT_EQ(CRect(target), c.want);
  }
}

TEST(ZBLayoutTest, WithoutDesignSizeNothingChanges) {
  Layout l;
  l.layout.SetDesignRect(RECT{});
  RECT& target = l.Add(ZBLayout::kOffsetX, 100, Box(0, 0, 10, 10));
  target = Box(5, 5, 1, 1);
  EXPECT_FALSE(l.Resize(200, 200));
  EXPECT_EQ(CRect(target), Box(5, 5, 1, 1));
}

TEST(ZBLayoutTest, BackToTheDesignSizeRestoresEveryDesignRectangle) {
  Layout l;
  RECT& grower = l.Add(ZBLayout::kSthechX, 100, Box(0, 0, 10, 10));
  RECT& neighbour = l.Add(ZBLayout::kAuto, 0, Box(20, 0, 10, 10));
  l.Resize(150, 100);
  EXPECT_EQ(CRect(neighbour), Box(70, 0, 10, 10));
  EXPECT_TRUE(l.Resize(100, 100));
  EXPECT_EQ(CRect(grower), Box(0, 0, 10, 10));
  EXPECT_EQ(CRect(neighbour), Box(20, 0, 10, 10));
}

TEST(ZBLayoutTest, AGrownItemPushesOnlyOverlappingNeighboursOfOneGroup) {
  Layout l;
  l.Add(ZBLayout::kOffsetX, 50, Box(0, 0, 10, 10));  // moves by 7
  RECT& beside = l.Add(ZBLayout::kAuto, 0, Box(10, 5, 10, 10));  // overlaps rows 5..9
  RECT& below = l.Add(ZBLayout::kAuto, 0, Box(10, 10, 10, 10));   // starts where it ends
  RECT& further = l.Add(ZBLayout::kAuto, 0, Box(20, 0, 10, 4));   // another group, visited later
  l.Resize(115, 100);
  EXPECT_EQ(CRect(beside), Box(17, 5, 10, 10));
  EXPECT_EQ(CRect(below), Box(10, 10, 10, 10));
  EXPECT_EQ(CRect(further), Box(20, 0, 10, 4));
}

TEST(ZBLayoutTest, TheGroupPushedIsTheFirstInWalkingOrderNotTheNearest) {
  // Left edge 30 is in bucket 7 and 10 in bucket 8, so the group at 30 is visited first.
  Layout l;
  l.Add(ZBLayout::kSthechX, 100, Box(0, 0, 5, 10));
  RECT& near = l.Add(ZBLayout::kAuto, 0, Box(10, 0, 5, 10));
  RECT& far = l.Add(ZBLayout::kAuto, 0, Box(30, 0, 5, 10));
  l.Resize(104, 100);
  EXPECT_EQ(CRect(near), Box(10, 0, 5, 10));
  EXPECT_EQ(CRect(far), Box(34, 0, 5, 10));
}

TEST(ZBLayoutTest, InsideABucketTheNewestKeyIsVisitedFirst) {
  // Left edges 5 and 22 share bucket 4; 22 was added last, so it is the group pushed.
  Layout l;
  l.Add(ZBLayout::kSthechX, 100, Box(0, 0, 2, 10));
  RECT& older = l.Add(ZBLayout::kAuto, 0, Box(5, 0, 5, 10));
  RECT& newer = l.Add(ZBLayout::kAuto, 0, Box(22, 0, 5, 10));
  ASSERT_EQ(ZBLayout::BucketOf(5), ZBLayout::BucketOf(22));
  l.Resize(103, 100);
  EXPECT_EQ(CRect(older), Box(5, 0, 5, 10));
  EXPECT_EQ(CRect(newer), Box(25, 0, 5, 10));
}

TEST(ZBLayoutTest, ShiftsDownwardsAddUp) {
  Layout l;
  l.Add(ZBLayout::kSthechY, 100, Box(0, 0, 10, 10));
  l.Add(ZBLayout::kSthechY, 50, Box(5, 0, 10, 10));
  RECT& below = l.Add(ZBLayout::kAuto, 0, Box(0, 20, 20, 10));
  l.Resize(100, 110);
  EXPECT_EQ(CRect(below), Box(0, 35, 20, 10));
}

TEST(ZBLayoutTest, ClearForgetsEveryItem) {
  Layout l;
  RECT& target = l.Add(ZBLayout::kOffsetX, 100, Box(0, 0, 10, 10));
  l.layout.Clear();
  EXPECT_FALSE(l.Resize(150, 100));
  EXPECT_EQ(CRect(target), Box(0, 0, 10, 10));
}

}  // namespace
