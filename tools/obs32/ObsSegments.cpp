#include "tools/obs32/ObsSegments.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/Log.h"
#include "platform/base/Tick.h"
#include "media/Tramino.h"

namespace {

// The outside recorder draws the cursor without the click halo.
constexpr COLORREF kNoHalo = 0x1000000;
constexpr int kMaxDevices = 16;

}  // namespace

ObsSegments::ObsSegments(const ObsLaunch& launch, int screenWidth, int screenHeight)
    : m_launch(launch), m_screenWidth(screenWidth), m_screenHeight(screenHeight) {}

ObsSegments::~ObsSegments() { Release(); }

void ObsSegments::SetMargins(int left, int top, int rightMargin, int bottomMargin) {
  m_launch.left = left;
  m_launch.top = top;
  m_launch.rightMargin = rightMargin;
  m_launch.bottomMargin = bottomMargin;
}

int ObsSegments::MicrophoneDevice() const {
  char names[kMaxDevices][256];
  const int count = Tramino_GetAudioDevs(names, kMaxDevices);
  if (count <= 0) return kNoMicrophone;
  for (int i = 0; i < count; ++i) {
    if (m_launch.microphoneName == names[i]) return i;
  }
  // The main program goes on without the chosen microphone the same way, and tells the user.
  LogInfo("obs32: 麦克风“%s”不在，录音改用默认麦克风", m_launch.microphoneName.c_str());
  return kDefaultSource;
}

OutVParam ObsSegments::Area() const {
  OutVParam params{};
  params.x = m_launch.left;
  params.y = m_launch.top;
  params.w = m_screenWidth - m_launch.left - m_launch.rightMargin;
  params.h = m_screenHeight - m_launch.top - m_launch.bottomMargin;
  params.drawCursor = m_launch.drawMouse ? 1 : 0;
  params.recordAudio = 1;
  params.micVolume = -1;
  params.haloColor = params.haloColorLeft = params.haloColorRight = kNoHalo;
  params.fps = m_launch.frameRate;
  params.bitRate = m_launch.bitrateKbps * 1000;
  return params;
}

bool ObsSegments::Start(const std::string& file) {
  Finish();
  m_startFailure = TRAMINO_OK;
  OutVParam params = Area();
  if (params.w < 4 || params.h < 4) {
    Log(kLogError, "obs32: 录制区域无效 %dx%d", params.w, params.h);
    m_startFailure = TRAMINO_E_ARGUMENT;
    return false;
  }
  // The microphone is looked for before the file opens, so that the segment records from the
  // moment its start is answered: one that went away (or came back) needs its source opened
  // afresh, as at the lesson's start.
  const int microphone = m_launch.microphone ? MicrophoneDevice() : kNoMicrophone;
  if (m_recorder && microphone != m_recorderMicrophone) {
    LogInfo("obs32: 麦克风变了，重新开始录制 %s", file.c_str());
    Release();
  }
  if (m_recorder) {
    params.micDevice = m_recorderMicrophone >= 0 ? m_recorderMicrophone : -1;
    if (ResumeInto(file, params)) return true;
  }
  const bool withMicrophone = microphone != kNoMicrophone;
  params.micDevice = withMicrophone ? microphone : -1;

  void* recorder = nullptr;
  int code = Tramino_GetNewInstance(TRAMINO_SCREEN_RECORDER, &recorder);
  if (code == TRAMINO_OK) code = Tramino_SetOutVParam(recorder, &params, QualityForBitrate(m_launch.bitrateKbps), 0);
  if (code == TRAMINO_OK) code = Tramino_SetOutMediaTypeXxFileName(recorder, TRAMINO_CONTAINER_FLV_H264, file.c_str());
  if (code == TRAMINO_OK) code = Tramino_SetOutAudioInputs(recorder, withMicrophone ? 1 : 0, m_launch.systemSound);
  if (code == TRAMINO_OK) code = Tramino_Run(recorder, nullptr, 0, 0, 0, 0);
  if (code != TRAMINO_OK) {
    Log(kLogError, "obs32: 录制无法开始(%d): %s", code, file.c_str());
    if (recorder) Tramino_FreeInstance(&recorder);
    m_startFailure = code;
    return false;
  }
  LogInfo("obs32: 开始录制 %s (%d,%d %dx%d, %d fps, %d kbit/s, 麦克风 %d, 系统声音 %d)", file.c_str(), params.x,
          params.y, params.w, params.h, params.fps, m_launch.bitrateKbps, microphone, m_launch.systemSound ? 1 : 0);
  m_recorder = recorder;
  m_recorderMicrophone = microphone;
  m_file = file;
  m_warmKeepMs = 0;
  return true;
}

bool ObsSegments::ResumeInto(const std::string& file, const OutVParam& params) {
  int code = Tramino_SetOutVParam(m_recorder, &params, QualityForBitrate(m_launch.bitrateKbps), 0);
  if (code == TRAMINO_OK) code = Tramino_OpenOutFile(m_recorder, TRAMINO_CONTAINER_FLV_H264, file.c_str());
  if (code != TRAMINO_OK) {
    // The next try starts the screen and the sources afresh.
    Log(kLogError, "obs32: 继续录制失败(%d)，重新开始: %s", code, file.c_str());
    std::error_code ec;
    std::filesystem::remove(file, ec);
    Release();
    return false;
  }
  LogInfo("obs32: 继续录制 %s (%d,%d %dx%d)", file.c_str(), params.x, params.y, params.w, params.h);
  m_file = file;
  m_warmKeepMs = 0;
  return true;
}

void ObsSegments::Finish() {
  if (!m_recorder || m_file.empty()) return;
  const int code = Tramino_CloseOutFile(m_recorder);
  if (code != TRAMINO_OK) {
    Log(kLogError, "obs32: 录制结束时出错(%d): %s", code, m_file.c_str());
    // What failed is not trusted with the next segment.
    m_file.clear();
    Release();
    return;
  }
  LogInfo("obs32: 录制结束 %s", m_file.c_str());
  m_file.clear();
  m_idleSinceMs = GetTickCount64();
}

bool ObsSegments::Warm(const std::string& scratch, std::uint64_t warmKeepMs) {
  if (m_recorder) return true;
  const bool opened = Start(scratch);
  if (opened) {
    Finish();
    LogInfo("obs32: 屏幕和声音已就绪");
    m_warmKeepMs = warmKeepMs;
  }
  std::error_code ec;
  std::filesystem::remove(scratch, ec);
  return opened && m_recorder != nullptr;
}

void ObsSegments::ReleaseIdle(std::uint64_t nowMs, std::uint64_t keepOpenMs) {
  if (m_warmKeepMs != 0) keepOpenMs = m_warmKeepMs;
  if (!m_recorder || !m_file.empty() || nowMs - m_idleSinceMs < keepOpenMs) return;
  LogInfo("obs32: %llu 秒内没有新的录制，释放屏幕和声音", static_cast<unsigned long long>(keepOpenMs / 1000));
  Release();
}

void ObsSegments::Release() {
  if (!m_recorder) return;
  const int code = Tramino_Stop(m_recorder, 0);
  Tramino_FreeInstance(&m_recorder);
  m_recorder = nullptr;
  m_warmKeepMs = 0;
  if (code != TRAMINO_OK && !m_file.empty()) Log(kLogError, "obs32: 录制结束时出错(%d): %s", code, m_file.c_str());
  else if (!m_file.empty()) LogInfo("obs32: 录制结束 %s", m_file.c_str());
  m_file.clear();
}
