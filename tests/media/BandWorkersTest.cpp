// The engine's worker pool: every band runs once whatever the threads, and a job returns only
// when its last band has.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "media/src/effects/BandWorkers.h"

namespace {

using tramino::CBandWorkers;

TEST(BandWorkers, RunsEveryBandOnceAndWaitsForTheSlowest) {
  struct Case {
    const char* name;
    int poolThreads;
    int bands;
    int threads;
  };
  const Case kCases[] = {
      {"no bands", 4, 0, 0},         {"one band", 4, 1, 0},          {"fewer bands than threads", 4, 2, 0},
      {"many bands", 4, 50, 0},      {"caller alone", 4, 9, 1},      {"two of four", 4, 9, 2},
      {"pool of one", 1, 9, 0},      {"more asked than the pool", 3, 9, 8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CBandWorkers pool(c.poolThreads);
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.bands));
    std::atomic<int> finished{0};
    pool.Run(c.bands, [&](int band) {
      // The first band is the slowest: Run must not come back before it.
      if (band == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++runs[static_cast<std::size_t>(band)];
      ++finished;
    }, c.threads);
    EXPECT_EQ(finished.load(), c.bands);
    for (int b = 0; b < c.bands; ++b) EXPECT_EQ(runs[static_cast<std::size_t>(b)].load(), 1) << "band " << b;
  }
}

TEST(BandWorkers, TheEnginePoolHasOneToEightThreads) {
  const int threads = CBandWorkers::Engine().Threads();
  EXPECT_GE(threads, 1);
  EXPECT_LE(threads, 8);
}

}  // namespace
