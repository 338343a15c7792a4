// How texts travel between the suite's socket endpoints: each text is one frame, a 4-byte
// length (big-endian) and the bytes, so texts sent back to back arrive as separate texts and a
// text split by the network arrives whole. The first frame a client sends is its name.
// Any thread; a reader belongs to one connection.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

// Longer texts are refused by the senders and end the connection of a peer that announces one:
// no text of the protocol comes near it, and a reader must not buffer without bound.
inline constexpr std::size_t kMaxFrameBytes = 64 * 1024;

std::string EncodeFrame(std::string_view text);

class FrameReader {
 public:
  // Takes bytes as they arrived.
  void Append(std::string_view bytes);
  // The next complete text; nothing while it is incomplete or after the stream broke.
  std::optional<std::string> Next();
  // True once a frame longer than kMaxFrameBytes was announced; the connection is unusable.
  bool Broken() const { return m_broken; }

 private:
  std::string m_pending;
  bool m_broken = false;
};

}  // namespace platform::net
