#include "record/RecordController.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/base/AsciiCase.h"
#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/db/SqliteDb.h"
#include "core/SystemUtils.h"
#include "platform/av/Microphones.h"
#include "platform/base/Tick.h"
#include "platform/sys/FileSystem.h"
#include "platform/sys/Folders.h"
#include "platform/ui/window/DevicePixels.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/Wnd.h"
#include "record/RecordWndHost.h"
#include "record/RecorFFMPEGApp.h"
#include "record/RecorOBSApp.h"
#include "record/RecordFolders.h"
#include "record/RecordServices.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxAudioInputs = 10;
constexpr const char* kUsbMicrophone = "USB PnP Audio";
// A stop handled this late is logged with its delay.
constexpr ULONGLONG kLateStopMs = 50;

// When the teacher asked for what is being handled (the key's or the click's time), as a
// GetTickCount64 time.
ULONGLONG AskedTick() { return GetTickCount64() - (GetTickCount() - GetMessageTime()); }

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT ClampedToScreen(RECT rect) {
  rect = NormalizedRect(rect);
  rect.left = std::max<LONG>(rect.left, 0);
  rect.top = std::max<LONG>(rect.top, 0);
  rect.right = std::min(rect.right, static_cast<LONG>(GetSystemMetrics(SM_CXSCREEN)));
  rect.bottom = std::min(rect.bottom, static_cast<LONG>(GetSystemMetrics(SM_CYSCREEN)));
  return rect;
}

// A failed pause or resume, once in the daily log.
void LogRecordFailure(const std::string& text) { Log(kLogError, "【Record_Info】%s", text.c_str()); }

// The engine's answer to a failed operation, for whoever reads the log after the failure.
void DebugResult(const char* operation, int r) { Log(kLogError, "【Record_Info】%s %d", operation, r); }

// The skin's text with the microphone's name in its place.
std::string MicrophoneGoneText(const std::string& format, const std::string& microphone) {
  const std::size_t at = format.find("%s");
  if (at == std::string::npos) return format + " " + microphone;
  return format.substr(0, at) + microphone + format.substr(at + 2);
}

// The Windows "bad path" and "name too long" results of making a folder.
bool IsUnusablePath(DWORD error) { return error == ERROR_BAD_PATHNAME || error == ERROR_FILENAME_EXCED_RANGE; }

}  // namespace

CRecordController::~CRecordController() {
  std::shared_ptr<CRecordApp> engine;
  {
    std::lock_guard lock(m_engineLock);
    engine = std::move(m_engine);
  }
  if (engine) engine->Stop();
}

std::shared_ptr<CRecordApp> CRecordController::Engine() const {
  std::lock_guard lock(m_engineLock);
  return m_engine;
}

void CRecordController::SetCaptureFailureWindow(HWND window) { m_captureFailureWnd = window; }

void CRecordController::OnMicrophoneGone(std::string* microphone, bool recorderEnded) {
  const std::unique_ptr<std::string> name(microphone);
  if (!name) return;
  if (!m_microphoneLossTold) {
    m_microphoneLossTold = TRUE;
    Log(kLogWarning, "主程序  ：麦克风“%s”已断开，录音改用默认麦克风", name->c_str());
    if (RecordWndHost* host = GetRecordWndHost())
      host->AddWarning(kMicrophoneGoneWarning, MicrophoneGoneText(host->GetSkinText("str_msg_microphone_gone"), *name));
  }
  const auto engine = Engine();
  if (!engine) return;
  const CRecordApp::State state = engine->GetState();
  // A recorder still running may have lost its sound with the source (a server that moves
  // such streams to its default source keeps it): the next segment is sure to have it.
  if (state == CRecordApp::kRecording && !recorderEnded) PauseRecordVideo();
  else if (state != CRecordApp::kPaused || !recorderEnded) return;
  if (const int r = StarRecordVideo(); r != kRecordOk) {
    // Nothing records any more: the window shows the failure as for any recorder that ended.
    if (const HWND window = m_captureFailureWnd.load())
      ::PostMessage(window, WM_RECORD_CAPTURE_FAILED, static_cast<WPARAM>(CRecordApp::kPaused), 0);
  }
}

RECT CRecordController::ScreenClampedCaptureRect() const {
  RECT centre = m_host ? m_host->GetCenterCaptureRect()
                       : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT custom{};
  RECT rect = centre;
  if (m_host && m_host->GetCustomCaptureRect(custom) && custom.right - custom.left > 0 && custom.bottom - custom.top > 0)
    rect = custom;
  rect = ClampedToScreen(rect);
  if (rect.right - rect.left < 10 || rect.bottom - rect.top < 10) rect = centre;
  return rect;
}

int CRecordController::PrepareRecorder() {
  // A recording in progress keeps its engine; the settings apply from the next one.
  if (IsRecordingOrPaused()) return kRecordOk;
  const int bitrate = BitrateForFrameRate(m_videoBitrate, m_frameRate);
  SetRecordParams(ScreenClampedCaptureRect(), m_recordSystemSound, ChooseMicrophone(), m_recordMouse, bitrate,
                  m_frameRate);
  return InitRecordParam(m_engineChoice);
}

CMicrophoneWatch::GoneCallback CRecordController::MicrophoneGoneTeller() {
  return [this](const std::string& microphone, bool recorderEnded) {
    // The watch's or the reader's thread: the window learns it through its queue.
    const HWND window = m_captureFailureWnd.load();
    if (!window) return;
    auto* name = new std::string(microphone);  // the receiver deletes it
    if (!::PostMessage(window, WM_RECORD_MICROPHONE_GONE, recorderEnded ? 1 : 0, reinterpret_cast<LPARAM>(name)))
      delete name;
  };
}

int CRecordController::InitRecordParam(int engineType) {
  UseEngine(nullptr);
  if (engineType != kEngineNormal && engineType != kEngineEnhanced) {
    DebugResult("InitRecordParam", kRecordNoVideoFolder);
    return kRecordNoVideoFolder;
  }
  const fs::path programFolder = platform::sys::ProgramFolder();
  std::shared_ptr<CRecordApp> engine;
  RecordParams params = m_params;
  if (engineType == kEngineEnhanced) {
    auto obs = std::make_shared<CRecorOBSApp>();
    obs->SetMicrophoneGoneCallback(MicrophoneGoneTeller());
    engine = std::move(obs);
    params.recorderPath = (programFolder / kObsRecorderPath).string();
    params.toolFolder = (programFolder / kObsRecorderPath).parent_path().string() + "/";
  } else {
    auto ffmpeg = std::make_shared<CRecorFFMPEGApp>();
    ffmpeg->SetCaptureEndedCallback([this] {
      // The reader's thread: the window learns it through its queue.
      if (const HWND window = m_captureFailureWnd.load())
        ::PostMessage(window, WM_RECORD_CAPTURE_FAILED, static_cast<WPARAM>(CRecordApp::kPaused), 0);
    });
    ffmpeg->SetMicrophoneGoneCallback(MicrophoneGoneTeller());
    engine = std::move(ffmpeg);
    params.recorderPath = (programFolder / "Tarvix").string();
    params.toolFolder = programFolder.string() + "/";
  }
  int r = engine->SetParams(params);
  if (r != kRecordOk) {
    DebugResult("InitRecordParam", r);
    return r;
  }
  engine->SetJoinerPath((programFolder / "Tarvix").string());
  UseEngine(engine);
  if (engineType != kEngineEnhanced) return kRecordOk;
  // The recorder program takes a moment to come up: it is started now, not at the first record.
  r = engine->Start(FALSE);
  if (r != kRecordOk) DebugResult("InitRecordParam", r);
  return r;
}

void CRecordController::UseEngine(std::shared_ptr<CRecordApp> engine) {
  std::shared_ptr<CRecordApp> old;
  {
    std::lock_guard lock(m_engineLock);
    old = std::exchange(m_engine, std::move(engine));
  }
  // The old engine's Stop also ends a recorder it started ahead.
  m_prestarted = FALSE;
  if (old) old->Stop();
}

void CRecordController::SetRecordParams(const RECT& rect, BOOL systemSound, const std::string& microphoneName,
                                        BOOL drawMouse, int bitrate, int frameRate) {
  FillCaptureParams(m_params, rect, systemSound, microphoneName, drawMouse, bitrate, frameRate);
}

int CRecordController::StartRecord(const RECT& rect) {
  const auto engine = Engine();
  if (!engine) return kRecordNoEngine;
  if (std::exchange(m_prestarted, FALSE)) return StarRecordVideo();
  const int r = PrepareStart(*engine, rect);
  return r == kRecordOk ? StarRecordVideo() : r;
}

int CRecordController::PrestartRecord(const RECT& rect, ULONGLONG startTick) {
  CancelPrestart();
  const auto engine = Engine();
  if (!engine) return kRecordNoEngine;
  int r = PrepareStart(*engine, rect);
  if (r == kRecordOk) {
    engine->SetCaptureParams(m_params.rect, m_params.recordSystemSound, m_params.microphoneName, m_params.drawMouse,
                             m_params.bitrate, m_params.frameRate);
    r = engine->ApplyParams();
  }
  if (r == kRecordOk) r = engine->Prestart(startTick);
  if (r != kRecordOk) DebugResult("PrestartRecord", r);
  m_lastStartResult = r;
  m_prestarted = r == kRecordOk ? TRUE : FALSE;
  return r;
}

void CRecordController::CancelPrestart() {
  if (!std::exchange(m_prestarted, FALSE)) return;
  if (const auto engine = Engine()) engine->CancelPrestart();
}

BOOL CRecordController::PrestartGrabs() const {
  if (!m_prestarted) return TRUE;
  const auto engine = Engine();
  return engine ? engine->PrestartGrabs() : TRUE;
}

void CRecordController::LessonSeenToBeginAt(ULONGLONG tick) {
  if (const auto engine = Engine()) engine->SegmentSeenToBeginAt(tick);
}

int CRecordController::PrepareStart(CRecordApp& engine, const RECT& rect) {
  m_microphoneLossTold = FALSE;
  RECT area = NormalizedRect(rect);
  int bitrate = BitrateForQuality(m_quality);
  std::string microphone;
  if (m_recordMicrophone) microphone = ChooseMicrophone();

  const fs::path videoFolder = GetVideoFolder();
  if (videoFolder.empty() || IsUnusablePath(platform::sys::CreateFolderWithParents(videoFolder)))
    return kRecordNoVideoFolder;
  const fs::path workFolder = videoFolder / "temp";
  if (IsUnusablePath(platform::sys::CreateFolderWithParents(workFolder))) return kRecordNoWorkFolder;
  if (!engine.SetWorkFolder(workFolder)) return kRecordNoWorkFolder;

  const std::string extension = RecordExtensionFor(GetSqliteDb().GetConfig(kCfgRecordFmt));
  const std::string output = FindFreeOutputPath(videoFolder.string(), GetSqliteDb().GetConfig(kCfgNameFmt), extension);
  if (output.empty()) return kRecordNoVideoFolder;
  m_outputPath = output;
  engine.SetOutputFile(output);

  if (engine.GetKind() == CRecordApp::kKindFfmpeg) {
    // The rate follows the pixels the recorder grabs: on a scaled desktop a region's device
    // pixels. Held to its logical size, a 4K region got a quarter of its rate, and the encoder
    // went over each picture again and again to squeeze it in, slower than real time.
    const RECT onDevice = platform::ui::ScreenRectToDevice(area);
    bitrate = FfmpegBitrateForArea(onDevice.right - onDevice.left, onDevice.bottom - onDevice.top, m_quality);
  }

  DisableScreenSaver();
  EnableKeepAwakeScheme();
  SetRecordParams(area, m_recordSystemSound, microphone, m_recordMouse, bitrate, m_frameRate);
  return kRecordOk;
}

int CRecordController::StarRecordVideo() {
  const auto engine = Engine();
  if (!engine) {
    DebugResult("StarRecordVideo", kRecordNoEngine);
    return kRecordNoEngine;
  }
  m_pendingRegion = RECT{};
  engine->SetCaptureParams(m_params.rect, m_params.recordSystemSound, m_params.microphoneName, m_params.drawMouse,
                           m_params.bitrate, m_params.frameRate);
  int r = engine->ApplyParams();
  if (r == kRecordOk) r = engine->Start(TRUE);
  if (r != kRecordOk) DebugResult("StarRecordVideo", r);
  m_lastStartResult = r;
  return r;
}

int CRecordController::PauseRecordVideo() {
  m_pendingRegion = RECT{};
  const auto engine = Engine();
  if (!engine) {
    DebugResult("PauseRecordVideo", kRecordNoEngine);
    return kRecordNoEngine;
  }
  engine->AskSegmentEndAt(AskedTick());
  const int r = engine->Pause();
  if (r != kRecordOk) DebugResult("PauseRecordVideo", r);
  return r;
}

int CRecordController::PauseRecording() {
  if (m_lampThroughDog) RunVelmarDogLed(TRUE);
  const int r = PauseRecordVideo();
  if (r == kRecordOk) {
    if (m_statusView && IsFfmpegEngine()) {
      m_statusView->OnRecordPaused();
      if (m_lampThroughDog) RunVelmarDogLed(TRUE);
    }
    return kRecordOk;
  }
  LogRecordFailure("暂停录制失败: " + std::to_string(r));
  return r;
}

int CRecordController::ResumeRecording() {
  if (!IsEmptyRect(m_pendingRegion)) {
    if (m_statusView) m_statusView->ApplyCaptureRegion(m_pendingRegion);
    m_pendingRegion = RECT{};
  }
  const int r = StarRecordVideo();
  if (r == kRecordOk) {
    if (m_statusView && IsFfmpegEngine()) m_statusView->OnRecordResumed();
    return kRecordOk;
  }
  LogRecordFailure("继续录制失败: " + std::to_string(r));
  return r;
}

void CRecordController::ResumeEngine() {
  const auto engine = Engine();
  if (engine && engine->GetKind() == CRecordApp::kKindObs) engine->Resume();
  else StarRecordVideo();
}

int CRecordController::StopRecordVideo() {
  m_pendingRegion = RECT{};
  const auto engine = Engine();
  if (!engine) {
    DebugResult("StopRecordVideo", kRecordNoEngine);
    return kRecordNoEngine;
  }
  const ULONGLONG asked = AskedTick();
  engine->AskSegmentEndAt(asked);
  // A loaded machine handles the teacher's stop late; the recording ends where it was asked.
  if (const ULONGLONG late = GetTickCount64() - asked; late >= kLateStopMs)
    LogInfo("主程序  ：结束录制的请求 %llu 毫秒前发出", static_cast<unsigned long long>(late));
  // What the teacher's clock counted, for whoever compares it with the file.
  std::string clock;
  if (engine->IsRecordingOrPaused()) LogInfo("主程序  ：录制时钟 %d 毫秒", engine->GetElapsed(clock));
  const int r = engine->Stop();
  if (r != kRecordOk) DebugResult("StopRecordVideo", r);
  // The enhanced mode's recorder learns only after the start that the desktop refused the
  // screen; its stop gives the reason, and the failure message tells it as after a start.
  if (r == kRecordScreenRefused || r == kRecordNoScreenCast) m_lastStartResult = r;
  return r;
}

void CRecordController::SetJoinProgressWindow(HWND window, UINT message) {
  if (const auto engine = Engine()) engine->SetOwnerWindow(window, message);
}

void CRecordController::SetCaptureRegion(const RECT& region) {
  m_captureRegion = region;
  const auto engine = Engine();
  auto* obs = dynamic_cast<CRecorOBSApp*>(engine.get());
  if (!obs || engine->GetState() != CRecordApp::kPaused) return;
  RECT clamped{};
  BuildObsRegionText(region, SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, clamped);
  m_pendingRegion = clamped;
  // The status window keeps the logical region; the recorder grabs device pixels.
  RECT onDevice{};
  obs->SendText(BuildObsRegionText(platform::ui::ScreenRectToDevice(region), platform::ui::DeviceScreenSize(), onDevice));
}

std::string CRecordController::GetOutputFile() const {
  const auto engine = Engine();
  return engine ? engine->GetOutputFile() : std::string();
}

void CRecordController::GetRecordTexts(std::string& timeText, std::string& sizeText) const {
  timeText.clear();
  sizeText.clear();
  if (const auto engine = Engine()) {
    engine->GetElapsed(timeText);
    engine->GetSize(sizeText);
  }
}

BOOL CRecordController::IsRecordingOrPaused() const {
  const auto engine = Engine();
  return engine && engine->IsRecordingOrPaused() ? TRUE : FALSE;
}

CRecordApp::State CRecordController::GetState() const {
  const auto engine = Engine();
  return engine ? engine->GetState() : CRecordApp::kIdle;
}

BOOL CRecordController::HasEngine() const { return Engine() ? TRUE : FALSE; }

BOOL CRecordController::IsFfmpegEngine() const {
  const auto engine = Engine();
  return engine && engine->GetKind() == CRecordApp::kKindFfmpeg ? TRUE : FALSE;
}

BOOL CRecordController::IsObsEngine() const {
  const auto engine = Engine();
  return engine && engine->GetKind() == CRecordApp::kKindObs ? TRUE : FALSE;
}

void CRecordController::OnEngineTimingEvent(int event) {
  if (const auto engine = Engine()) engine->OnTimingEvent(event);
}

std::string CRecordController::ChooseMicrophone() const {
  std::vector<std::string> names;
  for (const AudioInput& input : EnumAudioInputs()) names.push_back(input.name);
  return ChooseMicrophoneAmong(names, m_configuredMicrophone);
}

CRecordController& GetRecordController() {
  static CRecordController controller;
  return controller;
}

std::string FindFreeOutputPath(const std::string& videoFolder, const std::string& prefix, const std::string& extension,
                               int last) {
  for (int i = 1; i <= last; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "_%04d", i);
    const fs::path path = fs::path(videoFolder) / (prefix + name + extension);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return path.string();
  }
  return {};
}

std::string RecordExtensionFor(const std::string& recordFormat) {
  if (recordFormat == ".avi" || recordFormat == ".wmv" || recordFormat == ".flv") return recordFormat;
  return ".mp4";
}

std::vector<AudioInput> EnumAudioInputs() {
  std::vector<AudioInput> inputs;
  const auto microphones = platform::av::ListMicrophones();
  if (!microphones) return inputs;
  for (std::size_t i = 0; i < microphones->size() && inputs.size() < kMaxAudioInputs; ++i) {
    const std::string& name = (*microphones)[i].description;
    // The system-sound capturers record what the computer plays, not a voice.
    if (name == "virtual-audio-capturer" || name.find("立体声混音") != std::string::npos) continue;
    inputs.push_back({name, static_cast<int>(i)});
  }
  return inputs;
}

std::string ChooseMicrophoneAmong(const std::vector<std::string>& names, const std::string& configured) {
  const auto usb = std::find_if(names.begin(), names.end(),
                                [](const std::string& n) { return n.find(kUsbMicrophone) != std::string::npos; });
  if (configured.empty() && usb != names.end()) return *usb;
  for (const std::string& name : names) {
    if (EqualsIgnoringAsciiCase(name, configured)) return name;
  }
  if (usb != names.end()) return *usb;
  return names.empty() ? std::string() : names.front();
}
