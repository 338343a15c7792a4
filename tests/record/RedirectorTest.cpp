// The child-output reader: its own texts, chunk sizes, a failed start and closing.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

#include "platform/sys/Processes.h"
#include "record/Redirector.h"

namespace {

// Records what the reader hands on.
class RecordingRedirector : public CRedirector {
 public:
  RecordingRedirector() {
    m_lineCallback = [this](const std::string& chunk) {
      std::lock_guard lock(m_textLock);
      m_chunks.push_back(chunk);
    };
  }
  ~RecordingRedirector() override { Close(); }

  std::vector<std::string> Chunks() {
    std::lock_guard lock(m_textLock);
    return m_chunks;
  }
  std::vector<std::string> Errors() {
    std::lock_guard lock(m_textLock);
    return m_errors;
  }
  bool WaitUntilDone(int ms = 10000) {
    for (int waited = 0; IsReading() && waited < ms; waited += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !IsReading();
  }

 protected:
  void OnError(const std::string& text) override {
    std::lock_guard lock(m_textLock);
    m_errors.push_back(text);
  }

 private:
  std::mutex m_textLock;
  std::vector<std::string> m_chunks;
  std::vector<std::string> m_errors;
};

const std::string kStart = "【开始】\r\n";
const std::string kEnd = "【结束】\r\n";
const std::string kEnded = "\r\n<TEST INFO>: Child process ended\r\n";

}  // namespace

TEST(Redirector, ChildOutputArrivesInChunksBetweenTheReadersTexts) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<std::string> want;
  };
  const Case kCases[] = {
      {"silent child", "exit 0", {kStart, kEnded, kEnd, kEnd}},
      {"600 bytes at once", "printf '%0600d' 0",
       {kStart, std::string(255, '0'), std::string(255, '0'), std::string(90, '0'), kEnded, kEnd, kEnd}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordingRedirector reader;
    ASSERT_TRUE(reader.Open({"sh", "-c", c.script}));
    ASSERT_TRUE(reader.WaitUntilDone());
    EXPECT_EQ(reader.Chunks(), c.want);
    EXPECT_TRUE(reader.Errors().empty());
  }
}

TEST(Redirector, AUtf8SequenceCutAtAChunksEndGoesWithTheNextChunk) {
  RecordingRedirector reader;
  // 254 ASCII bytes, then a three-byte character that the 255-byte chunk would cut.
  ASSERT_TRUE(reader.Open({"sh", "-c", "printf '%0254d中文' 0"}));
  ASSERT_TRUE(reader.WaitUntilDone());
  const auto chunks = reader.Chunks();
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks[1], std::string(254, '0'));
  EXPECT_EQ(chunks[2], "中文");
}

TEST(Redirector, MissingProgramReportsCode2AndPostsNothing) {
  RecordingRedirector reader;
  EXPECT_FALSE(reader.Open({"velmar-no-such-recorder", "-y"}));
  EXPECT_EQ(reader.Errors(), std::vector<std::string>{"Redirect console error: 2\r\n"});
  EXPECT_TRUE(reader.Chunks().empty());
  EXPECT_FALSE(reader.IsReading());
}

TEST(Redirector, CloseStopsTheReaderAndLeavesTheChildRunning) {
  RecordingRedirector reader;
  bool endedByChild = true;
  reader.m_endCallback = [&endedByChild](bool childEnded) { endedByChild = childEnded; };
  ASSERT_TRUE(reader.Open({"sleep", "30"}));
  const DWORD pid = reader.ChildPid();
  ASSERT_NE(pid, 0u);
  const auto start = std::chrono::steady_clock::now();
  reader.Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(reader.IsReading());
  EXPECT_EQ(reader.Chunks(), (std::vector<std::string>{kStart, kEnd}));
  EXPECT_FALSE(endedByChild);
  const auto child = platform::sys::ReadProcess(pid);
  ASSERT_TRUE(child) << "the child must run on";
  EXPECT_TRUE(platform::sys::EndProcess(*child));
  reader.Close();  // again: nothing left to close
}

TEST(Redirector, ChildCanBeSignalledAndWaitedFor) {
  RecordingRedirector reader;
  ASSERT_TRUE(reader.Open({"sleep", "30"}));
  EXPECT_EQ(reader.WaitChild(0), WAIT_TIMEOUT);
  EXPECT_TRUE(reader.SignalChild(SIGINT));
  EXPECT_EQ(reader.WaitChild(10000), WAIT_OBJECT_0);
  EXPECT_EQ(reader.ChildExitCode(), 128 + SIGINT);
  EXPECT_TRUE(reader.WaitUntilDone());
}
