// Still pictures that the editor hands to the engine for its blank sources, kept by id so
// that a source text only ever names a picture and never points at memory. Any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tramino {

struct RegisteredPicture {
  int format = 0;  // interface code: RGB24, BGRA or RGB555, bottom row first
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // packed rows, whatever rows the caller gave
};

// The caller's picture as the registry keeps it. Rows come packed, or padded to whole 32-bit
// words as bitmaps keep them; the byte count tells which. Nothing for another format, a side
// not above 0 or a byte count that fits neither layout.
std::optional<RegisteredPicture> MakeRegisteredPicture(int format, int width, int height, const std::uint8_t* pixels,
                                                       std::int64_t bytes);

class PictureRegistry {
 public:
  static PictureRegistry& Get();

  // Answers the new id (from 1 up, never reused while the library is loaded).
  int Add(RegisteredPicture picture);
  bool Remove(int id);
  std::shared_ptr<const RegisteredPicture> Find(int id) const;
  void Clear();

 private:
  mutable std::mutex m_lock;
  // Guarded by m_lock:
  std::map<int, std::shared_ptr<const RegisteredPicture>> m_pictures;
  int m_nextId = 1;
};

}  // namespace tramino
