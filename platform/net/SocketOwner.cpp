/*
 * Finds the user id that owns a TCP socket, given both of its ends. A single netlink request asks
 * the kernel for that one socket, and the reply becomes an owner, a definite absence or no usable
 * answer. Only the last of these leads to the slower search of the /proc tables.
 */
#include "platform/net/SocketOwner.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/UniqueFd.h"

namespace platform::net {
namespace {

using Kind = SocketOwnerAnswer::Kind;

// The kernel answers at once; this only guards against a netlink socket that never does.
constexpr int kAnswerTimeoutMs = 500;

// Sent as one block: the body must follow the netlink header directly, and nlmsg_len covers both.
struct Request {
  nlmsghdr header;
  inet_diag_req_v2 body;
};

Request LookupRequest(TcpEndpoint local, TcpEndpoint remote) {
  Request request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  // No NLM_F_DUMP: the exact lookup by both ends, not a walk over every socket.
  request.header.nlmsg_flags = NLM_F_REQUEST;
  request.body.sdiag_family = AF_INET;
  request.body.sdiag_protocol = IPPROTO_TCP;
  // Every TCP state is admitted; the closed ones are sorted out when the reply is read.
  request.body.idiag_states = ~0U;
  // Source means the end of the socket being looked up, so a caller asking about its peer passes
  // the peer's end as `local`. Ports and addresses go out in network order.
  request.body.id.idiag_sport = htons(local.port);
  request.body.id.idiag_dport = htons(remote.port);
  request.body.id.idiag_src[0] = htonl(local.address);
  request.body.id.idiag_dst[0] = htonl(remote.address);
  // The caller knows no socket cookie, and this value tells the kernel not to compare one.
  request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  return request;
}

}  // namespace

SocketOwnerAnswer AskKernelForSocketOwner(TcpEndpoint local, TcpEndpoint remote) {
  sys::UniqueFd fd(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (!fd.IsValid()) return {};
  // In microseconds: 500 ms becomes 500000, below the one million that tv_usec must not reach.
  const timeval timeout{0, kAnswerTimeoutMs * 1000};
  setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

  Request request = LookupRequest(local, remote);
  // nl_pid stays 0, which addresses the kernel.
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (sendto(fd.Get(), &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) !=
      static_cast<ssize_t>(sizeof request))
    return {};

  alignas(nlmsghdr) char buffer[8192];
  ssize_t got = 0;
  do {
    got = recv(fd.Get(), buffer, sizeof buffer, 0);
  } while (got < 0 && errno == EINTR);
  // A time-out lands here too and yields the default answer, Unavailable.
  if (got <= 0) return {};
  int length = static_cast<int>(got);
  for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, length);
       message = NLMSG_NEXT(message, length)) {
    if (message->nlmsg_type == NLMSG_ERROR) {
      // The length is checked before the payload is read, so a truncated message is not taken for
      // an answer.
      if (message->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr))) return {};
      const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(message));
      // ENOENT: no such socket. Anything else says netlink cannot answer this question here.
      if (error->error == -ENOENT) return {Kind::NoSuchSocket, 0};
      return {};
    }
    if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY || message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
      continue;
    const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
    // A closed connection waiting out its last packets is listed with user 0, whoever owned it.
    if (found->idiag_state == TCP_TIME_WAIT) return {Kind::NoSuchSocket, 0};
    return {Kind::Owner, found->idiag_uid};
  }
  return {};
}

std::optional<std::uint32_t> SocketOwner(TcpEndpoint local, TcpEndpoint remote) {
  const SocketOwnerAnswer answer = AskKernelForSocketOwner(local, remote);
  switch (answer.kind) {
    case Kind::Owner:
      return answer.uid;
    // The kernel's no is final; the /proc tables are not consulted after it.
    case Kind::NoSuchSocket:
      return std::nullopt;
    case Kind::Unavailable:
      break;
  }
  return FindSocketOwner(ReadTcpTables(), local, remote);
}

}  // namespace platform::net
