// CSoundIn: records a microphone of the sound server. It serves the screen recorder, which
// wants the sound converted to its writer's format in blocks of one encoder frame (optionally
// noise-suppressed or pitch-shifted), and the level check, which wants the raw buffers as the
// device delivers them. The microphone's volume control lives here too.
//
// Threads: StartMic, StopMic and the setters on the owner's thread, never while recording (the
// start time excepted). Callbacks run on the reading thread "mic-in", or on "mic-pitch" while a
// pitch effect is on.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "media/Tramino.h"
#include "media/src/CvtAudioFmt.h"

namespace platform::av {
class NoiseSuppressor;
class PulseSource;
}  // namespace platform::av

namespace soundtouch {
class SoundTouch;
}

namespace tramino {

// Codes of StartMic beside the common ones (the screen recorder passes them on).
constexpr int kMicNotOpened = 14;   // the device could not be opened
constexpr int kMicNotStarted = 15;  // recording could not start, or the device has no usable format
constexpr int kMicBadDevice = 20;   // a device id below -1

// The formats a device offers, by group in the order they are preferred.
enum class WaveGroup { Stereo16, Stereo8, Mono16, Mono8 };
struct WaveOffer {
  WaveGroup group;
  int rate;
};
struct WaveChoice {
  int channels;
  int sampleRate;
  int sampleFormat;  // TRAMINO_SAMPLE_U8 or TRAMINO_SAMPLE_S16
  bool operator==(const WaveChoice&) const = default;
};
// The first group with any offer wins; within it 44100, 22050, 11025, 48000 and 96000 Hz are
// preferred in that order. Nothing usable: none.
std::optional<WaveChoice> ChooseWaveFormat(const std::vector<WaveOffer>& offers);

class CSoundIn {
 public:
  using BlockCallback = void (*)(FrameInfo* info, const std::uint8_t* data, int bytes, void* user);

  CSoundIn();
  ~CSoundIn();  // runs StopMic
  CSoundIn(const CSoundIn&) = delete;
  CSoundIn& operator=(const CSoundIn&) = delete;

  // The device's own format (deviceId -1: the default source, else a position in the
  // microphone list). False when there is no such device or the server cannot be asked.
  static bool GetWaveFmt(int deviceId, int* channels, int* sampleRate, int* sampleFormat);

  // Converted blocks of frameSamples samples in this format go to the block callback.
  void SetTargetFormat(int sampleFormat, int channels, int sampleRate, int frameSamples);
  void SetAudioEffect(int effect) { m_audioEffect = effect; }
  // Records that source of the server (its name) in place of a microphone; the device id and
  // the volume of StartMic are then not used. Empty: a microphone.
  void SetSourceName(std::string name) { m_sourceName = std::move(name); }
  int AudioEffect() const { return m_audioEffect; }
  void SetBlockCallback(BlockCallback callback, void* user);
  void SetCheckSoundCallback(::CheckSoundCB callback, void* user);

  // sampleFormat: TRAMINO_SAMPLE_U8 or TRAMINO_SAMPLE_S16. volume: percent for the device,
  // below 0 for 70, above 85 taken as 85. Codes: kMicBadDevice, kMicNotOpened, kMicNotStarted,
  // 24 noise suppression not set up, 1 or the converter's code.
  int StartMic(int deviceId, int channels, int sampleRate, int sampleFormat, int volume);
  void StopMic();

  // The clock block times count from (the engine's millisecond clock); the screen recorder
  // moves it to its own start.
  void SetStartMs(std::int64_t ms) { m_startMs = ms; }
  std::int64_t StartMs() const { return m_startMs; }

  // Inside the block callback: when the block's first sample was captured, in SteadyUs. The
  // sound server's latency is taken into account, so sound and pictures dated on that clock
  // line up however long the sound took to arrive.
  std::int64_t BlockCapturedUs() const { return m_blockCapturedUs; }

  // Sets that microphone's volume (-1: the default source) and nothing else; the answer is
  // the number of devices set (0 or 1). A negative percent sets nothing.
  static int SetMicVolume(int percent, int deviceId = -1);
  // The default microphone's volume in percent: 0, 2 when *percent is negative on entry, -1
  // when the server cannot tell. Reading never changes the mute state.
  static int GetVolume(std::int32_t* percent);

 private:
  void ReadLoop(std::stop_token stop);
  void PitchLoop(std::stop_token stop);
  void HandleBuffer(std::uint8_t* data, int bytes);
  // Moves the capture clock of the device's samples towards what the server says of the
  // buffer just read (its first sample captured at capturedUs).
  void TrackCaptureTime(std::int64_t capturedUs, int frames);
  // When the next delivered sample was captured: the capture clock at the delivered count.
  std::int64_t NextBlockCapturedUs(int rate) const;
  void Denoise(std::uint8_t* data, int bytes);
  void ConvertAndDeliver(const std::uint8_t* data, int bytes, int ptsMs);
  void FreeAll();

  BlockCallback m_blockCallback = nullptr;
  void* m_blockUser = nullptr;
  ::CheckSoundCB m_checkSoundCallback = nullptr;
  void* m_checkSoundUser = nullptr;

  std::unique_ptr<platform::av::PulseSource> m_source;
  std::vector<std::uint8_t> m_buffer;  // one device read
  std::unique_ptr<CCvtAudioFmt> m_converter;
  FrameInfo m_blockInfo{};
  int m_targetFormat = -1;
  int m_targetChannels = 0;
  int m_targetRate = 0;
  int m_frameSamples = -1;
  std::atomic<std::int64_t> m_startMs{0};
  // The capture clock: device sample 0 was captured at m_anchorUs (SteadyUs). Set by the reading
  // thread, read by whichever thread delivers.
  std::atomic<std::int64_t> m_anchorUs{0};
  bool m_anchored = false;
  std::int64_t m_deviceFrames = 0;     // device samples read; reading thread
  std::int64_t m_deliveredFrames = 0;  // samples handed out, in the block format; delivering thread
  std::int64_t m_blockCapturedUs = 0;
  std::atomic<bool> m_stopped{true};
  int m_audioEffect = TRAMINO_AEFFECT_NONE;
  std::string m_sourceName;
  int m_deviceFormat = TRAMINO_SAMPLE_S16;
  int m_deviceChannels = 0;
  int m_deviceRate = 0;
  int m_blockAlign = 0;
  std::unique_ptr<platform::av::NoiseSuppressor> m_denoiser;
  std::vector<std::int16_t> m_wide;  // 8-bit sound widened for the suppressor

  std::mutex m_pitchLock;
  // Guarded by m_pitchLock:
  std::unique_ptr<soundtouch::SoundTouch> m_pitch;
  std::vector<float> m_pitchIn;

  std::jthread m_readThread;
  std::jthread m_pitchThread;
};

}  // namespace tramino
