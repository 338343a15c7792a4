#include "media/src/play/Render.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <new>
#include <system_error>

#include "media/src/ApiLock.h"
#include "media/src/Clip.h"
#include "media/src/EngineLog.h"
#include "media/src/PixelFormat.h"
#include "media/src/decode/AudioTrackReader.h"
#include "media/src/play/EngineClock.h"
#include "media/src/play/SoundOut.h"
#include "platform/av/VideoSurface.h"
#include "platform/base/Thread.h"

namespace tramino {
namespace {

constexpr int kCatchUpLagMs = 200;
constexpr int kDropLagMs = 1000;
constexpr int kMaxWaitMs = 1000;

// Which renderer shows which window, for the windows' redraw events. An entry lives from a
// renderer's start to its stop; the lock is held while an event reaches the renderer, so a
// stopped renderer is never reached.
std::mutex& MapLock() {
  static std::mutex lock;
  return lock;
}
std::map<HWND, CRender*>& RenderMap() {
  static std::map<HWND, CRender*> map;
  return map;
}

void Unmap(HWND window, CRender* renderer) {
  if (!window) return;
  std::lock_guard guard(MapLock());
  auto it = RenderMap().find(window);
  if (it != RenderMap().end() && it->second == renderer) {
    RenderMap().erase(it);
    platform::av::VideoSurfaces::Get().SetEventFilter(window, nullptr);
  }
}

}  // namespace

void CDrawView::SetSourceRect(int width, int height) {
  m_sourceWidth = width;
  m_sourceHeight = height;
}

void CDrawView::Draw(int format, int width, int height, const std::uint8_t* data, int bytes) {
  if (format == -1 || !data || bytes <= 0 || width <= 0 || height <= 0) return;
  const std::shared_ptr<platform::av::IVideoSink> surface = platform::av::VideoSurfaces::Get().Find(m_window);
  if (!surface) return;
  platform::av::VideoFrame frame;
  // The part of the picture shown: its top-left corner, at most the whole picture.
  const int shownWidth = m_sourceWidth > 0 ? std::min(m_sourceWidth, width) : width;
  const int shownHeight = m_sourceHeight > 0 ? std::min(m_sourceHeight, height) : height;
  if (format == kPixYuv420) {
    if (bytes < static_cast<int>(PictureBytes(format, width, height))) return;
    const std::size_t luma = static_cast<std::size_t>(width) * height;
    const std::size_t chroma = static_cast<std::size_t>(width / 2) * (height / 2);
    frame.layout = platform::av::PixelLayout::Yuv420;
    frame.planes[0] = data;
    // The engine's pictures carry V before U.
    frame.planes[1] = data + luma + chroma;
    frame.planes[2] = data + luma;
    frame.strides[0] = width;
    frame.strides[1] = frame.strides[2] = width / 2;
  } else {
    std::uint8_t* converted = nullptr;
    int convertedBytes = 0;
    if (m_toBgra.Convert(format, width, height, data, kPixBgra, &converted, &convertedBytes, true, false, -1, -1,
                         nullptr) != TRAMINO_OK) {
      return;
    }
    frame.layout = platform::av::PixelLayout::Bgra;
    frame.planes[0] = converted;
    frame.strides[0] = width * 4;
  }
  frame.width = shownWidth;
  frame.height = shownHeight;
  surface->Present(frame);
}

CRender::CRender(EndCallback onEnd, void* user) : m_onEnd(onEnd), m_endUser(user) {}

CRender::~CRender() { Stop(1); }

void CRender::OnWindowEvent(HWND window, int) {
  std::lock_guard guard(MapLock());
  auto it = RenderMap().find(window);
  if (it != RenderMap().end()) it->second->RedrawForWindow();
}

void CRender::RedrawForWindow() {
  // Called with the map locked: never wait for m_lock here (Init and Stop take the map's lock
  // while they hold it). A renderer that is busy is drawing anyway.
  if (m_drawing) return;
  std::unique_lock guard(m_lock, std::try_to_lock);
  if (!guard.owns_lock()) return;
  bool ended = false;
  DrawOneFrame(nullptr, false, &ended);
}

int CRender::Init(HWND window, CClip* clip, int startPosMs, std::vector<AudioTrackReader*> tracks,
                  int trackOffsetMs) {
  ApiAwareLock guard(m_lock);
  m_hasAudio = clip->HasAudio();
  m_tracks = std::move(tracks);
  m_trackOffsetMs = trackOffsetMs;
  if (!platform::av::VideoSurfaces::Get().IsWindow(window)) return TRAMINO_E_ARGUMENT;
  {
    ApiAwareLock clipGuard(clip->Lock());
    IDecoder* decoder = clip->Decoder();
    if (!decoder) return TRAMINO_E_NOT_STARTED;
    // A sound file has nothing to draw; its chunks take the pictures' place on the drawing
    // thread.
    m_soundOnly = decoder->IsAudioOnly() && decoder->HasAudio();
    int width = 0;
    int height = 0;
    if (const int result = decoder->GetVideoSize(&width, &height); result != TRAMINO_OK && !m_soundOnly) {
      return result;
    }
  }
  m_view = std::make_unique<CDrawView>(window);
  m_catchUp = startPosMs > 0 || clip->GetStartMs() > 0;
  {
    std::lock_guard mapGuard(MapLock());
    RenderMap()[window] = this;
    platform::av::VideoSurfaces::Get().SetEventFilter(
        window, [](HWND w, platform::av::WindowEvent e) { OnWindowEvent(w, static_cast<int>(e)); });
  }
  m_window = window;
  if (m_hasAudio || !m_tracks.empty()) {
    auto sound = std::make_unique<CSoundOut>();
    if (sound->StartPlay() == TRAMINO_OK) {
      m_soundOut = std::move(sound);
      ApiAwareLock clipGuard(clip->Lock());
      if (IDecoder* decoder = clip->Decoder()) decoder->SetOutputAudioFormat(TRAMINO_SAMPLE_S16, 2, 44100, 1152);
    }
  }
  if (m_soundOnly && !m_soundOut) {
    // Without a sound device a sound file still runs its length: its chunks are read and let
    // go in time, so that the position moves on and the end comes when it should.
    ApiAwareLock clipGuard(clip->Lock());
    if (IDecoder* decoder = clip->Decoder()) decoder->SetOutputAudioFormat(TRAMINO_SAMPLE_S16, 2, 44100, 1152);
  } else if (!m_soundOut) {
    // Nobody would take the clip's sound: it is not decoded at all.
    ApiAwareLock clipGuard(clip->Lock());
    if (IDecoder* decoder = clip->Decoder()) decoder->SetEnableAudio(false);
  }
  if (const int result = clip->StartAt(startPosMs, IDecoder::Mode::Render); result != TRAMINO_OK) return result;
  m_view->SetUseGdi(m_useGdi);
  m_clip = clip;
  m_activeClip = clip;
  m_shownUnreleased = false;
  m_stopped = false;
  return TRAMINO_OK;
}

int CRender::Start(HWND window, CClip* clip, int startPosMs, bool paused, std::vector<AudioTrackReader*> tracks,
                   int trackOffsetMs) {
  Stop(1);
  if (!clip) return TRAMINO_E_NOT_STARTED;
  m_paused = paused;
  if (const int result = Init(window, clip, startPosMs, std::move(tracks), trackOffsetMs); result != TRAMINO_OK) {
    Stop(1);
    return result;
  }
  if (paused) {
    bool ended = false;
    if (DrawOneFrame(nullptr, false, &ended)) return TRAMINO_OK;
    const int result = m_lastResult;
    if (result != TRAMINO_OK) Stop(1);
    return result;
  }
  if (const int result = StartDrawFrame(); result != TRAMINO_OK) {
    Stop(1);
    return result;
  }
  return TRAMINO_OK;
}

void CRender::Stop(int flag) {
  m_stopped = true;
  // A drawing thread waiting for a picture holds m_lock: its decoder is told first, without
  // any lock, so that the read returns.
  if (CClip* clip = m_activeClip) {
    if (IDecoder* decoder = clip->Decoder()) decoder->RequestStopReading();
  }
  StopDrawFrame();
  JoinNotify();
  HWND window = nullptr;
  {
    ApiAwareLock guard(m_lock);
    window = m_window;
  }
  Unmap(window, this);
  ApiAwareLock guard(m_lock);
  if (m_clip) {
    ApiAwareLock clipGuard(m_clip->Lock());
    if (IDecoder* decoder = m_clip->Decoder()) decoder->StopDecoder(flag);
  }
  m_view.reset();
  if (m_soundOut) {
    ApiUnlockScope unlocked;  // the sound plays out, for at most a bounded time
    m_soundOut->Close();
    m_soundOut.reset();
  }
  m_clip = nullptr;
  m_activeClip = nullptr;
  m_window = nullptr;
  m_tracks.clear();
}

int CRender::StartDrawFrame() {
  StopDrawFrame();
  {
    std::lock_guard guard(m_wakeLock);
    m_wakeUp = false;
  }
  try {
    m_drawing = true;
    m_drawThread = platform::StartThread("render-draw", [this](std::stop_token) { DrawLoop(); });
  } catch (const std::system_error&) {
    m_drawing = false;
    LogLine(kLogError, "Create DrawFrame thread error.");
    return TRAMINO_E_THREAD;
  }
  return TRAMINO_OK;
}

void CRender::StopDrawFrame() {
  {
    std::lock_guard guard(m_wakeLock);
    m_wakeUp = true;
  }
  m_wake.notify_all();
  JoinOutsideApiLock(m_drawThread);
  m_drawing = false;
}

void CRender::DrawLoop() {
  for (;;) {
    const std::int64_t t0 = NowMs();
    int duration = 0;
    bool ended = false;
    if (!DrawOneFrame(&duration, true, &ended)) {
      m_drawing = false;
      if (ended) NotifyEnd(m_lastResult);
      return;
    }
    std::int64_t elapsed = NowMs() - t0;
    if (elapsed < 2 && m_soundOut) elapsed = 5;
    const std::int64_t wait = elapsed < duration ? std::min<std::int64_t>(duration - elapsed, kMaxWaitMs) : 1;
    std::unique_lock guard(m_wakeLock);
    if (m_wake.wait_for(guard, std::chrono::milliseconds(wait), [this] { return m_wakeUp; })) {
      m_drawing = false;
      return;
    }
  }
}

bool CRender::DrawOneFrame(int* durationMs, bool advance, bool* ended) {
  ApiAwareLock guard(m_lock);
  *ended = false;
  if (m_stopped) return false;
  if (!m_clip || !m_view) {
    m_lastResult = TRAMINO_E_MISSING;
    *ended = advance;
    return false;
  }
  if (m_soundOnly) return PlayOneChunk(durationMs, advance, ended);
  IDecoder* decoder = nullptr;
  {
    std::lock_guard clipGuard(m_clip->Lock());
    decoder = m_clip->Decoder();
    // The picture on screen is let go only when the next one is wanted, so that a redraw or a
    // capture in between gets the picture on screen, not the one after it.
    if (advance && m_shownUnreleased && decoder) decoder->MarkHeld(true);
    if (advance) m_shownUnreleased = false;
  }
  // The decoder stays while this renderer shows the clip: clips are only reopened or deleted
  // after the player stopped. The read may wait for a picture; Stop makes it return.
  FrameInfo* info = nullptr;
  std::uint8_t* data = nullptr;
  int bytes = 0;
  bool finished = false;
  const int result = decoder ? decoder->ReadVideoFrame(&info, &data, &bytes, &finished) : TRAMINO_E_MISSING;
  m_lastResult = result;
  if (result != TRAMINO_OK || finished || m_stopped) {
    *ended = advance && !m_stopped;
    return false;
  }
  m_currentPtsMs = info->ptsMs;
  m_view->Draw(info->format, info->width, info->height, data, bytes);
  const int pts = info->ptsMs;
  const int duration = info->durationMs;
  if (advance) {
    m_shownUnreleased = true;
    PlaySound(pts, duration);
  }
  if (durationMs) *durationMs = duration;
  return true;
}

bool CRender::PlayOneChunk(int* durationMs, bool advance, bool* ended) {
  if (!advance) return true;  // nothing on screen to draw again
  IDecoder* decoder = m_clip->Decoder();
  FrameInfo* info = nullptr;
  std::uint8_t* chunk = nullptr;
  int bytes = 0;
  bool finished = false;
  const int result = decoder ? decoder->ReadAudioChunk(&info, &chunk, &bytes, &finished) : TRAMINO_E_MISSING;
  m_lastResult = result;
  if (result != TRAMINO_OK || finished || m_stopped) {
    // The end is the end of what is heard: the output still holds the last half second.
    if (!m_stopped && m_soundOut) m_soundOut->WaitDone();
    *ended = !m_stopped;
    return false;
  }
  m_currentPtsMs = info->ptsMs;
  const int duration = info->durationMs;
  if (m_soundOut) {
    MixTracks(info->ptsMs, chunk, bytes);
    // The write waits while the output's queue is full, which paces the thread by itself.
    m_soundOut->Write(chunk, bytes);
  }
  decoder->MarkHeld(false);
  if (durationMs) *durationMs = m_soundOut ? 0 : duration;
  return true;
}

void CRender::MixTracks(int ptsMs, std::uint8_t* chunk, int bytes) {
  for (AudioTrackReader* track : m_tracks) {
    FrameInfo trackInfo{};
    const std::uint8_t* trackData = nullptr;
    int trackBytes = 0;
    if (track->Read(m_trackOffsetMs + ptsMs, &trackInfo, &trackData, &trackBytes) && trackBytes == bytes) {
      MixInto(chunk, trackData, bytes);
    }
  }
}

void CRender::PlaySound(int ptsMs, int durationMs) {
  IDecoder* decoder = m_clip->Decoder();
  if (!decoder || !m_soundOut) return;
  bool dropped = false;
  for (;;) {
    FrameInfo* info = nullptr;
    std::uint8_t* chunk = nullptr;
    int bytes = 0;
    if (decoder->ReadAudioChunk(&info, &chunk, &bytes, nullptr) != TRAMINO_OK) break;
    if (info->ptsMs > ptsMs + durationMs) break;  // stays for the next picture
    const int lag = ptsMs - (info->ptsMs + info->durationMs);
    if (m_catchUp ? lag > kCatchUpLagMs : lag > kDropLagMs) {
      decoder->MarkHeld(false);
      dropped = true;
      continue;
    }
    m_catchUp = false;
    MixTracks(info->ptsMs, chunk, bytes);
    if (m_paused) std::memset(chunk, 0, static_cast<std::size_t>(bytes));
    m_soundOut->Write(chunk, bytes);
    decoder->MarkHeld(false);
  }
  if (dropped) m_catchUp = false;
}

void CRender::JoinNotify() {
  // The clip-end handler may restart this renderer from the notify thread itself.
  if (m_notifyThread.joinable() && m_notifyThread.get_id() == std::this_thread::get_id()) return;
  JoinOutsideApiLock(m_notifyThread);
}

void CRender::NotifyEnd(int result) {
  JoinNotify();
  try {
    m_notifyThread = platform::StartThread("render-notify", [this, result](std::stop_token) {
      if (!m_stopped && m_onEnd) m_onEnd(result, m_endUser, m_stopped);
    });
  } catch (const std::system_error&) {
    LogLine(kLogError, "create notify end thread error.");
  }
}

int CRender::Pause(bool on) {
  m_paused = on;
  if (on) {
    StopDrawFrame();
    return TRAMINO_OK;
  }
  return m_drawing ? TRAMINO_OK : StartDrawFrame();
}

int CRender::Refresh() {
  if (m_drawing) return TRAMINO_OK;
  bool ended = false;
  DrawOneFrame(nullptr, false, &ended);
  return TRAMINO_OK;
}

int CRender::SetSourceRect(int width, int height) {
  ApiAwareLock guard(m_lock);
  if (!m_view) return TRAMINO_E_NOT_STARTED;
  m_view->SetSourceRect(width, height);
  return TRAMINO_OK;
}

void CRender::SetUseGdi(bool on) {
  ApiAwareLock guard(m_lock);
  m_useGdi = on;
  if (m_view) m_view->SetUseGdi(on);
}

int CRender::GetCurrentPts(int* ms) const {
  *ms = m_currentPtsMs;
  return TRAMINO_OK;
}

int CRender::CaptureCurrentFrame(FrameInfo* outInfo, void** buffer, std::int32_t* outBytes) {
  ApiAwareLock guard(m_lock);
  if (!m_clip) return TRAMINO_E_NOT_STARTED;
  if (m_soundOnly) return TRAMINO_E_NOT_SUPPORTED;  // no picture would ever come
  IDecoder* decoder = m_clip->Decoder();
  if (!decoder) return TRAMINO_E_MISSING;
  FrameInfo* info = nullptr;
  std::uint8_t* data = nullptr;
  int bytes = 0;
  const int result = decoder->ReadVideoFrame(&info, &data, &bytes, nullptr);
  if (result != TRAMINO_OK) return result;
  if (!data || bytes <= 0) return TRAMINO_E_MISSING;
  auto* copy = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)];
  if (!copy) return TRAMINO_E_ALLOC;
  std::memcpy(copy, data, static_cast<std::size_t>(bytes));
  *outInfo = *info;
  *buffer = copy;  // handed over: released with Tramino_FreeBuf
  *outBytes = bytes;
  return TRAMINO_OK;
}

}  // namespace tramino
