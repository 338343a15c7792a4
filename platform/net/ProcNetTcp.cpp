#include "platform/net/ProcNetTcp.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "platform/sys/TextFile.h"

namespace platform::net {
namespace {

// The kernel writes each address as the raw 32-bit word of the socket (network order bytes)
// printed as a number of this machine's byte order.
std::optional<std::uint32_t> ParseAddress4(std::string_view hex) {
  std::uint32_t raw = 0;
  if (hex.size() != 8 || std::from_chars(hex.data(), hex.data() + 8, raw, 16).ec != std::errc()) return std::nullopt;
  unsigned char bytes[4];
  std::memcpy(bytes, &raw, 4);
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

std::optional<TcpEndpoint> ParseEndpoint(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view address = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (address.size() == 32) {
    // An IPv6 socket that talks IPv4: ::ffff:a.b.c.d, four words of which the last holds the
    // IPv4 address.
    if (address.substr(0, 24) != "0000000000000000FFFF0000") return std::nullopt;
    address = address.substr(24);
  }
  TcpEndpoint endpoint;
  const std::optional<std::uint32_t> parsed = ParseAddress4(address);
  if (!parsed || port.empty() ||
      std::from_chars(port.data(), port.data() + port.size(), endpoint.port, 16).ec != std::errc())
    return std::nullopt;
  endpoint.address = *parsed;
  return endpoint;
}

// The next blank-separated field of `rest`, which moves past it.
std::string_view NextField(std::string_view& rest) {
  const std::size_t begin = rest.find_first_not_of(" \t");
  if (begin == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(begin);
  const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end);
  return field;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& out, int base) {
  return !text.empty() && std::from_chars(text.data(), text.data() + text.size(), out, base).ec == std::errc();
}

std::optional<TcpTableEntry> ParseLine(std::string_view line) {
  // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
  std::string_view fields[8];
  for (std::string_view& field : fields) {
    field = NextField(line);
    if (field.empty()) return std::nullopt;
  }
  if (fields[0].back() != ':') return std::nullopt;  // the heading line
  const std::optional<TcpEndpoint> local = ParseEndpoint(fields[1]);
  const std::optional<TcpEndpoint> remote = ParseEndpoint(fields[2]);
  TcpTableEntry entry;
  // The timer is the part of "tr:tm->when" before its colon.
  if (!local || !remote || !ParseNumber(fields[3], entry.state, 16) || !ParseNumber(fields[7], entry.uid, 10) ||
      !ParseNumber(fields[5].substr(0, fields[5].find(':')), entry.timer, 16))
    return std::nullopt;
  entry.local = *local;
  entry.remote = *remote;
  return entry;
}

}  // namespace

std::vector<TcpTableEntry> ParseProcNetTcp(std::string_view text) {
  std::vector<TcpTableEntry> entries;
  sys::ForEachLine(text, [&](std::string_view line) {
    if (std::optional<TcpTableEntry> entry = ParseLine(line)) entries.push_back(*entry);
  });
  return entries;
}

std::optional<std::uint32_t> FindSocketOwner(std::string_view tableText, TcpEndpoint local, TcpEndpoint remote) {
  for (const TcpTableEntry& entry : ParseProcNetTcp(tableText)) {
    if (entry.local == local && entry.remote == remote && entry.timer != kTcpTimerTimeWait) return entry.uid;
  }
  return std::nullopt;
}

std::string ReadTcpTables() {
  std::string text = sys::ReadWholeFile("/proc/net/tcp");
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text + sys::ReadWholeFile("/proc/net/tcp6");
}

}  // namespace platform::net
