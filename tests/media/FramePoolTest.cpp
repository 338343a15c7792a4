#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/Tramino.h"
#include "media/src/play/FramePool.h"

namespace {

using tramino::CFramePool;

std::vector<std::uint8_t> Bytes(int count, std::uint8_t value) { return std::vector<std::uint8_t>(count, value); }

TEST(FramePool, CreationNeedsTwoSlotsOfSomeSize) {
  struct Case {
    const char* name;
    int slotBytes, slotCount;
    int want;
  };
  const Case kCases[] = {
      {"one slot", 16, 1, TRAMINO_E_ARGUMENT},
      {"empty slots", 0, 4, TRAMINO_E_ARGUMENT},
      {"two slots", 16, 2, TRAMINO_OK},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CFramePool pool;
    EXPECT_EQ(pool.Create(c.slotBytes, c.slotCount, 4, 4), c.want);
    EXPECT_EQ(pool.HasStorage(), c.want == TRAMINO_OK);
  }
}

TEST(FramePool, DurationsComeFromTimeDifferencesBelowFiveSeconds) {
  struct Push {
    int ptsMs, durationMs;
    int wantDuration;
  };
  const Push kPushes[] = {
      {0, 33, 33},      // the first entry keeps its own duration
      {40, 33, 40},     // then the time since the previous one
      {80, 33, 40},
      {60, 33, 33},     // time went back (a seek): its own
      {5060, 25, 25},   // 5000 ms or more: its own
      {9000, 25, 3940},
  };
  CFramePool pool;
  ASSERT_EQ(pool.Create(4, 8, 0, 0), TRAMINO_OK);
  const auto data = Bytes(4, 1);
  for (const Push& p : kPushes) ASSERT_TRUE(pool.Push(data.data(), 4, p.ptsMs, p.durationMs, 0, false));
  for (const Push& p : kPushes) {
    SCOPED_TRACE(p.ptsMs);
    CFramePool::Slot slot;
    ASSERT_EQ(pool.Take(&slot), TRAMINO_OK);
    EXPECT_EQ(slot.ptsMs, p.ptsMs);
    EXPECT_EQ(slot.durationMs, p.wantDuration);
    pool.MarkHeld();
  }
}

TEST(FramePool, RefusesWhatDoesNotFitAndNeverOverwrites) {
  CFramePool pool;
  ASSERT_EQ(pool.Create(4, 2, 2, 2), TRAMINO_OK);
  const auto a = Bytes(4, 'a');
  const auto b = Bytes(4, 'b');
  const auto c = Bytes(4, 'c');
  const auto wrongSize = Bytes(6, 'x');
  EXPECT_FALSE(pool.Push(wrongSize.data(), 6, 0, 40, 0, false)) << "another picture size";
  EXPECT_FALSE(pool.Push(nullptr, 4, 0, 40, 0, false));
  EXPECT_TRUE(pool.IsEmpty());
  EXPECT_TRUE(pool.Push(a.data(), 4, 0, 40, 0, false));
  EXPECT_TRUE(pool.Push(b.data(), 4, 40, 40, 1, false));
  EXPECT_TRUE(pool.IsFull());
  EXPECT_FALSE(pool.Push(c.data(), 4, 80, 40, 2, false)) << "a full pool refuses";
  CFramePool::Slot slot;
  ASSERT_EQ(pool.Take(&slot), TRAMINO_OK);
  EXPECT_EQ(std::string(slot.data, slot.data + 4), "aaaa") << "the oldest entry is still there";
}

TEST(FramePool, ReadingIsTakeThenHold) {
  CFramePool pool;
  ASSERT_EQ(pool.Create(4, 3, 2, 2), TRAMINO_OK);
  CFramePool::Slot slot;
  EXPECT_EQ(pool.Take(&slot), TRAMINO_E_MISSING);
  const auto a = Bytes(4, 'a');
  const auto b = Bytes(4, 'b');
  ASSERT_TRUE(pool.Push(a.data(), 4, 0, 40, 0, false));
  ASSERT_EQ(pool.Take(&slot), TRAMINO_OK);
  ASSERT_EQ(pool.Take(&slot), TRAMINO_OK);
  EXPECT_EQ(slot.ptsMs, 0) << "without MarkHeld the same entry comes again";
  pool.MarkHeld();
  EXPECT_TRUE(pool.IsEmpty()) << "only the held entry is left";
  EXPECT_FALSE(pool.IsFull());
  ASSERT_TRUE(pool.Push(b.data(), 4, 40, 40, 1, false));
  ASSERT_EQ(pool.Take(&slot), TRAMINO_OK);
  EXPECT_EQ(slot.frameNumber, 1) << "the next Take released the held entry";
  pool.MarkHeld();
  EXPECT_EQ(pool.Take(&slot), TRAMINO_E_MISSING);
  // Around the ring several times: the slots are reused in order.
  for (int i = 0; i < 7; ++i) {
    const auto v = Bytes(4, static_cast<std::uint8_t>(i));
    ASSERT_TRUE(pool.Push(v.data(), 4, 100 + i * 40, 40, i, false));
    ASSERT_EQ(pool.Take(&slot), TRAMINO_OK);
    EXPECT_EQ(slot.data[0], i);
    pool.MarkHeld();
  }
}

TEST(FramePool, SwapsChromaPlanesOnTheWayIn) {
  CFramePool pool;
  ASSERT_EQ(pool.Create(6, 2, 2, 2), TRAMINO_OK);  // 2x2 YUV 4:2:0: 4 luma, 1 U, 1 V
  const std::uint8_t picture[6] = {1, 2, 3, 4, 'U', 'V'};
  ASSERT_TRUE(pool.Push(picture, 6, 0, 40, 0, true));
  CFramePool::Slot slot;
  ASSERT_EQ(pool.Take(&slot), TRAMINO_OK);
  EXPECT_EQ(std::string(slot.data, slot.data + 6), std::string("\x01\x02\x03\x04VU", 6));
}

}  // namespace
