#include "record/RecorFFMPEGApp.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <utility>

#include "core/Log.h"
#include "core/SystemProbes.h"
#include "platform/av/Microphones.h"
#include "platform/av/ScreenGrabber.h"
#include "platform/base/Thread.h"
#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/ui/window/DevicePixels.h"
#include "platform/ui/window/SystemMetrics.h"
#include "record/LeadingNumber.h"
#include "record/RecordServices.h"
#include "record/SegmentJoin.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCaptureFrameRate = 15;
constexpr DWORD kRecorderStopMs = 10000;
constexpr DWORD kRecorderStartMs = 5000;
constexpr std::size_t kKeptLines = 8;
constexpr std::size_t kQueuePackets = 1024;
// The pictures waiting for the encoder are held raw: at 4K one is some 30 MB, and an encoder
// slower than the grabber would fill the memory within minutes. Past this much the grabber
// waits for the encoder; the pictures keep their arrival stamps, so the time stays right.
constexpr std::size_t kPictureQueueBytes = 512u << 20;
constexpr std::size_t kPictureQueueMin = 8;
// A recorder still encoding what was grabbed before a pause is ended all the same after this
// long, or once its encoding stood still this long.
constexpr DWORD kDrainLimitMs = 60000;
constexpr DWORD kDrainStallMs = 10000;
// The sound may lag the pictures a little: the recorder runs on this much past the pictures of
// the stop, and the join cuts what it grabbed after the stop.
constexpr int kDrainMarginMs = 1000;
// How often a wait for it tells the owner window how far the recorder got.
constexpr DWORD kDrainReportMs = 500;

std::atomic<int> g_runningSegmentKb{0};

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const std::size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

int HeldToInt(long long value) {
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string PictureQueueSize(LONG width, LONG height) {
  const std::size_t picture = static_cast<std::size_t>(std::max<LONG>(width, 1)) * std::max<LONG>(height, 1) * 4;
  return std::to_string(std::clamp<std::size_t>(kPictureQueueBytes / picture, kPictureQueueMin, kQueuePackets));
}

}  // namespace

int RunningSegmentKb() { return g_runningSegmentKb.load(); }
void ResetRunningSegmentKb() { g_runningSegmentKb = 0; }

void ParseFfmpegProgress(const std::string& chunk) {
  const std::string text = Trimmed(chunk);
  const std::size_t size = text.find("size=");
  if (size == std::string::npos || text.find("time=") == std::string::npos) return;
  std::string value = Trimmed(text.substr(size + 5));
  const std::size_t blank = value.find(' ');
  if (blank == 0) return;
  value = blank == std::string::npos ? std::string() : value.substr(0, blank);
  for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  value = Trimmed(value);
  if (const std::size_t kb = value.find("KB"); kb != std::string::npos) {
    g_runningSegmentKb = HeldToInt(LeadingNumber(value.erase(kb, 2), 0));
  } else if (const std::size_t mb = value.find("MB"); mb != std::string::npos) {
    g_runningSegmentKb = HeldToInt(LeadingNumber(value.erase(mb, 2), 0) * 1024);
  }
}

std::string FormatSizeKb(int kb) {
  const float mb = static_cast<float>(kb) / 1024.0f;
  char text[32];
  if (mb >= 1024.0f) std::snprintf(text, sizeof text, " %.2fGB", static_cast<double>(mb / 1024.0f));
  else std::snprintf(text, sizeof text, " %.2fMB", static_cast<double>(mb));
  return text;
}

bool IsFastProcessor(const std::string& name, int mhz, int count) {
  const auto at = [&name](const char* model) {
    const std::size_t found = name.find(model);
    return found != std::string::npos && found >= 2;
  };
  return at("i5") || at("i7") || mhz >= 2800 || count >= 4;
}

int FfmpegBitrateForArea(int width, int height, int quality) {
  const double pixels = static_cast<double>(width) * height;
  double base = pixels;
  if (pixels < 345600) base = pixels / 345600 * 700 * 1000;
  else if (pixels < 921600) base = pixels / 345600 * 900 * 1000;
  else if (pixels < 2073600) base = pixels / 921600 * 2 * 600 * 1000;
  else if (pixels < 4000000) base = pixels / 2073600 * 2 * 1000 * 1000;
  else if (pixels < 16000000) base = pixels / 4000000 * 5 * 1000 * 1000;
  const long long bits = static_cast<long long>(static_cast<long long>(base) * std::max(quality / 100.0, 0.5));
  return std::max(static_cast<int>(bits / 1024), 1000);
}

std::vector<std::string> BuildFfmpegCaptureArgs(RecordParams& params, SIZE screen, const std::string& display,
                                                const CaptureSources& sources, bool fastProcessor, double startAt,
                                                ScreenInput input) {
  params.rect = NormalizedRect(params.rect);
  RECT r = params.rect;
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min(r.right, static_cast<LONG>(screen.cx));
  r.bottom = std::min(r.bottom, static_cast<LONG>(screen.cy));
  if ((r.right - r.left) % 2 != 0) --r.right;
  if ((r.bottom - r.top) % 2 != 0) --r.bottom;

  std::vector<std::string> argv{params.recorderPath, "-y"};
  char startText[32];
  std::snprintf(startText, sizeof startText, "%.3f", startAt);
  // The grabbers stamp their input with the wall clock; an input start given as such a time
  // cannot be reached by seeking, so the recorder drops all that comes before it.
  const auto addStart = [&] {
    if (startAt > 0) argv.insert(argv.end(), {"-seek_timestamp", "1", "-ss", startText});
  };
  int audioInputs = 0;
  const auto addPulse = [&](const std::string& source) {
    addStart();
    argv.insert(argv.end(), {"-thread_queue_size", std::to_string(kQueuePackets), "-f", "pulse", "-i", source});
    ++audioInputs;
  };
  if (params.recordSystemSound && !sources.systemSoundMonitor.empty()) addPulse(sources.systemSoundMonitor);
  if (params.recordMicrophone && !params.microphoneName.empty() && !sources.microphoneSource.empty())
    addPulse(sources.microphoneSource);
  if (audioInputs == 0) {
    // Silence keeps the streams of every segment alike, which the stream-copy join needs.
    argv.insert(argv.end(), {"-f", "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=44100"});
  }
  const int videoInput = audioInputs == 0 ? 1 : audioInputs;
  char size[32], origin[64];
  std::snprintf(size, sizeof size, "%ldx%ld", static_cast<long>(r.right - r.left), static_cast<long>(r.bottom - r.top));
  std::snprintf(origin, sizeof origin, "+%ld,%ld", static_cast<long>(r.left), static_cast<long>(r.top));
  addStart();
  const std::string pictureQueue = PictureQueueSize(r.right - r.left, r.bottom - r.top);
  if (input == ScreenInput::RawFrames) {
    // Stamped on arrival like x11grab's pictures, so the start above and the sound line up alike.
    argv.insert(argv.end(), {"-thread_queue_size", pictureQueue, "-f", "rawvideo", "-pixel_format", "bgr0",
                             "-video_size", size, "-framerate", std::to_string(kCaptureFrameRate),
                             "-use_wallclock_as_timestamps", "1", "-i", "pipe:0",
                             // The end of the input ends the segment once every picture that
                             // came is written (a signal would drop what waits in the queue).
                             "-shortest"});
  } else {
    argv.insert(argv.end(), {"-thread_queue_size", pictureQueue, "-f", "x11grab", "-framerate",
                             std::to_string(kCaptureFrameRate), "-video_size", size, "-draw_mouse",
                             std::to_string(params.drawMouse), "-show_region", "0", "-i", display + origin});
  }
  std::string audioMap = "0:a";
  if (audioInputs == 2) {
    argv.insert(argv.end(), {"-filter_complex", "[0:a][1:a]amix=inputs=2:duration=first:dropout_transition=0[mix]"});
    audioMap = "[mix]";
  }
  argv.insert(argv.end(), {"-map", std::to_string(videoInput) + ":v", "-map", audioMap, "-vcodec", "mpeg4"});
  if (fastProcessor) argv.insert(argv.end(), {"-threads", "2"});
  const int bitrate = params.bitrate;
  argv.insert(argv.end(),
              {"-keyint_min", "10", "-g", "10", "-sc_threshold", "0",
               // Every picture of the first second a keyframe: the join can begin the segment
               // at any of them, where a loaded screen showed the countdown gone.
               "-force_key_frames", "expr:lt(t,1)", "-r", std::to_string(kCaptureFrameRate), "-b:v",
               std::to_string(bitrate) + "K", "-minrate", std::to_string(static_cast<long long>(bitrate * 0.1)) + "k",
               "-maxrate", std::to_string(static_cast<long long>(bitrate * 3.0)) + "k", "-codec:a", "aac", "-ac", "2", "-ar",
               "44100", "-q", "8", "-pix_fmt", "yuv420p",
               // Fragments make a segment playable up to its last keyframe when the recorder
               // is killed; a plain MP4 writes its index only at the end. A fragment holds its
               // pictures before its sound, and the join ends a segment at the first packet past
               // its length: short fragments keep the sound lost there under a tenth of a second.
               "-movflags", "+frag_keyframe+empty_moov+default_base_moof", "-frag_duration", "100000",
               "-flush_packets", "1",
               "file:" + params.segmentFile});
  return argv;
}

CRecorFFMPEGApp::CRecorFFMPEGApp() {
  m_kind = kKindFfmpeg;
  m_screen = SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (const char* display = std::getenv("DISPLAY")) m_display = display;
  m_capture.m_lineCallback = [this](const std::string& chunk) { OnCaptureOutput(chunk); };
  m_capture.m_endCallback = [this](bool childEnded) { OnCaptureEnd(childEnded); };
}

CRecorFFMPEGApp::~CRecorFFMPEGApp() {
  m_microphoneWatch.Stop();
  if (m_drain.joinable()) {
    m_drain.request_stop();
    m_drain.join();
  }
  m_stopping = true;
  StopChild();
}

void CRecorFFMPEGApp::SetScreen(SIZE screen, const std::string& display) {
  m_screen = screen;
  m_display = display;
}

void CRecorFFMPEGApp::SetCaptureEndedCallback(std::function<void()> callback) {
  std::lock_guard lock(m_segmentLock);
  m_captureEnded = std::move(callback);
}

void CRecorFFMPEGApp::SetMicrophoneGoneCallback(CMicrophoneWatch::GoneCallback callback) {
  m_microphoneWatch.SetCallback(std::move(callback));
}

std::string CRecorFFMPEGApp::WatchedMicrophone() const {
  return m_params.recordMicrophone ? m_params.microphoneName : std::string();
}

int CRecorFFMPEGApp::SetParams(const RecordParams& params) {
  const int check = CheckParams(params);
  if (check != kRecordOk) return check;
  return CRecordApp::SetParams(params);
}

int CRecorFFMPEGApp::ApplyParams() { return SetParams(m_params); }

CaptureSources CRecorFFMPEGApp::FindSources() const {
  CaptureSources sources;
  if (m_params.recordSystemSound) {
    if (auto monitor = platform::av::DefaultSinkMonitor()) sources.systemSoundMonitor = *monitor;
  }
  if (m_params.recordMicrophone && !m_params.microphoneName.empty()) {
    if (m_microphoneWatch.Gone()) {
      // The sound server's name for whatever source is the default at the moment.
      sources.microphoneSource = "default";
    } else if (auto source = platform::av::FindSoundSource(m_params.microphoneName)) {
      sources.microphoneSource = source->name;
    }
  }
  return sources;
}

int CRecorFFMPEGApp::Start(BOOL go) {
  if (!go) return kRecordOk;
  if (GetState() == kRecording) return kRecordAlreadyRecording;
  // One recorder at a time: the last pause's recorder first finishes its segment.
  AwaitDrain();
  // A recorder started ahead grabs from the planned start; one started now from when it grabs.
  const ULONGLONG plannedStart = m_prestartTick.exchange(0);
  if (plannedStart == 0) {
    if (const int r = SpawnCapture(0); r != kRecordOk) return r;
  }
  if (const int r = AwaitCapture(); r != kRecordOk) return r;
  {
    // A recorder still loading on a busy machine grabs nothing yet: the clock starts once it
    // grabs (the reader sees it), not now.
    std::lock_guard lock(m_segmentLock);
    m_segmentPlannedTick = plannedStart;
    m_segmentStartTick = m_capturing ? std::max(plannedStart, m_captureTick.load()) : 0;
    m_segmentSeenTick = 0;
    m_state = kRecording;
  }
  AddSegment(m_params.segmentFile);
  m_microphoneWatch.Start(WatchedMicrophone());
  // A recorder that ended while the state changed was not seen by the reader as a failure.
  if (!m_capture.IsReading()) OnCaptureEnd(true);
  return kRecordOk;
}

int CRecorFFMPEGApp::Prestart(ULONGLONG startTick) {
  CancelPrestart();
  if (GetState() == kRecording) return kRecordAlreadyRecording;
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const double startAt = now + (static_cast<double>(startTick) - static_cast<double>(GetTickCount64())) / 1000.0;
  const int r = SpawnCapture(startAt);
  if (r == kRecordOk) m_prestartTick = std::max<ULONGLONG>(startTick, 1);
  return r;
}

void CRecorFFMPEGApp::CancelPrestart() {
  if (m_prestartTick.exchange(0) == 0) return;
  m_stopping = true;
  StopChild();
  std::error_code ec;
  fs::remove(m_params.segmentFile, ec);
}

BOOL CRecorFFMPEGApp::PrestartGrabs() const {
  if (m_prestartTick.load() == 0) return TRUE;
  return m_capturing || !m_capture.IsReading() ? TRUE : FALSE;
}

int CRecorFFMPEGApp::SpawnCapture(double startAt) {
  m_params.segmentFile = (GetWorkFolder() / (MakeGuidName() + ".mp4")).string();
  m_recorderFileName = GetPathFileName(m_params.recorderPath);
  ResetRunningSegmentKb();
  std::string cpuName, cpuType;
  int cpuCount = 0, cpuMhz = 0;
  GetCpuInfo(cpuName, cpuType, cpuCount, cpuMhz);
  // The region and the screen are logical pixels; the recorder grabs the server's device
  // pixels, so a region framed on a scaled desktop is recorded whole, at full resolution.
  m_params.rect = NormalizedRect(m_params.rect);
  RecordParams onDevice = m_params;
  onDevice.rect = platform::ui::ScreenRectToDevice(m_params.rect);
  RECT screen = platform::ui::ScreenRectToDevice(RECT{0, 0, m_screen.cx, m_screen.cy});
  const ScreenInput input =
      platform::av::ScreenGrabber::DesktopIsWayland() ? ScreenInput::RawFrames : ScreenInput::X11;
  m_rawInput = input == ScreenInput::RawFrames;
  if (input == ScreenInput::RawFrames) {
    if (const int r = OpenDesktop(); r != kRecordOk) return r;
    // The portal's pictures are the monitor in device pixels.
    screen = RECT{0, 0, m_desktop->Width(), m_desktop->Height()};
  }
  const CaptureSources sources = FindSources();
  m_segmentOnChosenMicrophone = !sources.microphoneSource.empty() && sources.microphoneSource != "default";
  const std::vector<std::string> argv =
      BuildFfmpegCaptureArgs(onDevice, SIZE{screen.right, screen.bottom}, m_display, sources,
                             IsFastProcessor(cpuName, cpuMhz, cpuCount), startAt, input);
  std::string command;
  for (const std::string& arg : argv) command += (command.empty() ? "" : " ") + arg;
  LogInfo("主程序  ：普通模式录制参数：%s", command.c_str());
  {
    std::lock_guard lock(m_segmentLock);
    m_lastLines.clear();
  }
  m_stopping = false;
  m_parseProgress = true;
  m_capturing = false;
  m_captureTick = 0;
  m_encodedFrames = 0;
  m_firstPictureTick = 0;
  m_spawnTick = GetTickCount64();
  // The recorder gets SIGINT when this (the application) thread ends, so that a dying program
  // leaves a finished segment behind.
  if (!m_capture.Open(argv, SIGINT)) {
    Log(kLogError, "主程序  ：录制程序无法启动: %s", m_params.recorderPath.c_str());
    return kRecordNotSpawned;
  }
  if (input == ScreenInput::RawFrames) StartFeeding(onDevice.rect);
  return kRecordOk;
}

int CRecorFFMPEGApp::OpenDesktop() {
  if (m_desktop) return kRecordOk;
  auto desktop = platform::av::ScreenGrabber::Open("", platform::av::ScreenGrabber::Source::Desktop);
  if (!desktop) {
    Log(kLogError, "主程序  ：Wayland 桌面不允许录制屏幕(%d): %s", desktop.error().code, desktop.error().text.c_str());
    return desktop.error().code == platform::av::ScreenGrabber::kPortalRefused ? kRecordScreenRefused
                                                                                : kRecordNoScreenCast;
  }
  m_desktop = std::move(*desktop);
  LogInfo("主程序  ：屏幕画面来自 ScreenCast 门户 %dx%d%s", m_desktop->Width(), m_desktop->Height(),
          m_desktop->PortalUsedKeptPermission() ? "（已保存的许可）" : "");
  return kRecordOk;
}

void CRecorFFMPEGApp::StartFeeding(RECT area) {
  StopFeeding();
  // The region as the command clamped it.
  area = NormalizedRect(area);
  area.left = std::max<LONG>(area.left, 0);
  area.top = std::max<LONG>(area.top, 0);
  area.right = std::min<LONG>(area.right, m_desktop->Width());
  area.bottom = std::min<LONG>(area.bottom, m_desktop->Height());
  if ((area.right - area.left) % 2 != 0) --area.right;
  if ((area.bottom - area.top) % 2 != 0) --area.bottom;
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  platform::av::ScreenGrabber* desktop = m_desktop.get();
  m_feeder = platform::StartThread("rec-screen", [this, desktop, area, width, height](std::stop_token stop) {
    std::string frame(static_cast<std::size_t>(width) * height * 4, '\0');
    const auto period = std::chrono::microseconds(1000000 / kCaptureFrameRate);
    auto next = std::chrono::steady_clock::now();
    while (!stop.stop_requested()) {
      if (!desktop->Grab(area.left, area.top, width, height, reinterpret_cast<std::uint8_t*>(frame.data()), width * 4)) {
        Log(kLogError, "主程序  ：ScreenCast 画面中断");
        break;
      }
      // The recorder ended (a pause, a stop or a failure): its reader sees to the rest.
      if (!m_capture.WriteChildInput(frame)) break;
      next += period;
      const auto now = std::chrono::steady_clock::now();
      // Behind by more than a frame (a busy machine): the arrival stamps keep the time right.
      if (now > next + period) next = now;
      std::this_thread::sleep_until(next);
    }
  });
}

void CRecorFFMPEGApp::StopFeeding() {
  if (!m_feeder.joinable()) return;
  m_feeder.request_stop();
  m_feeder.join();
}

int CRecorFFMPEGApp::AwaitCapture() {
  // The clock starts when the recorder grabs, not when it was started: loading the program
  // takes a moment that the recording must not count.
  while (!m_capturing && m_capture.IsReading() && GetTickCount64() - m_spawnTick < kRecorderStartMs) Sleep(10);
  if (!m_capturing && !m_capture.IsReading()) {
    std::string last;
    {
      std::lock_guard lock(m_segmentLock);
      for (const std::string& line : m_lastLines) last += line;
    }
    m_capture.WaitChild(kRecorderStopMs);
    Log(kLogError, "主程序  ：录制程序启动后立即结束(%d): %s", m_capture.ChildExitCode().value_or(-1),
        Trimmed(last).c_str());
    m_capture.Close();
    std::error_code ec;
    fs::remove(m_params.segmentFile, ec);
    return kRecordNotSpawned;
  }
  return kRecordOk;
}

void CRecorFFMPEGApp::OnCaptureOutput(const std::string& chunk) {
  if (m_parseProgress) ParseFfmpegProgress(chunk);
  if (const std::size_t at = chunk.rfind("frame="); at != std::string::npos) {
    const int frames = HeldToInt(LeadingNumber(chunk.substr(at + std::string("frame=").size()), 0));
    m_encodedFrames = frames;
    // At a constant frame rate the last counted picture was grabbed that long after the first.
    if (frames > 0) {
      const ULONGLONG first = GetTickCount64() - static_cast<ULONGLONG>(frames - 1) * 1000 / kCaptureFrameRate;
      ULONGLONG known = m_firstPictureTick.load();
      while ((known == 0 || first < known) && !m_firstPictureTick.compare_exchange_weak(known, first)) {
      }
    }
  }
  // The recorder grabs once every input is open: it lists how it maps them then, before it
  // reads any, and the file's length counts from there (the first input alone may be open
  // seconds before the screen on a busy machine). Raw frames count from when the recorder took
  // the first of them: it opens that input last, after a whole picture came.
  const char* grabbing = m_rawInput ? "rawvideo" : "Stream mapping:";
  bool grabs = false;
  if (!m_capturing && (chunk.find(grabbing) != std::string::npos || chunk.find("frame=") != std::string::npos)) {
    m_captureTick = GetTickCount64();
    m_capturing = true;
    grabs = true;
  }
  std::lock_guard lock(m_segmentLock);
  // The start took the segment before the recorder grabbed: its clock starts now.
  if (grabs && GetState() == kRecording && m_segmentStartTick == 0)
    m_segmentStartTick = std::max(m_segmentPlannedTick.load(), m_captureTick.load());
  m_lastLines.push_back(chunk);
  if (m_lastLines.size() > kKeptLines) m_lastLines.erase(m_lastLines.begin());
}

int CRecorFFMPEGApp::CloseSegmentLocked() {
  int ms = 0;
  if (const ULONGLONG start = m_segmentStartTick.exchange(0); start != 0) {
    ms = static_cast<int>(TakeSegmentEnd(start) - start);
    m_recordedMs += ms;
    m_segmentLengthsMs[m_params.segmentFile] = ms;
  }
  if (const ULONGLONG seen = std::exchange(m_segmentSeenTick, 0); seen != 0) {
    // The file begins with its first picture: at the planned start, or when a recorder that
    // grabbed later grabbed its first, which the frame counts tell better than the moment its
    // "grabbing" text was read.
    ULONGLONG grabbed = m_captureTick.load();
    if (const ULONGLONG first = m_firstPictureTick.load(); first != 0 && (grabbed == 0 || first < grabbed)) grabbed = first;
    const ULONGLONG fileStart = std::max(m_segmentPlannedTick.load(), grabbed);
    if (seen > fileStart) m_segmentHeadsMs[m_params.segmentFile] = static_cast<int>(seen - fileStart);
  }
  m_segmentPlannedTick = 0;
  m_closedSegmentsKb += g_runningSegmentKb.exchange(0);
  return ms;
}

void CRecorFFMPEGApp::DrainAndStopChild(int wantedMs, std::stop_token stop) {
  // The output runs at a constant frame rate, so its frame count says how far it got.
  const int wantedFrames =
      wantedMs < 0 ? 0
                   : static_cast<int>((static_cast<long long>(wantedMs + kDrainMarginMs) * kCaptureFrameRate + 999) / 1000);
  const ULONGLONG start = GetTickCount64();
  ULONGLONG lastStep = start;
  int lastFrames = m_encodedFrames;
  while (!stop.stop_requested() && m_encodedFrames < wantedFrames && m_capture.WaitChild(0) == WAIT_TIMEOUT) {
    const ULONGLONG now = GetTickCount64();
    if (const int frames = m_encodedFrames; frames != lastFrames) {
      lastFrames = frames;
      lastStep = now;
    }
    if (now - lastStep > kDrainStallMs || now - start > kDrainLimitMs) {
      // What the recorder said last tells where it stands.
      std::string last;
      {
        std::lock_guard lock(m_segmentLock);
        for (const std::string& line : m_lastLines) last += line;
      }
      Log(kLogError, "主程序  ：录制程序未能编码完所录内容（%d/%d 帧）: %s", lastFrames, wantedFrames, Trimmed(last).c_str());
      break;
    }
    Sleep(50);
  }
  if (const ULONGLONG took = GetTickCount64() - start; took >= 1000)
    LogInfo("主程序  ：录制程序在暂停后 %d 毫秒编码完所录内容", static_cast<int>(took));
  StopChild();
  m_draining = false;
}

void CRecorFFMPEGApp::AwaitDrain() {
  if (!m_drain.joinable()) return;
  ULONGLONG lastReport = GetTickCount64();
  while (m_draining) {
    if (GetTickCount64() - lastReport >= kDrainReportMs) {
      lastReport = GetTickCount64();
      PostText("frame=" + std::to_string(m_encodedFrames.load()));
    }
    Sleep(20);
  }
  m_drain.join();
}

void CRecorFFMPEGApp::OnCaptureEnd(bool childEnded) {
  if (!childEnded || m_stopping) return;
  // A sound server that drops the streams of a source that goes away ends the recorder with
  // it: that is the microphone's loss, not the recorder's failure.
  const std::string microphone = m_params.microphoneName;
  const bool microphoneGone =
      m_segmentOnChosenMicrophone && (m_microphoneWatch.Gone() || CMicrophoneWatch::IsGone(microphone));
  std::function<void()> notify;
  {
    std::lock_guard lock(m_segmentLock);
    if (m_stopping || GetState() != kRecording) return;
    // The recorder ended by itself: what it said last tells why.
    std::string last;
    for (const std::string& line : m_lastLines) last += line;
    if (!microphoneGone) Log(kLogError, "主程序  ：录制程序意外结束: %s", Trimmed(last).c_str());
    CloseSegmentLocked();
    m_state = kPaused;
    notify = m_captureEnded;
  }
  if (microphoneGone) {
    m_microphoneWatch.Report(microphone, true);
    return;
  }
  if (notify) notify();
}

void CRecorFFMPEGApp::StopChild() {
  if (m_feeder.joinable()) {
    // Raw frames: the end of its input lets the recorder write what it holds and end by itself.
    StopFeeding();
    m_capture.CloseChildInput();
    if (m_capture.ChildPid() != 0) m_capture.WaitChild(kRecorderStopMs);
  }
  if (m_capture.ChildPid() == 0 || m_capture.WaitChild(0) != WAIT_TIMEOUT) {
    m_capture.Close();
    return;
  }
  const fs::path stopper = fs::path(m_params.toolFolder) / "Quorbel";
  std::error_code ec;
  bool asked = false;
  if (!m_params.toolFolder.empty() && fs::is_regular_file(stopper, ec)) {
    auto helper = platform::sys::ChildProcess::Start({stopper.string()});
    if (helper) {
      helper->Wait(kRecorderStopMs);
      asked = true;
    }
  }
  if (!asked) m_capture.SignalChild(SIGINT);
  if (m_capture.WaitChild(kRecorderStopMs) == WAIT_TIMEOUT) {
    Log(kLogError, "主程序  ：录制程序未能在 %lu 毫秒内结束，强制结束", static_cast<unsigned long>(kRecorderStopMs));
    m_capture.KillChild();
    m_capture.WaitChild(kRecorderStopMs);
  }
  m_capture.Close();
}

int CRecorFFMPEGApp::Pause() {
  if (GetState() != kRecording) return kRecordNotRunning;
  m_microphoneWatch.Stop();
  int wantedMs = 0;
  {
    std::lock_guard lock(m_segmentLock);
    if (GetState() != kRecording) return kRecordNotRunning;
    m_stopping = true;
    wantedMs = CloseSegmentLocked();
  }
  // A recorder whose microphone went away may wait for it for good: it ends at once, and the
  // next segment takes the default source without delay.
  if (m_segmentOnChosenMicrophone && m_microphoneWatch.Gone()) wantedMs = -1;
  m_parseProgress = false;
  m_state = kPaused;
  AwaitDrain();
  m_draining = true;
  m_drain = platform::StartThread(
      "rec-drain", [this, wantedMs](std::stop_token stop) { DrainAndStopChild(wantedMs, std::move(stop)); });
  return kRecordOk;
}

int CRecorFFMPEGApp::Stop() {
  m_microphoneWatch.Stop();
  m_parseProgress = false;
  AwaitDrain();
  ResetRunningSegmentKb();
  if (GetState() == kIdle) {
    CancelPrestart();
    m_recordedMs = 0;
    m_segmentStartTick = 0;
    return kRecordNotRunning;
  }
  m_stopping = true;
  if (GetState() == kRecording) {
    // Stopped without a pause: the recorder catches up here.
    int wantedMs = 0;
    {
      std::lock_guard lock(m_segmentLock);
      wantedMs = CloseSegmentLocked();
    }
    m_draining = true;
    DrainAndStopChild(wantedMs, std::stop_token());
  } else {
    StopChild();
  }
  PostText("【record_end】");
  m_recordedMs = 0;
  m_segmentStartTick = 0;
  m_closedSegmentsKb = 0;
  m_desktop.reset();
  const int r = ConcatSegments(GetOutputFile());
  m_state = kIdle;
  // The next recording looks for the chosen microphone again.
  m_microphoneWatch.Reset();
  return r;
}

void CRecorFFMPEGApp::SegmentSeenToBeginAt(ULONGLONG tick) {
  std::lock_guard lock(m_segmentLock);
  // A recorder that grabs only after the teacher saw the start holds nothing from before it.
  const ULONGLONG start = m_segmentStartTick.load();
  if (GetState() != kRecording || start == 0 || tick <= start || tick > GetTickCount64()) return;
  // The join begins the file there (CloseSegmentLocked); the clock counts from there.
  m_segmentSeenTick = tick;
  m_segmentStartTick = tick;
}

int CRecorFFMPEGApp::ConcatSegments(const std::string& output) {
  JoinRequest request;
  request.joiner = m_joinerPath;
  request.segments = TakeSegments();
  {
    std::lock_guard lock(m_segmentLock);
    request.lengthsMs = ValuesOfSegments(request.segments, m_segmentLengthsMs);
    request.headsMs = ValuesOfSegments(request.segments, m_segmentHeadsMs);
    m_segmentLengthsMs.clear();
    m_segmentHeadsMs.clear();
  }
  request.output = output;
  request.stallMs = m_joinStallMs;
  request.onText = [this](const std::string& text) { PostText(text); };
  request.onProgress = [this] { StampProgress(); };
  request.msSinceProgress = [this] { return GetTickCount() - LastProgressTick(); };
  return JoinSegments(request);
}

int CRecorFFMPEGApp::GetElapsed(std::string& text) const {
  long long ms = m_recordedMs.load();
  if (GetState() == kRecording) {
    if (const ULONGLONG start = m_segmentStartTick.load(); start != 0) ms += static_cast<long long>(GetTickCount64() - start);
  }
  text = FormatDurationMs(ms);
  return static_cast<int>(ms);
}

int CRecorFFMPEGApp::GetSize(std::string& text) const {
  const int kb = m_closedSegmentsKb.load() + RunningSegmentKb();
  text = FormatSizeKb(kb);
  return kb;
}
