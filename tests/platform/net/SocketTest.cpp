/*
 * Runs a real SocketServer on loopback and talks to it through SocketClient objects, bare
 * connections and peer processes of another user. The fixture starts the server on a port the
 * system picks and routes received texts, as "peer|text", and log lines into two Inbox objects, on
 * which the test thread waits. What one side does reaches the other with a delay, so the tests
 * poll client counts and connection states before they judge them. The tests with foreign users
 * need root to switch the peer's user id and are skipped otherwise.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/LoopbackSocket.h"
#include "platform/net/ProcNetTcp.h"
#include "platform/net/SocketClient.h"
#include "platform/net/SocketServer.h"
#include "tests/platform/PeerProcess.h"

using namespace platform::net;
using testing_support::PeerProcess;

namespace {

constexpr const char* kPeer = "velmar_ipc_peer";
constexpr std::uint32_t kNobody = 65534;

// Collects what a receiver or log gets, on whatever thread it arrives.
class Inbox {
 public:
  void Add(std::string line) {
    std::lock_guard guard(m_lock);
    m_lines.push_back(std::move(line));
    m_changed.notify_all();
  }
  // The lines once there are at least `count`, or what came within 10 s.
  std::vector<std::string> WaitFor(std::size_t count) {
    std::unique_lock guard(m_lock);
    // The predicate is tested before sleeping, so lines that came earlier are not missed. Lines
    // are never removed: a later WaitFor(3) still includes the one an earlier WaitFor(1) returned.
    // After a timeout the short list makes the caller's comparison fail and show what did arrive.
    m_changed.wait_for(guard, std::chrono::seconds(10), [&] { return m_lines.size() >= count; });
    return m_lines;
  }
  std::vector<std::string> Now() {
    std::lock_guard guard(m_lock);
    return m_lines;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::string> m_lines;
};

struct ServerFixture : testing::Test {
  void SetUp() override {
    // Receiver and log are set before Start, so no connection can arrive while they are missing.
    server.SetReceiver([this](std::string_view peer, std::string_view text) {
      received.Add(std::string(peer) + "|" + std::string(text));
    });
    server.SetLog([this](std::string_view line) { log.Add(std::string(line)); });
    auto started = server.Start(0);
    ASSERT_TRUE(started) << started.error().text;
    ASSERT_NE(server.Port(), 0);
  }
  void WaitForClients(std::size_t count) {
    // Gives up after 1000 * 5 ms = 5 s without failing. The caller's next expectation then reports
    // the missing client.
    for (int i = 0; i < 1000 && server.ClientCount() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  SocketServer server;
  Inbox received;
  Inbox log;
};

}  // namespace

TEST_F(ServerFixture, TextsTravelWholeAndSeparateBothWays) {
  SocketClient dog("VelmarDog");
  Inbox fromServer;
  dog.SetReceiver([&](std::string_view, std::string_view text) { fromServer.Add(std::string(text)); });
  ASSERT_TRUE(dog.Connect(server.Port()));
  EXPECT_TRUE(dog.IsConnected());
  // The same text twice in a row must arrive as two entries, neither joined into "-a-a" nor
  // dropped as a repeat.
  EXPECT_TRUE(dog.Send("-a"));
  EXPECT_TRUE(dog.Send("-a"));
  EXPECT_TRUE(dog.Send("OK"));
  EXPECT_EQ(received.WaitFor(3), (std::vector<std::string>{"VelmarDog|-a", "VelmarDog|-a", "VelmarDog|OK"}));

  // A segment path far beyond 255 bytes arrives whole.
  const std::string segment = "-s/home/teacher/Documents/VelmarWeiKe/Video/temp/" + std::string(400, 'x') + ".flv";
  WaitForClients(1);
  EXPECT_TRUE(server.Send(segment));
  EXPECT_TRUE(server.Send("-e"));
  EXPECT_EQ(fromServer.WaitFor(2), (std::vector<std::string>{segment, "-e"}));
}

TEST_F(ServerFixture, SendReachesEveryClientAndNoneWhenNobodyListens) {
  EXPECT_FALSE(server.Send("-e"));
  SocketClient one("one"), two("two");
  Inbox inbox;
  one.SetReceiver([&](std::string_view, std::string_view text) { inbox.Add("one " + std::string(text)); });
  two.SetReceiver([&](std::string_view, std::string_view text) { inbox.Add("two " + std::string(text)); });
  ASSERT_TRUE(one.Connect(server.Port()));
  ASSERT_TRUE(two.Connect(server.Port()));
  WaitForClients(2);
  EXPECT_TRUE(server.Send("-p"));
  auto got = inbox.WaitFor(2);
  // The two clients receive independently, so the order of their lines is not fixed.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"one -p", "two -p"}));

  one.Close();
  two.Close();
  for (int i = 0; i < 1000 && server.ClientCount() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(server.ClientCount(), 0u);
}

// How many of the connections the server has closed so far (each closed one is reset).
std::size_t CountClosed(std::vector<platform::sys::UniqueFd>& connections) {
  std::size_t closed = 0;
  for (platform::sys::UniqueFd& fd : connections) {
    if (fd.IsValid()) {
      char byte = 0;
      // A result of 0 means the server closed its end, while an open connection with nothing to
      // read gives -1 at once because of MSG_DONTWAIT. A closed descriptor is reset and so counts
      // in later passes without another recv.
      if (recv(fd.Get(), &byte, 1, MSG_DONTWAIT) == 0) fd.Reset();
    }
    if (!fd.IsValid()) ++closed;
  }
  return closed;
}

// Returns as soon as `count` connections are closed, or with the smaller number when the time is
// up. It may also return more than `count`, which callers that compare for equality treat as a
// failure.
std::size_t WaitForClosed(std::vector<platform::sys::UniqueFd>& connections, std::size_t count,
                          std::chrono::milliseconds within) {
  const auto end = std::chrono::steady_clock::now() + within;
  std::size_t closed = CountClosed(connections);
  while (closed < count && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    closed = CountClosed(connections);
  }
  return closed;
}

TEST_F(ServerFixture, AFloodOfIdleConnectionsLeavesNamedClientsServedAndTheLogWriting) {
  // The fixture has already started the server, so it is stopped to take the new limits and
  // started again, possibly on another port.
  server.Stop();
  constexpr std::size_t kHeld = 32;
  constexpr auto kDeadline = std::chrono::milliseconds(2000);
  server.SetLimits({kHeld, kDeadline});
  ASSERT_TRUE(server.Start(0));
  SocketClient dog("VelmarDog");
  // The named client connects before the flood and takes one of the 32 places. That leaves 31 for
  // idle connections, so 300 - 31 = 269 must be closed at once.
  ASSERT_TRUE(dog.Connect(server.Port()));
  WaitForClients(1);

  constexpr std::size_t kFlood = 300;
  std::vector<platform::sys::UniqueFd> idle;
  for (std::size_t i = 0; i < kFlood; ++i) {
    auto fd = ConnectToLoopback(server.Port());
    ASSERT_TRUE(fd) << i;
    idle.push_back(std::move(*fd));
  }
  // Beyond the limit each is closed at once; the held ones wait for their names.
  EXPECT_EQ(WaitForClosed(idle, kFlood - (kHeld - 1), std::chrono::milliseconds(1500)), kFlood - (kHeld - 1));
  // Connections that have not given a name count as clients too: 31 idle ones and the named one.
  // The wait above is 1500 ms, shorter than the 2000 ms deadline, so those closures came from the
  // limit and not from the deadline.
  EXPECT_EQ(server.ClientCount(), kHeld);
  EXPECT_TRUE(dog.Send("-a"));
  EXPECT_EQ(received.WaitFor(1), std::vector<std::string>{"VelmarDog|-a"});

  // None named itself: all are gone after the deadline, the named client stays.
  EXPECT_EQ(WaitForClosed(idle, kFlood, kDeadline + std::chrono::seconds(2)), kFlood);
  // A connection can look closed from this side slightly before the server's count drops.
  for (int i = 0; i < 100 && server.ClientCount() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(server.ClientCount(), 1u);
  SocketClient recorder("OBS");
  ASSERT_TRUE(recorder.Connect(server.Port()));
  EXPECT_TRUE(recorder.Send("-e"));
  EXPECT_TRUE(dog.Send("OK"));
  auto got = received.WaitFor(3);
  // The first line was already received above. The other two come over separate connections in
  // either order, so just these are sorted.
  std::sort(got.begin() + 1, got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"VelmarDog|-a", "OBS|-e", "VelmarDog|OK"}));

  // Hundreds of refusals and drops make one line a minute.
  const std::vector<std::string> lines = log.Now();
  // The 269 refusals and 31 later drops together leave a single line, and it describes the first
  // refusal.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("32 connections held; refused 127.0.0.1:"), std::string::npos) << lines[0];
}

TEST_F(ServerFixture, ListensOnLoopbackOnly) {
  bool listed = false;
  for (const TcpTableEntry& entry : ParseProcNetTcp(ReadTcpTables())) {
    if (entry.state != kTcpStateListen || entry.local.port != server.Port()) continue;
    listed = true;
    EXPECT_EQ(entry.local.address, kLoopbackAddress);
  }
  // Without this the loop would pass on a table that does not show the server at all.
  EXPECT_TRUE(listed);
}

TEST_F(ServerFixture, StoppingEndsTheClientsConnection) {
  SocketClient client("client");
  ASSERT_TRUE(client.Connect(server.Port()));
  WaitForClients(1);
  server.Stop();
  EXPECT_FALSE(server.IsRunning());
  // The client learns of the closed connection some time after Stop returns, so its state is
  // polled for up to 5 s.
  for (int i = 0; i < 1000 && client.IsConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(client.IsConnected());
  EXPECT_FALSE(client.Send("-a"));
  EXPECT_FALSE(client.Connect(server.Port()));
}

TEST_F(ServerFixture, ATakenPortFailsToStart) {
  SocketServer second;
  EXPECT_FALSE(second.Start(server.Port()));
  EXPECT_FALSE(server.Start(0));  // runs already
}

TEST_F(ServerFixture, AClientOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
  {
    // The stranger uses the same name as the genuine client, so the refusal has to rest on the
    // user id and not on the name.
    PeerProcess stranger(kPeer, {"--uid", std::to_string(kNobody), "raw-send", std::to_string(server.Port()),
                                 "VelmarDog", "-a"});
    ASSERT_EQ(stranger.NextLine(), "sent");
    // Waiting for the log line makes sure the refusal has happened before the received texts are
    // examined.
    const auto lines = log.WaitFor(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("refused"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(std::to_string(kNobody)), std::string::npos) << lines[0];
  }
  // Our own user still gets through, and the stranger's text never arrived.
  SocketClient dog("VelmarDog");
  ASSERT_TRUE(dog.Connect(server.Port()));
  EXPECT_TRUE(dog.Send("mine"));
  // A text from the stranger would stand first in the list and break this comparison.
  EXPECT_EQ(received.WaitFor(1), std::vector<std::string>{"VelmarDog|mine"});
}

TEST(SocketClient, AServerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
  PeerProcess stranger(kPeer, {"--uid", std::to_string(kNobody), "serve"});
  const std::string port = stranger.NextLine();
  // Stops here on an empty line, since std::stoul below would throw on it.
  ASSERT_FALSE(port.empty());
  SocketClient client("OBS");
  auto connected = client.Connect(static_cast<std::uint16_t>(std::stoul(port)));
  ASSERT_FALSE(connected);
  // The code tells a refused server apart from a connection that merely failed.
  EXPECT_EQ(connected.error().code, static_cast<int>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(client.IsConnected());
}

TEST(SocketClient, ConnectingWhereNobodyListensFails) {
  // Starting and stopping a server yields a port that was just usable and now has no listener.
  SocketServer probe;
  ASSERT_TRUE(probe.Start(0));
  const std::uint16_t port = probe.Port();
  probe.Stop();
  SocketClient client("client");
  EXPECT_FALSE(client.Connect(port));
  EXPECT_FALSE(client.Send("-a"));
}
