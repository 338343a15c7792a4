#include "media/src/InstanceCallbacks.h"

namespace tramino {

void InstanceCallbacks::SetFIdx(::FIdxCB callback, void* user) {
  std::lock_guard guard(m_lock);
  m_fidx = callback;
  m_fidxUser = user;
}

void InstanceCallbacks::SetVSize(::VSizeCB callback, void* user) {
  std::lock_guard guard(m_lock);
  m_vsize = callback;
  m_vsizeUser = user;
}

void InstanceCallbacks::SetMark(::MarkCB callback, void* user) {
  std::lock_guard guard(m_lock);
  m_mark = callback;
  m_markUser = user;
}

void InstanceCallbacks::SetTaskJs(::TaskJsCB callback, void* user, std::int32_t extra) {
  std::lock_guard guard(m_lock);
  m_taskJs = callback;
  m_taskJsUser = user;
  m_taskJsExtra = extra;
}

void InstanceCallbacks::Clear() {
  std::lock_guard guard(m_lock);
  m_fidx = nullptr;
  m_vsize = nullptr;
  m_mark = nullptr;
  m_taskJs = nullptr;
}

void InstanceCallbacks::FIdx(void* handle, ::CClip* clip, std::int32_t durationMs, std::int32_t frameCount,
                             std::int32_t ready) {
  std::unique_lock guard(m_lock);
  const ::FIdxCB callback = m_fidx;
  void* const user = m_fidxUser;
  guard.unlock();
  if (callback) callback(handle, clip, durationMs, frameCount, ready, user);
}

void InstanceCallbacks::VSize(void* handle) {
  std::unique_lock guard(m_lock);
  const ::VSizeCB callback = m_vsize;
  void* const user = m_vsizeUser;
  guard.unlock();
  if (callback) callback(handle, user);
}

void InstanceCallbacks::Mark(void* handle, std::int32_t format, std::uint8_t* pixels, std::int32_t bytes,
                             std::int32_t width, std::int32_t height, std::int32_t ptsMs) {
  std::unique_lock guard(m_lock);
  const ::MarkCB callback = m_mark;
  void* const user = m_markUser;
  guard.unlock();
  if (callback) callback(handle, format, pixels, bytes, width, height, ptsMs, user);
}

std::int32_t InstanceCallbacks::TaskJs(void* handle, std::int32_t result) {
  std::unique_lock guard(m_lock);
  const ::TaskJsCB callback = m_taskJs;
  void* const user = m_taskJsUser;
  const std::int32_t extra = m_taskJsExtra;
  guard.unlock();
  return callback ? callback(handle, result, user, extra) : 0;
}

}  // namespace tramino
