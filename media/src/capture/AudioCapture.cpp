#include "media/src/capture/AudioCapture.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <vector>

#include "media/src/ApiLock.h"
#include "media/src/EngineLog.h"
#include "media/src/capture/AudioCaptureFile.h"
#include "media/src/play/EngineClock.h"
#include "platform/av/Microphones.h"
#include "platform/av/NoiseSuppressor.h"
#include "platform/av/PulseSource.h"
#include "platform/base/Thread.h"

namespace tramino {
namespace {

constexpr std::string_view kInputPrefix = "audio=";
constexpr int kDenoiseBlockFrames = 6400;
// Sample frames per read from the microphone: about 23 ms at 44.1 kHz.
constexpr int kReadFrames = 1024;
constexpr std::int64_t kStallMs = 2000;
constexpr auto kWatchPeriod = std::chrono::milliseconds(500);
constexpr auto kAbortGrace = std::chrono::milliseconds(100);

}  // namespace

struct CAudioCapture::RunState {
  std::string deviceName;
  std::unique_ptr<platform::av::PulseSource> source;
  int inRate = 0;
  int inChannels = 0;
  std::vector<std::int16_t> readBuffer;
  std::unique_ptr<CAudioCaptureFile> file;
  std::unique_ptr<platform::av::NoiseSuppressor> denoiser;
  std::vector<std::int16_t> denoiseBlock;
};

CAudioCapture::CAudioCapture() = default;

CAudioCapture::~CAudioCapture() {
  m_destroying = true;
  m_cut = true;
  m_stopRequested = true;
  WaitForThreads();
}

void CAudioCapture::RegisterCallbacks(::ACaptureErrorCB onError, ::ACaptureDoneCB onDone, void* user) {
  m_onError = onError;
  m_onDone = onDone;
  m_user = user;
}

void CAudioCapture::WaitForThreads() {
  JoinOutsideApiLock(m_captureThread);
  JoinOutsideApiLock(m_watchdogThread);
  m_run.reset();
}

int CAudioCapture::Run(const char* inputName, int maxMs, const char* outputPath, bool denoise) {
  if (m_captureThread.joinable()) {
    m_cut = true;
    m_stopRequested = true;
    WaitForThreads();
  }
  if (!inputName || !outputPath) return TRAMINO_E_ARGUMENT;
  // The caller's strings may go away while the run goes on.
  m_inputName = inputName;
  m_outputPath = outputPath;
  m_maxMs = maxMs;
  m_denoise = denoise;
  m_stopRequested = false;
  m_cut = false;
  m_maxFrames = 0;
  m_stopFrames = -1;
  m_stopMs = -1;
  m_framesEncoded = 0;
  m_samplesEncoded = 0;
  m_sampleRate = 0;
  m_frameSize = 0;
  m_finisher = Finisher::None;
  {
    std::lock_guard lock(m_stateLock);
    m_captureEnded = false;
    m_watching = false;
  }
  m_run = std::make_unique<RunState>();
  m_run->file = std::make_unique<CAudioCaptureFile>([this] { return FrameLimit(); });
  try {
    m_captureThread = platform::StartThread("acap-run", [this](std::stop_token) { CaptureThread(); });
    m_watchdogThread = platform::StartThread("acap-watch", [this](std::stop_token stop) { WatchdogThread(stop); });
  } catch (const std::system_error&) {
    m_cut = true;
    m_stopRequested = true;
    WaitForThreads();
    return kAcThreadNotStarted;
  }
  return TRAMINO_OK;
}

void CAudioCapture::Stop(bool cut, int ms) {
  m_cut = cut;
  // A stop that comes while the encoder is still opening keeps its time: whichever of this and
  // OpenOutput comes second turns it into frames (both atomics, in this order on each side).
  if (cut && ms != -1) m_stopMs = ms;
  ApplyStopTime();
  m_stopRequested = true;
}

void CAudioCapture::ApplyStopTime() {
  const int ms = m_stopMs, rate = m_sampleRate, frameSize = m_frameSize;
  if (ms != -1 && rate > 0 && frameSize > 0) m_stopFrames = static_cast<int>(rate * (ms / 1000.0) / frameSize);
}

std::int64_t CAudioCapture::FrameLimit() const {
  std::int64_t limit = m_maxFrames;
  if (m_stopRequested && m_cut) {
    const int stopFrames = m_stopFrames;
    if (stopFrames != -1 && stopFrames < limit) limit = stopFrames;
  }
  return limit;
}

bool CAudioCapture::Finished() const {
  if (m_framesEncoded >= FrameLimit()) return true;
  if (!m_stopRequested) return false;
  // A stop without a cut ends the run as well: nobody who asks to stop wants it to go on.
  return !m_cut || m_stopFrames == -1;
}

bool CAudioCapture::ClaimFinish(Finisher who) {
  Finisher expected = Finisher::None;
  return m_finisher.compare_exchange_strong(expected, who);
}

int CAudioCapture::DurationMs() const {
  const int rate = m_sampleRate;
  if (rate <= 0) return 0;
  return static_cast<int>(static_cast<double>(m_samplesEncoded) / rate * 1000);
}

int CAudioCapture::OpenInput(RunState& run) {
  std::string_view name = m_inputName;
  if (name.substr(0, kInputPrefix.size()) == kInputPrefix) name.remove_prefix(kInputPrefix.size());
  auto device = platform::av::FindSoundSource(name);
  if (!device) {
    LogLine(kLogError, "audio capture input \"%s\": %s", m_inputName.c_str(), device.error().text.c_str());
    return kAcInputOpen;
  }
  run.deviceName = device->name;
  run.inChannels = std::clamp(device->channels, 1, 2);
  run.inRate = device->rate > 0 ? device->rate : 44100;
  return 0;
}

int CAudioCapture::OpenOutput(RunState& run) {
  if (const int code = run.file->Open(m_outputPath, &run.inRate, run.inChannels); code != 0) return code;
  m_frameSize = run.file->FrameSize();
  m_sampleRate = run.file->SampleRate();
  ApplyStopTime();
  return 0;
}

void CAudioCapture::CaptureThread() {
  RunState& run = *m_run;
  int code = OpenInput(run);
  if (code == 0) code = OpenOutput(run);
  if (code == 0) {
    auto source = platform::av::PulseSource::Open(run.deviceName,
                                                  {run.inChannels, run.inRate, platform::av::SampleKind::S16},
                                                  static_cast<std::size_t>(kReadFrames * run.inChannels) * 2,
                                                  "VelmarWeiKe dubbing");
    if (!source) {
      LogLine(kLogError, "audio capture input \"%s\": %s", m_inputName.c_str(), source.error().text.c_str());
      code = kAcInputOpen;
    } else {
      run.source = std::move(*source);
    }
  }
  if (code == 0) code = CaptureLoop(run);

  if (ClaimFinish(Finisher::Capture)) {
    const int finished = FinishFile(run);
    if (code == kAcMicrophoneGone) {
      // Told as the watchdog tells a microphone that fell silent: the file holds what was
      // heard, and its length follows.
      if (!m_destroying) {
        if (m_onError) m_onError(kAcMicrophoneGone, finished == kAcTrailer ? 1 : 0, m_user);
        if (m_onDone) m_onDone(DurationMs(), m_user);
      }
    } else if (!m_destroying) {
      if (code == 0) code = finished;
      if (code != 0) {
        if (m_onError) m_onError(code, 1, m_user);
      } else if (m_onDone) {
        m_onDone(DurationMs(), m_user);
      }
    }
  }
  std::lock_guard lock(m_stateLock);
  m_captureEnded = true;
  m_stateChanged.notify_all();
}

int CAudioCapture::CaptureLoop(RunState& run) {
  m_maxFrames = static_cast<int>(m_maxMs / 1000.0 * m_sampleRate / m_frameSize);
  if (m_denoise) {
    // The suppressor works at the microphone's own rate, which is what it is fed.
    auto denoiser = platform::av::NoiseSuppressor::Create(run.inRate, run.inChannels,
                                                          platform::av::NoiseSuppressor::Policy::Medium);
    if (denoiser) {
      run.denoiser = std::move(*denoiser);
    } else {
      LogLine(kLogError, "audio capture records without noise suppression: %s", denoiser.error().text.c_str());
    }
  }
  m_lastPacketMs = NowMs();
  {
    std::lock_guard lock(m_stateLock);
    m_watching = true;
    m_stateChanged.notify_all();
  }

  run.readBuffer.resize(static_cast<std::size_t>(kReadFrames * run.inChannels));
  auto* bytes = reinterpret_cast<std::uint8_t*>(run.readBuffer.data());
  const std::size_t byteCount = run.readBuffer.size() * sizeof(std::int16_t);
  for (;;) {
    if (m_finisher != Finisher::None) return 0;
    const auto status = run.source->Read(bytes, byteCount);
    // Only the watchdog interrupts a read; it finishes the file then.
    if (status == platform::av::PulseSource::ReadStatus::Interrupted) return 0;
    if (status == platform::av::PulseSource::ReadStatus::Failed) {
      LogLine(kLogError, "audio capture: the microphone \"%s\" went away.", run.source->SourceName().c_str());
      return kAcMicrophoneGone;
    }
    m_lastPacketMs = NowMs();
    if (Finished()) return 0;
    const int code = run.denoiser ? DenoisePath(run, run.readBuffer.data(), kReadFrames)
                                  : Encode(run, run.readBuffer.data(), kReadFrames);
    if (code != 0 || Finished()) return code;
  }
}

int CAudioCapture::DenoisePath(RunState& run, const std::int16_t* samples, int frames) {
  const std::size_t blockSamples = static_cast<std::size_t>(kDenoiseBlockFrames * run.inChannels);
  run.denoiseBlock.insert(run.denoiseBlock.end(), samples, samples + frames * run.inChannels);
  while (run.denoiseBlock.size() >= blockSamples) {
    run.denoiser->Process(run.denoiseBlock.data(), kDenoiseBlockFrames);
    const int code = Encode(run, run.denoiseBlock.data(), kDenoiseBlockFrames);
    run.denoiseBlock.erase(run.denoiseBlock.begin(), run.denoiseBlock.begin() + static_cast<std::ptrdiff_t>(blockSamples));
    if (code != 0 || Finished()) return code;
  }
  return 0;
}

int CAudioCapture::Encode(RunState& run, const std::int16_t* samples, int frames) {
  const int code = run.file->Write(samples, frames);
  m_framesEncoded = run.file->FramesEncoded();
  m_samplesEncoded = run.file->SamplesEncoded();
  return code;
}

int CAudioCapture::FinishFile(RunState& run) {
  int code = 0;
  // Sound short of a whole block of the suppressor was heard before the end all the same.
  if (run.denoiser && !run.denoiseBlock.empty() && run.file->HeaderWritten()) {
    const std::size_t frames = run.denoiseBlock.size() / static_cast<std::size_t>(run.inChannels);
    run.denoiser->Process(run.denoiseBlock.data(), frames);
    code = Encode(run, run.denoiseBlock.data(), static_cast<int>(frames));
  }
  run.denoiseBlock.clear();
  run.denoiser.reset();
  run.source.reset();
  const int finished = run.file->Finish();
  m_framesEncoded = run.file->FramesEncoded();
  m_samplesEncoded = run.file->SamplesEncoded();
  // A file left without its end is the worse news.
  return finished == kAcTrailer || code == 0 ? finished : code;
}

void CAudioCapture::WatchdogThread(std::stop_token) {
  std::unique_lock lock(m_stateLock);
  m_stateChanged.wait(lock, [this] { return m_watching || m_captureEnded; });
  while (!m_captureEnded) {
    if (m_stateChanged.wait_for(lock, kWatchPeriod, [this] { return m_captureEnded; })) return;
    if (NowMs() - m_lastPacketMs <= kStallMs) continue;
    if (m_stateChanged.wait_for(lock, kAbortGrace, [this] { return m_captureEnded; })) return;
    if (!ClaimFinish(Finisher::Watchdog)) return;  // the capture thread is finishing by itself
    // The reader is blocked on the silent microphone; it lets go of the run and touches
    // nothing of it afterwards.
    m_run->source->Interrupt();
    m_stateChanged.wait(lock, [this] { return m_captureEnded; });
    lock.unlock();
    LogLine(kLogError, "audio capture: no sound for %lld ms, the file is finished.",
            static_cast<long long>(NowMs() - m_lastPacketMs));
    const bool trailerWritten = FinishFile(*m_run) != kAcTrailer;
    if (!m_destroying) {
      if (m_onError) m_onError(kAcWatchdog, trailerWritten ? 0 : 1, m_user);
      if (m_onDone) m_onDone(DurationMs(), m_user);
    }
    return;
  }
}

}  // namespace tramino
