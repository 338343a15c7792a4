#include "media/src/Source.h"

#include <sys/stat.h>

#include <cstring>
#include <new>

#include "media/Tramino.h"

namespace tramino {
namespace {

constexpr char kCameraPrefix[] = "Camera:";
constexpr char kBlankPrefix[] = "BlankSource:";

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

int CSource::Open(const char* text) {
  Close();
  if (!text) return TRAMINO_E_ARGUMENT;
  if (std::strlen(text) >= 7 && StartsWith(text, kCameraPrefix)) {
    m_kind = SourceKind::Camera;
    m_text = std::string("video=") + (text + std::strlen(kCameraPrefix));
    return TRAMINO_OK;
  }
  if (StartsWith(text, kBlankPrefix)) {
    m_kind = SourceKind::Blank;
    m_text = text;
    return TRAMINO_OK;
  }
  m_text = text;
  m_file.reset(std::fopen(text, "rb"));
  if (!m_file) {
    m_text.clear();
    return TRAMINO_E_FILE_OPEN;
  }
  m_kind = SourceKind::File;
  if (std::fseek(m_file.get(), 0, SEEK_END) == 0) {
    const long end = std::ftell(m_file.get());
    m_fileSize = end > 0 ? end : 0;
  }
  std::fseek(m_file.get(), 0, SEEK_SET);
  return TRAMINO_OK;
}

int CSource::Clone(std::unique_ptr<CSource>* out) const {
  if (m_kind == SourceKind::None) return TRAMINO_E_MISSING;
  if (m_kind != SourceKind::File) return TRAMINO_E_NOT_SUPPORTED;
  auto copy = std::make_unique<CSource>();
  if (const int result = copy->Open(m_text.c_str()); result != TRAMINO_OK) return result;
  *out = std::move(copy);
  return TRAMINO_OK;
}

bool CSource::GetFileStamp(FileStamp* stamp) const {
  if (m_kind != SourceKind::File || !m_file || !stamp) return false;
  struct stat facts {};
  if (::fstat(::fileno(m_file.get()), &facts) != 0) return false;
  constexpr std::int64_t kNs = 1000000000;
  stamp->device = facts.st_dev;
  stamp->inode = facts.st_ino;
  stamp->size = facts.st_size;
  stamp->modifiedNs = std::int64_t{facts.st_mtim.tv_sec} * kNs + facts.st_mtim.tv_nsec;
  stamp->changedNs = std::int64_t{facts.st_ctim.tv_sec} * kNs + facts.st_ctim.tv_nsec;
  return true;
}

void CSource::Close() {
  m_kind = SourceKind::None;
  m_file.reset();
  m_fileSize = 0;
}

bool CSource::SeekTo(std::int64_t position) {
  if (m_kind != SourceKind::File || !m_file) return false;
  if (m_fileSize > 0) {
    if (position < 0) position = 0;
    if (position > m_fileSize) position = m_fileSize;
  }
  return std::fseek(m_file.get(), static_cast<long>(position), SEEK_SET) == 0;
}

std::int64_t CSource::Tell() const {
  if (m_kind != SourceKind::File || !m_file) return -1;
  return std::ftell(m_file.get());
}

int CSource::Read(std::uint8_t* buffer, int length) {
  if (length <= 0 || m_kind != SourceKind::File || !m_file || !buffer) return -1;
  std::size_t total = 0;
  while (total < static_cast<std::size_t>(length)) {
    const std::size_t got = std::fread(buffer + total, 1, static_cast<std::size_t>(length) - total, m_file.get());
    if (got == 0) break;
    total += got;
  }
  return static_cast<int>(total);
}

}  // namespace tramino
