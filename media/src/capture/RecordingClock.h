// The screen recorder's one clock: where a moment of the steady clock (SteadyUs) falls in the
// recording. The recording starts at one moment; pauses are cut out, so that what comes after
// a pause follows what came before it without a gap. Pictures and sound are both placed by it,
// by the time they were captured, which keeps them together whatever each took to arrive.
//
// Thread: any; Start, Pause and Resume from the controlling threads, the mappings from the
// capturing ones.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace tramino {

class RecordingClock {
 public:
  // A stretch of captured time that lies in the recording.
  struct Piece {
    std::int64_t offsetUs;    // from the start of the asked stretch
    std::int64_t lengthUs;
    std::int64_t timelineUs;  // where it begins in the recording
  };

  // Forgets an earlier recording; nothing lies in the recording until Start.
  void Reset();
  void Start(std::int64_t nowUs);
  bool Started() const;
  // A pause from now; Resume ends it. A second Pause or a Resume without a pause is ignored.
  void Pause(std::int64_t nowUs);
  void Resume(std::int64_t nowUs);

  // Where that moment lies in the recording: none before the start or inside a pause.
  std::optional<std::int64_t> TimelineUs(std::int64_t capturedUs) const;
  // How much the recording holds at that moment: its timeline there, or where the pause that
  // runs then began; none before the start.
  std::optional<std::int64_t> RecordedUs(std::int64_t nowUs) const;
  // The moment the recording reaches that point of its timeline when it runs on from now
  // without a further pause: none before the start or while a pause runs.
  std::optional<std::int64_t> SteadyUsAt(std::int64_t timelineUs) const;
  // The parts of [capturedUs, capturedUs + lengthUs) that lie in the recording, in order.
  std::vector<Piece> Map(std::int64_t capturedUs, std::int64_t lengthUs) const;

 private:
  struct PauseSpan {
    std::int64_t beginUs;
    std::int64_t endUs;  // kOpen while it runs
  };

  mutable std::mutex m_lock;
  // Guarded by m_lock:
  std::optional<std::int64_t> m_startUs;
  std::vector<PauseSpan> m_pauses;  // in order; only the last may still run
};

}  // namespace tramino
