#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/net/LoopbackSocket.h"
#include "platform/net/ProcNetTcp.h"
#include "platform/net/SocketOwner.h"

using namespace platform::net;

namespace {

// As the kernel writes it on a little-endian machine: a server of user 1000 on port 6666
// (0x1A0A), the connection it accepted from port 40000 (0x9C40), and the client's own socket
// of user 1001; a client socket that was closed and waits out its last packets; then an
// IPv4-mapped client socket in the IPv6 table and lines to skip.
constexpr const char* kTable =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1A0A 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1 0 100 0 0 10 0\n"
    "   1: 0100007F:1A0A 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 2 1 0 20 4 30 10 -1\n"
    "   2: 0100007F:9C40 0100007F:1A0A 01 00000000:00000000 00:00000000 00000000  1001        0 3 1 0 20 4 30 10 -1\n"
    "   3: 0100007F:9C41 garbage\n"
    "   4: 0100007F:9C44 0100007F:1A0A 06 00000000:00000000 03:00001770 00000000     0        0 0 3 0000000000000000\n"
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0000000000000000FFFF00000100007F:9C42 0000000000000000FFFF00000100007F:1A0A 01 00000000:00000000 "
    "00:00000000 00000000  1002        0 4 1 0 20 4 30 10 -1\n"
    "   1: 00000000000000000000000001000000:9C43 00000000000000000000000001000000:1A0A 01 00000000:00000000 "
    "00:00000000 00000000  1003        0 5 1 0 20 4 30 10 -1\n";

TcpEndpoint Loopback(std::uint16_t port) { return {kLoopbackAddress, port}; }

}  // namespace

TEST(ProcNetTcp, ParsesIpv4EntriesAndMappedIpv6Ones) {
  const auto entries = ParseProcNetTcp(kTable);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].local, Loopback(6666));
  EXPECT_EQ(entries[0].remote, (TcpEndpoint{0, 0}));
  EXPECT_EQ(entries[0].state, kTcpStateListen);
  EXPECT_EQ(entries[2].state, kTcpStateEstablished);
  EXPECT_EQ(entries[2].timer, 0);
  EXPECT_EQ(entries[3].timer, kTcpTimerTimeWait);
  EXPECT_EQ(entries[4].local, Loopback(40002));
  EXPECT_EQ(entries[4].uid, 1002u);
}

TEST(ProcNetTcp, TheOwnerIsTheUserOfThePeersOwnSocket) {
  struct Case {
    const char* name;
    TcpEndpoint local;
    TcpEndpoint remote;
    std::optional<std::uint32_t> want;
  };
  const Case cases[] = {
      // The server's accepted socket lists the same ports the other way round with the
      // server's user: mixing the two up would let any user in.
      {"client socket, not the accepted one", Loopback(40000), Loopback(6666), 1001},
      {"the accepted socket", Loopback(6666), Loopback(40000), 1000},
      {"mapped IPv6 client", Loopback(40002), Loopback(6666), 1002},
      {"unknown port", Loopback(40009), Loopback(6666), std::nullopt},
      // Listed as user 0 whoever owned it: must not let anyone pass for root.
      {"closed socket", Loopback(40004), Loopback(6666), std::nullopt},
      {"pure IPv6 is not listed as IPv4", Loopback(40003), Loopback(6666), std::nullopt},
      {"unparsable line", Loopback(40001), Loopback(6666), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindSocketOwner(kTable, c.local, c.remote), c.want);
  }
}

namespace {

// A client socket of the IPv6 family connected to an IPv4 server through its mapped address.
platform::sys::UniqueFd ConnectMapped(std::uint16_t port) {
  platform::sys::UniqueFd fd(socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(port);
  inet_pton(AF_INET6, "::ffff:127.0.0.1", &address.sin6_addr);
  if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) fd.Reset();
  return fd;
}

}  // namespace

TEST(SocketOwner, TheKernelNamesTheOwnerOfOneSocketAsTheTablesDo) {
  auto listener = ListenOnLoopback(0);
  ASSERT_TRUE(listener);
  const TcpEndpoint server = *LocalEndpointOf(listener->Get());
  auto client = ConnectToLoopback(server.port);
  ASSERT_TRUE(client);
  platform::sys::UniqueFd accepted(accept(listener->Get(), nullptr, nullptr));
  platform::sys::UniqueFd mapped = ConnectMapped(server.port);
  ASSERT_TRUE(mapped.IsValid());
  platform::sys::UniqueFd mappedAccepted(accept(listener->Get(), nullptr, nullptr));
  const TcpEndpoint clientEnd = *LocalEndpointOf(client->Get());
  const TcpEndpoint mappedEnd = *PeerEndpointOf(mappedAccepted.Get());

  // A connection closed by the client first leaves the client's socket waiting out its
  // last packets, listed with user 0.
  auto closing = ConnectToLoopback(server.port);
  ASSERT_TRUE(closing);
  platform::sys::UniqueFd closingAccepted(accept(listener->Get(), nullptr, nullptr));
  const TcpEndpoint closedEnd = *LocalEndpointOf(closing->Get());
  closing->Reset();
  closingAccepted.Reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  using Kind = SocketOwnerAnswer::Kind;
  struct Case {
    const char* name;
    TcpEndpoint local, remote;
    Kind kind;
  };
  const Case kCases[] = {
      {"the client's socket", clientEnd, server, Kind::Owner},
      {"the accepted socket", server, clientEnd, Kind::Owner},
      {"an IPv6 client through a mapped address", mappedEnd, server, Kind::Owner},
      {"no such connection", Loopback(1), server, Kind::NoSuchSocket},
      {"a closed connection waiting", closedEnd, server, Kind::NoSuchSocket},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const SocketOwnerAnswer answer = AskKernelForSocketOwner(c.local, c.remote);
    ASSERT_EQ(answer.kind, c.kind);
    const std::optional<std::uint32_t> fromTables = FindSocketOwner(ReadTcpTables(), c.local, c.remote);
    if (c.kind == Kind::Owner) {
      EXPECT_EQ(answer.uid, geteuid());
      EXPECT_EQ(fromTables, answer.uid);
      EXPECT_EQ(SocketOwner(c.local, c.remote), answer.uid);
    } else {
      EXPECT_EQ(fromTables, std::nullopt);
      EXPECT_EQ(SocketOwner(c.local, c.remote), std::nullopt);
    }
  }
}
