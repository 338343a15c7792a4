// Private X and sound servers for tests (tests/support/av-session.sh), so that no test ever
// touches the developer's screen or sound: DISPLAY and PULSE_SERVER point at them while they
// run. The sound server has a null sink "velmar_null" (the default sink) and a microphone
// "velmar_mic" that hears what is played into it (the default source).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/sys/ChildProcess.h"

namespace testing_support {

// Servers for the length of one test: started in a fresh folder below the test HOME, ended
// by the destructor, which gives PULSE_SERVER and DISPLAY back their earlier values.
class SoundServer {
 public:
  // screen: the X screen as WIDTHxHEIGHTxDEPTH, empty for the script's default.
  explicit SoundServer(const std::string& screen = "");
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool Running() const { return m_running; }
  // The sound server's process id (for tests that stop and continue it), 0 when not running.
  int Pid() const;
  // The X server's process id (for tests that end it under a recording).
  int XServerPid() const;
  const std::filesystem::path& Folder() const { return m_folder; }
  const std::string& Display() const { return m_display; }

 private:
  std::filesystem::path m_folder;
  bool m_running = false;
  std::string m_display;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_previous;  // environment to give back
};

// Removes PULSE_SERVER for its lifetime and points the client at a socket that does not
// exist, so that sound output finds no server.
class NoSoundServer {
 public:
  NoSoundServer();
  ~NoSoundServer();
};

// The servers of a whole test process, started on first use in the test HOME and kept until
// the process ends (also when it crashes), for tests that share one desktop.
class AvSession {
 public:
  static constexpr const char* kSink = "velmar_null";
  static constexpr const char* kSinkMonitor = "velmar_null.monitor";
  static constexpr const char* kMicrophone = "velmar_mic";
  static constexpr const char* kMicrophoneDescription = "Test-Microphone";
  static constexpr int kScreenWidth = 1366;
  static constexpr int kScreenHeight = 768;

  // The session, started on first use; a test that needs it asserts Ok().
  static AvSession& Get();
  ~AvSession();

  bool Ok() const { return m_ok; }
  const std::string& Display() const { return m_display; }

  // The whole screen's pixels as RGB rows, kScreenWidth to a row; empty when it cannot be grabbed.
  std::vector<unsigned char> GrabScreenRgb() const;

  // Runs pactl against the session's sound server; the exit code (its output in *output).
  int Pactl(const std::vector<std::string>& args, std::string* output = nullptr) const;

  // A sine played into the null sink (so the microphone hears it) while the object lives; the
  // microphone hears it when this returns.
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

  // A further microphone that hears the null sink as "velmar_mic" does, there while the object
  // lives, for tests that take a microphone away under a recording.
  class Microphone {
   public:
    ~Microphone();
    Microphone(const Microphone&) = delete;
    Microphone& operator=(const Microphone&) = delete;
    // Unloads its module, as unplugging the device would; false when the server refused.
    bool Unload();

   private:
    friend class AvSession;
    Microphone(const AvSession& session, std::string module) : m_session(session), m_module(std::move(module)) {}
    const AvSession& m_session;
    std::string m_module;  // empty once unloaded
  };
  // name: the source's name; description: the name users see. Null when it cannot be loaded.
  std::unique_ptr<Microphone> AddMicrophone(const std::string& name, const std::string& description);

  // Shows the picture (0xRRGGBB per pixel, top row first, the whole screen) as the desktop.
  void ShowPicture(const std::vector<std::uint32_t>& rgb);
  // Moves the pointer and presses or releases a button (1 left, 3 right) as a user would.
  void MovePointer(int x, int y);
  void SetButton(int button, bool down);
  // Presses and releases the key of an X keysym (0xff0d Return, 0xff1b Escape) as a user would;
  // the key goes where the X server's focus sends it.
  void PressKey(std::uint32_t keysym);
  // Grabs the key (no modifiers) on the root window for the session's own connection, as
  // another program's hot key would; false when some client holds it already.
  bool GrabKey(std::uint32_t keysym);
  void UngrabKey(std::uint32_t keysym);

 private:
  AvSession();
  struct XConnection;

  bool m_ok = false;
  std::string m_dir;
  std::string m_display;
  std::unique_ptr<XConnection> m_x;
};

// Fills the whole screen of that X server with one colour (0xRRGGBB), whatever its depth.
void PaintScreen(const std::string& display, std::uint32_t rgb);

// Runs a program to its end: its exit code, and what it wrote (output and errors) in *output.
int RunToEnd(const std::vector<std::string>& argv, std::string* output = nullptr);

// The sound of a media file as mono 16-bit samples at that rate (decoded by the ffmpeg
// program); empty when it cannot be decoded.
std::vector<std::int16_t> DecodeMono(const std::string& path, int sampleRate);
// What the null sink of the sound server in PULSE_SERVER plays next: `seconds` of it as mono
// 16-bit samples at that rate. Counted in samples, not on the clock, so a recorder that a busy
// machine starts late still brings them all; fewer only when they did not come in 30 s.
std::vector<std::int16_t> RecordSinkMono(int sampleRate, double seconds);
// The length of a media file in seconds as ffprobe reads it; negative when it cannot.
double ProbeDuration(const std::string& path);
// The first picture stream's size as "WIDTHxHEIGHT"; empty when ffprobe cannot read it.
std::string ProbePictureSize(const std::string& path);

// How many pixels of a screen grab (GrabScreenRgb) within the box from (left, top) up to, not
// including, (right, bottom) lie within 40 of `rgb` (0xRRGGBB) in each channel.
int PixelsNear(const std::vector<unsigned char>& screen, int left, int top, int right, int bottom, std::uint32_t rgb);

// The power of one frequency in mono 16-bit samples (the Goertzel filter), in squared sample
// units times half the count of samples for a steady tone.
double FrequencyPower(std::span<const std::int16_t> samples, int sampleRate, double frequency);
// The strongest frequency of mono 16-bit sound in Hz, to 10 Hz (scanned from 50 to 5000 Hz).
int DominantFrequency(const std::vector<std::int16_t>& mono, int sampleRate);

}  // namespace testing_support
