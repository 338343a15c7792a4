#include "media/src/PictureRegistry.h"

#include <cstring>

#include "media/src/PixelFormat.h"

namespace tramino {

std::optional<RegisteredPicture> MakeRegisteredPicture(int format, int width, int height, const std::uint8_t* pixels,
                                                       std::int64_t bytes) {
  if (!IsPackedRgbCode(format) || width <= 0 || height <= 0 || !pixels) return std::nullopt;
  const std::int64_t packedRow = PictureBytes(format, width, 1);
  const std::int64_t paddedRow = (packedRow + 3) / 4 * 4;
  std::int64_t rowStride = 0;
  if (bytes == packedRow * height) {
    rowStride = packedRow;
  } else if (bytes == paddedRow * height) {
    rowStride = paddedRow;
  } else {
    return std::nullopt;
  }
  RegisteredPicture picture;
  picture.format = format;
  picture.width = width;
  picture.height = height;
  // Kept packed so that the blank decoder reads one layout only.
  picture.pixels.resize(static_cast<std::size_t>(packedRow * height));
  for (std::int64_t row = 0; row < height; ++row) {
    std::memcpy(picture.pixels.data() + row * packedRow, pixels + row * rowStride, static_cast<std::size_t>(packedRow));
  }
  return picture;
}

PictureRegistry& PictureRegistry::Get() {
  static PictureRegistry registry;
  return registry;
}

int PictureRegistry::Add(RegisteredPicture picture) {
  auto shared = std::make_shared<const RegisteredPicture>(std::move(picture));
  std::lock_guard guard(m_lock);
  const int id = m_nextId++;
  m_pictures.emplace(id, std::move(shared));
  return id;
}

bool PictureRegistry::Remove(int id) {
  std::lock_guard guard(m_lock);
  return m_pictures.erase(id) > 0;
}

std::shared_ptr<const RegisteredPicture> PictureRegistry::Find(int id) const {
  std::lock_guard guard(m_lock);
  const auto it = m_pictures.find(id);
  return it == m_pictures.end() ? nullptr : it->second;
}

void PictureRegistry::Clear() {
  std::lock_guard guard(m_lock);
  m_pictures.clear();
}

}  // namespace tramino
