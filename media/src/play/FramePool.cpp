#include "media/src/play/FramePool.h"

#include <cstring>
#include <new>

#include "media/Tramino.h"

namespace tramino {

void CFramePool::ResetLocked() {
  m_readIndex = 0;
  m_writeIndex = -1;
  m_filled = 0;
  m_lastPtsMs = -1;
  m_held = false;
}

int CFramePool::Create(int slotBytes, int slotCount, int width, int height) {
  std::lock_guard guard(m_lock);
  m_slots.clear();
  m_slots.shrink_to_fit();
  m_info.clear();
  ResetLocked();
  m_slotCount = 0;
  m_slotBytes = 0;
  if (slotBytes <= 0 || slotCount < 2) return TRAMINO_E_ARGUMENT;
  try {
    m_slots.resize(static_cast<std::size_t>(slotBytes) * static_cast<std::size_t>(slotCount));
    m_info.resize(static_cast<std::size_t>(slotCount));
  } catch (const std::bad_alloc&) {
    m_slots.clear();
    m_info.clear();
    return TRAMINO_E_ALLOC;
  }
  m_slotCount = slotCount;
  m_slotBytes = slotBytes;
  m_width = width;
  m_height = height;
  return TRAMINO_OK;
}

int CFramePool::Recreate(int slotBytes, int width, int height) {
  int count;
  {
    std::lock_guard guard(m_lock);
    count = m_slotCount;
  }
  return Create(slotBytes, count, width, height);
}

void CFramePool::Clear() {
  std::lock_guard guard(m_lock);
  m_slots.clear();
  m_slots.shrink_to_fit();
  ResetLocked();
}

void CFramePool::ResetIndices() {
  std::lock_guard guard(m_lock);
  ResetLocked();
}

bool CFramePool::HasStorage() const {
  std::lock_guard guard(m_lock);
  return !m_slots.empty();
}

bool CFramePool::IsFull() const {
  std::lock_guard guard(m_lock);
  return m_filled == m_slotCount;
}

bool CFramePool::IsEmpty() const {
  std::lock_guard guard(m_lock);
  return m_filled == 0 || (m_filled == 1 && m_held);
}

int CFramePool::GetWidth() const {
  std::lock_guard guard(m_lock);
  return m_width;
}

int CFramePool::GetHeight() const {
  std::lock_guard guard(m_lock);
  return m_height;
}

int CFramePool::GetSlotBytes() const {
  std::lock_guard guard(m_lock);
  return m_slotBytes;
}

int CFramePool::GetSlotCount() const {
  std::lock_guard guard(m_lock);
  return m_slotCount;
}

bool CFramePool::Push(const std::uint8_t* data, int bytes, int ptsMs, int durationMs, int frameNumber,
                      bool swapChroma) {
  if (!data) return false;
  std::lock_guard guard(m_lock);
  if (m_slots.empty() || bytes != m_slotBytes || m_filled >= m_slotCount) return false;
  m_writeIndex = (m_writeIndex + 1) % m_slotCount;
  std::uint8_t* slot = m_slots.data() + static_cast<std::size_t>(m_writeIndex) * static_cast<std::size_t>(m_slotBytes);
  if (swapChroma) {
    const std::size_t luma = static_cast<std::size_t>(bytes) * 2 / 3;
    const std::size_t chroma = static_cast<std::size_t>(bytes) / 6;
    std::memcpy(slot, data, luma);
    std::memcpy(slot + luma, data + luma + chroma, chroma);
    std::memcpy(slot + luma + chroma, data + luma, chroma);
  } else {
    std::memcpy(slot, data, static_cast<std::size_t>(bytes));
  }
  int stored = durationMs;
  if (m_lastPtsMs >= 0 && m_lastPtsMs < ptsMs && ptsMs - m_lastPtsMs < 5000) stored = ptsMs - m_lastPtsMs;
  Slot& info = m_info[static_cast<std::size_t>(m_writeIndex)];
  info.data = slot;
  info.bytes = bytes;
  info.ptsMs = ptsMs;
  info.durationMs = stored;
  info.frameNumber = frameNumber;
  ++m_filled;
  m_lastPtsMs = ptsMs;
  return true;
}

int CFramePool::Take(Slot* out) {
  std::lock_guard guard(m_lock);
  if (m_held && m_filled > 0) {
    ++m_readIndex;
    --m_filled;
  }
  m_held = false;
  if (m_filled <= 0) return TRAMINO_E_MISSING;
  if (m_readIndex >= m_slotCount) m_readIndex = 0;
  *out = m_info[static_cast<std::size_t>(m_readIndex)];
  return TRAMINO_OK;
}

void CFramePool::MarkHeld() {
  std::lock_guard guard(m_lock);
  m_held = true;
}

}  // namespace tramino
