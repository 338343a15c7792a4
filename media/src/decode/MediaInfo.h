// MediaInfo: what probing learnt about one source, and the key-frame index that may still
// grow on the index thread after probing. Shared by the decoder made from the source and any
// copy of that decoder. The counters are atomics because the index thread raises them while
// other threads read them; the index has its own lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "media/src/Source.h"

namespace tramino {

struct IndexEntry {
  std::int32_t frameNumber = 0;  // frames counted before this entry
  std::int32_t timeMs = 0;       // from the start of the stream
  std::int64_t bytePos = 0;      // of the key packet in the file
  std::int64_t pts = 0;          // of the key packet, in stream units
};

class MediaInfo {
 public:
  static constexpr int kCanSeek = 1;      // seekFlags bit 0
  static constexpr int kHasPictures = 2;  // seekFlags bit 1

  MediaInfo() = default;
  ~MediaInfo();
  MediaInfo(const MediaInfo&) = delete;
  MediaInfo& operator=(const MediaInfo&) = delete;

  // Forgets the facts (not the index or the probe thread).
  void Reset();

  // Pictures in an interface format (0, 2 or 30) of a known size.
  bool HasUsableVideo() const;
  // An audio stream in a sample format 0..9 with channels, bits and rate known.
  bool HasUsableAudio() const;

  void AppendIndex(const IndexEntry& entry);
  // The last entry not later than timeMs (the first entry when all are later).
  std::optional<IndexEntry> FindIndexEntry(int timeMs) const;
  std::size_t IndexSize() const;

  // Setting it from outside also asks a running index builder to stop.
  void SetProbeDone(bool done) { m_probeDone = done; }
  bool IsProbeDone() const { return m_probeDone; }
  void SetProbeThread(std::jthread thread);
  // Marks the probe done and waits for the index or notifier thread.
  void WaitProbe();

  SourceKind kind = SourceKind::None;
  std::vector<std::uint8_t> picture;  // a blank source's still picture, YUV 4:2:0 with V before U
  int seekFlags = 0;
  std::atomic<int> durationMs{0};
  std::atomic<int> frameCount{0};
  int pixelFormat = -1;  // interface code of the delivered pictures, -1 none
  int width = 0;
  int height = 0;
  int bitRate = 0;
  int framePeriodMs = 40;
  // The picture rate framePeriodMs was worked out from, as the file states it (30000/1001);
  // 0/0 when the source states none. Files are written at this rate, not at the whole
  // milliseconds of the period.
  int frameRateNum = 0;
  int frameRateDen = 0;
  // Degrees clockwise the stored pictures are turned for display (0, 90, 180, 270): phones
  // store them as the sensor sees them and say how to hold them. width and height are the
  // upright picture's.
  int rotation = 0;
  bool audioOnly = false;
  int audioMarker = -1;   // 337 when an audio stream was found
  int sampleFormat = -1;  // interface sample format
  int channels = 0;
  int bitsPerSample = 0;
  int sampleRate = 0;

 private:
  mutable std::mutex m_indexLock;
  // Guarded by m_indexLock:
  std::vector<IndexEntry> m_index;

  std::atomic<bool> m_probeDone{true};
  std::mutex m_threadLock;
  // Guarded by m_threadLock:
  std::jthread m_probeThread;
};

}  // namespace tramino
