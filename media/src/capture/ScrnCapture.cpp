#include "media/src/capture/ScrnCapture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include "media/src/ApiLock.h"
#include "media/src/EngineLog.h"
#include "media/src/PixelFormat.h"
#include "media/src/play/EngineClock.h"
#include "platform/av/Microphones.h"
#include "platform/av/ScreenGrabber.h"
#include "platform/base/Thread.h"

namespace tramino {
namespace {

constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kRed = 0x0000FF;
constexpr int kDefaultFps = 20;
constexpr int kFirstFrameMs = 40;
constexpr std::int64_t kLongGapMs = 1000;
// A microphone that has not delivered anything by then no longer holds the pictures back.
constexpr std::int64_t kMicrophoneWaitMs = 3000;
constexpr std::int64_t kClockStartSlackMs = 500;
// Pictures grabbed and not yet encoded: half a second of them (the encoder starting up takes
// that long on a busy machine), as far as they fit in the memory set aside for them.
constexpr std::int64_t kQueuedPicturesBytes = std::int64_t{96} << 20;
constexpr int kFewestQueuedPictures = 4;
constexpr auto kClockPoll = std::chrono::milliseconds(5);
// At the end, how long the sound sources may take to deliver what was captured before it, and
// how much of it may be missing all the same (less than an encoder block).
// A source that delivers nothing for kSoundStallUs is taken as gone (an unplugged microphone
// ends the file at once); one that keeps delivering, late on a busy machine, is waited for up to
// kLastSoundWaitUs.
constexpr std::int64_t kSoundStallUs = 500000;
constexpr std::int64_t kLastSoundWaitUs = 10000000;
constexpr std::int64_t kSoundEndSlackUs = 20000;

int RoundUp16(int value) { return (value + 15) / 16 * 16; }

platform::av::ScreenGrabber::Size DesktopSize() {
  auto size = platform::av::ScreenGrabber::ScreenSize();
  return size ? *size : platform::av::ScreenGrabber::Size{};
}

}  // namespace

CScrnCapture::CScrnCapture() {
  const auto desktop = DesktopSize();
  m_params.w = desktop.width;
  m_params.h = desktop.height;
  m_params.drawCursor = 0;
  m_params.recordAudio = 1;
  m_params.micDevice = -1;
  m_params.micVolume = -1;
  m_params.haloColor = kGreen;
  m_params.haloColorLeft = kBlue;
  m_params.haloColorRight = kRed;
  m_params.outWidth = RoundUp16(desktop.width);
  m_params.outHeight = RoundUp16(desktop.height);
  m_params.fps = kDefaultFps;
  m_params.bitRate = 0;
}

CScrnCapture::~CScrnCapture() { StopCapture(); }

int CScrnCapture::SetOutput(const OutVParam* params, std::int32_t quality, bool) {
  if (!params) return TRAMINO_E_ARGUMENT;
  const OutVParam& p = *params;
  m_params.x = p.x;
  m_params.y = p.y;
  m_params.w = p.w;
  m_params.h = p.h;
  m_params.drawCursor = p.drawCursor;
  m_params.recordAudio = p.recordAudio;
  m_params.micDevice = p.micDevice;
  m_params.haloColor = p.haloColor;
  m_params.haloColorLeft = p.haloColorLeft;
  m_params.haloColorRight = p.haloColorRight;
  m_params.outWidth = p.outWidth != 0 ? p.outWidth : p.w;
  m_params.outHeight = p.outHeight != 0 ? p.outHeight : p.h;
  if (p.fps < 1 || p.fps > 60) {
    LogLine(kLogError, "Capture frame rate(%d) not range(0, 100].", p.fps);
    return TRAMINO_E_ARGUMENT;
  }
  m_params.fps = p.fps;
  m_quality = quality;
  m_params.bitRate = p.bitRate;
  m_params.micVolume = p.micVolume;
  if (p.w <= 0 || p.h <= 0) {
    const auto desktop = DesktopSize();
    m_params.x = m_params.y = 0;
    m_params.w = m_params.outWidth = desktop.width;
    m_params.h = m_params.outHeight = desktop.height;
  } else {
    LogLine(kLogDebug, "Scrn size(%dx%d).", p.w, p.h);
    m_params.w = p.w / 4 * 4;
    m_params.h = p.h / 4 * 4;
  }
  m_params.outWidth = RoundUp16(m_params.outWidth);
  m_params.outHeight = RoundUp16(m_params.outHeight);
  return TRAMINO_OK;
}

int CScrnCapture::SetOutputFile(std::int32_t containerType, const char* path) {
  if (!path) {
    m_path.clear();
    LogLine(kLogError, "SetOutputFile is  NULL .");
    return -1;
  }
  m_containerType = containerType;
  m_path = path;
  return TRAMINO_OK;
}

int CScrnCapture::SetAEffect(int effect) {
  m_audioEffect = effect;
  return TRAMINO_OK;
}

int CScrnCapture::GetAEffect(std::int32_t* effect) {
  if (!effect) return TRAMINO_E_ARGUMENT;
  *effect = m_audioEffect;
  return TRAMINO_OK;
}

int CScrnCapture::SetAudioInputs(bool microphone, bool systemSound) {
  m_recordMicrophone = microphone;
  m_recordSystemSound = systemSound;
  return TRAMINO_OK;
}

int CScrnCapture::Run(const void*, bool, int, bool, int) { return StartCapture(); }

int CScrnCapture::Pause(bool on) {
  // Between files there is nothing to resume until the next file is opened.
  if (m_grabber && !m_fileOpen) return on ? TRAMINO_OK : TRAMINO_E_NOT_STARTED;
  if (on) {
    if (m_paused) return TRAMINO_OK;
    m_pauseStartMs = NowMs();
    m_clock.Pause(SteadyUs());
    m_paused = true;
    return TRAMINO_OK;
  }
  if (m_paused && m_startTimeMs == -1) {
    // Paused before its clock ran: its time starts now.
    m_pauseStartMs = 0;
    m_paused = false;
    StartClockOnce();
    return TRAMINO_OK;
  }
  // The pause is counted before pictures flow again, so none gets the paused time.
  if (m_pauseStartMs > 0) m_pausedTotalMs += NowMs() - m_pauseStartMs;
  m_pauseStartMs = 0;
  m_clock.Resume(SteadyUs());
  m_paused = false;
  return TRAMINO_OK;
}

int CScrnCapture::Stop(int) {
  // The recording ends now: what is grabbed or heard while the queued pictures are encoded is
  // no part of it.
  if (m_fileOpen) Pause(true);
  StopCapture();
  std::lock_guard guard(m_finishLock);
  return m_failure;
}

int CScrnCapture::CloseOutputFile() {
  if (!m_fileOpen) return TRAMINO_E_NOT_STARTED;
  Pause(true);
  m_thread.request_stop();
  JoinOutsideApiLock(m_thread);
  StopEncoding();
  FinishRecording(KeepSources::Yes);
  m_fileOpen = false;
  {
    // Kept for the next file.
    std::lock_guard lock(m_pictureLock);
    for (std::unique_ptr<Picture>& picture : m_readyPictures) m_freePictures.push_back(std::move(picture));
    m_readyPictures.clear();
  }
  std::lock_guard guard(m_finishLock);
  const int code = m_failure;
  if (code == TRAMINO_OK) {
    LogLine(kLogInfo, "screen: file finished, screen and sound kept open for the next one.");
  }
  return code;
}

int CScrnCapture::OpenOutputFile(std::int32_t containerType, const char* path) {
  const std::int64_t askedUs = SteadyUs();
  if (!m_grabber || m_fileOpen) return TRAMINO_E_NOT_STARTED;
  if (const int code = SetOutputFile(containerType, path); code != TRAMINO_OK) return code;
  // Sources opened for another kind of file (another container, other sources) start afresh,
  // as at the recording's start.
  const bool withSound = WithSound();
  if (withSound != m_sourcesOpened.has_value() ||
      (m_sourcesOpened && SourcesWanted(m_sourcesOpened->sampleFormat, m_sourcesOpened->channels,
                                        m_sourcesOpened->rate, m_sourcesOpened->frameSamples) != *m_sourcesOpened)) {
    return StartCapture();
  }
  if (const int code = PrepareFile(); code != TRAMINO_OK) {
    StopCapture();
    return code;
  }
  // The writer opens first: its encoders take a moment, seconds on a busy machine. The file's
  // time starts once it takes pictures and sound, that is when this call returns, so that a
  // caller who reports the start then reports what the file holds, and nothing is made up for
  // the time before the file could take anything.
  auto writer = OpenWriter();
  int sampleFormat = -1, channels = 0, rate = 0, frameSamples = 0;
  if (writer && withSound &&
      (!(*writer)->GetAudioFormat(&sampleFormat, &channels, &rate, &frameSamples) ||
       SourcesWanted(sampleFormat, channels, rate, frameSamples) != *m_sourcesOpened)) {
    (*writer)->Close(CMediaWriter::CloseMode::Finish);
    writer = MakeError(TRAMINO_E_ARGUMENT, "the sound format changed");
  }
  if (!writer) {
    LogLine(kLogError, "the next file did not open (%d): %s", writer.error().code, writer.error().text.c_str());
    StopCapture();
    return writer.error().code;
  }
  LogLine(kLogInfo, "screen: the next file's writer opened in %lld ms.",
          static_cast<long long>((SteadyUs() - askedUs) / 1000));
  m_writer = std::move(*writer);
  if (withSound) {
    MakeSoundPath(m_sourcesOpened->sampleFormat, m_sourcesOpened->channels, m_sourcesOpened->rate,
                  m_sourcesOpened->frameSamples);
  }
  {
    std::lock_guard guard(m_finishLock);
    m_finished = false;
  }
  m_fileOpen = true;
  m_audioReady = true;
  m_videoWaiting = false;
  StartClockOnce();
  try {
    m_encodeThread = platform::StartThread("scrn-encode", [this](std::stop_token stop) { EncodeLoop(stop); });
    m_thread = platform::StartThread("scrn-capture", [this](std::stop_token stop) { CaptureLoop(stop); });
  } catch (const std::system_error& e) {
    LogLine(kLogError, "start ThreadCapture error(%d).", e.code().value());
    StopCapture();
    return TRAMINO_E_THREAD;
  }
  return TRAMINO_OK;
}

int CScrnCapture::StartCapture() {
  StopCapture();
  if (m_params.w <= 0 || m_params.h <= 0 || m_params.outWidth <= 0 || m_params.outHeight <= 0) {
    return TRAMINO_E_ARGUMENT;
  }

  // What the teacher sees: on a Wayland desktop the ScreenCast portal's pictures, never the
  // X server's, which are black there.
  auto grabber = platform::av::ScreenGrabber::Open("", platform::av::ScreenGrabber::Source::Desktop);
  if (!grabber) {
    LogLine(kLogError, "Create screen dc error(%d).", grabber.error().code);
    LogLine(kLogError, "screen: %s", grabber.error().text.c_str());
    return grabber.error().code == platform::av::ScreenGrabber::kPortalRefused ? kScreenRefused : kScreenUnavailable;
  }
  if ((*grabber)->FromPortal()) {
    LogLine(kLogInfo, "screen: the ScreenCast portal's %dx%d monitor%s", (*grabber)->Width(), (*grabber)->Height(),
            (*grabber)->PortalUsedKeptPermission() ? " (kept permission)" : "");
  }
  m_grabber = std::move(*grabber);
  switch (m_grabber->BitsPerPixel()) {
    case 32: m_frameInfo.format = kPixBgra; break;
    case 24: m_frameInfo.format = kPixRgb24; break;
    case 16: m_frameInfo.format = kPixRgb555; break;
    default:
      LogLine(kLogError, "GetDeviceCaps BITSPIXEL(%d) not support.", m_grabber->BitsPerPixel());
      StopCapture();
      return kScreenUnavailable;
  }
  m_convert565 = m_grabber->BitsPerPixel() == 16 && m_grabber->Is565();
  if (const int code = BeginFile(); code != TRAMINO_OK) {
    StopCapture();
    return code;
  }
  // The start returns once the recording's clock runs: a caller that counts the recorded time
  // from here (the enhanced mode's recorder answers its main program now) counts what the file
  // holds, not the moments the sound sources took to deliver their first sound.
  const std::int64_t waitingSince = NowMs();
  while (m_startTimeMs <= 0 && NowMs() - waitingSince < kMicrophoneWaitMs + kClockStartSlackMs) {
    {
      std::lock_guard guard(m_finishLock);
      if (m_finished) break;  // the capture failed at once
    }
    std::this_thread::sleep_for(kClockPoll);
  }
  return TRAMINO_OK;
}

int CScrnCapture::PrepareFile() {
  if (m_params.w <= 0 || m_params.h <= 0 || m_params.outWidth <= 0 || m_params.outHeight <= 0) {
    return TRAMINO_E_ARGUMENT;
  }
  m_paused = false;
  m_pauseStartMs = 0;
  m_pausedTotalMs = 0;
  m_startTimeMs = -1;
  m_lastFrameMs = -1;
  m_clock.Reset();
  m_lastSlot = -1;
  m_pictures = 0;
  m_missedSlots = 0;
  {
    std::lock_guard guard(m_finishLock);
    m_failure = 0;
  }
  m_frameInfo.frameNumber = 0;
  m_frameInfo.width = m_params.outWidth;
  m_frameInfo.height = m_params.outHeight;
  m_frameInfo.framePeriodMs = 0;

  // The captured area sits in the middle of the picture, unscaled; a picture smaller than the
  // area shows the area's middle.
  m_grabX = m_params.x;
  m_grabY = m_params.y;
  m_grabWidth = m_params.w;
  m_grabHeight = m_params.h;
  m_offsetX = (m_params.outWidth - m_params.w) / 2;
  m_offsetY = (m_params.outHeight - m_params.h) / 2;
  if (m_offsetX < 0) {
    m_grabX -= m_offsetX;
    m_grabWidth = m_params.outWidth;
    m_offsetX = 0;
  }
  if (m_offsetY < 0) {
    m_grabY -= m_offsetY;
    m_grabHeight = m_params.outHeight;
    m_offsetY = 0;
  }

  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(m_params.outWidth) * (m_grabber->BitsPerPixel() / 8);
  try {
    std::lock_guard lock(m_pictureLock);
    for (std::unique_ptr<Picture>& picture : m_readyPictures) m_freePictures.push_back(std::move(picture));
    m_readyPictures.clear();
    const std::int64_t pictureBytes = static_cast<std::int64_t>(rowBytes) * m_params.outHeight;
    const int queued = static_cast<int>(std::max<std::int64_t>(
        kFewestQueuedPictures, std::min<std::int64_t>((m_params.fps + 1) / 2, kQueuedPicturesBytes / pictureBytes)));
    // The next file of a recording whose pictures have the same shape keeps them: their borders
    // are still black, and a busy machine takes a second to clear tens of megabytes afresh.
    const PictureShape shape{rowBytes, m_params.outHeight, queued, m_offsetX, m_offsetY, m_grabWidth, m_grabHeight};
    if (m_pictureShape != shape || static_cast<int>(m_freePictures.size()) != queued) {
      m_freePictures.clear();
      m_pictureShape.reset();
      for (int i = 0; i < queued; ++i) {
        auto picture = std::make_unique<Picture>();
        picture->pixels.assign(static_cast<std::size_t>(rowBytes) * m_params.outHeight, 0);
        m_freePictures.push_back(std::move(picture));
      }
      m_pictureShape = shape;
    }
  } catch (const std::bad_alloc&) {
    return TRAMINO_E_ALLOC;
  }
  m_queueFull = 0;
  m_encodeFailed = false;
  // Stored bottom row first, as the writer reads packed pictures; drawn on from the top.
  m_view = {nullptr, -rowBytes, m_params.outWidth, m_params.outHeight, m_frameInfo.format};
  return TRAMINO_OK;
}

bool CScrnCapture::WithSound() const {
  return m_params.recordAudio != 0 && (m_recordMicrophone || m_recordSystemSound);
}

int CScrnCapture::BeginFile() {
  if (const int code = PrepareFile(); code != TRAMINO_OK) return code;

  const bool withSound = WithSound();
  auto writer = OpenWriter();
  if (!writer) return writer.error().code;
  m_writer = std::move(*writer);
  {
    std::lock_guard guard(m_finishLock);
    m_finished = false;
  }

  m_audioReady = true;
  m_videoWaiting = false;
  int sampleFormat = -1, channels = 0, rate = 0, frameSamples = 0;
  if (withSound && m_writer->GetAudioFormat(&sampleFormat, &channels, &rate, &frameSamples)) {
    MakeSoundPath(sampleFormat, channels, rate, frameSamples);
    const SourcesOpened wanted = SourcesWanted(sampleFormat, channels, rate, frameSamples);
    if (m_sourcesOpened != wanted) {
      StopSoundSources();
      if (const int code = StartSoundSources(sampleFormat, channels, rate, frameSamples); code != TRAMINO_OK) {
        StopSoundSources();
        {
          std::lock_guard sound(m_soundLock);
          m_mixer.reset();
          m_micAligner.reset();
          m_systemAligner.reset();
        }
        m_writer->Close(CMediaWriter::CloseMode::Finish);
        m_writer.reset();
        return code;
      }
      m_sourcesOpened = wanted;
      // New sources start the clock with their first sound; running ones deliver already.
      m_audioReady = false;
    }
  } else {
    StopSoundSources();
  }
  {
    std::lock_guard guard(m_finishLock);
    m_finished = false;
  }
  m_fileOpen = true;

  try {
    m_encodeThread = platform::StartThread("scrn-encode", [this](std::stop_token stop) { EncodeLoop(stop); });
    m_thread = platform::StartThread("scrn-capture", [this](std::stop_token stop) { CaptureLoop(stop); });
  } catch (const std::system_error& e) {
    LogLine(kLogError, "start ThreadCapture error(%d).", e.code().value());
    return TRAMINO_E_THREAD;
  }
  return TRAMINO_OK;
}

Result<std::unique_ptr<CMediaWriter>> CScrnCapture::OpenWriter() {
  auto writer = std::make_unique<CMediaWriter>(CImgConvert::Stretch::Keep);
  if (const int code = writer->Open(m_containerType, m_params.outWidth, m_params.outHeight, m_params.fps, m_quality,
                                    m_path, m_params.bitRate, WithSound());
      code != TRAMINO_OK) {
    return MakeError(code, "the writer did not open");
  }
  writer->SetAudioPtsFromSamples(true);
  // A recorder that is killed (crash, power cut of the session) must leave what it recorded.
  writer->SetFlushEachPacket(true);
  return writer;
}

CScrnCapture::SourcesOpened CScrnCapture::SourcesWanted(int sampleFormat, int channels, int rate,
                                                        int frameSamples) const {
  return {m_containerType,    sampleFormat,  channels,           rate,
          frameSamples,       m_params.micDevice, m_params.micVolume, m_audioEffect,
          m_recordMicrophone, m_recordSystemSound};
}

void CScrnCapture::MakeSoundPath(int sampleFormat, int channels, int rate, int frameSamples) {
  std::lock_guard sound(m_soundLock);
  m_audioRate = rate;
  m_audioFrameSamples = frameSamples;
  m_audioSamples = 0;
  m_soundInfo = {};
  m_soundInfo.format = kFormatSound;
  m_soundInfo.sampleFormat = sampleFormat;
  m_soundInfo.channels = channels;
  m_soundInfo.sampleRate = rate;
  m_soundInfo.durationMs = frameSamples > 0 ? frameSamples * 1000 / std::max(rate, 1) : 0;
  SoundAligner::Output toWriter = [this](const std::uint8_t* data, int bytes) { WriteSound(data, bytes); };
  SoundAligner::Output toMicrophone = toWriter;
  SoundAligner::Output toSystemSound = toWriter;
  m_mixer.reset();
  if (m_recordMicrophone && m_recordSystemSound) {
    // The sources deliver in bursts of their own: up to about two seconds of one waits for
    // the other. Both arrive placed on the clock from the recording's start, so the mixer's
    // n-th block of each is the same moment.
    const int lagBlocks = frameSamples > 0 ? std::max(2 * rate / frameSamples, 4) : 64;
    m_mixer = std::make_unique<SoundMixer>(sampleFormat, lagBlocks, toWriter);
    toMicrophone = [this](const std::uint8_t* data, int bytes) {
      m_mixer->Push(SoundMixer::kMicrophone, data, bytes);
    };
    toSystemSound = [this](const std::uint8_t* data, int bytes) {
      m_mixer->Push(SoundMixer::kSystemSound, data, bytes);
    };
  }
  m_micAligner = std::make_unique<SoundAligner>(m_clock, sampleFormat, channels, rate, frameSamples, toMicrophone);
  m_systemAligner =
      std::make_unique<SoundAligner>(m_clock, sampleFormat, channels, rate, frameSamples, toSystemSound);
}

int CScrnCapture::StartSoundSources(int sampleFormat, int channels, int rate, int frameSamples) {
  const int deviceFormat =
      av_get_bytes_per_sample(ToAvSampleFormat(sampleFormat)) == 1 ? TRAMINO_SAMPLE_U8 : TRAMINO_SAMPLE_S16;
  if (m_recordSystemSound) {
    auto monitor = platform::av::DefaultSinkMonitor();
    if (!monitor) {
      LogLine(kLogError, "system sound: %s", monitor.error().text.c_str());
      return kMicNotOpened;
    }
    m_systemIn = std::make_unique<CSoundIn>();
    m_systemIn->SetSourceName(*monitor);
    m_systemIn->SetTargetFormat(sampleFormat, channels, rate, frameSamples);
    m_systemIn->SetBlockCallback(&CScrnCapture::OnSystemSoundBlock, this);
    if (const int code = m_systemIn->StartMic(-1, channels, rate, deviceFormat, -1); code != TRAMINO_OK) return code;
  }
  if (!m_recordMicrophone) return TRAMINO_OK;
  m_soundIn = std::make_unique<CSoundIn>();
  m_soundIn->SetTargetFormat(sampleFormat, channels, rate, frameSamples);
  m_soundIn->SetAudioEffect(m_audioEffect);
  m_soundIn->SetBlockCallback(&CScrnCapture::OnAudioBlock, this);
  int code = m_soundIn->StartMic(m_params.micDevice, channels, rate, deviceFormat, m_params.micVolume);
  if (code != TRAMINO_OK) {
    int ownChannels = 0, ownRate = 0, ownFormat = 0;
    if (!CSoundIn::GetWaveFmt(m_params.micDevice, &ownChannels, &ownRate, &ownFormat)) return kMicNotStarted;
    code = m_soundIn->StartMic(m_params.micDevice, ownChannels, ownRate, ownFormat, m_params.micVolume);
  }
  return code;
}

void CScrnCapture::StopCapture() {
  m_thread.request_stop();
  JoinOutsideApiLock(m_thread);
  StopEncoding();
  FinishRecording();
  StopSoundSources();
  m_fileOpen = false;
  m_grabber.reset();
  std::lock_guard lock(m_pictureLock);
  m_readyPictures.clear();
  m_freePictures.clear();
  m_pictureShape.reset();
}

void CScrnCapture::StopEncoding() {
  // The encoding thread writes what was grabbed before it ends.
  m_encodeThread.request_stop();
  m_pictureReady.notify_all();
  JoinOutsideApiLock(m_encodeThread);
}

void CScrnCapture::EncodeLoop(std::stop_token stop) {
  // The last picture written stays here until the next one comes: at the end it also shows in
  // the frames up to the end that no grab reached (the encoder behind on a busy machine).
  std::unique_ptr<Picture> last;
  auto giveBack = [this](std::unique_ptr<Picture>& picture) {
    if (!picture) return;
    std::lock_guard lock(m_pictureLock);
    m_freePictures.push_back(std::move(picture));
  };
  auto push = [this](const Picture& picture, std::int64_t slot) {
    FrameInfo info = picture.info;
    info.ptsMs = static_cast<int>(std::llround(static_cast<double>(slot) * 1000.0 / m_params.fps));
    info.durationMs = 1000 / m_params.fps;
    return m_writer->PushFrame(info, picture.pixels.data(), static_cast<int>(picture.pixels.size()),
                               CMediaWriter::FillSilence::No, CMediaWriter::Chroma::UV);
  };
  auto slotOf = [this](const Picture& picture) { return std::llround(picture.info.ptsMs * m_params.fps / 1000.0); };
  for (;;) {
    std::unique_ptr<Picture> picture;
    {
      std::unique_lock lock(m_pictureLock);
      m_pictureReady.wait_for(lock, kClockPoll, [this] { return !m_readyPictures.empty(); });
      if (m_readyPictures.empty() && !stop.stop_requested()) continue;
      if (!m_readyPictures.empty()) {
        picture = std::move(m_readyPictures.front());
        m_readyPictures.pop_front();
      }
    }
    if (!picture) {
      // The end: the last picture holds to the frame on show at the end of the recording.
      if (last) {
        if (const std::optional<std::int64_t> endUs = m_clock.RecordedUs(SteadyUs())) {
          const auto endSlot = static_cast<std::int64_t>(std::floor(static_cast<double>(*endUs) * m_params.fps / 1e6));
          if (endSlot - 1 > slotOf(*last)) push(*last, endSlot - 1);
        }
      }
      giveBack(last);
      return;
    }
    int code = TRAMINO_OK;
    const std::int64_t slot = slotOf(*picture);
    for (std::int64_t fill = picture->fillFromSlot; fill < slot && code == TRAMINO_OK; ++fill) {
      code = push(*picture, fill);
    }
    if (code == TRAMINO_OK) {
      code = m_writer->PushFrame(picture->info, picture->pixels.data(), static_cast<int>(picture->pixels.size()),
                                 CMediaWriter::FillSilence::No, CMediaWriter::Chroma::UV);
    }
    if (code == TRAMINO_OK && !last) {
      // How far the encoder is behind the recording when it begins.
      const std::optional<std::int64_t> nowUs = m_clock.RecordedUs(SteadyUs());
      LogLine(kLogInfo, "screen: first picture written (at %d ms of the file) at %lld ms of the recording.",
              picture->info.ptsMs, static_cast<long long>(nowUs.value_or(-1000) / 1000));
    }
    giveBack(last);
    last = std::move(picture);
    if (code != TRAMINO_OK) {
      giveBack(last);
      {
        std::lock_guard guard(m_finishLock);
        m_failure = code;
      }
      m_encodeFailed = true;
      // What was recorded so far is kept in a finished file; the grabbing stops on the flag.
      FinishRecording();
      return;
    }
  }
}

void CScrnCapture::StopSoundSources() {
  // Their threads are gone before the objects they call back go.
  if (m_soundIn) m_soundIn->StopMic();
  if (m_systemIn) m_systemIn->StopMic();
  m_soundIn.reset();
  m_systemIn.reset();
  m_sourcesOpened.reset();
}

void CScrnCapture::WaitForLastSound(std::int64_t endUs) {
  // Sound reaches the recorder a little after it was captured, later still on a busy machine:
  // the sources run on until they have delivered what was captured up to the end, as long as
  // they make progress.
  auto placedUs = [&](const std::unique_ptr<CSoundIn>& source, const std::unique_ptr<SoundAligner>& aligner) {
    return source && aligner ? aligner->PlacedUs() : endUs;
  };
  const std::int64_t giveUpAt = SteadyUs() + kLastSoundWaitUs;
  std::int64_t lastProgressUs = SteadyUs();
  std::int64_t placed = -1;
  while (true) {
    std::int64_t behind;
    {
      std::lock_guard sound(m_soundLock);
      behind = std::min(placedUs(m_soundIn, m_micAligner), placedUs(m_systemIn, m_systemAligner));
    }
    const std::int64_t now = SteadyUs();
    if (behind + kSoundEndSlackUs >= endUs || now >= giveUpAt) return;
    if (behind != placed) {
      placed = behind;
      lastProgressUs = now;
    } else if (now - lastProgressUs >= kSoundStallUs) {
      LogLine(kLogError, "sound stopped %lld ms before the end; the file ends without it.",
              static_cast<long long>((endUs - behind) / 1000));
      return;
    }
    std::this_thread::sleep_for(kClockPoll);
  }
}

int CScrnCapture::FinishRecording(KeepSources keep) {
  std::lock_guard guard(m_finishLock);
  if (m_finished) return TRAMINO_OK;
  m_finished = true;
  // Nothing after the end belongs to the file: a pause that runs on (a stop pauses first)
  // ends it where it began.
  if (const std::optional<std::int64_t> endUs = m_clock.RecordedUs(SteadyUs())) {
    m_clock.Pause(SteadyUs());
    WaitForLastSound(*endUs);
  }
  // The sound sources push into the writer: they stop first, or (kept for the next file) their
  // blocks are dropped from here on.
  if (keep == KeepSources::No) StopSoundSources();
  {
    std::lock_guard sound(m_soundLock);
    // What a source placed last and what one recorded while it waited for the other is kept.
    if (m_writer) {
      if (m_micAligner) m_micAligner->Flush();
      if (m_systemAligner) m_systemAligner->Flush();
      if (m_mixer) m_mixer->Flush();
    }
    if (m_micAligner && m_micAligner->Placed() > 0) {
      LogLine(kLogInfo, "microphone: %lld samples placed, %lld made up as silence (%lld before its first sound), %lld left out.",
              static_cast<long long>(m_micAligner->Placed()), static_cast<long long>(m_micAligner->SilenceAdded()),
              static_cast<long long>(m_micAligner->SilenceBeforeFirstSound()),
              static_cast<long long>(m_micAligner->Dropped()));
    }
    if (m_systemAligner && m_systemAligner->Placed() > 0) {
      LogLine(kLogInfo, "system sound: %lld samples placed, %lld made up as silence (%lld before its first sound), %lld left out.",
              static_cast<long long>(m_systemAligner->Placed()),
              static_cast<long long>(m_systemAligner->SilenceAdded()),
              static_cast<long long>(m_systemAligner->SilenceBeforeFirstSound()),
              static_cast<long long>(m_systemAligner->Dropped()));
    }
    m_mixer.reset();
    m_micAligner.reset();
    m_systemAligner.reset();
  }
  if (m_pictures > 0) {
    LogLine(kLogInfo,
            "screen: %lld pictures written, %lld frames without a picture of their own (%lld grabs skipped while "
            "the encoder was behind).",
            static_cast<long long>(m_pictures), static_cast<long long>(m_missedSlots),
            static_cast<long long>(m_queueFull.load()));
  }
  int code = TRAMINO_OK;
  if (m_writer) code = m_writer->Close(CMediaWriter::CloseMode::Finish);
  m_writer.reset();
  if (m_failure == TRAMINO_OK) m_failure = code;
  return code;
}

bool CScrnCapture::StartClockOnce(std::optional<std::int64_t> atUs) {
  const std::int64_t now = std::max<std::int64_t>(NowMs(), 1);
  std::int64_t unset = -1;
  if (!m_startTimeMs.compare_exchange_strong(unset, now)) return false;
  // A picture shows what the screen had at some moment of the frame before its grab; the
  // recording starts half a frame before the first grab, so that each picture lands in the
  // middle of that frame and the sound of a change on the screen is at most half a frame away.
  m_clock.Start(atUs.value_or(SteadyUs()) - 500000 / m_params.fps);
  if (m_soundIn) m_soundIn->SetStartMs(now);
  if (m_systemIn) m_systemIn->SetStartMs(now);
  return true;
}

bool CScrnCapture::WaitForClock(std::stop_token stop) {
  std::int64_t waitingSince = NowMs();
  while (m_startTimeMs <= 0) {
    if (stop.stop_requested()) return false;
    m_videoWaiting = true;
    if (m_paused) {
      // Paused before the clock ran: it starts when the recording is resumed.
      waitingSince = NowMs();
      std::this_thread::sleep_for(kClockPoll);
    } else if (m_audioReady && m_startTimeMs == -1) {
      StartClockOnce();
    } else if (NowMs() - waitingSince > kMicrophoneWaitMs) {
      LogLine(kLogError, "the microphone delivered nothing for %lld ms; recording starts without waiting for it.",
              static_cast<long long>(kMicrophoneWaitMs));
      StartClockOnce();
    } else {
      std::this_thread::sleep_for(kClockPoll);
    }
  }
  return true;
}

void CScrnCapture::CaptureLoop(std::stop_token stop) {
  if (!WaitForClock(stop)) return;
  // Grabs are due in the middle of each output frame of the recording's timeline, also after
  // a pause, so that a grab that comes a little early or late still lands in its own frame.
  // A grab that is late (a slow grab, a busy machine) is taken at once; the frames it skipped
  // show the picture before, and no burst of pictures catches up.
  const double frameUs = 1000000.0 / m_params.fps;
  constexpr std::int64_t kLongestNapUs = 5000;  // pauses and stops are seen within it
  while (!stop.stop_requested() && !m_encodeFailed) {
    if (m_paused) {
      std::this_thread::sleep_for(kClockPoll);
      continue;
    }
    if (m_lastSlot >= 0) {
      const auto next = static_cast<std::int64_t>((static_cast<double>(m_lastSlot) + 1.5) * frameUs);
      const std::optional<std::int64_t> due = m_clock.SteadyUsAt(next);
      if (!due) continue;  // a pause began
      const std::int64_t early = *due - SteadyUs();
      if (early > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(std::min(early, kLongestNapUs)));
        continue;
      }
    }
    if (const int code = CaptureFrame(); code != TRAMINO_OK) {
      {
        std::lock_guard guard(m_finishLock);
        m_failure = code;
      }
      // What was recorded so far is kept in a finished file.
      StopEncoding();
      FinishRecording();
      return;
    }
  }
}

int CScrnCapture::CaptureFrame() {
  // The picture is dated when the grab begins: what it shows was on the screen then.
  const std::int64_t grabbedUs = SteadyUs();
  const std::int64_t nowMs = NowMs();
  std::unique_ptr<Picture> picture;
  {
    std::lock_guard lock(m_pictureLock);
    if (!m_freePictures.empty()) {
      picture = std::move(m_freePictures.back());
      m_freePictures.pop_back();
    }
  }
  if (!picture) {
    // Every picture still waits for the encoder: this frame shows the one before, and the
    // next grab is due in the next frame.
    ++m_queueFull;
    if (const std::optional<std::int64_t> timelineUs = m_clock.TimelineUs(grabbedUs)) {
      const auto slot = static_cast<std::int64_t>(std::floor(static_cast<double>(*timelineUs) * m_params.fps / 1e6));
      if (slot > m_lastSlot) {
        if (m_lastSlot >= 0) m_missedSlots += slot - m_lastSlot;
        m_lastSlot = slot;
      }
    }
    return TRAMINO_OK;
  }
  // Back to the free ones unless it goes on to the encoder.
  struct GiveBack {
    CScrnCapture& self;
    std::unique_ptr<Picture>& picture;
    ~GiveBack() {
      if (!picture) return;
      std::lock_guard lock(self.m_pictureLock);
      self.m_freePictures.push_back(std::move(picture));
    }
  } giveBack{*this, picture};
  PictureView view = m_view;
  view.top = picture->pixels.data() + (m_params.outHeight - 1) * -m_view.stride;
  const int bytesPerPixel = m_grabber->BitsPerPixel() / 8;
  std::uint8_t* area = view.top + m_offsetY * view.stride + static_cast<std::ptrdiff_t>(m_offsetX) * bytesPerPixel;
  if (auto grabbed = m_grabber->Grab(m_grabX, m_grabY, m_grabWidth, m_grabHeight, area, view.stride); !grabbed) {
    LogLine(kLogError, "StretchBlt error(%d) of scrn.", grabbed.error().code);
    LogLine(kLogError, "screen: %s", grabbed.error().text.c_str());
    return kScreenUnavailable;
  }
  if (m_convert565) ConvertTo555(area, view.stride);

  // Read every frame, so that button events never pile up on the connection.
  const platform::av::ScreenGrabber::Buttons buttons = m_grabber->PointerButtons();
  if (m_params.drawCursor) {
    const platform::av::ScreenGrabber::Cursor& cursor = m_grabber->ReadCursor();
    CursorPlacement placement;
    placement.hotX = cursor.x - m_grabX + m_offsetX;
    placement.hotY = cursor.y - m_grabY + m_offsetY;
    placement.halo = HaloColour(m_params, buttons.left, buttons.right);
    placement.clipLeft = m_offsetX;
    placement.clipTop = m_offsetY;
    placement.clipRight = m_offsetX + m_grabWidth;
    placement.clipBottom = m_offsetY + m_grabHeight;
    DrawCursor(view, cursor, placement);
  }

  // A pause that began while grabbing: the picture belongs to it.
  const std::optional<std::int64_t> timelineUs = m_clock.TimelineUs(grabbedUs);
  if (!timelineUs) return TRAMINO_OK;
  // Each picture goes to the output frame that is on show when it was grabbed, so that it
  // sits within one frame of the sound of that moment; one that wavered into the frame of
  // the one before takes the next frame rather than being thrown away by the writer.
  const double frameUs = 1000000.0 / m_params.fps;
  std::int64_t slot = static_cast<std::int64_t>(std::floor(static_cast<double>(*timelineUs) / frameUs));
  if (slot <= m_lastSlot) slot = m_lastSlot + 1;
  if (m_lastSlot >= 0 && slot > m_lastSlot + 1) m_missedSlots += slot - m_lastSlot - 1;
  // The writer starts each stream at its first input, and the sound starts at the file's 0:
  // a first grab that came late (a file started while the grab thread was still starting, a
  // busy machine) also fills the frames before it, so that every picture keeps its place
  // beside the sound and the pictures run without a gap from the start.
  picture->fillFromSlot = m_lastSlot < 0 ? 0 : slot;
  m_lastSlot = slot;
  ++m_pictures;
  const std::int64_t pts = std::llround(static_cast<double>(slot) * 1000.0 / m_params.fps);
  const std::int64_t gap = nowMs - m_lastFrameMs;
  m_frameInfo.durationMs = m_lastFrameMs < 0 || gap > kLongGapMs ? kFirstFrameMs : static_cast<int>(gap);
  m_lastFrameMs = nowMs;
  m_frameInfo.ptsMs = static_cast<int>(pts);
  picture->info = m_frameInfo;
  {
    std::lock_guard lock(m_pictureLock);
    m_readyPictures.push_back(std::move(picture));
  }
  m_pictureReady.notify_one();
  return TRAMINO_OK;
}

void CScrnCapture::ConvertTo555(std::uint8_t* area, std::ptrdiff_t stride) {
  for (int row = 0; row < m_grabHeight; ++row) {
    std::uint8_t* p = area + row * stride;
    for (int col = 0; col < m_grabWidth; ++col, p += 2) {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      v = static_cast<std::uint16_t>((v & 0xF800) >> 1 | (v & 0x07C0) >> 1 | (v & 0x001F));
      std::memcpy(p, &v, 2);
    }
  }
}

bool CScrnCapture::TakesSound() {
  if (m_startTimeMs <= 0) {
    m_audioReady = true;
    if (m_videoWaiting && m_startTimeMs == -1 && !m_paused) StartClockOnce();
    // The block may still reach past the start that was just set.
  }
  return m_startTimeMs > 0;
}

void CScrnCapture::OnAudioBlock(FrameInfo*, const std::uint8_t* data, int bytes, void* user) {
  auto* self = static_cast<CScrnCapture*>(user);
  std::lock_guard sound(self->m_soundLock);
  if (!self->m_micAligner || !self->TakesSound()) return;
  self->PlaceSound(*self->m_micAligner, *self->m_soundIn, data, bytes);
}

void CScrnCapture::OnSystemSoundBlock(FrameInfo*, const std::uint8_t* data, int bytes, void* user) {
  auto* self = static_cast<CScrnCapture*>(user);
  std::lock_guard sound(self->m_soundLock);
  if (!self->m_systemAligner || !self->TakesSound()) return;
  self->PlaceSound(*self->m_systemAligner, *self->m_systemIn, data, bytes);
}

void CScrnCapture::PlaceSound(SoundAligner& aligner, const CSoundIn& source, const std::uint8_t* data, int bytes) {
  // Blocks are one encoder frame in the writer's format, planes one after another.
  const int frameBytes = av_samples_get_buffer_size(nullptr, m_soundInfo.channels, std::max(m_audioFrameSamples, 1),
                                                    ToAvSampleFormat(m_soundInfo.sampleFormat), 1);
  if (frameBytes <= 0 || m_audioFrameSamples <= 0) return;
  const int samples = static_cast<int>(static_cast<std::int64_t>(bytes) * m_audioFrameSamples / frameBytes);
  aligner.Push(data, samples, source.BlockCapturedUs());
}

void CScrnCapture::WriteSound(const std::uint8_t* data, int bytes) {
  // Sound runs on its own sample count, which a pause stops like the pictures' clock; the
  // blocks' times follow it so that the writer interleaves both streams by the same time.
  FrameInfo block = m_soundInfo;
  block.ptsMs = static_cast<int>(m_audioSamples * 1000 / std::max(m_audioRate, 1));
  if (m_audioSamples == 0) {
    const std::optional<std::int64_t> nowUs = m_clock.RecordedUs(SteadyUs());
    LogLine(kLogInfo, "sound: first block written at %lld ms of the recording.",
            static_cast<long long>(nowUs.value_or(-1000) / 1000));
  }
  m_audioSamples += m_audioFrameSamples;
  if (!m_writer) return;
  m_writer->PushFrame(block, data, bytes, CMediaWriter::FillSilence::No, CMediaWriter::Chroma::VU);
}

}  // namespace tramino
