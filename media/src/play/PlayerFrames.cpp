// CPlayer: what happens to every decoded frame of the clip being played, on the renderer's
// drawing thread (render mode) or the decoder's threads (frame sink).
#include <new>

#include "media/src/PixelFormat.h"
#include "media/src/decode/AudioTrackReader.h"
#include "media/src/play/Player.h"
#include "media/src/play/Render.h"

namespace tramino {

int CPlayer::OnFrame(FrameInfo* info, std::uint8_t** data, std::int32_t* bytes, void* user, std::uint8_t audioOnly) {
  if (!user) return TRAMINO_OK;
  try {
    return static_cast<CPlayer*>(user)->ProcessFrame(info, data, bytes, audioOnly != 0);
  } catch (const std::bad_alloc&) {
    return TRAMINO_E_ALLOC;
  }
}

int CPlayer::ProcessFrame(FrameInfo* info, std::uint8_t** data, std::int32_t* bytes, bool audioOnly) {
  const FrameSink sink = m_sink;
  void* const sinkUser = m_sinkUser;
  if (data && !*data && bytes && *bytes > 0) {
    if (info && sink) sink(info, nullptr, *bytes, 0, sinkUser);
    return TRAMINO_OK;
  }
  if (!info || !data || !*data || !bytes || *bytes <= 0) return TRAMINO_E_MISSING;
  if (info->format == kFormatSound) return ProcessSound(info, *data, *bytes, audioOnly);

  const int offset = m_timeOffsetMs;
  info->ptsMs += offset;
  std::uint8_t* picture = *data;
  int size = *bytes;
  m_pipeline.Transform(*info, picture, size);
  if (info->width != m_shownWidth || info->height != m_shownHeight) {
    if (CRender* renderer = m_activeRenderer) renderer->SetSourceRect(info->width, info->height);
    ReportSize(info->width, info->height);
  }
  const bool render = m_frameRenderMode;
  const int result = m_pipeline.Finish(
      *info, picture, size, render, [this](int format, std::uint8_t* pixels, int n, int w, int h, int pts) {
        m_callbacks.Mark(Handle(), format, pixels, n, w, h, pts);
      });
  if (result != TRAMINO_OK) return result;

  if (sink) {
    std::uint8_t noTrackAudio = 0;
    if (!m_ownAudio) {
      for (const auto& reader : m_trackReaders) {
        noTrackAudio = 1;
        FrameInfo block{};
        const std::uint8_t* blockData = nullptr;
        int blockBytes = 0;
        while (reader->Read(info->ptsMs, &block, &blockData, &blockBytes)) {
          sink(&block, blockData, blockBytes, 0, sinkUser);
          noTrackAudio = 0;
          if (info->ptsMs + info->durationMs <= block.ptsMs) break;
        }
      }
    }
    if (const int sunk = sink(info, picture, size, noTrackAudio, sinkUser); sunk != TRAMINO_OK) return sunk;
  }
  m_positionMs = info->ptsMs;
  if (render) info->ptsMs -= offset;
  *data = picture;
  *bytes = size;
  return TRAMINO_OK;
}

int CPlayer::ProcessSound(FrameInfo* info, std::uint8_t* data, std::int32_t bytes, bool audioOnly) {
  info->ptsMs += m_timeOffsetMs;
  if (audioOnly) {
    // Rendered sound carries no stamp ahead the way pictures do; it gets the same lead, so
    // that the position is the sound handed to the output rather than 300 ms before it.
    m_positionMs = m_frameRenderMode ? info->ptsMs + kRenderDelayMs : info->ptsMs;
  } else {
    for (const auto& reader : m_trackReaders) {
      FrameInfo block{};
      const std::uint8_t* blockData = nullptr;
      int blockBytes = 0;
      if (reader->Read(info->ptsMs, &block, &blockData, &blockBytes) && blockBytes == bytes) {
        MixInto(data, blockData, bytes);
      }
    }
  }
  if (const FrameSink sink = m_sink) sink(info, data, bytes, 0, m_sinkUser);
  return TRAMINO_OK;
}

}  // namespace tramino
