// Sound output against a private sound server with a null sink (which plays in real time).
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <vector>

#include "platform/av/SoundOutput.h"
#include "tests/support/AvSession.h"

namespace {

using platform::av::SoundOutput;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kChunkBytes = 4608;  // 1152 stereo 16-bit samples, about 26 ms

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

TEST(SoundOutput, FailsAtOnceWithoutAServer) {
  // Stays in force until the test ends, so Open, Write and Close all run without a server.
  testing_support::NoSoundServer none;
  SoundOutput out;
  const Clock::time_point start = Clock::now();
  const Result<void> opened = out.Open({});
  ASSERT_FALSE(opened);
  EXPECT_EQ(platform::av::ClassifySoundOpenError(opened.error().code), platform::av::SoundOpenFailure::NoServer)
      << opened.error().code << " " << opened.error().text;
  EXPECT_LT(Ms(Clock::now() - start), 1000.0);
  const std::vector<std::uint8_t> chunk(kChunkBytes, 0);
  // Write on an output that never opened has to report failure, and Close has to return all the
  // same.
  EXPECT_FALSE(out.Write(chunk.data(), chunk.size()));
  out.Close();
}

class SoundOutputWithServer : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so a machine without pulseaudio
    // reports a skip instead of a failure.
    if (!m_server.Running()) GTEST_SKIP() << "pulseaudio could not be started";
  }
  // The framework builds a new fixture for each test, so the server frozen in one test is not the
  // one another test plays to.
  testing_support::SoundServer m_server;
};

TEST_F(SoundOutputWithServer, TwentyFirstChunkWaitsForTheSinkAndCloseDrains) {
  SoundOutput out;
  ASSERT_TRUE(out.Open({})) << "open";
  const std::vector<std::uint8_t> chunk(kChunkBytes, 0);
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(out.Write(chunk.data(), chunk.size()));
  EXPECT_LT(Ms(Clock::now() - start), 200.0) << "twenty chunks are taken without waiting";
  // Twenty chunks hold about 520 ms of sound. Asking for 15 allows five of them, about 130 ms, to
  // have been played meanwhile.
  EXPECT_GE(out.QueuedBuffers(), 15);
  // Twenty more play for about 0.5 s; with at most twenty queued they cannot all be taken
  // before most of the first twenty have played.
  const Clock::time_point before = Clock::now();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(out.Write(chunk.data(), chunk.size()));
  EXPECT_GT(Ms(Clock::now() - before), 300.0) << "writes wait for the sink";
  EXPECT_LE(out.QueuedBuffers(), 20);
  EXPECT_TRUE(out.WaitDone(milliseconds(3000)));
  EXPECT_EQ(out.QueuedBuffers(), 0);
  out.Close();
}

TEST_F(SoundOutputWithServer, StalledServerNeverHangsWritesOrClose) {
  SoundOutput out;
  SoundOutput::Options options;
  options.stallLimit = milliseconds(400);
  ASSERT_TRUE(out.Open(options));
  // SIGSTOP freezes the process but leaves its connections open. The output sees no disconnect,
  // just a server that stops answering.
  ASSERT_EQ(kill(m_server.Pid(), SIGSTOP), 0);
  const std::vector<std::uint8_t> chunk(kChunkBytes, 0);
  const Clock::time_point start = Clock::now();
  int accepted = 0;
  for (int i = 0; i < 40; ++i) accepted += out.Write(chunk.data(), chunk.size()) ? 1 : 0;
  EXPECT_LE(accepted, 21);
  EXPECT_FALSE(out.WaitDone(milliseconds(300)));
  out.Close();
  // At least 19 of the 40 writes are refused. If each of those waited out the 400 ms limit, they
  // alone would take 7.6 s, so the bound holds only when the wait is not repeated for each write.
  EXPECT_LT(Ms(Clock::now() - start), 3000.0);
  // A stopped process does not act on an ordinary termination signal, so it is woken before the
  // fixture lets go of it.
  kill(m_server.Pid(), SIGCONT);
}

}  // namespace
