// TCP on the loopback interface for the endpoints of this folder: listening, connecting,
// writing whole frames and learning which user is on the other end. Internal to platform/net.
// Any thread; a descriptor is used as its owner says.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/net/ProcNetTcp.h"
#include "platform/sys/UniqueFd.h"

namespace platform::net {

using LogSink = std::function<void(std::string_view line)>;

// A listening socket on 127.0.0.1 only (port 0: any free port), close-on-exec.
Result<sys::UniqueFd> ListenOnLoopback(std::uint16_t port);
Result<sys::UniqueFd> ConnectToLoopback(std::uint16_t port);

// Writes all bytes, giving up after the socket's send time-out; never raises SIGPIPE.
bool WriteAll(int fd, std::string_view bytes);

std::optional<TcpEndpoint> LocalEndpointOf(int fd);
std::optional<TcpEndpoint> PeerEndpointOf(int fd);
std::string EndpointText(const std::optional<TcpEndpoint>& endpoint);

// Whether the process on the other end of a connected loopback socket belongs to this user.
// When it does not (or cannot be told), a line saying why goes to `log`.
bool PeerIsOwnUser(int fd, const LogSink& log, std::string_view who);

}  // namespace platform::net
