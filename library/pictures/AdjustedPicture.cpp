#include "library/pictures/AdjustedPicture.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include "platform/base/Thread.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/window/Wnd.h"

namespace {

// A slider sends a move for every step of a drag; a build starts once none came for this long.
constexpr std::chrono::milliseconds kSettle{150};
// About a million pixels a band: enough for the matrix's helper threads, and a build asked
// to give up stops within a few milliseconds.
constexpr int kBandPixels = 1 << 20;

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The source rectangle of the picture through the matrix, at its own size. At its own size no
// neighbours are mixed, so band by band gives the very pixels of one draw of the whole.
std::unique_ptr<Gdiplus::Bitmap> BuildCopy(Gdiplus::Bitmap& picture, const RECT& source,
                                           const Gdiplus::ColorMatrix& matrix, const std::function<bool()>& abandon,
                                           const std::function<void(int rows, int of)>& made = {}) {
  const int width = source.right - source.left;
  const int height = source.bottom - source.top;
  if (width <= 0 || height <= 0) return nullptr;
  auto copy = std::make_unique<Gdiplus::Bitmap>(width, height);
  if (copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Graphics graphics(copy.get());
  // Copied, not blended, so that a half-transparent picture keeps its own alpha.
  graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  Gdiplus::ImageAttributes attributes;
  attributes.SetColorMatrix(&matrix);
  const int bandRows = std::max(1, kBandPixels / width);
  for (int top = 0; top < height; top += bandRows) {
    if (abandon()) return nullptr;
    const int rows = std::min(bandRows, height - top);
    graphics.DrawImage(&picture,
                       Gdiplus::RectF(0.0f, static_cast<Gdiplus::REAL>(top), static_cast<Gdiplus::REAL>(width),
                                      static_cast<Gdiplus::REAL>(rows)),
                       static_cast<Gdiplus::REAL>(source.left), static_cast<Gdiplus::REAL>(source.top + top),
                       static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(rows), Gdiplus::UnitPixel,
                       &attributes);
    if (graphics.GetLastStatus() != Gdiplus::Ok) return nullptr;
    if (made) made(top + rows, height);
  }
  return copy;
}

}  // namespace

bool AdjustedPicture::Key::operator==(const Key& other) const {
  return image == other.image && bitmap == other.bitmap && SameRect(source, other.source) &&
         brightness == other.brightness && contrast == other.contrast && saturation == other.saturation &&
         opacityReduction == other.opacityReduction;
}

AdjustedPicture::~AdjustedPicture() = default;

Gdiplus::Bitmap* AdjustedPicture::Find(const Key& key, bool* taken) {
  if (taken) *taken = false;
  {
    std::unique_lock lock(m_lock);
    if (m_finished && m_finishedKey == key) {
      m_ready = std::move(m_finished);
      m_readyKey = key;
      if (taken) *taken = true;
    }
    // Finished for an adjustment since left behind: nobody will ask for it.
    DiscardBehind(std::move(m_finished), lock);
    m_finishedKey.reset();
  }
  if (m_readyKey == key) return m_ready.get();
  if (m_ready) {
    std::unique_lock lock(m_lock);
    DiscardBehind(std::move(m_ready), lock);
  }
  m_readyKey.reset();
  return nullptr;
}

void AdjustedPicture::DiscardBehind(std::unique_ptr<Gdiplus::Bitmap> copy, std::unique_lock<std::mutex>& lock) {
  if (!copy) return;
  if (!m_worker.joinable()) {
    // Only a save made it, at the caller's pace: freeing it there costs no one a frame.
    lock.unlock();
    copy.reset();
    lock.lock();
    return;
  }
  m_discarded.push_back(std::move(copy));
  m_wake.notify_all();
}

const Gdiplus::Bitmap* AdjustedPicture::Current(const Key& key) const {
  return m_readyKey == key ? m_ready.get() : nullptr;
}

void AdjustedPicture::Request(const Key& key, const Gdiplus::Bitmap& picture, const Gdiplus::ColorMatrix& matrix) {
  if (m_readyKey == key) return;
  std::lock_guard lock(m_lock);
  if (m_failed == key || m_finishedKey == key) return;
  if (m_waiting ? m_waiting->key == key : m_building == key) return;
  Job job;
  job.key = key;
  job.picture.reset(picture.Clone(0, 0, static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight()),
                                  picture.GetPixelFormat()));
  if (job.picture->GetLastStatus() != Gdiplus::Ok) {
    m_failed = key;
    return;
  }
  job.matrix = matrix;
  m_waiting = std::move(job);
  // Whatever is being built now is for an older adjustment.
  ++m_generation;
  if (!m_worker.joinable()) {
    m_worker = platform::StartThread("pic-adjust", platform::ThreadPriority::Background,
                                     [this](std::stop_token stop) { Run(stop); });
  }
  m_wake.notify_all();
}

Gdiplus::Bitmap* AdjustedPicture::BuildNow(const Key& key, Gdiplus::Bitmap& picture, const Gdiplus::ColorMatrix& matrix) {
  std::unique_ptr<Gdiplus::Bitmap> copy = BuildCopy(picture, key.source, matrix, [] { return false; });
  if (!copy) return nullptr;
  m_ready = std::move(copy);
  m_readyKey = key;
  return m_ready.get();
}

Gdiplus::Bitmap* AdjustedPicture::WaitFor(const Key& key) {
  {
    std::unique_lock lock(m_lock);
    m_wake.wait(lock, [this] { return !m_waiting && !m_building; });
  }
  return Find(key);
}

Gdiplus::Bitmap* AdjustedPicture::Complete(const Key& key, Gdiplus::Bitmap& picture, const Gdiplus::ColorMatrix& matrix,
                                           const std::function<void(int percent)>& waiting) {
  if (Gdiplus::Bitmap* ready = Find(key)) return ready;
  const auto tell = [&waiting](int percent) {
    if (waiting) waiting(percent);
  };
  {
    std::unique_lock lock(m_lock);
    if (m_building == key) {
      // Under way: it is finished behind, and only waited for.
      constexpr std::chrono::milliseconds kTellEvery{50};
      int percent = 0;
      while (!m_wake.wait_for(lock, kTellEvery, [this, &key] { return m_building != key; })) {
        const int rows = m_rows.load();
        if (rows > 0) percent = std::max(percent, static_cast<int>(100LL * m_rowsMade.load() / rows));
        lock.unlock();
        tell(percent);
        lock.lock();
      }
      lock.unlock();
      Gdiplus::Bitmap* made = Find(key);
      tell(100);
      return made;
    }
    // Anything waiting or under way is for an older position, or is this one, which is made
    // here now, at the caller's pace rather than the worker's.
    m_waiting.reset();
    ++m_generation;
    m_wake.notify_all();
  }
  std::unique_ptr<Gdiplus::Bitmap> copy =
      BuildCopy(picture, key.source, matrix, [] { return false; },
                [&tell](int rows, int of) { tell(static_cast<int>(100LL * rows / std::max(1, of))); });
  tell(100);
  if (!copy) return nullptr;
  m_ready = std::move(copy);
  m_readyKey = key;
  return m_ready.get();
}

void AdjustedPicture::NotifyWhenReady(HWND window, UINT message) {
  std::lock_guard lock(m_lock);
  m_notify = window;
  m_message = message;
}

void AdjustedPicture::Run(std::stop_token stop) {
  std::unique_lock lock(m_lock);
  for (;;) {
    if (!m_wake.wait(lock, stop, [this] { return m_waiting.has_value() || !m_discarded.empty(); })) return;
    FreeDiscarded(lock);
    if (!m_waiting) continue;
    for (std::uint64_t seen = m_generation.load();; seen = m_generation.load()) {
      if (!m_wake.wait_for(lock, stop, kSettle, [&] { return m_generation.load() != seen; })) break;
    }
    if (stop.stop_requested()) return;
    FreeDiscarded(lock);
    // A save may have taken the job over meanwhile.
    if (!m_waiting) continue;
    Job job = std::move(*m_waiting);
    m_waiting.reset();
    m_building = job.key;
    const std::uint64_t generation = m_generation.load();
    m_rowsMade = 0;
    m_rows = job.key.source.bottom - job.key.source.top;
    lock.unlock();
    std::unique_ptr<Gdiplus::Bitmap> copy = BuildCopy(
        *job.picture, job.key.source, job.matrix, [&] { return stop.stop_requested() || Superseded(generation); },
        [this](int rows, int) { m_rowsMade = rows; });
    job.picture.reset();
    lock.lock();
    m_building.reset();
    if (!stop.stop_requested() && !Superseded(generation)) {
      if (copy) {
        m_finished = std::move(copy);
        m_finishedKey = job.key;
        if (m_notify) ::PostMessage(m_notify, m_message, 0, 0);
      } else {
        m_failed = job.key;
      }
    }
    m_wake.notify_all();
  }
}

void AdjustedPicture::FreeDiscarded(std::unique_lock<std::mutex>& lock) {
  if (m_discarded.empty()) return;
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> discarded;
  discarded.swap(m_discarded);
  lock.unlock();
  discarded.clear();
  lock.lock();
}
