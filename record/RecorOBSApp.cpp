#include "record/RecorOBSApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/base/AsciiCase.h"
#include "core/Log.h"
#include "core/ipc/SocketProtocol.h"
#include "core/SystemUtils.h"
#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/Folders.h"
#include "platform/ui/window/DevicePixels.h"
#include "platform/ui/window/SystemMetrics.h"
#include "record/SegmentJoin.h"

namespace {

constexpr DWORD kPauseWaitMs = 2000;
// The recorder writes what it grabbed and heard before the stop before it reports the segment
// finished; a recorder that stays silent this long is given up, so a hung one holds the stop
// no longer than this.
constexpr DWORD kStopWaitMs = 10000;
constexpr DWORD kChildStopMs = 10000;
constexpr DWORD kPollMs = 100;

std::atomic<bool> s_skipFirstLaunch{true};

std::string Format(const char* format, auto... values) {
  const int size = std::snprintf(nullptr, 0, format, values...);
  std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, values...);
  return text;
}

CRecorOBSApp::Links DefaultLinks() {
  CRecorOBSApp::Links links;
  links.send = [](const std::string& text) { return SendSocketText(text); };
  links.launch = [](const std::vector<std::string>& argv) -> BOOL {
    platform::sys::StartOptions options;
    // The recorder outlives a recording and may outlive us: it must not hold our output.
    options.output = platform::sys::ChildOutput::Discard;
    auto child = platform::sys::ChildProcess::Start(argv, options);
    if (!child) {
      LogInfo("主程序  ：启动 %s 失败 %s", argv.front().c_str(), child.error().text.c_str());
      return FALSE;
    }
    child->Release();
    return TRUE;
  };
  links.isRunning = [](const std::string& name) { return IsProcessRunning(name); };
  links.kill = [](const std::string& name) { KillProcessesByName(name); };
  return links;
}

}  // namespace

void SetObsFirstLaunchSkipped(bool skip) { s_skipFirstLaunch = skip; }

std::vector<std::string> BuildObsArgs(RecordParams& params, SIZE screen, BOOL go) {
  params.rect = NormalizedRect(params.rect);
  const RECT& r = params.rect;
  // Held to the screen before any sum: a stored rectangle may lie anywhere, and what must be
  // even is the area the recorder grabs.
  const int left = std::clamp<int>(r.left, 0, screen.cx);
  const int top = std::clamp<int>(r.top, 0, screen.cy);
  const int areaRight = std::clamp<int>(r.right, left, screen.cx);
  const int areaBottom = std::clamp<int>(r.bottom, top, screen.cy);
  int right = screen.cx - areaRight;
  int bottom = screen.cy - areaBottom;
  // The encoder wants even sizes: the area loses a column or a row.
  if ((areaRight - left) % 2 != 0) ++right;
  if ((areaBottom - top) % 2 != 0) ++bottom;
  return {params.recorderPath,
          Format("%d,%d,%d,%d", left, top, right, bottom),
          params.segmentFile,
          params.toolFolder,
          std::to_string(params.bitrate),
          Format("%d,%d,%d", params.drawMouse, params.recordSystemSound, params.recordMicrophone),
          params.microphoneName,
          go ? "1" : "0",
          std::to_string(params.frameRate)};
}

std::string BuildObsCompareArgs(const RecordParams& params) {
  const std::string sound = Format("%d,%d,%d,%s", params.drawMouse, params.recordSystemSound, params.recordMicrophone,
                                   params.recordMicrophone ? params.microphoneName.c_str() : "");
  const RECT& r = params.rect;
  return Format(" \"%d,%d,%d,%d\" \"%s\" \"%s\" \"%d\" \"%s\" %d", static_cast<int>(r.left), static_cast<int>(r.top),
                static_cast<int>(r.right), static_cast<int>(r.bottom), "", params.toolFolder.c_str(), params.bitrate,
                sound.c_str(), params.frameRate);
}

std::string BuildObsRegionText(const RECT& region, SIZE screen, RECT& clamped) {
  clamped = NormalizedRect(region);
  clamped.left = std::max<LONG>(clamped.left, 0);
  clamped.top = std::max<LONG>(clamped.top, 0);
  clamped.right = std::min<LONG>(clamped.right, screen.cx);
  clamped.bottom = std::min<LONG>(clamped.bottom, screen.cy);
  return Format("-r%ld,%ld,%ld,%ld", static_cast<long>(clamped.left), static_cast<long>(clamped.top),
                static_cast<long>(screen.cx - clamped.right), static_cast<long>(screen.cy - clamped.bottom));
}

int EstimateObsSizeKb(int bitrate, long long elapsedMs, std::string& text) {
  // Video and 160 kbit/s of sound, in MB.
  const float mb = static_cast<float>((bitrate + 160.0) * 0.125 / 1024 * 60 * static_cast<double>(elapsedMs) / 1000 / 60);
  char buffer[64];
  if (mb >= 1024.0f) std::snprintf(buffer, sizeof buffer, " %.2fGB", static_cast<double>(mb / 1024.0f));
  else std::snprintf(buffer, sizeof buffer, " %.2fMB", static_cast<double>(mb));
  text = buffer;
  // A stored bitrate far out of the settings' range could give more KB than an int holds: the
  // estimate then stops at the largest, where a bare conversion would give any value at all.
  const float kb = mb * 1024.0f;
  if (kb >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (kb <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(kb);
}

CRecorOBSApp::CRecorOBSApp() : CRecorOBSApp(DefaultLinks()) {}

CRecorOBSApp::CRecorOBSApp(Links links) : m_links(std::move(links)) {
  m_kind = kKindObs;
  m_screen = SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const Links defaults = DefaultLinks();
  if (!m_links.send) m_links.send = defaults.send;
  if (!m_links.launch) m_links.launch = defaults.launch;
  if (!m_links.isRunning) m_links.isRunning = defaults.isRunning;
  if (!m_links.kill) m_links.kill = defaults.kill;
}

CRecorOBSApp::~CRecorOBSApp() { m_microphoneWatch.Stop(); }

void CRecorOBSApp::SetMicrophoneGoneCallback(CMicrophoneWatch::GoneCallback callback) {
  m_microphoneWatch.SetCallback(std::move(callback));
}

int CRecorOBSApp::SetParams(const RecordParams& params) {
  const int check = CheckParams(params);
  if (check != kRecordOk) return check;
  const std::string name = GetPathFileName(params.recorderPath);
  const bool sameParams = EqualsIgnoringAsciiCase(BuildObsCompareArgs(params), m_lastLaunchText);
  // A recorder launched ahead may still be loading on a busy machine: it is not launched twice.
  m_relaunch = !sameParams || (!m_prestarted && !m_links.isRunning(name));
  m_recorderFileName = name;
  return CRecordApp::SetParams(params);
}

int CRecorOBSApp::ApplyParams() { return SetParams(m_params); }

int CRecorOBSApp::Start(BOOL go) {
  // A start asked again while recording leaves the running segment and its clock alone.
  if (GetState() == kRecording) return kRecordAlreadyRecording;
  m_segmentStartTick = 0;
  m_params.segmentFile = (GetWorkFolder() / (MakeGuidName() + ".flv")).string();
  if (go) {
    m_startFailure = kRecordOk;
    std::lock_guard lock(m_endLock);
    m_segmentOpen = true;
    m_askedSegment = m_params.segmentFile;
    m_endRequestTick = 0;
  }
  m_prestarted = false;
  if (m_relaunch) {
    StopChild();
    Launch(go);
    m_lastLaunchText = BuildObsCompareArgs(m_params);
    m_relaunch = 0;
  } else if (go) {
    // Without go nothing is asked of a running recorder: a segment nobody lists would only
    // fill the work folder.
    m_links.send("-s" + m_params.segmentFile);
  }
  if (go) {
    m_state = kRecording;
    AddSegment(m_params.segmentFile);
    m_microphoneWatch.Start(m_params.recordMicrophone ? m_params.microphoneName : std::string());
  }
  return kRecordOk;
}

int CRecorOBSApp::Prestart(ULONGLONG /*startTick*/) {
  if (GetState() == kRecording) return kRecordAlreadyRecording;
  if (m_relaunch) {
    StopChild();
    // The recorder opens its screen and sound with this file and removes it; no segment is it.
    m_params.segmentFile = (GetWorkFolder() / (MakeGuidName() + ".flv")).string();
    Launch(FALSE);
    m_lastLaunchText = BuildObsCompareArgs(m_params);
    m_relaunch = 0;
  }
  m_prestarted = true;
  return kRecordOk;
}

// The recorder lets the screen and the sound go by itself when no segment comes.
void CRecorOBSApp::CancelPrestart() { m_prestarted = false; }

void CRecorOBSApp::Launch(BOOL go) {
  // The region and the screen are logical pixels; the recorder grabs the server's device pixels.
  m_params.rect = NormalizedRect(m_params.rect);
  RecordParams onDevice = m_params;
  onDevice.rect = platform::ui::ScreenRectToDevice(m_params.rect);
  const RECT screen = platform::ui::ScreenRectToDevice(RECT{0, 0, m_screen.cx, m_screen.cy});
  const std::vector<std::string> argv = BuildObsArgs(onDevice, SIZE{screen.right, screen.bottom}, go);
  std::string text;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    // The arguments as the recorder's launch line reads them; the last two stand bare.
    text += i + 2 < argv.size() ? " \"" + argv[i] + "\"" : " " + argv[i];
  }
  LogInfo("主程序  ：增强模式录制参数：%s", text.c_str());
  if (s_skipFirstLaunch.exchange(false)) return;
  m_links.launch(argv);
}

void CRecorOBSApp::WaitForSegmentEnd(DWORD ms) {
  const ULONGLONG start = GetTickCount64();
  std::unique_lock lock(m_endLock);
  while (m_segmentOpen && GetTickCount64() - start < ms) {
    m_segmentEnded.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return !m_segmentOpen; });
    if (!m_segmentOpen) break;
    lock.unlock();
    const bool running = m_links.isRunning(m_recorderFileName);
    lock.lock();
    if (!running) break;
  }
}

void CRecorOBSApp::RequestSegmentEnd() {
  {
    std::lock_guard lock(m_endLock);
    m_endingSegment = m_askedSegment;
  }
  m_endRequestTick = std::max<ULONGLONG>(TakeSegmentEnd(m_segmentStartTick.load()), 1);
  m_links.send("-p");
}

int CRecorOBSApp::Pause() {
  if (GetState() != kRecording) return kRecordNotRunning;
  m_microphoneWatch.Stop();
  RequestSegmentEnd();
  WaitForSegmentEnd(kPauseWaitMs);
  m_state = kPaused;
  return kRecordOk;
}

int CRecorOBSApp::Stop() {
  m_microphoneWatch.Stop();
  if (GetState() == kIdle) {
    m_recordedMs = 0;
    m_segmentStartTick = 0;
    return kRecordNotRunning;
  }
  RequestSegmentEnd();
  // The join must not read a segment that is still being written.
  WaitForSegmentEnd(kStopWaitMs);
  {
    std::lock_guard lock(m_endLock);
    m_segmentOpen = false;
  }
  PostText("【record_end】");
  m_recordedMs = 0;
  m_segmentStartTick = 0;
  const int failure = m_startFailure.exchange(kRecordOk);
  int r = failure;
  if (failure == kRecordOk) {
    r = ConcatSegments(GetOutputFile());
  } else {
    // The recorder wrote nothing: no segment is left for a later join or the recovery.
    for (const std::string& segment : TakeSegments()) {
      std::error_code ec;
      std::filesystem::remove(segment, ec);
    }
  }
  m_state = kIdle;
  // The next recording looks for the chosen microphone again.
  m_microphoneWatch.Reset();
  return r;
}

void CRecorOBSApp::StopChild() {
  m_links.send("-e");
  const ULONGLONG start = GetTickCount64();
  while (!m_recorderFileName.empty() && m_links.isRunning(m_recorderFileName)) {
    if (GetTickCount64() - start > kChildStopMs) {
      Log(kLogError, "主程序  ：录制程序未能在 %lu 毫秒内结束，强制结束", static_cast<unsigned long>(kChildStopMs));
      m_links.kill(m_recorderFileName);
      return;
    }
    Sleep(kPollMs);
  }
}

int CRecorOBSApp::ConcatSegments(const std::string& output) {
  JoinRequest request;
  request.joiner = m_joinerPath.empty() ? (platform::sys::ProgramFolder() / "Tarvix").string() : m_joinerPath;
  request.segments = TakeSegments();
  {
    std::lock_guard lock(m_endLock);
    request.lengthsMs = ValuesOfSegments(request.segments, m_segmentLengthsMs);
    m_segmentLengthsMs.clear();
  }
  request.output = output;
  request.container = JoinContainer::ByExtension;
  request.onText = [this](const std::string& text) { PostText(text); };
  request.onProgress = [this] { StampProgress(); };
  request.msSinceProgress = [this] { return GetTickCount() - LastProgressTick(); };
  return JoinSegments(request);
}

void CRecorOBSApp::Resume() {
  // Asked again, the desktop would only refuse again (and a real one ask the teacher again).
  if (m_startFailure == kRecordOk) m_links.send("-s" + m_params.segmentFile);
}

void CRecorOBSApp::OnTimingEvent(int event) {
  switch (event) {
    case 0: {
      // A repeated answer for the same segment (its request is repeated while the recorder is
      // slow to answer) does not start its clock again.
      ULONGLONG idle = 0;
      m_segmentStartTick.compare_exchange_strong(idle, std::max<ULONGLONG>(GetTickCount64(), 1));
      break;
    }
    case 1: {
      // The recorder ends the segment's file at the request, however long finishing it takes.
      int recordedMs = 0;
      if (const ULONGLONG start = m_segmentStartTick.exchange(0); start != 0) {
        const ULONGLONG asked = m_endRequestTick.load();
        const ULONGLONG end = asked != 0 ? std::min(asked, GetTickCount64()) : GetTickCount64();
        if (end > start) recordedMs = static_cast<int>(end - start);
        m_recordedMs += recordedMs;
      }
      {
        std::lock_guard lock(m_endLock);
        m_segmentOpen = false;
        // The recorder ends the file when it reads the request, which a loaded machine delays;
        // the join ends the segment where it was asked.
        if (recordedMs > 0 && !m_endingSegment.empty()) m_segmentLengthsMs[m_endingSegment] = recordedMs;
      }
      m_segmentEnded.notify_all();
      break;
    }
    case 2:
      m_recordedMs = 0;
      m_segmentStartTick = 0;
      break;
    case 4: {
      m_segmentStartTick = 0;
      // A segment asked for before the recorder had connected was never heard.
      std::string asked;
      {
        std::lock_guard lock(m_endLock);
        if (m_segmentOpen && GetState() == kRecording && m_endRequestTick == 0) asked = m_askedSegment;
      }
      if (!asked.empty()) m_links.send("-s" + asked);
      break;
    }
    case 5:
    case 6: {
      const int failure = event == 5 ? kRecordScreenRefused : kRecordNoScreenCast;
      Log(kLogError, "主程序  ：Wayland 桌面不允许录制屏幕(%d): 增强模式的录制程序报告", failure);
      m_startFailure = failure;
      {
        std::lock_guard lock(m_endLock);
        m_segmentOpen = false;
      }
      m_segmentEnded.notify_all();
      break;
    }
    default: break;
  }
}

int CRecorOBSApp::GetElapsed(std::string& text) const {
  long long ms = m_recordedMs.load();
  if (GetState() == kRecording) {
    const ULONGLONG asked = m_endRequestTick.load();
    const ULONGLONG end = asked != 0 ? asked : GetTickCount64();
    if (const ULONGLONG start = m_segmentStartTick.load(); start != 0 && end > start)
      ms += static_cast<long long>(end - start);
  }
  text = FormatDurationMs(ms);
  return static_cast<int>(ms);
}

int CRecorOBSApp::GetSize(std::string& text) const {
  std::string elapsed;
  return EstimateObsSizeKb(m_params.bitrate, GetElapsed(elapsed), text);
}
