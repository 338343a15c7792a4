// The screen recorder through the interface: recordings of the test's private desktop, read
// back with the ffmpeg programs.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "media/Tramino.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"

namespace {

using testing_support::AvSession;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A desktop of flat coloured tiles, easy on the encoder and easy to recognise.
std::uint32_t Tile(int x, int y) {
  const int tx = x / 64, ty = y / 64;
  return static_cast<std::uint32_t>(((tx * 40) & 0xFF) << 16 | ((ty * 60) & 0xFF) << 8 | (((tx + ty) * 30) & 0xFF));
}

struct Picture {
  int width = 0;
  int height = 0;
  std::string rgb;  // three bytes per pixel, top row first
  std::array<int, 3> At(int x, int y) const {
    const auto* p = reinterpret_cast<const unsigned char*>(&rgb[(static_cast<std::size_t>(y) * width + x) * 3]);
    return {p[0], p[1], p[2]};
  }
};

std::string Probe(const std::string& file, const std::string& stream, const std::string& entries) {
  std::string text;
  testing_support::RunToEnd(
      {"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", entries, "-of", "csv=p=0", file}, &text);
  return text;
}

// The first picture of the file, or the one nearest to the end with fromEnd.
Picture DecodePicture(const std::string& file, bool fromEnd = false) {
  Picture picture;
  std::istringstream size(Probe(file, "v:0", "stream=width,height"));
  char comma = 0;
  size >> picture.width >> comma >> picture.height;
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error"};
  // The last picture can stand for longer than a frame (a loaded grabber's last grab, a
  // screen lost before the stop): every picture of the last second is decoded and the last
  // one kept, where a seek just before the end would land past it and show nothing.
  if (fromEnd) argv.insert(argv.end(), {"-sseof", "-1"});
  argv.insert(argv.end(), {"-i", file});
  if (!fromEnd) argv.insert(argv.end(), {"-frames:v", "1"});
  argv.insert(argv.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  testing_support::RunToEnd(argv, &picture.rgb);
  const std::size_t frameBytes = static_cast<std::size_t>(picture.width) * picture.height * 3;
  if (frameBytes == 0 || picture.rgb.size() < frameBytes || picture.rgb.size() % frameBytes != 0) {
    picture.rgb.clear();
  } else if (picture.rgb.size() > frameBytes) {
    picture.rgb.erase(picture.rgb.begin(), picture.rgb.end() - static_cast<std::ptrdiff_t>(frameBytes));
  }
  return picture;
}

std::vector<double> PacketTimes(const std::string& file, const std::string& stream) {
  std::vector<double> times;
  std::istringstream lines(Probe(file, stream, "packet=pts_time"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) times.push_back(std::stod(line));
  }
  std::sort(times.begin(), times.end());
  return times;
}

double StreamDuration(const std::string& file, const std::string& stream) {
  const std::string text = Probe(file, stream, "stream=duration");
  return text.empty() ? -1 : std::atof(text.c_str());
}

OutVParam Params(int x, int y, int w, int h, int fps, bool audio) {
  OutVParam p{};
  p.x = x;
  p.y = y;
  p.w = w;
  p.h = h;
  p.recordAudio = audio ? 1 : 0;
  p.micDevice = -1;
  p.micVolume = -1;
  p.haloColor = 0x00FF00;
  p.haloColorLeft = 0xFF0000;
  p.haloColorRight = 0x0000FF;
  p.fps = fps;
  return p;
}

class CaptureRecording : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_SCREEN_RECORDER, &m_recorder), TRAMINO_OK);
    m_folder = testing_support::MakeTempDir("recordings");
  }
  void TearDown() override {
    if (m_recorder) {
      EXPECT_EQ(Tramino_FreeInstance(&m_recorder), TRAMINO_OK);
    }
    Tramino_FiniLib();
  }

  std::string Prepare(const OutVParam& params, const std::string& name, int quality = 80) {
    const std::string file = (m_folder / name).string();
    EXPECT_EQ(Tramino_SetOutVParam(m_recorder, &params, quality, 0), TRAMINO_OK);
    EXPECT_EQ(Tramino_SetOutMediaTypeXxFileName(m_recorder, TRAMINO_CONTAINER_MP4, file.c_str()), TRAMINO_OK);
    return file;
  }

  static void ShowTiles() {
    std::vector<std::uint32_t> desktop(static_cast<std::size_t>(AvSession::kScreenWidth) * AvSession::kScreenHeight);
    for (int y = 0; y < AvSession::kScreenHeight; ++y) {
      for (int x = 0; x < AvSession::kScreenWidth; ++x) desktop[static_cast<std::size_t>(y) * AvSession::kScreenWidth + x] = Tile(x, y);
    }
    AvSession::Get().ShowPicture(desktop);
  }

  void* m_recorder = nullptr;
  std::filesystem::path m_folder;
};

TEST_F(CaptureRecording, FiveSecondsOfARectangleCentredInTheFile) {
  ShowTiles();
  AvSession::Get().MovePointer(1300, 740);  // the cursor is not drawn, and away anyway
  const std::string file = Prepare(Params(10, 20, 1001, 600, 10, false), "rectangle.mp4");
  ASSERT_EQ(Tramino_Run(m_recorder, nullptr, 0, 0, 0, 0), TRAMINO_OK);
  // Without sound the clock starts as the start returns.
  const Clock::time_point started = Clock::now();
  std::this_thread::sleep_for(5s);
  const double recorded = std::chrono::duration<double>(Clock::now() - started).count();
  ASSERT_EQ(Tramino_Stop(m_recorder, 0), TRAMINO_OK);

  const Picture first = DecodePicture(file);
  ASSERT_EQ(first.width, 1008) << "1000 x 600 pixels centred in 1008 x 608";
  ASSERT_EQ(first.height, 608);
  ASSERT_FALSE(first.rgb.empty());
  EXPECT_NEAR(StreamDuration(file, "v:0"), recorded, 0.1 + 0.03) << "within one frame of the time recorded";
  EXPECT_EQ(PacketTimes(file, "a:0").size(), 0u) << "no sound asked for";

  // The screen at (10, 20) lands at (4, 4); the four pixels around it are black.
  double difference = 0;
  int compared = 0;
  for (int y = 4; y < 604; y += 3) {
    for (int x = 4; x < 1004; x += 3) {
      const std::uint32_t want = Tile(10 + x - 4, 20 + y - 4);
      const auto got = first.At(x, y);
      difference += std::abs(got[0] - static_cast<int>(want >> 16)) + std::abs(got[1] - static_cast<int>((want >> 8) & 0xFF)) +
                    std::abs(got[2] - static_cast<int>(want & 0xFF));
      ++compared;
    }
  }
  EXPECT_LT(difference / compared / 3, 6.0) << "the first picture is the screen, within the codec's error";
  for (const auto& [x, y] : {std::pair{1, 300}, std::pair{1006, 300}, std::pair{500, 1}, std::pair{500, 606}}) {
    const auto border = first.At(x, y);
    EXPECT_LT(border[0] + border[1] + border[2], 40) << "border at " << x << "," << y;
  }
}

TEST_F(CaptureRecording, PauseLeavesNoGapAndSoundKeepsPace) {
  auto tone = AvSession::Get().PlayTone(440);
  ShowTiles();
  const std::string file = Prepare(Params(0, 0, 320, 240, 10, true), "paused.mp4");
  ASSERT_EQ(Tramino_Run(m_recorder, nullptr, 0, 0, 0, 0), TRAMINO_OK);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(Tramino_Pause(m_recorder, 1), TRAMINO_OK);
  std::this_thread::sleep_for(1500ms);
  ASSERT_EQ(Tramino_Pause(m_recorder, 0), TRAMINO_OK);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(Tramino_Stop(m_recorder, 0), TRAMINO_OK);

  const std::vector<double> video = PacketTimes(file, "v:0");
  ASSERT_GE(video.size(), 15u);
  // A pause left in shows as a step of its 1.5 s. A grab missed on a busy machine leaves a
  // step of a frame or two more, anywhere: the recorder leaves it rather than catch up.
  double widest = 0;
  std::string wide;
  for (std::size_t i = 1; i < video.size(); ++i) {
    const double step = video[i] - video[i - 1];
    widest = std::max(widest, step);
    if (step > 0.15) wide += " " + std::to_string(step) + " s at " + std::to_string(video[i - 1]) + " s;";
  }
  if (!wide.empty()) std::printf("steps wider than a frame:%s\n", wide.c_str());
  EXPECT_LE(widest, 0.5) << "no gap where the pause was:" << wide;
  EXPECT_NEAR(video.back() + 0.1, 2.0, 0.25) << "two seconds recorded, the pause left out";
  const double sound = StreamDuration(file, "a:0");
  EXPECT_NEAR(sound, video.back() + 0.1, 0.3) << "sound and pictures end together";
  EXPECT_EQ(testing_support::DominantFrequency(testing_support::DecodeMono(file, 44100), 44100), 440);
}

TEST_F(CaptureRecording, CursorHaloShowsTheButtonsHeld) {
  std::vector<std::uint32_t> black(static_cast<std::size_t>(AvSession::kScreenWidth) * AvSession::kScreenHeight, 0);
  AvSession::Get().ShowPicture(black);
  AvSession::Get().MovePointer(200, 150);
  struct Case {
    const char* name;
    int button;  // 0: none
    std::array<bool, 3> channels;  // which of red, green, blue the halo lights
  };
  const Case kCases[] = {{"no button: green", 0, {false, true, false}},
                         {"left: blue", 1, {false, false, true}},
                         {"right: red", 3, {true, false, false}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.button) AvSession::Get().SetButton(c.button, true);
    OutVParam params = Params(100, 100, 200, 200, 10, false);
    params.drawCursor = 1;
    const std::string file = Prepare(params, std::string("halo-") + std::to_string(c.button) + ".mp4", 95);
    ASSERT_EQ(Tramino_Run(m_recorder, nullptr, 0, 0, 0, 0), TRAMINO_OK);
    std::this_thread::sleep_for(600ms);
    ASSERT_EQ(Tramino_Stop(m_recorder, 0), TRAMINO_OK);
    if (c.button) AvSession::Get().SetButton(c.button, false);

    const Picture last = DecodePicture(file, true);
    ASSERT_FALSE(last.rgb.empty());
    // 200 x 200 sits at (4, 4) of 208 x 208, so the hot spot (200, 150) is at (104, 54); the
    // disc reaches 10 pixels around it, beyond the cursor image above it.
    const auto halo = last.At(104, 54 - 8);
    for (int channel = 0; channel < 3; ++channel) {
      if (c.channels[channel]) {
        EXPECT_GT(halo[channel], 50) << "channel " << channel;
      } else {
        EXPECT_LT(halo[channel], 30) << "channel " << channel;
      }
    }
    const auto away = last.At(150, 150);
    EXPECT_LT(away[0] + away[1] + away[2], 30) << "the rest stays black";
  }
}

TEST_F(CaptureRecording, ALostScreenEndsTheRecordingWithAFinishedFile) {
  testing_support::SoundServer own("320x240x24");
  ASSERT_TRUE(own.Running());
  const std::string file = Prepare(Params(0, 0, 320, 240, 10, false), "lost.mp4");
  ASSERT_EQ(Tramino_Run(m_recorder, nullptr, 0, 0, 0, 0), TRAMINO_OK);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(kill(own.XServerPid(), SIGKILL), 0);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(Tramino_Stop(m_recorder, 0), 16) << "the failure is reported";
  EXPECT_NEAR(StreamDuration(file, "v:0"), 1.0, 0.3) << "what was recorded is kept";
  EXPECT_FALSE(DecodePicture(file, true).rgb.empty()) << "and plays to its end";
}

TEST_F(CaptureRecording, SixteenBitScreensAreRecorded) {
  testing_support::SoundServer own("320x240x16");
  ASSERT_TRUE(own.Running());
  testing_support::PaintScreen(own.Display(), 0xFF8000);
  const std::string file = Prepare(Params(0, 0, 320, 240, 10, false), "sixteen.mp4");
  ASSERT_EQ(Tramino_Run(m_recorder, nullptr, 0, 0, 0, 0), TRAMINO_OK);
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(Tramino_Stop(m_recorder, 0), TRAMINO_OK);
  const Picture first = DecodePicture(file);
  ASSERT_FALSE(first.rgb.empty());
  const auto colour = first.At(160, 120);
  EXPECT_NEAR(colour[0], 255, 20);
  EXPECT_NEAR(colour[1], 128, 20);
  EXPECT_NEAR(colour[2], 0, 20);
}

TEST_F(CaptureRecording, StartFailuresAndSettings) {
  int32_t effect = -1;
  EXPECT_EQ(Tramino_SetAEffect(m_recorder, TRAMINO_AEFFECT_PITCH_HIGH), TRAMINO_OK);
  EXPECT_EQ(Tramino_GetAEffect(m_recorder, &effect), TRAMINO_OK);
  EXPECT_EQ(effect, TRAMINO_AEFFECT_PITCH_HIGH);
  const OutVParam fast = Params(0, 0, 64, 64, 61, false);
  EXPECT_EQ(Tramino_SetOutVParam(m_recorder, &fast, 50, 0), TRAMINO_E_ARGUMENT);
  EXPECT_EQ(Tramino_SetOutMediaTypeXxFileName(m_recorder, 1, nullptr), -1);

  const OutVParam params = Params(0, 0, 64, 64, 10, false);
  ASSERT_EQ(Tramino_SetOutVParam(m_recorder, &params, 50, 0), TRAMINO_OK);
  const std::string missing = (m_folder / "no-such-folder" / "x.mp4").string();
  ASSERT_EQ(Tramino_SetOutMediaTypeXxFileName(m_recorder, 1, missing.c_str()), TRAMINO_OK);
  EXPECT_EQ(Tramino_Run(m_recorder, nullptr, 0, 0, 0, 0), TRAMINO_E_FILE_OPEN);

  const std::string display = std::getenv("DISPLAY");
  setenv("DISPLAY", ":9999", 1);
  const std::string file = (m_folder / "x.mp4").string();
  ASSERT_EQ(Tramino_SetOutMediaTypeXxFileName(m_recorder, 1, file.c_str()), TRAMINO_OK);
  EXPECT_EQ(Tramino_Run(m_recorder, nullptr, 0, 0, 0, 0), 16) << "no screen";
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(Tramino_Stop(m_recorder, 0), TRAMINO_OK) << "nothing to stop";
}

}  // namespace

namespace {

// How strong one frequency is in mono sound (the Goertzel filter), relative to full scale: the
// mean of its strength in each tenth of a second. Measured over the whole sound at once, a tone
// whose phase jumps (a few samples lost or repeated where a loaded machine made a source wait)
// cancels itself out in part and measures far weaker than it sounds.
double ToneLevel(const std::vector<std::int16_t>& mono, int sampleRate, double frequency) {
  const std::size_t block = static_cast<std::size_t>(sampleRate / 10);
  if (mono.size() < block) return 0;
  double sum = 0;
  std::size_t blocks = 0;
  for (std::size_t start = 0; start + block <= mono.size(); start += block, ++blocks) {
    const double power = testing_support::FrequencyPower({mono.data() + start, block}, sampleRate, frequency);
    sum += std::sqrt(power) / 32768.0 / static_cast<double>(block);
  }
  return sum / static_cast<double>(blocks);
}

// A microphone of its own that hears a steady 1300 Hz tone, so that the microphone and the
// system sound (the default output's monitor, which hears the session's 440 Hz tone) carry
// different tones. Like a real microphone it delivers sound as it is captured: the tone is
// played into a second null sink whose monitor the microphone hears.
class VoiceDevice {
 public:
  VoiceDevice() {
    std::string sink, id;
    if (AvSession::Get().Pactl({"load-module", "module-null-sink", "sink_name=velmar_voice_sink", "rate=44100",
                                "norewinds=1"},
                               &sink) != 0)
      return;
    m_sinkModule = sink.substr(0, sink.find_last_not_of(" \n") + 1);
    if (AvSession::Get().Pactl({"load-module", "module-remap-source", "source_name=velmar_voice",
                                "master=velmar_voice_sink.monitor", "source_properties=device.description=Voice-1300"},
                               &id) == 0)
      m_module = id.substr(0, id.find_last_not_of(" \n") + 1);
    const std::string tone = (testing_support::MakeTempDir("voice") / "voice-1300.wav").string();
    testing_support::RunToEnd({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                               "sine=frequency=1300:duration=120:sample_rate=44100", "-ac", "2", tone});
    auto player = platform::sys::ChildProcess::Start(
        {"paplay", "--device=velmar_voice_sink", tone},
        {platform::sys::ChildOutput::Discard, platform::sys::ChildInput::Null, {}});
    if (player) m_player.emplace(std::move(*player));
    // A source wakes up for its first reader only after a while, and reports the wait as a
    // gap: a reader kept on it all along keeps that out of what the recorder hears.
    auto listener = platform::sys::ChildProcess::Start(
        {"parec", "--device=velmar_voice", "--latency-msec=10", "/dev/null"},
        {platform::sys::ChildOutput::Discard, platform::sys::ChildInput::Null, {}});
    if (listener) m_listener.emplace(std::move(*listener));
    testing_support::RunToEnd({"sh", "-c", "parec --device=velmar_voice --latency-msec=10 | head -c 4096 >/dev/null"});
  }
  ~VoiceDevice() {
    for (auto* child : {&m_listener, &m_player}) {
      if (*child) {
        (*child)->Kill();
        (*child)->Wait(INFINITE);
      }
    }
    if (!m_module.empty()) AvSession::Get().Pactl({"unload-module", m_module});
    if (!m_sinkModule.empty()) AvSession::Get().Pactl({"unload-module", m_sinkModule});
  }
  bool Ok() const { return !m_module.empty(); }

  // The microphone's device id: its place among the engine's microphones.
  int DeviceId() const {
    char names[16][256];
    const int count = Tramino_GetAudioDevs(names, 16);
    for (int i = 0; i < count; ++i) {
      if (std::string(names[i]).find("1300") != std::string::npos) return i;
    }
    return -2;
  }

 private:
  std::string m_sinkModule;
  std::string m_module;
  std::optional<platform::sys::ChildProcess> m_player;
  std::optional<platform::sys::ChildProcess> m_listener;
};

}  // namespace

TEST_F(CaptureRecording, SystemSoundAndMicrophoneAreMixedOrRecordedAlone) {
  VoiceDevice voice;
  ASSERT_TRUE(voice.Ok());
  const int voiceId = voice.DeviceId();
  ASSERT_GE(voiceId, 0);
  auto systemTone = AvSession::Get().PlayTone(440);
  ShowTiles();
  struct Case {
    const char* name;
    bool microphone;
    bool systemSound;
    bool hearSystem;
    bool hearVoice;
  } const kCases[] = {
      {"both", true, true, true, true},
      {"system sound alone", false, true, true, false},
      {"microphone alone", true, false, false, true},
      {"neither: no sound stream", false, false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OutVParam params = Params(0, 0, 320, 240, 15, true);
    params.micDevice = voiceId;
    const std::string file = (m_folder / (std::string(c.name).substr(0, 4) + ".flv")).string();
    ASSERT_EQ(Tramino_SetOutVParam(m_recorder, &params, 50, 0), TRAMINO_OK);
    ASSERT_EQ(Tramino_SetOutMediaTypeXxFileName(m_recorder, TRAMINO_CONTAINER_FLV_H264, file.c_str()), TRAMINO_OK);
    ASSERT_EQ(Tramino_SetOutAudioInputs(m_recorder, c.microphone, c.systemSound), TRAMINO_OK);
    ASSERT_EQ(Tramino_Run(m_recorder, nullptr, 0, 0, 0, 0), TRAMINO_OK);
    std::this_thread::sleep_for(2s);
    ASSERT_EQ(Tramino_Stop(m_recorder, 0), TRAMINO_OK);

    EXPECT_EQ(Probe(file, "v:0", "stream=codec_name"), "h264\n");
    if (!c.microphone && !c.systemSound) {
      EXPECT_EQ(Probe(file, "a", "stream=codec_name"), "");
      continue;
    }
    EXPECT_EQ(Probe(file, "a:0", "stream=codec_name"), "aac\n");
    const std::vector<std::int16_t> mono = testing_support::DecodeMono(file, 44100);
    EXPECT_NEAR(static_cast<double>(mono.size()) / 44100, 2.0, 0.3) << "the sound is as long as the recording";
    const double system = ToneLevel(mono, 44100, 440), spoken = ToneLevel(mono, 44100, 1300);
    // Heard, the system tone measures about 0.25 and the voice (the microphone at volume 50)
    // about 0.015; an absent tone measures below 0.001.
    EXPECT_EQ(system > 0.005, c.hearSystem) << system;
    EXPECT_EQ(spoken > 0.005, c.hearVoice) << spoken;
  }
  EXPECT_EQ(Tramino_SetOutAudioInputs(m_recorder, 1, 0), TRAMINO_OK) << "back to the defaults";
}
