#include "media/src/write/Exporter.h"

#include <new>

#include "media/src/ApiLock.h"
#include "media/src/write/ExporterPlan.h"

namespace tramino {

OutVParam DefaultOutVParam() {
  OutVParam params{};
  params.recordAudio = 1;
  params.micDevice = -1;
  params.micVolume = -1;
  params.haloColor = 0x00FF00;
  params.haloColorLeft = 0xFF0000;
  params.haloColorRight = 0x0000FF;
  return params;
}

CExporter::CExporter() {
  ApiAwareLock guard(m_clipLock);
  try {
    m_player = std::make_unique<CPlayer>();
  } catch (const std::bad_alloc&) {
    return;  // every forwarded operation then answers 5
  }
  m_player->RegFIdxCB(&ForwardFIdx, this);
  m_player->RegVSizeCB(&ForwardVSize, this);
  m_player->RegMarkCB(&ForwardMark, this);
  m_player->RegTaskJsCB(&ForwardTaskJs, this, 0);
}

CExporter::~CExporter() {
  StopExport(1);
  {
    ApiAwareLock guard(m_clipLock);
    m_player.reset();
  }
  m_callbacks.Clear();
}

void CExporter::ForwardFIdx(void*, ::CClip* clip, std::int32_t durationMs, std::int32_t frameCount, std::int32_t ready,
                            void* self) {
  auto* exporter = static_cast<CExporter*>(self);
  exporter->m_callbacks.FIdx(exporter->Handle(), clip, durationMs, frameCount, ready);
}

void CExporter::ForwardVSize(void*, void* self) {
  auto* exporter = static_cast<CExporter*>(self);
  exporter->m_callbacks.VSize(exporter->Handle());
}

void CExporter::ForwardMark(void*, std::int32_t format, std::uint8_t* pixels, std::int32_t bytes, std::int32_t width,
                            std::int32_t height, std::int32_t ptsMs, void* self) {
  auto* exporter = static_cast<CExporter*>(self);
  exporter->m_callbacks.Mark(exporter->Handle(), format, pixels, bytes, width, height, ptsMs);
}

std::int32_t CExporter::ForwardTaskJs(void*, std::int32_t result, void* self, std::int32_t) {
  auto* exporter = static_cast<CExporter*>(self);
  return exporter->m_callbacks.TaskJs(exporter->Handle(), result);
}

int CExporter::RegFIdxCB(::FIdxCB callback, void* user) {
  m_callbacks.SetFIdx(callback, user);
  return TRAMINO_OK;
}

int CExporter::RegVSizeCB(::VSizeCB callback, void* user) {
  m_callbacks.SetVSize(callback, user);
  return TRAMINO_OK;
}

int CExporter::RegMarkCB(::MarkCB callback, void* user) {
  m_callbacks.SetMark(callback, user);
  return TRAMINO_OK;
}

int CExporter::RegTaskJsCB(::TaskJsCB callback, void* user, std::int32_t) {
  m_callbacks.SetTaskJs(callback, user, 0);
  return TRAMINO_OK;
}

int CExporter::SetOutput(const OutVParam* params, std::int32_t quality, bool stretch) {
  if (!params) return TRAMINO_E_ARGUMENT;
  ApiAwareLock guard(m_settingsLock);
  m_outParams = *params;
  m_quality = quality;
  m_stretch = stretch;
  return TRAMINO_OK;
}

int CExporter::SetOutputFile(std::int32_t containerType, const char* path) {
  ApiAwareLock guard(m_settingsLock);
  m_containerType = containerType;
  m_outputPath = path ? path : "";
  return TRAMINO_OK;
}

int CExporter::SetPlayWindow(HWND window) {
  ApiAwareLock guard(m_settingsLock);
  return m_player ? m_player->SetPlayWindow(window) : TRAMINO_E_MISSING;
}

int CExporter::GetPlayWindow(HWND* window) {
  ApiAwareLock guard(m_settingsLock);
  return m_player ? m_player->GetPlayWindow(window) : TRAMINO_E_MISSING;
}

int CExporter::SetPictureSetting(PictureSetting setting, std::int32_t value) {
  ApiAwareLock guard(m_settingsLock);
  return m_player ? m_player->SetPictureSetting(setting, value) : TRAMINO_E_MISSING;
}

int CExporter::GetPictureSetting(PictureSetting setting, std::int32_t* value) {
  ApiAwareLock guard(m_settingsLock);
  return m_player ? m_player->GetPictureSetting(setting, value) : TRAMINO_E_MISSING;
}

int CExporter::SetRotateAngle(std::int32_t degrees, COLORREF background) {
  ApiAwareLock guard(m_settingsLock);
  return m_player ? m_player->SetRotateAngle(degrees, background) : TRAMINO_E_MISSING;
}

int CExporter::GetRotateAngle(std::int32_t* degrees) {
  ApiAwareLock guard(m_settingsLock);
  return m_player ? m_player->GetRotateAngle(degrees) : TRAMINO_E_MISSING;
}

int CExporter::GetTotal(std::int32_t* ms) {
  ApiAwareLock guard(m_settingsLock);
  return m_player ? m_player->GetTotal(ms) : TRAMINO_E_MISSING;
}

int CExporter::GetPosition(std::int32_t* ms) {
  ApiAwareLock guard(m_settingsLock);
  return m_player ? m_player->GetPosition(ms) : TRAMINO_E_MISSING;
}

int CExporter::GetSizeAt(int timelineMs, std::int32_t* width, std::int32_t* height) {
  ApiAwareLock guard(m_clipLock);
  return m_player ? m_player->GetSizeAt(timelineMs, width, height) : TRAMINO_E_MISSING;
}

int CExporter::GrabFirstFrame(const void* clip, FrameInfo* info, void** buffer, std::int32_t* bytes) {
  ApiAwareLock guard(m_clipLock);
  return m_player ? m_player->GrabFirstFrame(clip, info, buffer, bytes) : TRAMINO_E_MISSING;
}

int CExporter::AddVideoClip(const char* source, bool sync, bool, int probeArg, CClip** out) {
  ApiAwareLock guard(m_clipLock);
  if (!m_player) return TRAMINO_E_MISSING;
  return m_player->AddVideoClip(source, sync, true, probeArg, out);
}

int CExporter::AddAudioClip(int trackId, const char* source, bool sync, bool, int probeArg, CClip** out) {
  ApiAwareLock guard(m_clipLock);
  if (!m_player) return TRAMINO_E_MISSING;
  return m_player->AddAudioClip(trackId, source, sync, true, probeArg, out);
}

int CExporter::DeleteVideoClip(const void* clip, bool* removed) {
  ApiAwareLock guard(m_clipLock);
  if (!m_player) return TRAMINO_E_MISSING;
  return m_player->DeleteVideoClip(clip, removed);
}

int CExporter::DeleteAudioClip(int trackId, const void* clip, bool* removed) {
  ApiAwareLock guard(m_clipLock);
  if (!m_player) return TRAMINO_E_MISSING;
  return m_player->DeleteAudioClip(trackId, clip, removed);
}

int CExporter::DeleteAllClips() {
  ApiAwareLock guard(m_clipLock);
  if (!m_player) return TRAMINO_E_MISSING;
  return m_player->DeleteAllClips();
}

bool CExporter::HoldsClip(const void* clip) {
  ApiAwareLock guard(m_clipLock);
  return m_player && m_player->HoldsClip(clip);
}

int CExporter::WithClip(const void* clip, StopFirst stop, int foreignCode, const ClipOp& op) {
  ApiAwareLock guard(m_clipLock);
  if (!m_player) return TRAMINO_E_MISSING;
  return m_player->WithClip(clip, stop, foreignCode, op);
}

int CExporter::GetMediaInfo(CClip* clip, std::int32_t* width, std::int32_t* height, std::int32_t* framePeriodMs,
                            std::int32_t* bitRate) {
  ApiAwareLock guard(m_clipLock);
  if (!m_player) return TRAMINO_E_MISSING;
  return m_player->GetMediaInfo(clip, width, height, framePeriodMs, bitRate);
}

int CExporter::GetVideoSize(const void* clip, std::int32_t* width, std::int32_t* height) {
  ApiAwareLock guard(m_clipLock);
  if (!m_player) return TRAMINO_E_MISSING;
  return m_player->GetVideoSize(clip, width, height);
}

}  // namespace tramino

namespace tramino {

std::int32_t CExporter::Sink(FrameInfo* info, const std::uint8_t* data, std::int32_t bytes,
                             std::uint8_t noTrackAudio, void* self) {
  auto* exporter = static_cast<CExporter*>(self);
  if (!exporter) return TRAMINO_E_MISSING;
  if (info && exporter->m_seams.frame) exporter->m_seams.frame(*info);
  if (exporter->m_stopRequested && exporter->m_abortOnStop) return TRAMINO_OK;  // abandoned: dropped
  CMediaWriter* writer = exporter->m_sinkWriter.load();
  if (!writer || !info) return TRAMINO_E_MISSING;
  return writer->PushFrame(*info, data, bytes,
                           noTrackAudio ? CMediaWriter::FillSilence::Yes : CMediaWriter::FillSilence::No,
                           CMediaWriter::Chroma::VU);
}

int CExporter::ReadSourceFacts(const void* clip, const OutVParam& params, SourceFacts* facts) {
  if (!NeedsSourceFacts(params)) return TRAMINO_OK;
  std::int32_t width = 0, height = 0, period = 0, bitRate = 0;
  CClip* known = nullptr;
  if (clip) {
    // A clip the player does not hold would be refused by the player's run anyway; it is
    // never read.
    const int held = m_player->WithClip(clip, StopFirst::No, TRAMINO_E_HANDLE, [&](CClip& c) {
      known = &c;
      return TRAMINO_OK;
    });
    if (held != TRAMINO_OK) return held;
  }
  const int result = m_player->GetMediaInfo(known, &width, &height, &period, &bitRate);
  if (result != TRAMINO_OK) return result;
  facts->width = width;
  facts->height = height;
  facts->framePeriodMs = period;
  facts->bitRate = bitRate;
  m_player->GetFrameRate(known, &facts->frameRateNum, &facts->frameRateDen);
  facts->audioOnly = known ? known->IsAudioOnly() : width <= 0 && height <= 0 && m_player->IsAudioOnlyTimeline();
  return TRAMINO_OK;
}

bool CExporter::TimelineHasSound(const void* clip) { return m_player->HasSound(clip); }

int CExporter::StartInnerPlayer(const void* clip) {
  int sampleFormat = 0, channels = 0, sampleRate = 0, frameSamples = 0;
  if (m_writer->GetAudioFormat(&sampleFormat, &channels, &sampleRate, &frameSamples)) {
    // The player mixes track sound into a clip's own sound as 16-bit samples, so it delivers
    // that and the writer converts each block to the encoder's format.
    m_writer->SetAudioInputFormat(TRAMINO_SAMPLE_S16);
    m_player->SetOutputAudioFormat(TRAMINO_SAMPLE_S16, channels, sampleRate, frameSamples);
  }
  m_player->SetFrameSink(&Sink, this);
  return m_player->Run(clip, false, 0, false, 1);
}

int CExporter::RunExport(const void* clip) {
  StopExport(1);
  ApiAwareLock run(m_runLock);
  ApiAwareLock clips(m_clipLock);
  int result = TRAMINO_OK;
  {
    ApiAwareLock settings(m_settingsLock);
    if (!m_player) return TRAMINO_E_NOT_STARTED;
    SourceFacts facts;
    result = ReadSourceFacts(clip, m_outParams, &facts);
    if (result == TRAMINO_OK) {
      const ExportPlan plan = PlanExport(m_outParams, facts, m_outParams.recordAudio && TimelineHasSound(clip));
      try {
        m_writer = std::make_unique<CMediaWriter>(m_stretch ? CImgConvert::Stretch::Never : CImgConvert::Stretch::Keep);
      } catch (const std::bad_alloc&) {
        result = TRAMINO_E_ALLOC;
      }
      if (result == TRAMINO_OK) {
        if (plan.minFrameIntervalMs > 0) m_writer->SetMinFrameInterval(plan.minFrameIntervalMs);
        result = m_writer->Open(m_containerType, plan.width, plan.height, AVRational{plan.rateNum, plan.rateDen}, m_quality,
                                std::filesystem::path(m_outputPath), plan.bitRate, plan.withAudio);
      }
      if (result == TRAMINO_OK) m_sinkWriter = m_writer.get();
    }
  }
  // The decoder threads deliver from the moment the inner player runs, and the sink drops
  // every frame while the stop flags are set: they are cleared first, or the start of the
  // export (all the sound of a short clip, whose sound runs ahead) is lost whenever this
  // thread is slow to go on.
  m_stopRequested = false;
  m_abortOnStop = false;
  m_running = true;
  if (result == TRAMINO_OK) result = StartInnerPlayer(clip);
  if (result == TRAMINO_OK && m_seams.started) m_seams.started();
  if (result != TRAMINO_OK) StopExport(1);
  return result;
}

int CExporter::StopExport(int abort) {
  ApiAwareLock run(m_runLock);
  m_abortOnStop = abort != 0;
  m_stopRequested = true;
  if (!m_running) return TRAMINO_OK;
  {
    ApiAwareLock clips(m_clipLock);
    if (m_player) m_player->Stop(abort);
  }
  int result = TRAMINO_OK;
  {
    ApiAwareLock settings(m_settingsLock);
    m_sinkWriter = nullptr;
    if (m_writer) {
      result = m_writer->Close(abort ? CMediaWriter::CloseMode::Abort : CMediaWriter::CloseMode::Finish);
      m_writer.reset();
    }
  }
  m_running = false;
  return result;
}

}  // namespace tramino
