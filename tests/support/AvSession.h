// The private desktop of a test process: an X server and a sound server of its own
// (tests/support/av-session.sh), started on first use in the test HOME, with DISPLAY and
// PULSE_SERVER pointing at them from then on, so no test ever touches the developer's screen
// or sound. The sound server has a null sink (the default sink) and a microphone that hears
// what is played into it (the default source). Both servers stop when the process ends, also
// when it crashes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/ChildProcess.h"

namespace testing_support {

class AvSession {
 public:
  static constexpr const char* kSink = "velmar_null";
  static constexpr const char* kSinkMonitor = "velmar_null.monitor";
  static constexpr const char* kMicrophone = "velmar_mic";
  static constexpr const char* kMicrophoneDescription = "Test-Microphone";
  static constexpr int kScreenWidth = 1280;
  static constexpr int kScreenHeight = 720;

  // The session, started on first use; a test that needs it asserts Ok().
  static AvSession& Get();
  ~AvSession();

  bool Ok() const { return m_ok; }
  const std::string& Display() const { return m_display; }

  // Runs pactl against the session's sound server; the exit code (its output in *output).
  int Pactl(const std::vector<std::string>& args, std::string* output = nullptr) const;

  // A sine played into the null sink (so the microphone hears it) while the object lives.
  class Tone {
   public:
    ~Tone();
    Tone(const Tone&) = delete;
    Tone& operator=(const Tone&) = delete;

   private:
    friend class AvSession;
    explicit Tone(platform::sys::ChildProcess player) : m_player(std::move(player)) {}
    platform::sys::ChildProcess m_player;
  };
  std::unique_ptr<Tone> PlayTone(int frequency);

  // Shows the picture (0xRRGGBB per pixel, top row first, the whole screen) as the desktop.
  void ShowPicture(const std::vector<std::uint32_t>& rgb);
  // Moves the pointer and presses or releases a button (1 left, 3 right) as a user would.
  void MovePointer(int x, int y);
  void SetButton(int button, bool down);

 private:
  AvSession();
  struct XConnection;

  bool m_ok = false;
  std::string m_dir;
  std::string m_display;
  std::unique_ptr<XConnection> m_x;
};

// The strongest frequency of mono 16-bit sound in Hz, to 10 Hz (scanned from 50 to 5000 Hz).
int DominantFrequency(const std::vector<std::int16_t>& mono, int sampleRate);

}  // namespace testing_support
