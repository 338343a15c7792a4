// The kernel's table of TCP sockets (/proc/net/tcp and /proc/net/tcp6) read as data. It names
// the owner of every socket, which is how a loopback server learns which user is on the other
// end of a connection: the peer's own socket is listed with the peer's user id. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

// An IPv4 endpoint; address in host order (127.0.0.1 is 0x7F000001).
struct TcpEndpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  friend bool operator==(const TcpEndpoint&, const TcpEndpoint&) = default;
};

inline constexpr std::uint32_t kLoopbackAddress = 0x7F000001;
inline constexpr int kTcpStateEstablished = 0x01;
inline constexpr int kTcpStateListen = 0x0A;
inline constexpr int kTcpTimerTimeWait = 3;

struct TcpTableEntry {
  TcpEndpoint local;
  TcpEndpoint remote;
  int state = 0;
  std::uint32_t uid = 0;
  // The kind of timer running; kTcpTimerTimeWait marks a closed connection waiting out its
  // last packets, which the kernel lists with user 0 whoever owned it.
  int timer = 0;
};

// The IPv4 entries of a table's text (IPv6 tables contribute their IPv4-mapped entries); lines
// that do not parse are skipped.
std::vector<TcpTableEntry> ParseProcNetTcp(std::string_view text);

// The user owning the socket whose own end is `local` and whose other end is `remote`;
// nothing when the table does not list it or only as a closed connection.
std::optional<std::uint32_t> FindSocketOwner(std::string_view tableText, TcpEndpoint local, TcpEndpoint remote);

// Both tables of this system, one after the other.
std::string ReadTcpTables();

}  // namespace platform::net
