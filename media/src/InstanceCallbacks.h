// The callbacks an instance reports through, each with the caller's user pointer. Registered
// on the interface's thread, called on engine threads: every call reads the slot under the
// lock and calls outside it, so a callback may register another one.
#pragma once

#include <cstdint>
#include <mutex>

#include "media/Tramino.h"

namespace tramino {

class InstanceCallbacks {
 public:
  void SetFIdx(::FIdxCB callback, void* user);
  void SetVSize(::VSizeCB callback, void* user);
  void SetMark(::MarkCB callback, void* user);
  void SetTaskJs(::TaskJsCB callback, void* user, std::int32_t extra);
  void Clear();

  // Each does nothing (TaskJs answers 0) while its callback is not registered.
  void FIdx(void* handle, ::CClip* clip, std::int32_t durationMs, std::int32_t frameCount, std::int32_t ready);
  void VSize(void* handle);
  void Mark(void* handle, std::int32_t format, std::uint8_t* pixels, std::int32_t bytes, std::int32_t width,
            std::int32_t height, std::int32_t ptsMs);
  std::int32_t TaskJs(void* handle, std::int32_t result);

 private:
  std::mutex m_lock;
  // Guarded by m_lock:
  ::FIdxCB m_fidx = nullptr;
  void* m_fidxUser = nullptr;
  ::VSizeCB m_vsize = nullptr;
  void* m_vsizeUser = nullptr;
  ::MarkCB m_mark = nullptr;
  void* m_markUser = nullptr;
  ::TaskJsCB m_taskJs = nullptr;
  void* m_taskJsUser = nullptr;
  std::int32_t m_taskJsExtra = 0;
};

}  // namespace tramino
