/*
 * Runs the hand-over of a command line from a second program instance to the first, through a
 * shared mailbox, and checks how the first acts on it. The fixture makes this process the first
 * instance under unique names, and a peer process plays the second and prints its result. Texts
 * that the channel delivers pass through the receiver's OnCommand into its queue, where a test
 * pops them or lets HandleQueuedCommands turn them into calls on a mocked application. How far the
 * first instance has started is up to each test: OpenMailbox only creates the mailbox, while
 * Listen also takes commands from it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <thread>

#include "core/ipc/CmdChannel.h"
#include "core/ipc/QueuedCommands.h"
#include "core/ipc/SingleInstance.h"
#include "tests/core/CmdTestNames.h"
#include "tests/core/MockAppServices.h"
#include "tests/platform/PeerProcess.h"
#include "tests/platform/SysTestUtil.h"

using testing::Return;
using testing_support::MockAppServices;
using testing_support::PeerProcess;
using testing_support::UniqueName;

namespace {

constexpr const char* kPeer = "velmar_cmd_peer";
// The peer prints its send result as decimal text, and a send that got its text into the mailbox
// returns the mailbox size.
const std::string kSent = std::to_string(kCmdMailboxSize);

// The receiving side, telling when texts arrive, with a way to queue texts directly.
class Receiver : public CCmdAAAA {
 public:
  using CCmdAAAA::CCmdAAAA;
  // The receiver calls the OnCommand override, which uses this class's lock and condition. Both
  // are gone once the base destructor runs, so receiving has to end here.
  ~Receiver() override { StopReceiver(); }
  // The qualified call bypasses the override, so a text queued this way is not counted as an
  // arrival.
  void Queue(const std::string& text) { CCmdAAAA::OnCommand(text); }
  // True once `count` texts have arrived through the channel (within 10 s).
  bool WaitForArrivals(int count) {
    std::unique_lock lock(m_lock);
    // The count is never reset, so `count` is the total since construction, and texts that came
    // before this call are included.
    return m_arrived.wait_for(lock, std::chrono::seconds(10), [&] { return m_arrivals >= count; });
  }

 protected:
  void OnCommand(const std::string& text) override {
    // Queue first, count second: once WaitForArrivals returns, the counted texts are already in
    // the queue.
    CCmdAAAA::OnCommand(text);
    std::lock_guard lock(m_lock);
    ++m_arrivals;
    m_arrived.notify_all();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_arrived;
  int m_arrivals = 0;
};

// Pops what arrived within 10 s, waiting for `count` texts.
std::vector<std::string> WaitForTexts(CCmdAAAA& channel, std::size_t count) {
  std::vector<std::string> texts;
  // Up to 1000 rounds with pauses of 10 ms make the 10 s. An empty text means the queue is
  // drained; after the time limit the result is simply shorter than `count`.
  for (int i = 0; i < 1000 && texts.size() < count; ++i) {
    for (std::string text = channel.PopCommand(); !text.empty(); text = channel.PopCommand()) texts.push_back(text);
    if (texts.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return texts;
}

// One program of the suite, running as the first instance in this test process.
struct ChannelFixture : testing::Test {
  void SetUp() override {
    // The peer sends only when it finds another instance running, so this process must be the
    // first under the fixture's names.
    ASSERT_FALSE(instance.IsAnotherRunning());
  }
  // A second instance that hands `text` over; what it reports.
  std::string SendFromSecondInstance(const std::string& text) {
    PeerProcess peer(kPeer, {"send", program, lockTag, text});
    return peer.NextLine();
  }

  // The order of these members matters: the names are built from the two strings, and the instance
  // and channel from the names. Destruction runs backwards, so the channel stops before the
  // instance mark goes.
  const std::string program = UniqueName("Prog");
  const std::string lockTag = UniqueName("LOCK");
  const CmdChannelNames names = testing_support::TestChannelNames(program, lockTag);
  CSingleInstance instance{names.instance};
  Receiver channel{names};
};

}  // namespace

// Separate processes meet only by spelling these names alike, hence the literal texts. The program
// name is put in upper case before a fixed suffix.
TEST(CmdChannelNames, EachProgramHasItsOwnObjectsAndBothShareTheLocks) {
  const CmdChannelNames main = CmdChannelNames::ForProgram("VelmarWeiKe");
  const CmdChannelNames dog = CmdChannelNames::ForProgram("VelmarDog");
  EXPECT_EQ(main.mailbox, "Local\\VELMARWEIKE_E9189243-82D2-4458-94A8-5946F54CAABD");
  EXPECT_EQ(main.event, "Global\\VELMARWEIKE_A6641294-C7A6-4336-B13F-C82AC3C7648D");
  EXPECT_EQ(main.instance, "Global\\VELMARWEIKE_593AFE6B-FD11-4bd6-9D75-DEFE14291CDB");
  EXPECT_EQ(dog.mailbox, "Local\\VELMARDOG_E9189243-82D2-4458-94A8-5946F54CAABD");
  EXPECT_EQ(dog.recordLock, main.recordLock);
  EXPECT_EQ(dog.senderLock, main.senderLock);
  EXPECT_EQ(main.recordLock, "Global\\LOCK_PROC1229A57E5-2AF9-42aee-ADB-26AF0905ED91");
}

TEST(CmdChannel, CommandTextsAreCutAtTheirLimitsOnACharacterBoundary) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t wantBytes;
  };
  std::string chinese;
  for (int i = 0; i < 2047; ++i) chinese += "课";  // 3 bytes each
  // The Chinese text has 2047 * 3 = 6141 bytes. Dividing the byte limit by 3 and multiplying again
  // rounds it down to whole characters, as 100 would become 99.
  const Case cases[] = {
      {"short", "-x", 2},
      {"characters", std::string(3000, 'a'), kCmdMaxTextChars},
      {"bytes", chinese, kCmdMaxTextBytes / 3 * 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cut = CutCommandText(c.text);
    EXPECT_EQ(cut.size(), c.wantBytes);
    EXPECT_EQ(c.text.compare(0, cut.size(), cut), 0);
  }
}

TEST_F(ChannelFixture, ASecondInstanceHandsItsCommandLineToTheFirst) {
  ASSERT_EQ(channel.Listen(), 0u);
  EXPECT_EQ(channel.Mailbox().ViewLength(), 4108u);
  EXPECT_EQ(SendFromSecondInstance("-x"), kSent);
  EXPECT_EQ(SendFromSecondInstance("VelmarWeiKe://-a"), kSent);
  ASSERT_EQ(WaitForTexts(channel, 2), (std::vector<std::string>{"-x", "VelmarWeiKe://-a"}));
}

TEST_F(ChannelFixture, QueuedCommandsReachTheMainWindow) {
  MockAppServices app;
  EXPECT_CALL(app, HasMainWindow()).WillRepeatedly(Return(true));
  EXPECT_CALL(app, IsRecordingOrPaused()).WillRepeatedly(Return(false));
  ASSERT_EQ(channel.Listen(), 0u);
  ASSERT_EQ(SendFromSecondInstance("  -a  "), kSent);
  ASSERT_EQ(SendFromSecondInstance("-x"), kSent);
  // A send can return before its text is queued. Counting arrivals waits for that without popping
  // the texts the handler needs.
  ASSERT_TRUE(channel.WaitForArrivals(2));
  // Only expectations set after this line are ordered: the portrait toggle must come before the
  // quit.
  testing::InSequence order;
  EXPECT_CALL(app, TogglePortraitWindow());
  EXPECT_CALL(app, QuitApplication());
  HandleQueuedCommands(channel, app);
}

TEST_F(ChannelFixture, ACommandSentBeforeTheFirstListensWaitsForIt) {
  ASSERT_EQ(channel.OpenMailbox(), 0u);  // the first instance's object exists, its receiver not yet
  EXPECT_EQ(SendFromSecondInstance("-a"), kSent);
  ASSERT_EQ(channel.Listen(), 0u);
  EXPECT_EQ(WaitForTexts(channel, 1), std::vector<std::string>{"-a"});
}

TEST(CmdChannel, WithoutAFirstInstanceNothingIsSent) {
  PeerProcess peer(kPeer, {"send", UniqueName("Prog"), UniqueName("LOCK"), "-x"});
  EXPECT_EQ(peer.NextLine(), "first");
}

TEST_F(ChannelFixture, TwoSendersAtOnceBothGetThrough) {
  ASSERT_EQ(channel.Listen(), 0u);
  PeerProcess one(kPeer, {"send", program, lockTag, "one"});
  PeerProcess two(kPeer, {"send", program, lockTag, "two"});
  EXPECT_EQ(one.NextLine(), kSent);
  EXPECT_EQ(two.NextLine(), kSent);
  auto texts = WaitForTexts(channel, 2);
  // Either sender may get the mailbox first, so the order of arrival is left open.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
}

TEST_F(ChannelFixture, ACommandOfTheReceiversOwnProcessIsDroppedAndBlocksNobody) {
  ASSERT_EQ(channel.Listen(), 0u);
  CCmdSend self(names);
  // The result tells only that the text was written; the receiver drops it afterwards. The peer's
  // send that follows shows that the mailbox became free again.
  EXPECT_EQ(self.Send("-x"), kCmdMailboxSize);
  EXPECT_EQ(SendFromSecondInstance("-a"), kSent);
  EXPECT_EQ(WaitForTexts(channel, 1), std::vector<std::string>{"-a"});
  EXPECT_EQ(channel.PopCommand(), "");
}

TEST_F(ChannelFixture, ASenderGivesUpWhenNobodyTakesTheCommand) {
  ASSERT_EQ(channel.OpenMailbox(), 0u);  // a mailbox, but no receiver
  CCmdSend first(names);
  ASSERT_EQ(first.Send("-a"), kCmdMailboxSize);

  CCmdSend second(names);
  const auto start = std::chrono::steady_clock::now();
  // The mailbox holds one command, and the first still fills it. The second sender has to wait for
  // room before it reports the timeout, so an early return fails too.
  EXPECT_EQ(second.Send("-x"), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4900));

  CmdMailboxRecord record;
  ASSERT_EQ(channel.Mailbox().Read(record), kCmdMailboxSize);
  EXPECT_EQ(record.state, kCmdStateWaiting);
  EXPECT_STREQ(record.text, "-a");  // the waiting command was left alone
}

TEST(QueuedCommands, ActOnlyOnceTheMainWindowExistsAndNeverQuitARecording) {
  const CmdChannelNames names = testing_support::TestChannelNames(UniqueName("Prog"), UniqueName("LOCK"));
  Receiver channel(names);
  MockAppServices app;
  channel.Queue("-x");
  EXPECT_CALL(app, HasMainWindow()).WillOnce(Return(false));
  HandleQueuedCommands(channel, app);  // stays queued

  // Checks that the window was asked for exactly once and removes that expectation before the
  // second round, in which the window exists.
  testing::Mock::VerifyAndClearExpectations(&app);
  EXPECT_CALL(app, HasMainWindow()).WillRepeatedly(Return(true));
  // Asked once, for the "-x" left from the first round. As a recording runs, that command is used
  // up without quitting, and the queue ends empty.
  EXPECT_CALL(app, IsRecordingOrPaused()).WillOnce(Return(true));
  EXPECT_CALL(app, QuitApplication()).Times(0);
  channel.Queue("lesson.mp4");  // no effect of its own
  channel.Queue("");            // dropped, so it cannot stop the texts behind it
  channel.Queue("-a -test");    // test outranks a: nothing happens
  channel.Queue("/a");
  EXPECT_CALL(app, TogglePortraitWindow()).Times(1);
  HandleQueuedCommands(channel, app);
  EXPECT_EQ(channel.PopCommand(), "");
}
