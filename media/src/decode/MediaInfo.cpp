#include "media/src/decode/MediaInfo.h"

#include "media/src/ApiLock.h"
#include "media/src/PixelFormat.h"

namespace tramino {

MediaInfo::~MediaInfo() { WaitProbe(); }

void MediaInfo::Reset() {
  kind = SourceKind::None;
  picture.clear();
  seekFlags = 0;
  durationMs = 0;
  frameCount = 0;
  pixelFormat = -1;
  width = height = bitRate = 0;
  framePeriodMs = 0;
  frameRateNum = frameRateDen = 0;
  rotation = 0;
  audioOnly = false;
  audioMarker = -1;
  sampleFormat = -1;
  channels = bitsPerSample = sampleRate = 0;
  m_probeDone = true;
}

bool MediaInfo::HasUsableVideo() const {
  return (pixelFormat == kPixYuv420 || pixelFormat == kPixRgb24 || pixelFormat == kPixBgra) && width > 0 && height > 0;
}

bool MediaInfo::HasUsableAudio() const {
  return sampleFormat >= 0 && sampleFormat <= 9 && audioMarker == kFormatSound && channels > 0 && bitsPerSample > 0 &&
         sampleRate > 0;
}

void MediaInfo::AppendIndex(const IndexEntry& entry) {
  std::lock_guard guard(m_indexLock);
  m_index.push_back(entry);
}

std::optional<IndexEntry> MediaInfo::FindIndexEntry(int timeMs) const {
  std::lock_guard guard(m_indexLock);
  if (m_index.empty()) return std::nullopt;
  const IndexEntry* found = &m_index.front();
  for (const IndexEntry& entry : m_index) {
    if (entry.timeMs > timeMs) break;
    found = &entry;
  }
  return *found;
}

std::size_t MediaInfo::IndexSize() const {
  std::lock_guard guard(m_indexLock);
  return m_index.size();
}

void MediaInfo::SetProbeThread(std::jthread thread) {
  std::lock_guard guard(m_threadLock);
  m_probeThread = std::move(thread);
}

void MediaInfo::WaitProbe() {
  m_probeDone = true;
  std::jthread thread;
  {
    std::lock_guard guard(m_threadLock);
    thread = std::move(m_probeThread);
  }
  JoinOutsideApiLock(thread);
}

}  // namespace tramino
