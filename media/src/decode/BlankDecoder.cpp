#include "media/src/decode/BlankDecoder.h"

#include <chrono>
#include <cstring>
#include <system_error>

#include "media/Tramino.h"
#include "media/src/ApiLock.h"
#include "media/src/ImgConvert.h"
#include "media/src/PictureRegistry.h"
#include "media/src/PixelFormat.h"
#include "media/src/decode/BlankSourceText.h"
#include "platform/base/Thread.h"

namespace tramino {
namespace {

constexpr int kFramePeriodMs = 40;
constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr std::uint8_t kGreyLuma = 68;
constexpr std::uint8_t kGreyChroma = 128;

// Draws the registered picture into the still picture (Y, V, U), letterboxed to its aspect
// ratio. False leaves the grey picture.
bool DrawPicture(const RegisteredPicture& registered, MediaInfo& info) {
  // The registry keeps packed rows only.
  if (static_cast<std::int64_t>(registered.pixels.size()) !=
      PictureBytes(registered.format, registered.width, registered.height)) {
    return false;
  }
  const std::uint8_t* pixels = registered.pixels.data();
  CImgConvert converter;
  std::uint8_t* out = info.picture.data();
  int bytes = 0;
  bool letterbox = true;  // a picture of another shape gets black bars, never stretched
  return converter.Convert(registered.format, registered.width, registered.height, pixels, kPixYuv420, &out, &bytes,
                           true, true, info.width, info.height, &letterbox) == TRAMINO_OK;
}

}  // namespace

int ProbeBlank(CSource& source, MediaInfo& info, bool* needIndex) {
  *needIndex = false;
  if (source.GetKind() != SourceKind::Blank) return TRAMINO_E_UNRECOGNISED;
  if (source.GetText().empty()) return TRAMINO_E_MISSING;
  const std::optional<BlankSourceSpec> blank = ParseBlankSource(source.GetText());
  if (!blank) return TRAMINO_E_UNRECOGNISED;
  std::shared_ptr<const RegisteredPicture> registered;
  if (blank->pictureId > 0) registered = PictureRegistry::Get().Find(blank->pictureId);
  int width = blank->width;
  int height = blank->height;
  // A side of -1 (or none) takes the picture's own size; 4:2:0 pictures have even sides.
  if (width <= 0 && registered) width = registered->width;
  if (height <= 0 && registered) height = registered->height;
  if (width <= 0 || height <= 0) return TRAMINO_E_UNRECOGNISED;
  width += width & 1;
  height += height & 1;

  info.Reset();
  const std::size_t luma = static_cast<std::size_t>(width) * height;
  try {
    info.picture.assign(luma * 3 / 2, kGreyChroma);
  } catch (const std::bad_alloc&) {
    return TRAMINO_E_ALLOC;
  }
  std::memset(info.picture.data(), kGreyLuma, luma);
  info.width = width;
  info.height = height;
  if (registered && !DrawPicture(*registered, info)) {
    std::memset(info.picture.data(), kGreyLuma, luma);
    std::memset(info.picture.data() + luma, kGreyChroma, luma / 2);
  }
  info.kind = SourceKind::Blank;
  info.seekFlags = MediaInfo::kCanSeek | MediaInfo::kHasPictures;
  info.pixelFormat = kPixYuv420;
  info.framePeriodMs = kFramePeriodMs;
  info.audioOnly = false;
  info.durationMs = blank->durationMs;
  info.frameCount = blank->durationMs / kFramePeriodMs;
  info.audioMarker = kFormatSound;
  info.sampleFormat = TRAMINO_SAMPLE_S16;
  info.channels = kChannels;
  info.sampleRate = kSampleRate;
  info.bitsPerSample = 32;
  for (int t = 0; t < blank->durationMs; t += 1000) info.AppendIndex(IndexEntry{t / kFramePeriodMs, t, 0, 0});
  return TRAMINO_OK;
}

CBlankDecoder::~CBlankDecoder() { Stop(1); }

int CBlankDecoder::Start() {
  if (!m_mediaInfo) return TRAMINO_E_NOT_STARTED;
  const MediaInfo& info = *m_mediaInfo;
  if (info.picture.empty() ||
      info.picture.size() != static_cast<std::size_t>(PictureBytes(kPixYuv420, info.width, info.height))) {
    return TRAMINO_E_MISSING;
  }
  m_positionMs = m_startPosMs < 0 ? 0 : m_startPosMs;
  m_stopFlag = false;
  try {
    m_thread = platform::StartThread("blank-gen", [this](std::stop_token) { Generate(); });
  } catch (const std::system_error&) {
    m_stopFlag = true;
    return TRAMINO_E_THREAD;
  }
  return TRAMINO_OK;
}

void CBlankDecoder::Stop(int) {
  m_stopFlag = true;
  JoinOutsideApiLock(m_thread);
}

void CBlankDecoder::Generate() {
  const MediaInfo& info = *m_mediaInfo;
  const int period = info.framePeriodMs > 0 ? info.framePeriodMs : kFramePeriodMs;
  std::vector<std::uint8_t> silence(static_cast<std::size_t>(kChannels) * (kSampleRate * period / 1000) * 2, 0);
  int position = m_positionMs;
  do {
    m_picture.assign(info.picture.begin(), info.picture.end());
    m_lastResult = DeliverVideo(m_picture.data(), static_cast<int>(m_picture.size()), info.width, info.height,
                                position, period, position / period, false, 1);
    DeliverAudio(silence.data(), static_cast<int>(silence.size()), position, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (m_lastResult != TRAMINO_OK) {
      // Reaching the clip's cut end is its normal end.
      if (m_lastResult == TRAMINO_E_ARGUMENT && PastCutEnd(position)) m_lastResult = 0;
      break;
    }
    position += period;
    m_positionMs = position;
  } while (position < info.durationMs && !m_stopFlag);
  NotifyEnd();
}

}  // namespace tramino
