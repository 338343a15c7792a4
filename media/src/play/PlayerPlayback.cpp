// CPlayer: start, stop, pause, seek, the clip end and the queries over the play state.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "media/src/ApiLock.h"
#include "media/src/decode/AudioTrackReader.h"
#include "media/src/decode/CoverPicture.h"
#include "media/src/play/Player.h"
#include "media/src/play/Render.h"
#include "platform/av/VideoSurface.h"

namespace tramino {
namespace {

constexpr int kProbeWaitMs = 5;
constexpr int kGrabReadsAtStart = 5;

// Counts a stop under way while it may join a thread that runs the clip-end handler; the
// handler gives up instead of waiting for the play lock then.
class StoppingScope {
 public:
  explicit StoppingScope(std::atomic<int>& count) : m_count(&count) { ++*m_count; }
  ~StoppingScope() { Release(); }
  void Release() {
    if (m_count) --*m_count;
    m_count = nullptr;
  }
  StoppingScope(const StoppingScope&) = delete;
  StoppingScope& operator=(const StoppingScope&) = delete;

 private:
  std::atomic<int>* m_count;
};

}  // namespace

CPlayer::CPlayer() = default;

int CPlayer::SetPlayWindow(HWND window) {
  ApiAwareLock play(m_playLock);
  m_playWindow = window;
  return TRAMINO_OK;
}

int CPlayer::GetPlayWindow(HWND* window) {
  ApiAwareLock play(m_playLock);
  *window = m_playWindow;
  return TRAMINO_OK;
}

int CPlayer::SetPictureSetting(PictureSetting setting, std::int32_t value) {
  switch (setting) {
    case PictureSetting::UseGdi: {
      ApiAwareLock play(m_playLock);
      m_useGdi = value != 0;
      if (m_renderer) m_renderer->SetUseGdi(m_useGdi);
      break;
    }
    case PictureSetting::Effect: m_pipeline.SetEffect(value); break;
    case PictureSetting::Lightness:
    case PictureSetting::Contrast:
    case PictureSetting::Saturation:
      // A value the caller cannot have meant is refused, not silently dropped.
      if (value < -100 || value > 100) return TRAMINO_E_ARGUMENT;
      m_pipeline.SetAdjustment(setting, value);
      break;
    case PictureSetting::MirrorLeftRight: m_pipeline.SetMirrorLeftRight(value != 0); break;
    case PictureSetting::MirrorUpDown: m_pipeline.SetMirrorUpDown(value != 0); break;
    case PictureSetting::EnableMark: m_pipeline.SetEnableMark(value != 0); break;
  }
  return TRAMINO_OK;
}

int CPlayer::GetPictureSetting(PictureSetting setting, std::int32_t* value) {
  switch (setting) {
    case PictureSetting::UseGdi: {
      ApiAwareLock play(m_playLock);
      *value = m_useGdi ? 1 : 0;
      break;
    }
    case PictureSetting::Effect: *value = m_pipeline.Effect(); break;
    case PictureSetting::Lightness:
    case PictureSetting::Contrast:
    case PictureSetting::Saturation: *value = m_pipeline.Adjustment(setting); break;
    case PictureSetting::MirrorLeftRight: *value = m_pipeline.MirrorLeftRight() ? 1 : 0; break;
    case PictureSetting::MirrorUpDown: *value = m_pipeline.MirrorUpDown() ? 1 : 0; break;
    case PictureSetting::EnableMark: *value = m_pipeline.EnableMark() ? 1 : 0; break;
  }
  return TRAMINO_OK;
}

int CPlayer::SetRotateAngle(std::int32_t degrees, COLORREF background) {
  m_pipeline.SetRotation(degrees, background);
  ApiAwareLock play(m_playLock);
  m_rotateDegrees = degrees;
  if (m_state == 2 && m_renderMode && m_renderer && !m_renderer->IsDrawing()) {
    ApiUnlockScope unlocked;
    m_renderer->Refresh();
  }
  return TRAMINO_OK;
}

void CPlayer::SetFrameSink(FrameSink sink, void* user) {
  m_sinkUser = user;
  m_sink = sink;
}

void CPlayer::SetOutputAudioFormat(int sampleFormat, int channels, int sampleRate, int frameSamples) {
  ApiAwareLock play(m_playLock);
  m_outSampleFormat = sampleFormat;
  m_outChannels = channels;
  m_outSampleRate = sampleRate;
  m_outFrameSamples = frameSamples;
}

bool CPlayer::HasSound(const void* clip) {
  {
    ApiAwareLock tracks(m_trackLock);
    for (const AudioTrack& track : m_audioTracks) {
      if (!track.clips.empty()) return true;
    }
  }
  ApiAwareLock list(m_listLock);
  for (const auto& entry : m_videoClips) {
    if (clip && entry.get() == clip) return entry->HasAudio();
  }
  return std::any_of(m_videoClips.begin(), m_videoClips.end(), [](const auto& c) { return c && c->HasAudio(); });
}

CClip* CPlayer::ClipAt(int index) {
  ApiAwareLock list(m_listLock);
  if (index < 0 || index >= static_cast<int>(m_videoClips.size())) return nullptr;
  return m_videoClips[static_cast<std::size_t>(index)].get();
}

int CPlayer::ClipIndex(const CClip* clip) {
  ApiAwareLock list(m_listLock);
  for (std::size_t i = 0; i < m_videoClips.size(); ++i) {
    if (m_videoClips[i].get() == clip) return static_cast<int>(i);
  }
  return -1;
}

int CPlayer::FindClipAt(int t, int* start) {
  ApiAwareLock list(m_listLock);
  if (start) *start = 0;
  if (m_singleClip || t < 0) return m_currentIndex;
  int s = 0;
  int length = 0;
  for (std::size_t i = 0; i < m_videoClips.size(); ++i) {
    const CClip* clip = m_videoClips[i].get();
    int l = 0;
    if (clip && clip->Length(&l) == TRAMINO_OK) length = l;  // else the previous length again
    if (t < s + length) {
      if (start) *start = s;
      return static_cast<int>(i);
    }
    s += length;
  }
  return -1;
}

void CPlayer::ReportSize(int width, int height) {
  m_shownWidth = width;
  m_shownHeight = height;
  m_callbacks.VSize(Handle());
}

int CPlayer::BuildTrackReaders(bool render) {
  ApiAwareLock tracks(m_trackLock);
  for (const AudioTrack& track : m_audioTracks) {
    if (track.clips.empty()) continue;
    std::vector<CClip*> clips;
    for (const auto& clip : track.clips) clips.push_back(clip.get());
    auto reader = std::make_unique<AudioTrackReader>(std::move(clips));
    if (render) reader->SetFormat(TRAMINO_SAMPLE_S16, 2, 44100, 1152);
    else reader->SetFormat(m_outSampleFormat, m_outChannels, m_outSampleRate, m_outFrameSamples);
    m_trackReaders.push_back(std::move(reader));
  }
  return TRAMINO_OK;
}

int CPlayer::Run(const void* clip, bool render, int startMs, bool startPaused, int) {
  StoppingScope stopping(m_stopping);
  ApiAwareLock play(m_playLock);
  StopLocked(1);
  stopping.Release();
  if (render && !platform::av::VideoSurfaces::Get().IsWindow(m_playWindow)) return TRAMINO_E_ARGUMENT;

  CClip* first = nullptr;
  {
    ApiAwareLock list(m_listLock);
    if (clip) {
      if (m_videoClips.empty()) return TRAMINO_E_NOT_STARTED;
      const auto it = std::find_if(m_videoClips.begin(), m_videoClips.end(),
                                   [clip](const std::unique_ptr<CClip>& c) { return c.get() == clip; });
      if (it == m_videoClips.end()) return TRAMINO_E_HANDLE;
      m_singleClip = true;
      m_currentIndex = static_cast<int>(it - m_videoClips.begin());
      first = it->get();
    } else {
      int total = 0;
      for (const auto& entry : m_videoClips) {
        if (!entry) return TRAMINO_E_MISSING;
        int length = 0;
        if (const int result = entry->Length(&length); result != TRAMINO_OK) return result;
        total += length;
      }
      if (m_videoClips.empty()) return TRAMINO_E_NOT_STARTED;
      m_totalMs = total;
      m_singleClip = false;
      m_currentIndex = 0;
      first = m_videoClips.front().get();
    }
  }
  m_renderMode = render;
  m_frameRenderMode = render;
  try {
    BuildTrackReaders(render);
  } catch (const std::bad_alloc&) {
    StopLocked(1);
    return TRAMINO_E_ALLOC;
  }
  m_paused = startPaused;

  int result;
  if (render) {
    m_renderer = std::make_unique<CRender>(&OnRendererEnd, this);
    m_activeRenderer = m_renderer.get();
    if (startMs <= 0) {
      result = StartRendered(first, 0, startPaused);
    } else if (m_singleClip) {
      // A clip still being probed may not know its whole length yet.
      int length = 0;
      int lengthResult = first->Length(&length);
      while (lengthResult == TRAMINO_OK && startMs > length && !first->IsProbeFinished()) {
        {
          ApiUnlockScope unlocked;
          std::this_thread::sleep_for(std::chrono::milliseconds(kProbeWaitMs));
        }
        lengthResult = first->Length(&length);
      }
      const int offset = lengthResult == TRAMINO_OK && startMs <= length ? startMs : 0;
      result = StartRendered(first, offset, startPaused);
    } else {
      result = SeekLocked(startMs);
    }
  } else {
    result = StartForSink(first);
  }
  if (result != TRAMINO_OK) {
    StopLocked(1);
    return result;
  }
  m_state = render && startPaused ? 2 : 1;
  return TRAMINO_OK;
}

int CPlayer::StartRendered(CClip* clip, int offsetMs, bool paused) {
  if (!m_renderer) return TRAMINO_E_MISSING;
  if (!clip) return TRAMINO_E_MISSING;
  {
    ApiAwareLock clipGuard(clip->Lock());
    if (IDecoder* decoder = clip->Decoder()) {
      decoder->SetEnableAudio(clip->GetEnableAudio());
      decoder->SetFrameCallback(&OnFrame, this);
      decoder->SetEndCallback(nullptr, nullptr);
    }
  }
  if (m_shownWidth <= 0 || m_shownHeight <= 0) {
    int width = 0;
    int height = 0;
    if (clip->PictureSize(&width, &height) == TRAMINO_OK) ReportSize(width, height);
  }
  std::vector<AudioTrackReader*> readers;
  for (const auto& reader : m_trackReaders) readers.push_back(reader.get());
  int result;
  {
    // The first picture of a paused start may take a while (a camera opening): other instances
    // go on meanwhile; this player's calls wait for the play lock.
    ApiUnlockScope unlocked;
    result = m_renderer->Start(m_playWindow, clip, offsetMs, paused, std::move(readers), m_timeOffsetMs);
  }
  if (result != TRAMINO_OK) return result;
  m_renderer->SetUseGdi(m_useGdi);
  return TRAMINO_OK;
}

int CPlayer::StartForSink(CClip* clip) {
  if (!clip) return TRAMINO_E_MISSING;
  {
    ApiAwareLock clipGuard(clip->Lock());
    if (IDecoder* decoder = clip->Decoder()) {
      decoder->SetEnableAudio(clip->GetEnableAudio());
      decoder->SetFrameCallback(&OnFrame, this);
      decoder->SetEndCallback(&OnDecoderEnd, this);
      decoder->SetOutputAudioFormat(m_outSampleFormat, m_outChannels, m_outSampleRate, m_outFrameSamples);
    }
  }
  if (m_shownWidth < 1 || m_shownHeight < 1) {
    int width = 0;
    int height = 0;
    if (clip->PictureSize(&width, &height) == TRAMINO_OK) ReportSize(width, height);
  }
  m_ownAudio = clip->HasAudio();
  return clip->StartAt(0, IDecoder::Mode::Direct);
}

int CPlayer::Seek(int timelineMs) {
  StoppingScope stopping(m_stopping);  // the restart stops the renderer
  ApiAwareLock play(m_playLock);
  if (!m_renderMode) return TRAMINO_E_MISSING;
  if (!m_renderer) return TRAMINO_E_NOT_STARTED;
  return SeekLocked(timelineMs);
}

int CPlayer::SeekLocked(int timelineMs) {
  int start = 0;
  const int index = FindClipAt(timelineMs, &start);
  if (index < 0) return TRAMINO_E_ARGUMENT;
  CClip* clip = ClipAt(index);
  if (!clip) return TRAMINO_E_MISSING;
  int previousIndex;
  {
    ApiAwareLock list(m_listLock);
    previousIndex = m_currentIndex;
    m_currentIndex = index;
  }
  const int previousOffset = m_timeOffsetMs;
  m_timeOffsetMs = start;
  const int result = StartRendered(clip, timelineMs - start, m_paused);
  if (result != TRAMINO_OK) {
    // A start that failed leaves the position where it was.
    m_timeOffsetMs = previousOffset;
    ApiAwareLock list(m_listLock);
    m_currentIndex = previousIndex;
    return result;
  }
  m_positionMs = timelineMs + kRenderDelayMs;
  return TRAMINO_OK;
}

int CPlayer::Stop(int flag) {
  StoppingScope stopping(m_stopping);
  ApiAwareLock play(m_playLock);
  return StopLocked(flag);
}

int CPlayer::StopLocked(int flag) {
  m_activeRenderer = nullptr;
  if (m_renderer) {
    m_renderer->Stop(flag);
    m_renderer.reset();
  }
  m_shownWidth = 0;
  m_shownHeight = 0;
  CClip* current = nullptr;
  {
    ApiAwareLock list(m_listLock);
    if (m_currentIndex >= 0 && m_currentIndex < static_cast<int>(m_videoClips.size())) {
      current = m_videoClips[static_cast<std::size_t>(m_currentIndex)].get();
    }
    m_currentIndex = -1;
  }
  // Stopping waits for the decoder's threads; no list lock is held meanwhile, so callbacks
  // running on those threads can still reach other instances.
  if (current) {
    ApiAwareLock clipGuard(current->Lock());
    if (IDecoder* decoder = current->Decoder()) {
      decoder->StopDecoder(flag);
      decoder->SetFrameCallback(nullptr, nullptr);
      decoder->SetEndCallback(nullptr, nullptr);
    }
  }
  m_grabClone.reset();
  m_pipeline.ReleaseWork();
  m_positionMs = 0;
  m_timeOffsetMs = 0;
  m_paused = false;
  m_trackReaders.clear();  // each stops the clip it reads
  m_state = 0;
  return TRAMINO_OK;
}

int CPlayer::Pause(bool pause) {
  ApiAwareLock play(m_playLock);
  if (!m_renderMode) return TRAMINO_E_NOT_SUPPORTED;
  if (!m_renderer) return TRAMINO_E_MISSING;
  if (const int result = m_renderer->Pause(pause); result != TRAMINO_OK) return result;
  m_paused = pause;
  m_state = pause ? 2 : 1;
  return TRAMINO_OK;
}

int CPlayer::Refresh() {
  ApiAwareLock play(m_playLock);
  if (!m_renderMode) return TRAMINO_E_NOT_SUPPORTED;
  if (!m_renderer) return TRAMINO_E_MISSING;
  if (!m_renderer->IsDrawing()) {
    ApiUnlockScope unlocked;
    m_renderer->Refresh();
  }
  return TRAMINO_OK;
}

void CPlayer::OnRendererEnd(int result, void* user, const std::atomic<bool>& cancelled) {
  if (user) static_cast<CPlayer*>(user)->ClipEnded(result, &cancelled);
}

void CPlayer::OnDecoderEnd(int result, void* user) {
  if (user) static_cast<CPlayer*>(user)->ClipEnded(result, nullptr);
}

void CPlayer::ClipEnded(int result, const std::atomic<bool>* cancelled) {
  // This thread may be the one a stop is joining while it holds the play lock: never wait
  // for the lock, give up once a stop is under way.
  while (!m_playLock.try_lock()) {
    if (m_stopping > 0 || (cancelled && *cancelled)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::unique_lock play(m_playLock, std::adopt_lock);
  if (cancelled && *cancelled) return;

  int report = -1;  // -1: moved on without a callback
  CClip* next = nullptr;
  {
    ApiAwareLock list(m_listLock);
    if (result != TRAMINO_OK || m_singleClip) {
      report = result;
    } else if (m_currentIndex < 0) {
      report = TRAMINO_E_MISSING;
    } else if (m_currentIndex + 1 >= static_cast<int>(m_videoClips.size())) {
      report = TRAMINO_OK;
    } else {
      int length = 0;
      CClip* current = m_videoClips[static_cast<std::size_t>(m_currentIndex)].get();
      if (!current || current->Length(&length) != TRAMINO_OK) length = 0;
      m_timeOffsetMs = m_timeOffsetMs + length;
      ++m_currentIndex;
      next = m_videoClips[static_cast<std::size_t>(m_currentIndex)].get();
    }
  }
  if (report < 0) {
    int started;
    if (m_renderMode) {
      started = (!m_renderer || !next) ? TRAMINO_E_MISSING : StartRendered(next, 0, m_paused);
    } else {
      started = StartForSink(next);
    }
    if (started != TRAMINO_OK) report = started;
  }
  play.unlock();
  if (report >= 0) m_callbacks.TaskJs(Handle(), report);
}

int CPlayer::GetTotal(std::int32_t* ms) {
  ApiAwareLock play(m_playLock);
  if (!m_singleClip) {
    *ms = m_totalMs;
    return TRAMINO_OK;
  }
  int index;
  {
    ApiAwareLock list(m_listLock);
    index = m_currentIndex;
  }
  CClip* clip = ClipAt(index);
  if (!clip) return TRAMINO_E_NOT_STARTED;
  int length = 0;
  if (const int result = clip->Length(&length); result != TRAMINO_OK) return result;
  *ms = length;
  return TRAMINO_OK;
}

int CPlayer::GetPosition(std::int32_t* ms) {
  *ms = m_positionMs - kRenderDelayMs;
  return TRAMINO_OK;
}

int CPlayer::GetSizeAt(int timelineMs, std::int32_t* width, std::int32_t* height) {
  if (timelineMs < 0) {
    if (m_shownWidth <= 0 || m_shownHeight <= 0) return TRAMINO_E_NOT_STARTED;
    *width = m_shownWidth;
    *height = m_shownHeight;
    return TRAMINO_OK;
  }
  ApiAwareLock play(m_playLock);
  const int index = FindClipAt(timelineMs, nullptr);
  CClip* clip = ClipAt(index);
  if (!clip) return TRAMINO_E_ARGUMENT;
  int w = 0;
  int h = 0;
  if (const int result = clip->PictureSize(&w, &h); result != TRAMINO_OK) return result;
  *width = w;
  *height = h;
  return TRAMINO_OK;
}

int CPlayer::GrabFirstFrame(const void* clip, FrameInfo* info, void** buffer, std::int32_t* bytes) {
  ApiAwareLock play(m_playLock);
  CClip* found = FindClip(clip);
  if (!found) return TRAMINO_E_HANDLE;
  return GrabPicture(found, 0, info, buffer, bytes);
}

int CPlayer::CapturePicture(int timelineMs, FrameInfo* info, void** buffer, std::int32_t* bytes) {
  ApiAwareLock play(m_playLock);
  if (timelineMs < 0) {
    if (!m_renderMode || !m_renderer) return TRAMINO_E_NOT_STARTED;
    ApiUnlockScope unlocked;
    return m_renderer->CaptureCurrentFrame(info, buffer, bytes);
  }
  int start = 0;
  CClip* clip = ClipAt(FindClipAt(timelineMs, &start));
  if (!clip) return TRAMINO_E_ARGUMENT;
  return GrabPicture(clip, timelineMs - start, info, buffer, bytes);
}

int CPlayer::GrabPicture(CClip* clip, int offsetMs, FrameInfo* outInfo, void** buffer, std::int32_t* outBytes) {
  if (clip->IsAudioOnly()) return GrabCoverPicture(clip, outInfo, buffer, outBytes);
  CClip* target = clip;
  int current;
  {
    ApiAwareLock list(m_listLock);
    current = m_currentIndex;
  }
  if (m_state != 0 && ClipIndex(clip) == current && current >= 0) {
    // The playing clip's decoder is busy: a copy of the clip is read instead.
    if (!m_grabClone || !m_grabClone->SameAs(clip)) {
      m_grabClone.reset();
      if (clip->Clone(&m_grabClone) != TRAMINO_OK) return TRAMINO_E_ARGUMENT;
    }
    target = m_grabClone.get();
  }
  IDecoder* decoder;
  bool audioWasOn;
  {
    ApiAwareLock clipGuard(target->Lock());
    decoder = target->Decoder();
    if (!decoder) return TRAMINO_E_NOT_STARTED;
    audioWasOn = decoder->GetEnableAudio();
    decoder->SetEnableAudio(false);
    decoder->SetFrameCallback(nullptr, nullptr);  // the picture as the source has it
    decoder->SetEndCallback(nullptr, nullptr);
  }
  // The clip's sound is only off for the grab: whether an export of the clip gets a sound
  // stream is read from this switch before anything starts the clip again.
  auto stopGrab = [&] {
    ApiAwareLock clipGuard(target->Lock());
    decoder->StopDecoder(0);
    decoder->SetEnableAudio(audioWasOn);
  };
  if (const int result = target->StartAt(offsetMs, IDecoder::Mode::Render); result != TRAMINO_OK) {
    stopGrab();
    return result;
  }
  FrameInfo info{};
  std::vector<std::uint8_t> picture;
  int result = TRAMINO_E_MISSING;
  {
    ApiUnlockScope unlocked;  // decoding the first pictures takes a moment
    const int reads = offsetMs == 0 ? kGrabReadsAtStart : 1;
    for (int i = 0; i < reads; ++i) {
      FrameInfo* frameInfo = nullptr;
      std::uint8_t* data = nullptr;
      int bytes = 0;
      result = decoder->ReadVideoFrame(&frameInfo, &data, &bytes, nullptr);
      if (result != TRAMINO_OK) break;
      if (data && bytes > 0) {
        info = *frameInfo;
        picture.assign(data, data + bytes);
      }
      decoder->MarkHeld(true);
    }
  }
  stopGrab();
  if (picture.empty()) return result != TRAMINO_OK ? result : TRAMINO_E_MISSING;
  auto* copy = new (std::nothrow) std::uint8_t[picture.size()];
  if (!copy) return TRAMINO_E_ALLOC;
  std::memcpy(copy, picture.data(), picture.size());
  *outInfo = info;
  *buffer = copy;  // handed over: released with Tramino_FreeBuf
  *outBytes = static_cast<std::int32_t>(picture.size());
  return TRAMINO_OK;
}

int CPlayer::GrabCoverPicture(CClip* clip, FrameInfo* outInfo, void** buffer, std::int32_t* outBytes) {
  // A sound file has no picture of its own; the cover it carries stands for it.
  const std::string source = clip->GetSource();
  FrameInfo info{};
  std::vector<std::uint8_t> picture;
  int result;
  {
    ApiUnlockScope unlocked;  // the file is opened and its cover decoded
    result = ReadCoverPicture(source, &info, &picture);
  }
  if (result != TRAMINO_OK) return result;
  auto* copy = new (std::nothrow) std::uint8_t[picture.size()];
  if (!copy) return TRAMINO_E_ALLOC;
  std::memcpy(copy, picture.data(), picture.size());
  *outInfo = info;
  *buffer = copy;  // handed over: released with Tramino_FreeBuf
  *outBytes = static_cast<std::int32_t>(picture.size());
  return TRAMINO_OK;
}

}  // namespace tramino
