#include "media/src/Exporter.h"

#include <new>

#include "media/src/ApiLock.h"

namespace tramino {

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
  std::lock_guard guard(m_callbackLock);
  m_fidx = nullptr;
  m_vsize = nullptr;
  m_mark = nullptr;
  m_taskJs = nullptr;
}

void CExporter::ForwardFIdx(void*, ::CClip* clip, std::int32_t durationMs, std::int32_t frameCount, std::int32_t ready,
                            void* self) {
  auto* exporter = static_cast<CExporter*>(self);
  ::FIdxCB callback;
  void* user;
  {
    std::lock_guard guard(exporter->m_callbackLock);
    callback = exporter->m_fidx;
    user = exporter->m_fidxUser;
  }
  if (callback) callback(exporter->Handle(), clip, durationMs, frameCount, ready, user);
}

void CExporter::ForwardVSize(void*, void* self) {
  auto* exporter = static_cast<CExporter*>(self);
  ::VSizeCB callback;
  void* user;
  {
    std::lock_guard guard(exporter->m_callbackLock);
    callback = exporter->m_vsize;
    user = exporter->m_vsizeUser;
  }
  if (callback) callback(exporter->Handle(), user);
}

void CExporter::ForwardMark(void*, std::int32_t format, std::uint8_t* pixels, std::int32_t bytes, std::int32_t width,
                            std::int32_t height, std::int32_t ptsMs, void* self) {
  auto* exporter = static_cast<CExporter*>(self);
  ::MarkCB callback;
  void* user;
  {
    std::lock_guard guard(exporter->m_callbackLock);
    callback = exporter->m_mark;
    user = exporter->m_markUser;
  }
  if (callback) callback(exporter->Handle(), format, pixels, bytes, width, height, ptsMs, user);
}

std::int32_t CExporter::ForwardTaskJs(void*, std::int32_t result, void* self, std::int32_t extra) {
  auto* exporter = static_cast<CExporter*>(self);
  ::TaskJsCB callback;
  void* user;
  {
    std::lock_guard guard(exporter->m_callbackLock);
    callback = exporter->m_taskJs;
    user = exporter->m_taskJsUser;
  }
  return callback ? callback(exporter->Handle(), result, user, extra) : 0;
}

int CExporter::RegFIdxCB(::FIdxCB callback, void* user) {
  std::lock_guard guard(m_callbackLock);
  m_fidx = callback;
  m_fidxUser = user;
  return TRAMINO_OK;
}

int CExporter::RegVSizeCB(::VSizeCB callback, void* user) {
  std::lock_guard guard(m_callbackLock);
  m_vsize = callback;
  m_vsizeUser = user;
  return TRAMINO_OK;
}

int CExporter::RegMarkCB(::MarkCB callback, void* user) {
  std::lock_guard guard(m_callbackLock);
  m_mark = callback;
  m_markUser = user;
  return TRAMINO_OK;
}

int CExporter::RegTaskJsCB(::TaskJsCB callback, void* user, std::int32_t) {
  std::lock_guard guard(m_callbackLock);
  m_taskJs = callback;
  m_taskJsUser = user;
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
