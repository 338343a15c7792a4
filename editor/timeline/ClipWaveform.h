// The waveform shown inside one audio or video block: which part of which file it shows, at
// what volume, whether its envelope was asked for, and the peaks computed for it, one per
// pixel column. The peaks are shared with the peak request that fills them, so a record may
// go while a request for it still runs.
// Thread: the UI thread; the peaks are filled on a peak thread under their own lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class CLayerListWnd;
class CDC;

// What a set of peaks was computed for.
struct WavePeakState {
  int decoded = 0;
  int start = -1;
  int length = -1;
  int width = -1;
  bool operator==(const WavePeakState&) const = default;
};

struct WavePeaks {
  std::mutex lock;
  // Guarded by lock:
  std::vector<int8_t> peaks;
  WavePeakState state;
  // Counts every change of the peaks, so that a picture drawn from them knows it is old.
  uint64_t version = 0;
};

// What a waveform adds to its block's pixels: nothing, or the peaks of a version at a volume,
// with the decoding progress line `progress` pixels long (-1: no line).
struct WaveLook {
  bool drawn = false;
  uint64_t version = 0;
  int volume = 0;
  int progress = -1;
  bool operator==(const WaveLook&) const = default;
};

class ClipWaveform {
 public:
  ClipWaveform(CLayerListWnd* owner, std::string path, int sourceStart, int length)
      : m_owner(owner), m_path(std::move(path)), m_sourceStart(sourceStart), m_length(length) {}
  // Path, owner, part, volume and the requested flag; not the peaks.
  ClipWaveform(const ClipWaveform& other)
      : m_owner(other.m_owner),
        m_path(other.m_path),
        m_sourceStart(other.m_sourceStart),
        m_length(other.m_length),
        m_volume(other.m_volume),
        m_requested(other.m_requested) {}
  ClipWaveform& operator=(const ClipWaveform&) = delete;
  std::unique_ptr<ClipWaveform> Clone() const { return std::make_unique<ClipWaveform>(*this); }

  CLayerListWnd* GetOwner() const { return m_owner; }
  const std::string& GetPath() const { return m_path; }
  int GetSourceStart() const { return m_sourceStart; }
  int GetLength() const { return m_length; }
  void SetSourceStart(int ms) { m_sourceStart = ms; }
  void SetLength(int ms) { m_length = ms; }
  int GetVolume() const { return m_volume; }
  void SetVolume(int volume) { m_volume = volume; }
  bool IsRequested() const { return m_requested; }
  void SetRequested(bool requested) { m_requested = requested; }
  const std::shared_ptr<WavePeaks>& GetPeaks() const { return m_peaks; }

  // Draws the envelope over the block, limited to the visible part, and asks for peaks when
  // those it has were made for another block width, part or decoding state.
  void Draw(CDC* dc, const RECT& block, const RECT& visible) const;
  // What Draw would show for the block, without drawing or asking for anything.
  WaveLook Look(const RECT& block, const RECT& visible) const;
  // Asks for peaks as Draw does, for a block whose picture is shown without drawing it.
  void RequestIfStale(const RECT& block, const RECT& visible) const;

 private:
  // Where Draw puts the bars; false when it draws nothing (and asks for nothing).
  struct Columns {
    int x0, baseline, h, w;
  };
  bool Place(const RECT& block, const RECT& visible, Columns& columns) const;
  int ProgressPixels(const RECT& block) const;
  void RequestFor(const RECT& block, const WavePeakState& state) const;

  CLayerListWnd* m_owner;
  std::string m_path;
  int m_sourceStart;
  int m_length;
  int m_volume = 50;
  bool m_requested = false;
  std::shared_ptr<WavePeaks> m_peaks = std::make_shared<WavePeaks>();
};

// The drawn height of a column: the peak (0..127) scaled to the height h and by the volume
// (50 = as decoded), never above h.
int WaveColumnHeight(int peak, int h, int volume);
