#include "media/src/Exporter.h"

#include <new>

#include "media/src/ApiLock.h"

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

int CExporter::SetOutput(const OutVParam& params, std::int32_t quality, bool stretch) {
  ApiAwareLock guard(m_settingsLock);
  m_outParams = params;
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
