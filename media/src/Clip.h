// CClip: one entry of a player's timeline or audio track: a source with its decoder, the cut
// used from the source (source time), the clip's place on the timeline (timeline time), its
// speed and volume. Thread: the interface's caller (under the interface lock); the clip's
// lock guards the decoder against the threads that start, stop and read it; the probe
// notice arrives on the probe or index thread (or the caller's, for a synchronous open).
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "media/src/decode/Decoder.h"

namespace tramino {

class CClip;

// Who is told when a clip's source has been probed.
class IClipOwner {
 public:
  virtual void OnClipProbed(CClip* clip, int durationMs, int frameCount, int ready) = 0;

 protected:
  ~IClipOwner() = default;
};

class CClip {
 public:
  CClip() = default;
  ~CClip();
  CClip(const CClip&) = delete;
  CClip& operator=(const CClip&) = delete;

  // Opens the source text into a decoder; on failure the source layer's code, and the clip
  // has no decoder.
  int Open(const char* source, bool sync, IClipOwner* owner);
  void Destroy();

  // Cut (source ms, -1 = open end) and timeline start (negative: unchanged). 4 without media
  // information, 2 for a cut outside the source or a speed outside 0..6.
  int SetInfo(int startMs, int endMs, int timelineStartMs);
  int SetInfoAndSpeed(int startMs, int endMs, int timelineStartMs, int speedIndex);
  // The clip's length on the timeline.
  int Length(int* ms) const;
  // Starts (or restarts) decoding at an offset on the timeline inside the clip.
  int StartAt(int offsetMs, IDecoder::Mode mode);
  // 4 without media information, 7 without pictures the engine can show.
  int PictureSize(int* width, int* height) const;
  // The whole source's duration (no cut, no speed).
  int SourceDuration(int* ms) const;
  bool HasAudio() const;
  bool IsAudioOnly() const;
  bool IsProbeFinished() const;
  // A new clip on a copy of this clip's file with the same cut, start and speed (5 without a
  // decoder; sources other than files cannot be copied: 7).
  int Clone(std::unique_ptr<CClip>* out) const;
  bool SameAs(const CClip* other) const;

  int GetSpeedIndex() const { return m_speedIndex; }
  // 2 for an index outside 0..6.
  int SetSpeedIndex(int speedIndex);
  int GetVolume() const { return m_volume; }
  void SetVolume(int volume) { m_volume = volume; }
  int GetParam() const { return m_param; }
  void SetParam(int param) { m_param = param; }
  bool GetEnableAudio() const { return m_enableAudio; }
  void SetEnableAudio(bool on) { m_enableAudio = on; }
  int GetStartMs() const { return m_startMs; }
  int GetEndMs() const { return m_endMs; }
  int GetTimelineStartMs() const { return m_timelineStartMs; }
  const std::string& GetSource() const { return m_source; }

  // The decoder, for the player (under Lock()).
  IDecoder* Decoder() const { return m_decoder.get(); }
  std::recursive_mutex& Lock() const { return m_lock; }

 private:
  const MediaInfo* Info() const { return m_decoder ? m_decoder->GetMediaInfo() : nullptr; }

  IClipOwner* m_owner = nullptr;
  std::string m_source;
  // Recursive: a synchronous open reports to the owner while it holds the lock, and the
  // owner's callback may read the clip.
  mutable std::recursive_mutex m_lock;
  // Guarded by m_lock:
  std::unique_ptr<IDecoder> m_decoder;
  int m_speedIndex = 3;
  int m_volume = 50;
  int m_param = 0;
  bool m_enableAudio = true;
  int m_startMs = -1;
  int m_endMs = -1;
  int m_timelineStartMs = 0;
};

}  // namespace tramino
