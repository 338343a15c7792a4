#include "editor/timeline/ClipWaveform.h"

#include <algorithm>
#include <vector>

#include "editor/timeline/AudioWaveSrv.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdiplus/Gdiplus.h"

int WaveColumnHeight(int peak, int h, int volume) { return std::min(h, peak * h / 127 * volume / 50); }

bool ClipWaveform::Place(const RECT& block, const RECT& visible, Columns& columns) const {
  if (!m_requested || (visible.left == 0 && visible.right == 0) || m_volume <= 0) return false;
  if (block.right - block.left < 3 || block.bottom - block.top - 4 <= 0) return false;
  columns.x0 = visible.left + (block.left >= visible.left ? 1 : 0);
  columns.baseline = visible.bottom - 3;
  columns.h = visible.bottom - 3 - (visible.top + 2);
  columns.w = visible.right - columns.x0 - (block.right <= visible.right ? 1 : 0);
  return columns.w > 0 && columns.h > 0;
}

int ClipWaveform::ProgressPixels(const RECT& block) const {
  CAudioWaveSrv* service = GetAudioWaveSrv();
  CAudWaveDec* decoder = service ? service->FindDecoder(m_path) : nullptr;
  if (!decoder || !decoder->IsDecoding() || decoder->GetTotalMs() <= 0) return -1;
  return static_cast<int>(std::clamp<int64_t>(
      decoder->GetDecodedMs() * (block.right - block.left) / decoder->GetTotalMs(), 0, block.right - block.left));
}

void ClipWaveform::RequestFor(const RECT& block, const WavePeakState& state) const {
  CAudioWaveSrv* service = GetAudioWaveSrv();
  const WavePeakState wanted{1, m_sourceStart, m_length, static_cast<int>(block.right - block.left) - 2};
  if (service && !(state == wanted)) service->RequestPeaks(m_path, m_peaks, m_sourceStart, m_length, wanted.width);
}

WaveLook ClipWaveform::Look(const RECT& block, const RECT& visible) const {
  WaveLook look;
  Columns columns{};
  if (!Place(block, visible, columns)) return look;
  {
    std::lock_guard guard(m_peaks->lock);
    look.version = m_peaks->version;
  }
  look.drawn = true;
  look.volume = m_volume;
  look.progress = ProgressPixels(block);
  return look;
}

void ClipWaveform::RequestIfStale(const RECT& block, const RECT& visible) const {
  Columns columns{};
  if (!Place(block, visible, columns)) return;
  WavePeakState state;
  {
    std::lock_guard guard(m_peaks->lock);
    state = m_peaks->state;
  }
  RequestFor(block, state);
}

void ClipWaveform::Draw(CDC* dc, const RECT& block, const RECT& visible) const {
  Columns columns{};
  if (!Place(block, visible, columns)) return;
  const int x0 = columns.x0;
  const int w = columns.w;

  WavePeakState state;
  {
    std::lock_guard guard(m_peaks->lock);
    state = m_peaks->state;
    if (!m_peaks->peaks.empty()) {
      // One bar a pixel column, from the baseline up to its peak, as a single step outline:
      // with one peak a column there is nothing between the columns to smooth, and a
      // smoothed outline costs far more to fill on a timeline of hundreds of blocks.
      std::vector<Gdiplus::Point> outline;
      outline.reserve(static_cast<size_t>(w) * 2 + 2);
      outline.emplace_back(x0, columns.baseline);
      const int offset = static_cast<int>(visible.left - block.left);
      int x = x0;
      for (; x < x0 + w; ++x) {
        const size_t index = static_cast<size_t>(x - x0 + offset);
        if (index >= m_peaks->peaks.size()) break;
        const int top = columns.baseline - WaveColumnHeight(m_peaks->peaks[index], columns.h, m_volume);
        outline.emplace_back(x, top);
        outline.emplace_back(x + 1, top);
      }
      outline.emplace_back(x, columns.baseline);
      if (outline.size() > 3) {
        Gdiplus::Graphics graphics(dc->GetSafeHdc());
        Gdiplus::SolidBrush fill{Gdiplus::Color(130, 130, 130, 0)};
        graphics.FillPolygon(&fill, outline.data(), static_cast<Gdiplus::INT>(outline.size()));
      }
    }
  }

  // A file still decoding shows how far it has come along the block's bottom edge.
  const int done = ProgressPixels(block);
  if (done >= 0) {
    RECT line{block.left, block.bottom - 2, static_cast<LONG>(block.left + done), block.bottom};
    dc->FillSolidRect(&line, RGB(0, 161, 233));
  }
  RequestFor(block, state);
}
