// A screen that flashes white while the sound server plays a click at the same moment, and the
// measurement of both in a recorded file: the yardstick of whether a recorder keeps pictures
// and sound together. The click is played into the session's null sink, so its microphone and
// the sink's monitor hear it; the flash is drawn on the root window of the session's X server
// at the moment the sound server says the click reaches the speakers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class FlashClicker {
 public:
  // How long a flash stays: a recorder on a busy machine skips grabs for a while, and a
  // flash it never grabbed says nothing of its sync; a dark pause between flashes remains.
  static constexpr int kHoldMs = 300;

  // Starts playing silence at once; the screen is painted black. Flashes last holdMs.
  FlashClicker(const std::string& display, int holdMs);
  ~FlashClicker();  // stops
  FlashClicker(const FlashClicker&) = delete;
  FlashClicker& operator=(const FlashClicker&) = delete;

  bool Ok() const { return m_ok; }
  // From now on, a flash and a click every second, the first after firstAfterMs. A flash
  // shown late (a busy machine) puts the next click off until the screen has been dark for a
  // while, so that two flashes never run into one.
  void Begin(int firstAfterMs);
  // No more flashes and clicks; a flash on the screen is finished first. The sound keeps
  // playing silence until destruction.
  void End();
  // Waits until `count` flashes have been shown and taken down since construction; false
  // after timeoutMs.
  bool WaitForFlashes(int count, int timeoutMs);
  // The flashes (and so the clicks) shown and taken down so far.
  int Flashes() const { return m_flashes; }
  // How late each flash was shown after its click reached the speakers, in seconds (the
  // flashing thread wakes a little late on a busy machine); in the order they were shown.
  // This is when its request was about to leave for the X server.
  std::vector<double> FlashLateness() const;
  // The same, up to when the X server answered after drawing it. On a busy machine the
  // request may leave late or the server draw it late: the flash went up somewhere between
  // the two.
  std::vector<double> FlashDrawnBy() const;

 private:
  void Play(std::stop_token stop);
  void Flash(std::int64_t atUs);

  struct X;
  std::unique_ptr<X> m_x;
  int m_holdMs;
  bool m_ok = false;
  std::atomic<int> m_flashes{0};
  mutable std::mutex m_lock;
  // Guarded by m_lock:
  std::int64_t m_nextClickUs = -1;  // steady clock; -1 none
  bool m_flashing = false;          // a click played, its flash not yet taken down
  std::vector<double> m_lateness;
  std::vector<double> m_drawnBy;
  std::jthread m_player;
};

// What a recorded file shows of the flashes and clicks, all in seconds of the file's time.
struct AvMarks {
  double firstPicture = -1;           // the first video frame's time
  double firstSound = -1;             // the first audio sample's time
  std::vector<double> flashes;        // the first white frame of each flash
  std::vector<double> darkBefore;     // the frame before each of them (-1: none)
  double frameTime = 0;               // the shortest time between two pictures
  std::vector<double> clicks;         // the onset of each click
  std::string error;                  // why it could not be measured
};
AvMarks MeasureAvMarks(const std::string& file);

// Each flash paired with the click nearest to it: flash - click in seconds, one per flash, less
// how late the flasher showed it (lateness, in the same order; may be empty); a flash without a
// click within half a second gives 1e9. A recorder on a busy machine skips frames; where it
// skipped the ones before a flash, the file only says that the flash went up after the dark
// frame before it, and the offset is measured to the nearest frame it could have shown in.
std::vector<double> FlashClickOffsets(const AvMarks& marks, const std::vector<double>& lateness = {});

// Each flash's offset from its click, measured against the latest moment the flash can have
// gone up (early) and against the earliest (late); a flash lies on its click within `bound`
// when some moment between the two puts it there.
struct FlashOffset {
  double early;
  double late;
  bool Within(double bound) const { return late >= -bound && early <= bound; }
};
std::vector<FlashOffset> FlashClickOffsets(const AvMarks& marks, const FlashClicker& flasher);
// Prints the marks and the offsets (the late ones, and how late each flash was).
void PrintFlashes(const AvMarks& marks, const std::vector<FlashOffset>& offsets, const FlashClicker& flasher);

}  // namespace testing_support
