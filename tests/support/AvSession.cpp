/*
 * Starts private X and sound servers through a shell script, exports the addresses it prints into
 * the process environment, and gives tests the means to play, record, draw and type on them.
 * Outside programs such as ffmpeg, pactl and parec mostly run through RunToEnd, while pictures and
 * input travel over the xcb connection that AvSession holds. The environment is the shared state:
 * the servers must be up and exported before a client is run, and a SoundServer redirects later
 * clients until its destructor puts the old values back. The measuring functions work on plain
 * sample and pixel buffers and need no server.
 */
#include "tests/support/AvSession.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>

#include "tests/support/TestHome.h"

namespace testing_support {
namespace {

namespace sys = platform::sys;

const std::string kScript = std::string(VELMAR_SOURCE_DIR) + "/tests/support/av-session.sh";

// Puts out the low byte first whatever the host's byte order: 44100 (0xAC44) in 4 bytes becomes 44
// AC 00 00.
void WriteLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit stereo WAV file of a sine at half of full scale.
void WriteSineWave(const std::string& path, int frequency, int seconds) {
  constexpr int kRate = 44100;
  const std::uint32_t frames = static_cast<std::uint32_t>(kRate * seconds);
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. For 60 s
  // there are 2646000 frames of 4 bytes, and the field holds 10584036.
  WriteLittleEndian(out, 36 + frames * 4, 4);
  out.write("WAVEfmt ", 8);
  WriteLittleEndian(out, 16, 4);
  WriteLittleEndian(out, 1, 2);  // PCM
  WriteLittleEndian(out, 2, 2);
  WriteLittleEndian(out, kRate, 4);
  // Bytes per second: two channels of 2 bytes make a 4-byte frame, so 176400. The frame size and
  // the bits per sample follow and must agree with it.
  WriteLittleEndian(out, kRate * 4, 4);
  WriteLittleEndian(out, 4, 2);
  WriteLittleEndian(out, 16, 2);
  out.write("data", 4);
  WriteLittleEndian(out, frames * 4, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    // The product is computed in double, so a large i cannot overflow. At 441 Hz a period is 100
    // frames and the peak comes at i = 25.
    const auto sample = static_cast<std::int16_t>(16384 * std::sin(2 * std::numbers::pi * frequency * i / kRate));
    // The same sample goes to both channels, so a mono mix keeps the tone.
    WriteLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
    WriteLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
  }
}

// Raw signed 16-bit samples as read from a pipe (an odd last byte dropped).
std::vector<std::int16_t> SamplesOf(const std::string& raw) {
  // Halving rounds down, so 5 bytes give 2 samples and the copy below never reads past the end.
  std::vector<std::int16_t> samples(raw.size() / 2);
  std::memcpy(samples.data(), raw.data(), samples.size() * 2);
  return samples;
}

}  // namespace

int RunToEnd(const std::vector<std::string>& argv, std::string* output) {
  auto child = sys::ChildProcess::Start(argv, {sys::ChildOutput::Pipe, sys::ChildInput::Null, {}});
  if (!child) return -1;
  std::string text;
  // The pipe is drained before the wait: a child that fills it would block on writing, and Wait
  // would then never return.
  while (child->ReadOutput(text, INFINITE) == sys::ChildProcess::ReadStatus::Data) {
  }
  child->Wait(INFINITE);
  if (output) *output = text;
  // -1 stands both for a program that did not start and for one that left no exit code. *output is
  // untouched only in the first case.
  return child->ExitCode().value_or(-1);
}

std::vector<std::int16_t> DecodeMono(const std::string& path, int sampleRate) {
  std::string raw;
  // Errors share the pipe with the samples, so the log level keeps ffmpeg's usual chatter from
  // being read as sound. A failing exit code discards whatever was decoded up to then.
  if (RunToEnd({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar",
                std::to_string(sampleRate), "-"},
               &raw) != 0) {
    return {};
  }
  return SamplesOf(raw);
}

std::vector<std::int16_t> RecordSinkMono(int sampleRate, double seconds) {
  // Rounds to whole samples before doubling, so the byte count is even: 0.5 s at 44100 Hz is 22050
  // samples, 44100 bytes.
  const long long bytes = 2LL * static_cast<long long>(std::llround(seconds * sampleRate));
  // head ends the recording by closing the pipe once it has its bytes, and timeout bounds the wait
  // when too few come. The shell reports head's status, not parec's, so the caller judges by the
  // number of samples instead of the exit code.
  const std::string command = std::string("timeout 30 parec --device=") + AvSession::kSinkMonitor +
                              " --raw --format=s16le --channels=1 --rate=" + std::to_string(sampleRate) +
                              " 2>/dev/null | head -c " + std::to_string(bytes);
  std::string raw;
  RunToEnd({"sh", "-c", command}, &raw);
  return SamplesOf(raw);
}

double ProbeDuration(const std::string& path) {
  std::string text;
  if (RunToEnd({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path}, &text) != 0) {
    return -1;
  }
  try {
    // stod stops at the line end, and throws when the text holds no number, as with ffprobe's
    // "N/A" for an unknown duration.
    return std::stod(text);
  } catch (const std::exception&) {
    return -1;
  }
}

std::string ProbePictureSize(const std::string& path) {
  std::string out;
  RunToEnd({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
            "csv=p=0:s=x", path},
           &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

namespace {

// Starts the servers in folder; their environment lines, or an error text.
bool StartServers(const std::string& folder, const std::vector<std::string>& extra, std::string* output) {
  std::vector<std::string> argv = {kScript, "start", folder};
  // The order matters to the script: first the screen, then the process id, which only AvSession
  // passes.
  argv.insert(argv.end(), extra.begin(), extra.end());
  return RunToEnd(argv, output) == 0;
}

// Takes over the KEY=value lines the script prints; the value of DISPLAY.
std::string ExportEnvironment(const std::string& lines) {
  std::string display;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    // Splits at the first '=' only, so a value may itself contain one: "A=b=c" sets A to "b=c".
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals), value = line.substr(equals + 1);
    setenv(name.c_str(), value.c_str(), 1);
    if (name == "DISPLAY") display = value;
  }
  return display;
}

int ReadPid(const std::filesystem::path& file) {
  std::ifstream in(file);
  // Stays 0 when the file is missing or does not start with a number.
  int pid = 0;
  in >> pid;
  return pid;
}

}  // namespace

SoundServer::SoundServer(const std::string& screen) : m_folder(MakeTempDir("sound-server")) {
  // The old values are saved before ExportEnvironment overwrites them. A further variable to be
  // given back needs a place in this list.
  for (const char* name : {"PULSE_SERVER", "DISPLAY"}) {
    const char* value = std::getenv(name);
    // An unset variable is kept apart from an empty one, so that the destructor can remove it
    // again instead of setting it to "".
    m_previous.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::string env;
  m_running = StartServers(m_folder.string(), screen.empty() ? std::vector<std::string>{} : std::vector{screen}, &env);
  if (m_running) m_display = ExportEnvironment(env);
}

SoundServer::~SoundServer() {
  // Runs after a failed start as well, when m_running is false.
  RunToEnd({kScript, "stop", m_folder.string()}, nullptr);
  for (const auto& [name, value] : m_previous) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

// The file is read anew at each call. Check for 0 before signalling: kill() takes it as the
// caller's whole process group.
int SoundServer::Pid() const { return m_running ? ReadPid(m_folder / "pulse.pid") : 0; }

int SoundServer::XServerPid() const { return m_running ? ReadPid(m_folder / "xvfb.pid") : 0; }

NoSoundServer::NoSoundServer() {
  // The folder is fresh and nothing creates "native" in it. Naming an address, rather than just
  // clearing the variable, keeps the client from trying its default places.
  const std::filesystem::path nowhere = MakeTempDir("no-sound") / "native";
  setenv("PULSE_SERVER", ("unix:" + nowhere.string()).c_str(), 1);
}

NoSoundServer::~NoSoundServer() { unsetenv("PULSE_SERVER"); }

// Owns the connection. The screen points into the connection's setup data, so it is valid only
// until the disconnect and is not freed on its own.
struct AvSession::XConnection {
  xcb_connection_t* connection = nullptr;
  xcb_screen_t* screen = nullptr;
  ~XConnection() {
    if (connection) xcb_disconnect(connection);
  }
};

AvSession& AvSession::Get() {
  // Built once, and a failed start is not tried again: later callers get the same session with
  // Ok() false.
  static AvSession session;
  return session;
}

AvSession::AvSession() {
  m_dir = (TestHome() / "av-session").string();
  std::string env;
  const std::string screen =
      std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
  // The process id lets the servers end with this process even after a crash, when no destructor
  // runs.
  if (!StartServers(m_dir, {screen, std::to_string(getpid())}, &env)) {
    ADD_FAILURE() << "the test's X and sound servers did not start: " << env;
    // m_x is still null here, and the picture and input methods use it unchecked, so a test must
    // assert Ok() before calling them.
    return;
  }
  m_display = ExportEnvironment(env);
  // Nothing may reach the developer's own sound server through its usual places.
  setenv("XDG_RUNTIME_DIR", (m_dir + "/runtime").c_str(), 1);
  setenv("PULSE_RUNTIME_PATH", (m_dir + "/pulse").c_str(), 1);
  unsetenv("PULSE_COOKIE");

  m_x = std::make_unique<XConnection>();
  m_x->connection = xcb_connect(m_display.c_str(), nullptr);
  // xcb_connect returns an object even when it fails, so the error state is tested, not the
  // pointer. XConnection releases that object too.
  if (xcb_connection_has_error(m_x->connection)) {
    ADD_FAILURE() << "no connection to the test's X server " << m_display;
    return;
  }
  m_x->screen = xcb_setup_roots_iterator(xcb_get_setup(m_x->connection)).data;
  // xcb reads an empty name as "use DISPLAY", so a connection alone does not prove that this is
  // the private server. Without a DISPLAY line from the script the session is not ok.
  m_ok = !m_display.empty();
}

AvSession::~AvSession() {
  // Disconnects while the server is still there, then stops it.
  m_x.reset();
  if (!m_dir.empty()) RunToEnd({kScript, "stop", m_dir}, nullptr);
}

int AvSession::Pactl(const std::vector<std::string>& args, std::string* output) const {
  // No server is named: pactl finds it through the exported PULSE_SERVER.
  std::vector<std::string> argv = {"pactl"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunToEnd(argv, output);
}

std::unique_ptr<AvSession::Tone> AvSession::PlayTone(int frequency) {
  const std::string file = m_dir + "/sine-" + std::to_string(frequency) + ".wav";
  // Each frequency's file is written once and reused by later tones. It is played once, so a tone
  // falls silent after 60 s even if the object lives on.
  if (!std::ifstream(file).good()) WriteSineWave(file, frequency, 60);
  auto player = sys::ChildProcess::Start({"paplay", "--device", kSink, file}, {sys::ChildOutput::Discard, sys::ChildInput::Null, {}});
  if (!player) {
    ADD_FAILURE() << "paplay did not start: " << player.error().text;
    return nullptr;
  }
  // The player gets its owner before the wait below. make_unique cannot reach the private
  // constructor.
  auto tone = std::unique_ptr<Tone>(new Tone(std::move(*player)));
  // The first reader of a fresh sound server waits up to 2 s for the null sink to wake up;
  // waiting here once keeps that out of what the tests measure.
  RunToEnd({"sh", "-c", std::string("parec --device=") + kMicrophone + " --latency-msec=10 | head -c 4096 >/dev/null"},
           nullptr);
  return tone;
}

AvSession::Tone::~Tone() {
  // paplay would otherwise play to the end of the file. The wait collects the killed process.
  m_player.Kill();
  m_player.Wait(INFINITE);
}

std::unique_ptr<AvSession::Microphone> AvSession::AddMicrophone(const std::string& name,
                                                                const std::string& description) {
  std::string module;
  // On success pactl prints the new module's index, which is needed to unload it; on failure the
  // same string holds the error text.
  if (Pactl({"load-module", "module-remap-source", "source_name=" + name, std::string("master=") + kSinkMonitor,
             "source_properties=device.description=" + description},
            &module) != 0) {
    ADD_FAILURE() << "microphone " << name << " was not loaded: " << module;
    return nullptr;
  }
  while (!module.empty() && (module.back() == '\n' || module.back() == '\r')) module.pop_back();
  return std::unique_ptr<Microphone>(new Microphone(*this, module));
}

bool AvSession::Microphone::Unload() {
  if (m_module.empty()) return false;
  const bool unloaded = m_session.Pactl({"unload-module", m_module}) == 0;
  // Cleared only on success, so the destructor tries a refused unload again but does not repeat
  // one that worked. A second call returns false.
  if (unloaded) m_module.clear();
  return unloaded;
}

AvSession::Microphone::~Microphone() { Unload(); }

void AvSession::ShowPicture(const std::vector<std::uint32_t>& rgb) {
  xcb_connection_t* c = m_x->connection;
  const xcb_screen_t* screen = m_x->screen;
  const int width = screen->width_in_pixels, height = screen->height_in_pixels;
  // A failed assertion returns from this function, so the bands below cannot read past the end of
  // rgb.
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width) * height);
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height));
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, pixmap, 0, nullptr);
  // Bands of rows small enough for one request each.
  const int bandRows = std::max(1, static_cast<int>(xcb_get_maximum_request_length(c) * 4 / 2 / (width * 4)));
  // The request limit counts 4-byte units, and half of it is used, which leaves ample room for the
  // header. With a limit of 65535 units, 131070 bytes hold 23 rows of 1366 pixels, so 768 rows
  // take 34 bands, the last of 9 rows. The minimum of one row keeps the loop moving.
  for (int top = 0; top < height; top += bandRows) {
    const int rows = std::min(bandRows, height - top);
    // Pixels are sent as they lie in memory, 32 bits each, which fits the depth of 24 that the
    // constructor asks for.
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(width),
                  static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(top), 0, screen->root_depth,
                  static_cast<std::uint32_t>(rows * width * 4),
                  reinterpret_cast<const std::uint8_t*>(rgb.data() + static_cast<std::size_t>(top) * width));
  }
  // Setting the background draws nothing by itself; the clear does, its zero width and height
  // meaning up to the window's edges. The server holds on to the pixmap as background, so the id
  // can be freed right after.
  xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
  xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
  xcb_free_gc(c, gc);
  xcb_free_pixmap(c, pixmap);
  // Requests are buffered and handled in order, so this reply arrives only after all earlier ones
  // were carried out. Its content is unused. The input methods rely on the same round trip, so a
  // test can look at the effect without sleeping.
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the server has drawn it
}

void AvSession::MovePointer(int x, int y) {
  xcb_connection_t* c = m_x->connection;
  // The detail of 0 makes the coordinates absolute on the root window, not relative to the
  // pointer.
  xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_x->screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 0);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void AvSession::SetButton(int button, bool down) {
  xcb_connection_t* c = m_x->connection;
  // A pressed button stays down until a second call releases it.
  xcb_test_fake_input(c, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button),
                      XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

namespace {

// The first key that bears the keysym; 0 when none does.
xcb_keycode_t KeycodeOf(xcb_connection_t* c, std::uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  // Keycodes lie between 8 and 255, so the count is at most 248 and fits the byte it is cast to.
  // For the same reason 0 is free to mean "none".
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* map =
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
  if (!map) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
  xcb_keycode_t code = 0;
  for (int i = 0; i < count * map->keysyms_per_keycode && code == 0; ++i) {
    // The table is flat, with the same number of entries for each key: with 7 per key and a lowest
    // code of 8, entry 200 belongs to key 8 + 28 = 36. The entry's place within the key, such as
    // the shifted one, is lost.
    if (syms[i] == keysym) code = static_cast<xcb_keycode_t>(setup->min_keycode + i / map->keysyms_per_keycode);
  }
  free(map);
  return code;
}

}  // namespace

void AvSession::PressKey(std::uint32_t keysym) {
  xcb_connection_t* c = m_x->connection;
  const xcb_keycode_t code = KeycodeOf(c, keysym);
  if (code == 0) {
    ADD_FAILURE() << "no key for keysym " << keysym;
    return;
  }
  // No modifier is held, so a keysym that sits on a key's shifted place yields the unshifted one.
  xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool AvSession::GrabKey(std::uint32_t keysym) {
  xcb_connection_t* c = m_x->connection;
  const xcb_keycode_t code = KeycodeOf(c, keysym);
  if (code == 0) return false;
  // The checked form waits for the server's verdict, an error when another client holds the same
  // grab. Modifiers of 0 match only the bare key, so the grab does not fire while Caps Lock is on.
  xcb_generic_error_t* error = xcb_request_check(
      c, xcb_grab_key_checked(c, 1, m_x->screen->root, 0, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  const bool granted = error == nullptr;
  free(error);
  return granted;
}

void AvSession::UngrabKey(std::uint32_t keysym) {
  xcb_connection_t* c = m_x->connection;
  // Key, window and modifiers must match those in GrabKey, or the grab stays.
  if (const xcb_keycode_t code = KeycodeOf(c, keysym)) xcb_ungrab_key(c, code, m_x->screen->root, 0);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void PaintScreen(const std::string& display, std::uint32_t rgb) {
  // Uses its own connection, so it also serves the display of a SoundServer.
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    ADD_FAILURE() << "no X server " << display;
    return;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  // The pixel value of the colour in the root window's visual.
  std::uint32_t pixel = 0;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id != screen->root_visual) continue;
      // Scales 8 bits to the width of the channel's mask, rounding to the nearest. For mask 0xF800
      // the shift is 11 and the maximum 31, so 128 becomes 16 and lands as 0x8000; an 8-bit mask
      // leaves the value as it is.
      auto scale = [](std::uint32_t value8, std::uint32_t mask) {
        int shift = 0;
        while (mask && !((mask >> shift) & 1)) ++shift;
        const std::uint32_t max = mask >> shift;
        return ((value8 * max + 127) / 255) << shift;
      };
      pixel = scale((rgb >> 16) & 0xFF, v.data->red_mask) | scale((rgb >> 8) & 0xFF, v.data->green_mask) |
              scale(rgb & 0xFF, v.data->blue_mask);
    }
  }
  xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXEL, &pixel);
  xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
  // xcb_disconnect does not flush, so without this round trip the drawing could be lost.
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
}

double FrequencyPower(std::span<const std::int16_t> samples, int sampleRate, double frequency) {
  // The filter resonates at this frequency, and the last two states are enough to give the power.
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / sampleRate);
  double s1 = 0, s2 = 0;
  for (std::int16_t sample : samples) {
    const double s0 = sample + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // A sine of amplitude A over N samples and whole periods gives about (A * N / 2) squared: 1000
  // over 100 samples is 2.5e9. Compare only runs of equal length. Rounding can push a near-zero
  // result below 0, hence the floor.
  return std::max(s1 * s1 + s2 * s2 - coefficient * s1 * s2, 0.0);
}

int DominantFrequency(const std::vector<std::int16_t>& mono, int sampleRate) {
  int best = 0;
  double bestPower = -1;
  // Each of the 496 steps goes through all samples. Ties keep the lower frequency, so silence or
  // an empty vector gives 50, not 0. The rate should exceed 10000 Hz, or the upper steps mirror
  // lower ones.
  for (int f = 50; f <= 5000; f += 10) {
    const double power = FrequencyPower(mono, sampleRate, f);
    if (power > bestPower) {
      bestPower = power;
      best = f;
    }
  }
  return best;
}

std::vector<unsigned char> AvSession::GrabScreenRgb() const {
  const std::filesystem::path raw = MakeTempDir("grab") / "screen.rgb";
  // rgb24 has 3 bytes a pixel and no padding between rows, 3147264 bytes in all, which is the
  // layout PixelsNear indexes.
  RunToEnd({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
            std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight), "-i", m_display, "-frames:v", "1",
            "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()});
  const std::string bytes = ReadFileBytes(raw);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

int PixelsNear(const std::vector<unsigned char>& screen, int left, int top, int right, int bottom, std::uint32_t rgb) {
  const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF), b = static_cast<int>(rgb & 0xFF);
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // Pixel (10, 2) starts at (2 * 1366 + 10) * 3 = 8226. The box is not clipped: left and top
      // must not be negative, and an x beyond kScreenWidth would count pixels of the next row.
      const std::size_t at = (static_cast<std::size_t>(y) * AvSession::kScreenWidth + x) * 3;
      // Offsets only grow within a row, so a grab that is empty or cut short ends the count here.
      if (at + 2 >= screen.size()) return count;
      if (std::abs(screen[at] - r) <= 40 && std::abs(screen[at + 1] - g) <= 40 && std::abs(screen[at + 2] - b) <= 40)
        ++count;
    }
  }
  return count;
}

}  // namespace testing_support
