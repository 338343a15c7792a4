/*
 * Covers the short text protocol spoken with the helper processes, from classifying one text to a
 * round trip over real sockets. Received text goes through ClassifySocketText, and the resulting
 * command becomes calls on AppServices, which a mock observes. The middle tests call
 * OnSocketReceive directly, one of them with a clock of its own, so no network or waiting is
 * involved. The last test starts the server, connects two clients and sends in both directions,
 * and there the shared state is touched from more than one thread.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ipc/SocketProtocol.h"
#include "platform/net/SocketClient.h"
#include "tests/core/MockAppServices.h"

using testing::NiceMock;
using testing::Return;
using testing_support::MockAppServices;

TEST(SocketProtocol, TheFirstProtocolTextFoundDecides) {
  struct Case {
    const char* name;
    std::string text;
    SocketCommand want;
  };
  // The markers are searched in a fixed order, not by position: "-e -s" is a start because -s is
  // looked for first, and "-frefused-s" is one for the same reason. The first 255 bytes count: 253
  // spaces plus "-a" just fit, while after 254 spaces only the "-" is inside. The NUL case passes
  // its length of 4, since the literal would otherwise stop at "x".
  const Case cases[] = {
      {"portrait key", "-a", SocketCommand::TogglePortrait},
      {"anywhere in the text", "xx-ayy", SocketCommand::TogglePortrait},
      {"-s before -e", "-e -s", SocketCommand::RecordingStarted},
      {"-e before OK", "OK -e", SocketCommand::RecordingEnded},
      {"ready", "OK", SocketCommand::RecorderReady},
      {"screen refused", "-frefused", SocketCommand::ScreenRefused},
      {"no screen cast", "-fnoscreencast", SocketCommand::NoScreenCast},
      {"a refusal is no start", "-frefused-s", SocketCommand::RecordingStarted},
      {"another -f", "-fx", SocketCommand::None},
      {"case matters", "ok", SocketCommand::None},
      {"empty", "", SocketCommand::None},
      {"within the examined bytes", std::string(253, ' ') + "-a", SocketCommand::TogglePortrait},
      {"beyond the examined bytes", std::string(254, ' ') + "-a", SocketCommand::None},
      {"after a NUL", std::string("x\0-a", 4), SocketCommand::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClassifySocketText(c.text), c.want);
  }
}

TEST(SocketProtocol, ThePortraitKeyTogglesAtMostOnceASecond) {
  NiceMock<MockAppServices> app;
  bool keyEnabled = true;
  ON_CALL(app, HasMainWindow()).WillByDefault(Return(true));
  ON_CALL(app, IsPortraitKeyEnabled()).WillByDefault([&] { return keyEnabled; });
  DWORD now = 0;
  // The clock reads `now`, so each step sets the time instead of sleeping.
  SocketProtocol protocol(app, [&] { return now; });

  struct Step {
    DWORD at;
    bool enabled;
    bool toggles;
  };
  // A key that is turned down does not restart the second: 1501 toggles although 1500 was refused
  // 1 ms before, because the time runs from the toggle at 500. Likewise the disabled key at 5000
  // does not hold back the one at 5001.
  const Step steps[] = {
      {500, true, true},      // the first key counts even right after start
      {1200, true, false},    // 700 ms later
      {1500, true, false},    // 1000 ms after the toggle: not more than 1000
      {1501, true, true},     // 1001 ms
      {5000, false, false},   // a page where the key must not act
      {5001, true, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    now = step.at;
    keyEnabled = step.enabled;
    EXPECT_CALL(app, TogglePortraitWindow()).Times(step.toggles ? 1 : 0);
    protocol.OnSocketReceive("VelmarDog", "-a");
    // Checks this step's count and clears it for the next step. The ON_CALL defaults survive, so
    // the window and key answers stay in place.
    testing::Mock::VerifyAndClearExpectations(&app);
  }
}

TEST(SocketProtocol, NoMainWindowNoToggle) {
  NiceMock<MockAppServices> app;
  EXPECT_CALL(app, HasMainWindow()).WillRepeatedly(Return(false));
  EXPECT_CALL(app, TogglePortraitWindow()).Times(0);
  SocketProtocol protocol(app);
  protocol.OnSocketReceive("VelmarDog", "-a");
}

TEST(SocketProtocol, RecorderReportsReachTheClockAndTheStatusWindow) {
  MockAppServices app;
  SocketProtocol protocol(app);
  // The expectations below must be met in exactly this order, so each report has to reach the
  // clock before the status window.
  testing::InSequence order;
  EXPECT_CALL(app, OnRecorderTimingEvent(kTimingStartClock));
  EXPECT_CALL(app, PostStatusWindowChange(StatusWindowChange::RecordingStarted));
  EXPECT_CALL(app, OnRecorderTimingEvent(kTimingAddRunningTime));
  EXPECT_CALL(app, PostStatusWindowChange(StatusWindowChange::RecordingEnded));
  EXPECT_CALL(app, OnRecorderTimingEvent(kTimingRecorderReady));
  EXPECT_CALL(app, RecordDebugLog("OBS 已启动!"));
  EXPECT_CALL(app, OnRecorderTimingEvent(kTimingScreenRefused));
  EXPECT_CALL(app, PostStatusWindowChange(StatusWindowChange::RecordingRefused));
  EXPECT_CALL(app, OnRecorderTimingEvent(kTimingNoScreenCast));
  EXPECT_CALL(app, PostStatusWindowChange(StatusWindowChange::RecordingRefused));
  protocol.OnSocketReceive("obs", "-s");
  protocol.OnSocketReceive("obs", "-e");
  protocol.OnSocketReceive("obs", "OK");
  protocol.OnSocketReceive("obs", kSocketScreenRefused);
  protocol.OnSocketReceive("obs", kSocketNoScreenCast);
  protocol.OnSocketReceive("obs", "hello");  // ignored
}

TEST(SocketProtocol, PeersExchangeTextsOverTheServer) {
  NiceMock<MockAppServices> app;
  EXPECT_CALL(app, HasMainWindow()).WillRepeatedly(Return(true));
  EXPECT_CALL(app, IsPortraitKeyEnabled()).WillRepeatedly(Return(true));
  std::promise<void> toggled;
  EXPECT_CALL(app, TogglePortraitWindow()).WillOnce([&] { toggled.set_value(); });

  SocketProtocol protocol(app);
  // Port 0 lets the system choose a free port, which the clients then ask for with Port().
  ASSERT_TRUE(protocol.Start(0));
  // SendSocketText takes no protocol argument and works through this registration.
  SetSocketProtocol(&protocol);

  platform::net::SocketClient dog("VelmarDog");
  platform::net::SocketClient obs("OBS");
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<std::string> toObs;
  // Set before Connect so that no text can arrive without a receiver. It runs on another thread,
  // hence the lock around toObs.
  obs.SetReceiver([&](std::string_view, std::string_view text) {
    std::lock_guard guard(lock);
    toObs.emplace_back(text);
    arrived.notify_all();
  });
  ASSERT_TRUE(dog.Connect(protocol.Port()));
  ASSERT_TRUE(obs.Connect(protocol.Port()));
  ASSERT_TRUE(dog.Send("-a"));
  EXPECT_EQ(toggled.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

  // A segment path longer than 255 bytes reaches the recorder whole.
  const std::string segment = "-s/home/teacher/Documents/VelmarWeiKe/Video/temp/" + std::string(300, 's') + ".flv";
  for (int i = 0; i < 1000; ++i) {
    {
      std::lock_guard guard(lock);
      if (!toObs.empty()) break;
    }
    // Connect can return before the server has accepted, so one early send could be lost. Repeats
    // may deliver the text several times, which is why only the first arrival is compared below.
    SendSocketText(segment);  // until the server has taken the recorder's connection
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  {
    std::unique_lock guard(lock);
    ASSERT_TRUE(arrived.wait_for(guard, std::chrono::seconds(10), [&] { return !toObs.empty(); }));
    EXPECT_EQ(toObs.front(), segment);
  }
  // Unregistered before the local protocol is destroyed; from then on a send reports failure.
  SetSocketProtocol(nullptr);
  EXPECT_FALSE(SendSocketText("-e"));
}
