#include "platform/net/TextFrames.h"

#include <cstdint>

namespace platform::net {
namespace {

constexpr std::size_t kHeaderBytes = 4;

}  // namespace

std::string EncodeFrame(std::string_view text) {
  const auto length = static_cast<std::uint32_t>(text.size());
  std::string frame;
  frame.reserve(kHeaderBytes + text.size());
  for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>((length >> shift) & 0xFF);
  frame += text;
  return frame;
}

void FrameReader::Append(std::string_view bytes) {
  if (!m_broken) m_pending += bytes;
}

std::optional<std::string> FrameReader::Next() {
  if (m_broken || m_pending.size() < kHeaderBytes) return std::nullopt;
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < kHeaderBytes; ++i) length = (length << 8) | static_cast<unsigned char>(m_pending[i]);
  if (length > kMaxFrameBytes) {
    m_broken = true;
    m_pending.clear();
    return std::nullopt;
  }
  if (m_pending.size() < kHeaderBytes + length) return std::nullopt;
  std::string text = m_pending.substr(kHeaderBytes, length);
  m_pending.erase(0, kHeaderBytes + length);
  return text;
}

}  // namespace platform::net
