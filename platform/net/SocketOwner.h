// Which user owns a TCP socket of this machine, asked of the kernel for the one socket
// (NETLINK_SOCK_DIAG) and read from /proc/net/tcp only where netlink is not available (a
// kernel without the diag module, a sandbox that forbids it). Any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/net/ProcNetTcp.h"

namespace platform::net {

struct SocketOwnerAnswer {
  enum class Kind {
    Owner,         // uid holds the owner
    NoSuchSocket,  // the kernel lists no open socket with these ends (gone, or closing)
    Unavailable,   // netlink could not be asked
  };
  Kind kind = Kind::Unavailable;
  std::uint32_t uid = 0;
};

// Asks netlink for the IPv4 socket whose own end is `local` and other end `remote`.
SocketOwnerAnswer AskKernelForSocketOwner(TcpEndpoint local, TcpEndpoint remote);

// The owner by netlink, or by the /proc tables when netlink is unavailable; nothing when the
// socket is not listed or only as a closed connection.
std::optional<std::uint32_t> SocketOwner(TcpEndpoint local, TcpEndpoint remote);

}  // namespace platform::net
