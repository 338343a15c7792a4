// The colour-adjusted copy of a picture's source rectangle, which the picture editor's view
// scales while panning and zooming. Running every pixel of a photo through the colour matrix
// takes a second or two, so the copy is made on a worker thread once the sliders have rested;
// meanwhile the view draws the picture through the matrix, which adjusts only what shows. A
// newer adjustment supersedes a build under way, which stops at its next band; a build that
// ends for an adjustment no longer asked for is dropped. The editor's undo copies of one
// picture share one of these.
//
// Thread: the UI thread; the builds run on the worker ("pic-adjust"), from a snapshot of the
// picture that the worker owns, and the worker frees the copies the view has left behind.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/gdiplus/GdiplusImage.h"
#include "platform/ui/window/Handles.h"

class AdjustedPicture {
 public:
  // What a copy was made of: the picture, the part of it, and the adjustments.
  struct Key {
    const void* image = nullptr;
    const Gdiplus::Bitmap* bitmap = nullptr;
    RECT source{0, 0, 0, 0};
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    int opacityReduction = 0;
    bool operator==(const Key& other) const;
  };

  AdjustedPicture() = default;
  // Waits for a build under way to reach the end of its current band.
  ~AdjustedPicture();
  AdjustedPicture(const AdjustedPicture&) = delete;
  AdjustedPicture& operator=(const AdjustedPicture&) = delete;

  // The copy for `key`, taking over a finished build of it (then `taken` is set); null while
  // there is none. Copies of other adjustments are dropped.
  Gdiplus::Bitmap* Find(const Key& key, bool* taken = nullptr);
  // The copy for `key` without taking anything over.
  const Gdiplus::Bitmap* Current(const Key& key) const;
  // Has the copy for `key` built behind the view, unless it is ready, asked for already, or
  // could not be made. `matrix` is what the picture is drawn through.
  void Request(const Key& key, const Gdiplus::Bitmap& picture, const Gdiplus::ColorMatrix& matrix);
  // Builds the copy for `key` here and now; null when it cannot be made.
  Gdiplus::Bitmap* BuildNow(const Key& key, Gdiplus::Bitmap& picture, const Gdiplus::ColorMatrix& matrix);
  // Waits until the worker has nothing left to do, then as Find.
  Gdiplus::Bitmap* WaitFor(const Key& key);
  // The copy for `key`, now: one under way is waited for, any other made here (one waiting
  // for the sliders to rest is not waited for). `waiting` hears the percentage made, now and
  // then, until it is done. Null when it cannot be made.
  Gdiplus::Bitmap* Complete(const Key& key, Gdiplus::Bitmap& picture, const Gdiplus::ColorMatrix& matrix,
                            const std::function<void(int percent)>& waiting);
  // The window is posted the message (no parameters) when a copy is ready to be taken over.
  void NotifyWhenReady(HWND window, UINT message);

 private:
  struct Job {
    Key key;
    std::unique_ptr<Gdiplus::Bitmap> picture;  // the worker's own snapshot
    Gdiplus::ColorMatrix matrix{};
  };

  void Run(std::stop_token stop);
  // A full-size copy no longer wanted is freed by the worker, when there is one: handing a few
  // hundred megabytes back to the system took a slider's move on the UI thread 20-40 ms.
  void DiscardBehind(std::unique_ptr<Gdiplus::Bitmap> copy, std::unique_lock<std::mutex>& lock);
  // The worker's: frees what was handed to it, without the lock.
  void FreeDiscarded(std::unique_lock<std::mutex>& lock);
  bool Superseded(std::uint64_t generation) const { return m_generation.load() != generation; }

  // The UI thread's:
  std::optional<Key> m_readyKey;
  std::unique_ptr<Gdiplus::Bitmap> m_ready;

  std::atomic<std::uint64_t> m_generation{0};  // one more for each request
  std::atomic<int> m_rowsMade{0};  // of the build under way
  std::atomic<int> m_rows{0};
  mutable std::mutex m_lock;
  std::condition_variable_any m_wake;  // a request, or the worker's end of one
  // Guarded by m_lock:
  std::optional<Job> m_waiting;
  std::optional<Key> m_building;
  std::optional<Key> m_finishedKey;
  std::unique_ptr<Gdiplus::Bitmap> m_finished;
  std::optional<Key> m_failed;  // a copy that could not be made is not asked for again
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> m_discarded;  // for the worker to free
  HWND m_notify = nullptr;
  UINT m_message = 0;
  std::jthread m_worker;  // last: stops and joins before the members above go
};
