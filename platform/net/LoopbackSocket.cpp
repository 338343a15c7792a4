#include "platform/net/LoopbackSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/net/SocketOwner.h"
#include "platform/sys/Win32Error.h"

namespace platform::net {
namespace {

// A peer that takes no data for this long is treated as gone, so one stuck reader cannot stall
// every sender of the program.
constexpr int kSendTimeoutSeconds = 2;

sockaddr_in LoopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

std::optional<TcpEndpoint> FromSockaddr(const sockaddr_in& address) {
  if (address.sin_family != AF_INET) return std::nullopt;
  return TcpEndpoint{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

void SetSendTimeout(int fd) {
  timeval timeout{kSendTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

}  // namespace

Result<sys::UniqueFd> ListenOnLoopback(std::uint16_t port) {
  sys::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.IsValid()) return sys::ErrnoError(errno, "socket", "");
  const int on = 1;
  // A restart right after an exit must not fail on the old connections' waiting time.
  setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address = LoopbackAddress(port);
  // Only for error texts; bind uses the binary address above.
  const std::string where = "127.0.0.1:" + std::to_string(port);
  if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return sys::ErrnoError(errno, "bind", where);
  if (listen(fd.Get(), SOMAXCONN) != 0) return sys::ErrnoError(errno, "listen", where);
  return fd;
}

Result<sys::UniqueFd> ConnectToLoopback(std::uint16_t port) {
  sys::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.IsValid()) return sys::ErrnoError(errno, "socket", "");
  const sockaddr_in address = LoopbackAddress(port);
  int rc = 0;
  do {
    rc = connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return sys::ErrnoError(errno, "connect", "127.0.0.1:" + std::to_string(port));
  SetSendTimeout(fd.Get());
  return fd;
}

// send may take only part of the bytes, so the loop drops what was taken and offers the rest. The
// time-out limits each send, not the whole call, so a slow but moving reader can take longer.
// After false a part may already have gone out, leaving the peer in the middle of a frame.
bool WriteAll(int fd, std::string_view bytes) {
  // Set here too because accepted sockets never pass through ConnectToLoopback.
  SetSendTimeout(fd);
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      // A signal came before any byte was taken, so the same bytes are sent again. A time-out
      // shows up as EAGAIN and ends the write.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// After a bind to port 0 this is how the port chosen by the kernel becomes known.
std::optional<TcpEndpoint> LocalEndpointOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return std::nullopt;
  return FromSockaddr(address);
}

std::optional<TcpEndpoint> PeerEndpointOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return std::nullopt;
  return FromSockaddr(address);
}

std::string EndpointText(const std::optional<TcpEndpoint>& endpoint) {
  if (!endpoint) return "?";
  const std::uint32_t a = endpoint->address;
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) +
         "." + std::to_string(a & 0xFF) + ":" + std::to_string(endpoint->port);
}

bool PeerIsOwnUser(int fd, const LogSink& log, std::string_view who) {
  const std::optional<TcpEndpoint> ours = LocalEndpointOf(fd);
  const std::optional<TcpEndpoint> theirs = PeerEndpointOf(fd);
  std::optional<std::uint32_t> owner;
  // The peer's socket has its own end first.
  if (ours && theirs) owner = SocketOwner(*theirs, *ours);
  // An unknown owner is refused just like a foreign one; only a positive match passes.
  if (owner && *owner == geteuid()) return true;
  if (log) {
    std::string line = std::string(who) + ": refused " + EndpointText(theirs) + ", ";
    line += owner ? "it belongs to user " + std::to_string(*owner) : std::string("its owner is unknown");
    log(line);
  }
  return false;
}

}  // namespace platform::net
