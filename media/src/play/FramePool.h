// CFramePool: the bounded queue between a decoder thread (the writer) and its reader (the
// renderer, a picture grab or a track reader): equally sized slots, each holding one picture
// or one sound chunk with its time. The pool never blocks; callers that must wait for room or
// for data poll it. Thread: one writer and one reader; every operation takes the pool's lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace tramino {

class CFramePool {
 public:
  struct Slot {
    std::uint8_t* data = nullptr;  // valid until the slot is released by a later Take
    int bytes = 0;
    int ptsMs = 0;
    int durationMs = 0;
    int frameNumber = 0;
  };

  // Empties the pool, then allocates slotCount slots of slotBytes. 2 for slotBytes not above
  // 0 or fewer than 2 slots, 1 when the memory cannot be had.
  int Create(int slotBytes, int slotCount, int width, int height);
  // Create with the current slot count.
  int Recreate(int slotBytes, int width, int height);
  // Frees the slots and forgets every entry.
  void Clear();
  // Forgets every entry but keeps the slots.
  void ResetIndices();

  bool HasStorage() const;
  bool IsFull() const;
  // No entry, or only the one held by the reader.
  bool IsEmpty() const;
  int GetWidth() const;
  int GetHeight() const;
  int GetSlotBytes() const;
  int GetSlotCount() const;

  // Copies one entry into the next slot. False for null data, a size other than the slots'
  // and a full pool (entries are never overwritten). With swapChroma the data is planar YUV
  // 4:2:0 whose two chroma planes are stored exchanged. The stored duration is the time since
  // the previous entry when that lies between 0 and 5000 ms, else durationMs.
  bool Push(const std::uint8_t* data, int bytes, int ptsMs, int durationMs, int frameNumber, bool swapChroma);

  // Releases the held slot (if any), then answers the oldest entry without releasing it;
  // 5 when there is none.
  int Take(Slot* out);
  // The entry answered by the last Take is done with; the next Take releases it.
  void MarkHeld();

 private:
  void ResetLocked();

  mutable std::mutex m_lock;
  // Guarded by m_lock:
  std::vector<std::uint8_t> m_slots;
  int m_slotCount = 0;
  int m_slotBytes = 0;
  int m_width = 0;
  int m_height = 0;
  int m_readIndex = 0;
  int m_writeIndex = -1;
  int m_filled = 0;
  bool m_held = false;
  int m_lastPtsMs = -1;
  std::vector<Slot> m_info;
};

}  // namespace tramino
