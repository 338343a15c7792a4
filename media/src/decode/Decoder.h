// IDecoder: the base of the source decoders (file, camera, blank). It owns the source and its
// media information, the clip's cut, speed and volume, the conversion of sound to the
// format the player wants, and the two ways frames leave a decoder: in render mode the
// decoder threads fill frame pools that a reader drains; in direct mode every frame goes
// synchronously to the frame callback on the decoder thread.
//
// Threads: the clip's caller sets it up, starts and stops it (under the clip's lock); the
// subclass's threads call DeliverVideo and DeliverAudio; the reader thread (render mode) calls
// ReadVideoFrame, ReadAudioChunk and MarkHeld. All waiting polls with 1 ms sleeps that watch
// the stop request. Lock order: m_lock before either pool's own lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "media/Tramino.h"
#include "media/src/CvtAudioFmt.h"
#include "media/src/Source.h"
#include "media/src/decode/MediaInfo.h"
#include "media/src/play/FramePool.h"

namespace tramino {

// How far ahead of the clip's clock a decoder in render mode stamps its pictures, so that
// the player's position (the newest stamp less this) is the picture on screen.
constexpr int kRenderDelayMs = 300;

// (info, in/out data, in/out bytes, user, audioOnly) -> result. The callee may replace the
// data pointer and the byte count.
using FrameCallback = int (*)(FrameInfo* info, std::uint8_t** data, std::int32_t* bytes, void* user,
                              std::uint8_t audioOnly);
// Called once when the decoder's threads ran out of input (result 0) or failed, unless the
// decoder was being stopped.
using EndCallback = void (*)(int result, void* user);

class IDecoder {
 public:
  enum class Mode { Direct, Render };

  IDecoder() = default;
  virtual ~IDecoder();
  IDecoder(const IDecoder&) = delete;
  IDecoder& operator=(const IDecoder&) = delete;

  // Set-up, before StartDecoder.
  void SetSourceAndInfo(std::unique_ptr<CSource> source, std::shared_ptr<MediaInfo> info);
  void SetFrameCallback(FrameCallback callback, void* user);
  void SetEndCallback(EndCallback callback, void* user);
  void SetCut(int cutStartMs, int cutEndMs, int speedIndex, int volume);
  void SetOutputAudioFormat(int sampleFormat, int channels, int sampleRate, int chunkSamples);
  void SetEnableAudio(bool on) { m_enableAudio = on; }
  bool GetEnableAudio() const { return m_enableAudio; }

  // Queries; 4 without media information, 7 without usable pictures.
  int GetDurationMs(int* ms) const;
  const MediaInfo* GetMediaInfo() const { return m_mediaInfo.get(); }
  const std::shared_ptr<MediaInfo>& SharedMediaInfo() const { return m_mediaInfo; }
  const CSource* GetSource() const { return m_source.get(); }
  int GetVideoFormat(FrameInfo* out) const;
  int GetVideoSize(int* width, int* height) const;
  bool HasAudio() const;
  bool IsAudioOnly() const;
  bool IsProbeDone() const;

  // Starts (after stopping) at startPosMs of the source; see the subclasses for what runs.
  int StartDecoder(int startPosMs, Mode mode);
  void StopDecoder(int flag);
  // Makes a reader waiting in ReadVideoFrame or ReadAudioChunk return at once, without taking
  // any lock: the decoder is about to be stopped.
  void RequestStopReading() { m_stopRequested = true; }

  // Render mode: the oldest picture or sound chunk of the pools. With ended given the call
  // waits for one and sets *ended (answering the last result) when the decoder has finished;
  // ReadAudioChunk without ended answers 9 at once when no chunk is ready. Each picture read,
  // and each chunk read of a source without pictures, passes the frame callback.
  int ReadVideoFrame(FrameInfo** info, std::uint8_t** data, int* bytes, bool* ended);
  int ReadAudioChunk(FrameInfo** info, std::uint8_t** data, int* bytes, bool* ended);
  void MarkHeld(bool video);

  int LastResult() const { return m_lastResult; }
  bool IsFinished() const { return m_finished; }

 protected:
  // Subclass hooks.
  virtual int Start() = 0;
  virtual void Stop(int flag) = 0;
  virtual void RequestStop() = 0;

  // One planar YUV 4:2:0 picture (planes one after another). 2 at or past the cut end, 0 when
  // dropped or stored, else the frame callback's answer. keepEvery thins pictures in render
  // mode (see the .cpp).
  int DeliverVideo(std::uint8_t* data, int bytes, int width, int height, int ptsMs, int durationMs,
                   int frameNumber, bool swapChroma, int keepEvery);
  // Sound in the source's format (planar formats: planes one after another); the part that lies
  // past the cut end is cut off. producedMs (optional) receives the delivered duration.
  bool DeliverAudio(const std::uint8_t* data, int bytes, int ptsMs, int* producedMs, int volume);
  // The threads ran out of input: mark finished and report (unless being stopped).
  void NotifyEnd();

  int CutEndOnTimeline() const;
  // Whether a time on the clip's clock lies outside the cut. The cut end is exclusive, as the
  // clip's length counts it: a clip cut to [0, 1000) at 25 fps ends with the picture at 960,
  // and the next clip's first picture takes the place at 1000.
  bool PastCutEnd(int ms) const { return m_cutEndMs > 0 && ms >= CutEndOnTimeline(); }

  std::unique_ptr<CSource> m_source;
  std::shared_ptr<MediaInfo> m_mediaInfo;
  int m_speedIndex = 3;
  bool m_enableAudio = true;
  int m_volume = 50;
  int m_cutStartMs = -1;
  int m_cutEndMs = -1;
  int m_startPosMs = 0;
  Mode m_mode = Mode::Direct;
  std::atomic<bool> m_stopRequested{true};
  std::atomic<bool> m_finished{true};
  std::atomic<int> m_lastResult{0};

 private:
  bool WaitForRoom();
  int PoolSlotCount() const;
  // The bytes of a block of source sound at ptsMs that lie before the cut end; *data moves to
  // m_trimBuffer when the planes of a planar block have to close up.
  int BytesBeforeCutEnd(const std::uint8_t** data, int bytes, int ptsMs);

  FrameCallback m_frameCallback = nullptr;
  void* m_frameUser = nullptr;
  EndCallback m_endCallback = nullptr;
  void* m_endUser = nullptr;

  FrameInfo m_videoInfo{};
  bool m_hasVideoInfo = false;
  FrameInfo m_audioInfo{};
  bool m_hasAudioInfo = false;

  int m_outSampleFormat = -1;
  int m_outChannels = 0;
  int m_outSampleRate = 0;
  int m_outChunkSamples = -1;

  std::mutex m_lock;  // pool re-sizing and the full-pool test
  CFramePool m_videoPool;
  std::atomic<CFramePool*> m_readPool{nullptr};
  std::atomic<CFramePool*> m_writePool{nullptr};
  std::unique_ptr<CFramePool> m_audioPool;
  std::vector<std::uint8_t> m_chromaBuffer;
  std::vector<std::uint8_t> m_trimBuffer;  // the sound thread's
  std::unique_ptr<CCvtAudioFmt> m_audioConverter;

  std::optional<int> m_baseFrameNumber;
  // Pictures offered to this decoder's pool, for keeping one in k. Each decoder thins its
  // own pictures so that two clips playing at once do not thin each other.
  unsigned m_keepCounter = 0;
};

// Multiplies 16-bit, 32-bit and floating-point samples by the clip volume: 50 leaves them
// unchanged, 0 silences, 100 triples, with clamping to the sample range.
void ApplyVolume(std::uint8_t* data, int bytes, int sampleFormat, int volume);

}  // namespace tramino
