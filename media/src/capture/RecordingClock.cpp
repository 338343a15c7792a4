#include "media/src/capture/RecordingClock.h"

#include <algorithm>
#include <limits>

namespace tramino {
namespace {

constexpr std::int64_t kOpen = std::numeric_limits<std::int64_t>::max();

}  // namespace

void RecordingClock::Reset() {
  std::lock_guard lock(m_lock);
  m_startUs.reset();
  m_pauses.clear();
}

void RecordingClock::Start(std::int64_t nowUs) {
  std::lock_guard lock(m_lock);
  m_startUs = nowUs;
  m_pauses.clear();
}

bool RecordingClock::Started() const {
  std::lock_guard lock(m_lock);
  return m_startUs.has_value();
}

void RecordingClock::Pause(std::int64_t nowUs) {
  std::lock_guard lock(m_lock);
  if (!m_pauses.empty() && m_pauses.back().endUs == kOpen) return;
  m_pauses.push_back({nowUs, kOpen});
}

void RecordingClock::Resume(std::int64_t nowUs) {
  std::lock_guard lock(m_lock);
  if (m_pauses.empty() || m_pauses.back().endUs != kOpen) return;
  m_pauses.back().endUs = std::max(nowUs, m_pauses.back().beginUs);
}

std::optional<std::int64_t> RecordingClock::TimelineUs(std::int64_t capturedUs) const {
  std::lock_guard lock(m_lock);
  if (!m_startUs || capturedUs < *m_startUs) return std::nullopt;
  std::int64_t paused = 0;
  for (const PauseSpan& p : m_pauses) {
    if (capturedUs < p.beginUs) break;
    if (capturedUs < p.endUs) return std::nullopt;
    paused += p.endUs - p.beginUs;
  }
  return capturedUs - *m_startUs - paused;
}

std::optional<std::int64_t> RecordingClock::RecordedUs(std::int64_t nowUs) const {
  std::lock_guard lock(m_lock);
  if (!m_startUs || nowUs < *m_startUs) return std::nullopt;
  std::int64_t paused = 0;
  for (const PauseSpan& p : m_pauses) {
    if (nowUs < p.beginUs) break;
    if (nowUs < p.endUs) return std::max<std::int64_t>(p.beginUs - *m_startUs - paused, 0);
    paused += p.endUs - p.beginUs;
  }
  return nowUs - *m_startUs - paused;
}

std::optional<std::int64_t> RecordingClock::SteadyUsAt(std::int64_t timelineUs) const {
  std::lock_guard lock(m_lock);
  if (!m_startUs) return std::nullopt;
  std::int64_t paused = 0;
  for (const PauseSpan& p : m_pauses) {
    if (p.endUs == kOpen) return std::nullopt;
    paused += p.endUs - p.beginUs;
  }
  return *m_startUs + paused + timelineUs;
}

std::vector<RecordingClock::Piece> RecordingClock::Map(std::int64_t capturedUs, std::int64_t lengthUs) const {
  std::vector<Piece> pieces;
  std::lock_guard lock(m_lock);
  if (!m_startUs || lengthUs <= 0) return pieces;
  const std::int64_t end = capturedUs + lengthUs;
  std::int64_t from = std::max(capturedUs, *m_startUs);  // the part not yet placed
  std::int64_t paused = 0;
  for (const PauseSpan& p : m_pauses) {
    if (from >= end) break;
    if (p.endUs <= from) {
      paused += p.endUs - p.beginUs;
      continue;
    }
    if (p.beginUs > from) {
      const std::int64_t until = std::min(end, p.beginUs);
      pieces.push_back({from - capturedUs, until - from, from - *m_startUs - paused});
    }
    if (p.endUs == kOpen) return pieces;
    from = std::max(from, p.endUs);
    paused += p.endUs - p.beginUs;
  }
  if (from < end) pieces.push_back({from - capturedUs, end - from, from - *m_startUs - paused});
  return pieces;
}

}  // namespace tramino
