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
  // Starts playing silence at once; the screen is painted black. Flashes last holdMs.
  FlashClicker(const std::string& display, int holdMs);
  ~FlashClicker();  // stops
  FlashClicker(const FlashClicker&) = delete;
  FlashClicker& operator=(const FlashClicker&) = delete;

  bool Ok() const { return m_ok; }
  // From now on, a flash and a click every second, the first after firstAfterMs.
  void Begin(int firstAfterMs);
  // No more flashes and clicks (the sound keeps playing silence until destruction).
  void End();
  int Flashes() const { return m_flashes; }
  // How late each flash was shown after its click reached the speakers, in seconds (the
  // flashing thread wakes a little late on a busy machine); in the order they were shown.
  std::vector<double> FlashLateness() const;

 private:
  void Play(std::stop_token stop);
  void Flash(std::int64_t atUs);

  struct X;
  std::unique_ptr<X> m_x;
  int m_holdMs;
  bool m_ok = false;
  std::atomic<std::int64_t> m_nextClickUs{-1};  // steady clock; -1 none
  std::atomic<int> m_flashes{0};
  mutable std::mutex m_lock;
  std::vector<double> m_lateness;  // guarded by m_lock
  std::jthread m_player;
};

// What a recorded file shows of the flashes and clicks, all in seconds of the file's time.
struct AvMarks {
  double firstPicture = -1;           // the first video frame's time
  double firstSound = -1;             // the first audio sample's time
  std::vector<double> flashes;        // the first white frame of each flash
  std::vector<double> clicks;         // the onset of each click
  std::string error;                  // why it could not be measured
};
AvMarks MeasureAvMarks(const std::string& file);

// Each flash paired with the click nearest to it: flash - click in seconds, one per flash, less
// how late the flasher showed it (lateness, in the same order; may be empty); a flash without a
// click within half a second gives 1e9.
std::vector<double> FlashClickOffsets(const AvMarks& marks, const std::vector<double>& lateness = {});

}  // namespace testing_support
