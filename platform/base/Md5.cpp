#include "platform/base/Md5.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                      5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                      4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                      6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32), the table T of the RFC.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

std::uint32_t RotateLeft(std::uint32_t x, std::uint32_t n) { return (x << n) | (x >> (32 - n)); }

class Md5State {
 public:
  void Update(const std::uint8_t* data, std::size_t length) {
    m_bitCount += static_cast<std::uint64_t>(length) * 8;
    while (length > 0) {
      const std::size_t take = std::min(length, sizeof(m_block) - m_fill);
      std::memcpy(m_block + m_fill, data, take);
      m_fill += take;
      data += take;
      length -= take;
      if (m_fill == sizeof(m_block)) {
        Transform();
        m_fill = 0;
      }
    }
  }

  std::array<std::uint8_t, 16> Finish() {
    const std::uint64_t bits = m_bitCount;
    const std::uint8_t pad = 0x80;
    Update(&pad, 1);
    const std::uint8_t zero = 0;
    while (m_fill != 56) Update(&zero, 1);
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Update(length, 8);
    std::array<std::uint8_t, 16> digest{};
    for (int word = 0; word < 4; ++word) {
      for (int i = 0; i < 4; ++i) digest[word * 4 + i] = static_cast<std::uint8_t>(m_state[word] >> (8 * i));
    }
    return digest;
  }

 private:
  void Transform() {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
      x[i] = static_cast<std::uint32_t>(m_block[i * 4]) | (static_cast<std::uint32_t>(m_block[i * 4 + 1]) << 8) |
             (static_cast<std::uint32_t>(m_block[i * 4 + 2]) << 16) |
             (static_cast<std::uint32_t>(m_block[i * 4 + 3]) << 24);
    }
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (std::uint32_t i = 0; i < 64; ++i) {
      std::uint32_t f;
      std::uint32_t g;
      if (i < 16) {
        f = (b & c) | (~b & d);
        g = i;
      } else if (i < 32) {
        f = (b & d) | (c & ~d);
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
      } else {
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
      }
      const std::uint32_t next = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
      a = d;
      d = c;
      c = b;
      b = next;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
  }

  std::uint32_t m_state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  std::uint64_t m_bitCount = 0;
  std::uint8_t m_block[64] = {};
  std::size_t m_fill = 0;
};

}  // namespace

std::array<std::uint8_t, 16> Md5(std::string_view bytes) {
  Md5State state;
  state.Update(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return state.Finish();
}

std::string Md5Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(32);
  for (std::uint8_t b : Md5(bytes)) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0x0F]);
  }
  return hex;
}

}  // namespace platform
