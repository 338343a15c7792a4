#include "tools/obs32/ObsSession.h"

#include <chrono>
#include <thread>

#include "core/Log.h"
#include "core/ipc/SocketProtocol.h"
#include "platform/av/ScreenGrabber.h"
#include "platform/base/Tick.h"
#include "platform/net/SocketClient.h"
#include "tools/obs32/ObsSegments.h"

namespace {

// How often the main loop looks whether the connection still stands.
constexpr auto kConnectionCheck = std::chrono::milliseconds(100);

}  // namespace

ObsSession::ObsSession(const ObsLaunch& launch, ObsSegments& segments, Options options)
    : m_launch(launch), m_segments(segments), m_options(options),
      m_client(std::make_unique<platform::net::SocketClient>("obs32")) {
  m_client->SetReceiver([this](std::string_view, std::string_view text) { OnText(text); });
  m_client->SetLog([](std::string_view line) { LogInfo("obs32: 网络通讯 %.*s", static_cast<int>(line.size()), line.data()); });
}

ObsSession::~ObsSession() { m_client->Close(); }

void ObsSession::OnText(std::string_view text) {
  {
    std::lock_guard lock(m_lock);
    m_texts.push_back({std::string(text), GetTickCount64()});
  }
  m_arrived.notify_one();
}

bool ObsSession::Connect() {
  const ULONGLONG start = GetTickCount64();
  while (true) {
    auto connected = m_client->Connect(m_options.port);
    if (connected) return true;
    if (GetTickCount64() - start + m_options.connectEveryMs > m_options.connectForMs) {
      Log(kLogError, "obs32: 无法连接主程序 (端口 %u): %s", static_cast<unsigned>(m_options.port),
          connected.error().text.c_str());
      return false;
    }
    Sleep(m_options.connectEveryMs);
  }
}

void ObsSession::Reply(const char* text) {
  if (!m_client->Send(text)) Log(kLogError, "obs32: 无法发送 %s", text);
}

int ObsSession::Run() {
  if (!Connect()) return 1;
  LogInfo("obs32: 已连接主程序");
  Reply("OK");
  if (m_launch.go) {
    StartSegment(m_launch.segmentFile);
  } else if (CheckSegmentFile(m_launch.segmentFile)) {
    // Launched ahead of a lesson: the lesson's first segment then starts when it is asked for,
    // not once the screen and the sound have come up.
    m_segments.Warm(m_launch.segmentFile, m_options.keepWarmMs);
  }
  while (true) {
    std::string text;
    {
      std::unique_lock lock(m_lock);
      m_arrived.wait_for(lock, kConnectionCheck, [this] { return !m_texts.empty(); });
      if (!m_texts.empty()) {
        text = std::move(m_texts.front().text);
        m_messageArrivedMs = m_texts.front().arrivedMs;
        m_texts.pop_front();
      }
    }
    if (!text.empty()) {
      if (!Handle(text)) break;
      continue;
    }
    m_segments.ReleaseIdle(GetTickCount64(), m_options.keepSourcesMs);
    if (!m_client->IsConnected()) {
      // The main program is gone: what was recorded stays a finished file.
      LogInfo("obs32: 与主程序的连接已断开");
      break;
    }
  }
  m_segments.Release();
  return 0;
}

bool ObsSession::Handle(const std::string& text) {
  const ObsCommand command = ParseObsCommand(text);
  switch (command.kind) {
    case ObsCommand::Start: StartSegment(command.file); return true;
    case ObsCommand::Finish:
      if (!m_segments.IsRecording()) return true;
      m_segments.Finish();
      Reply("-e");
      return true;
    case ObsCommand::Region:
      m_segments.SetMargins(command.margins[0], command.margins[1], command.margins[2], command.margins[3]);
      LogInfo("obs32: 新录制区域 %d,%d,%d,%d", command.margins[0], command.margins[1], command.margins[2],
              command.margins[3]);
      return true;
    case ObsCommand::Exit: LogInfo("obs32: 退出"); return false;
    case ObsCommand::Unknown: break;
  }
  LogInfo("obs32: 未知命令 %.40s", text.c_str());
  return true;
}

void ObsSession::ReplyStarted() {
  Reply("-s");
  LogInfo("obs32: 已回答开始 (收到请求后 %llu 毫秒)",
          static_cast<unsigned long long>(GetTickCount64() - m_messageArrivedMs));
}

void ObsSession::StartSegment(const std::string& file) {
  // The main program repeats its request while it waits for the answer.
  if (m_segments.IsRecording() && m_segments.CurrentFile() == file) {
    Reply("-s");
    return;
  }
  if (m_messageArrivedMs == 0) m_messageArrivedMs = GetTickCount64();  // the launch line's segment
  LogInfo("obs32: 收到开始 %s (收到后 %llu 毫秒开始处理)", file.c_str(),
          static_cast<unsigned long long>(GetTickCount64() - m_messageArrivedMs));
  if (auto usable = CheckSegmentFile(file); !usable) {
    Log(kLogError, "obs32: 拒绝录制文件 %s: %s", file.c_str(), usable.error().text.c_str());
    return;
  }
  m_segments.Finish();
  // The file records once the segment has started (its writer open, seconds on a busy
  // machine): the main program shows "recording" and starts its clock with the answer, so the
  // answer comes then, and the teacher's clock and the file agree.
  if (m_segments.Start(file)) {
    ReplyStarted();
    return;
  }
  // A Wayland desktop that lets no screen be recorded: the main program says why, where it
  // would otherwise wait for a start that never comes.
  const int failure = m_segments.StartFailure();
  if (failure == TRAMINO_E_SCREEN_REFUSED) {
    Reply(kSocketScreenRefused);
  } else if (failure == TRAMINO_E_SCREEN_DEPTH && platform::av::ScreenGrabber::DesktopIsWayland()) {
    Reply(kSocketNoScreenCast);
  }
}
