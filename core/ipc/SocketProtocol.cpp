/*
 * Turns texts received on the local socket into AppServices calls and sends texts back through the
 * same server. A received text is first classified into a SocketCommand, then acted on in
 * OnSocketReceive. Senders elsewhere in the program use SendSocketText, which reaches the one
 * installed protocol object under a shared gate.
 */
#include "core/ipc/SocketProtocol.h"

#include <mutex>
#include <shared_mutex>

#include "core/Log.h"
#include "platform/base/Tick.h"

namespace {

// Senders hold the gate while they send, so the protocol cannot go away under one of them.
std::shared_mutex s_protocolGate;
SocketProtocol* s_protocol = nullptr;  // guarded by s_protocolGate

}  // namespace

SocketCommand ClassifySocketText(std::string_view data) {
  data = data.substr(0, kSocketTextExamined);
  // The text ends at its first NUL, as a C string would.
  data = data.substr(0, data.find('\0'));
  // The order matters because the match may be anywhere: a text holding both "-s" and "-a" counts
  // as a portrait toggle.
  if (data.find("-a") != std::string_view::npos) return SocketCommand::TogglePortrait;
  if (data.find("-s") != std::string_view::npos) return SocketCommand::RecordingStarted;
  if (data.find("-e") != std::string_view::npos) return SocketCommand::RecordingEnded;
  if (data.find("OK") != std::string_view::npos) return SocketCommand::RecorderReady;
  if (data.find(kSocketScreenRefused) != std::string_view::npos) return SocketCommand::ScreenRefused;
  if (data.find(kSocketNoScreenCast) != std::string_view::npos) return SocketCommand::NoScreenCast;
  return SocketCommand::None;
}

SocketProtocol::SocketProtocol(AppServices& app, Clock clock)
    : m_app(app), m_clock(clock ? std::move(clock) : Clock([] { return GetTickCount(); })) {}

SocketProtocol::~SocketProtocol() { Stop(); }

Result<void> SocketProtocol::Start(std::uint16_t port) {
  m_server.SetLog([](std::string_view line) { LogInfo("主程序  ：网络通讯 %.*s", static_cast<int>(line.size()), line.data()); });
  // The log and the receiver are set before the server starts, so the first text already finds
  // them in place.
  m_server.SetReceiver([this](std::string_view peer, std::string_view data) { OnSocketReceive(peer, data); });
  return m_server.Start(port);
}

void SocketProtocol::Stop() { m_server.Stop(); }

bool SocketProtocol::Send(std::string_view text) { return m_server.Send(text); }

void SocketProtocol::OnSocketReceive(std::string_view, std::string_view data) {
  const SocketCommand command = ClassifySocketText(data);
  switch (command) {
    case SocketCommand::TogglePortrait: {
      LogInfo("主程序  ：一键人像 (VelmarDog)");
      if (!m_app.HasMainWindow() || !m_app.IsPortraitKeyEnabled()) return;
      const DWORD now = m_clock();
      // After a toggle at tick 5000, a key at 6000 is ignored and one at 6001 counts. Ignored keys
      // leave m_lastToggle alone, so repeated presses do not prolong the guard time.
      if (m_lastToggle && now - *m_lastToggle <= kToggleGuardMs) return;
      m_app.TogglePortraitWindow();
      m_lastToggle = now;
      return;
    }
    case SocketCommand::RecordingStarted:
      m_app.OnRecorderTimingEvent(kTimingStartClock);
      m_app.PostStatusWindowChange(StatusWindowChange::RecordingStarted);
      return;
    case SocketCommand::RecordingEnded:
      m_app.OnRecorderTimingEvent(kTimingAddRunningTime);
      m_app.PostStatusWindowChange(StatusWindowChange::RecordingEnded);
      return;
    case SocketCommand::RecorderReady:
      m_app.OnRecorderTimingEvent(kTimingRecorderReady);
      m_app.RecordDebugLog("OBS 已启动!");
      return;
    case SocketCommand::ScreenRefused:
    case SocketCommand::NoScreenCast:
      m_app.OnRecorderTimingEvent(command == SocketCommand::ScreenRefused ? kTimingScreenRefused : kTimingNoScreenCast);
      m_app.PostStatusWindowChange(StatusWindowChange::RecordingRefused);
      return;
    case SocketCommand::None:
      return;
  }
}

void SetSocketProtocol(SocketProtocol* protocol) {
  // Waits for sends in progress, so once a call with null returns, no SendSocketText still uses
  // the old object and it may be destroyed.
  std::unique_lock gate(s_protocolGate);
  s_protocol = protocol;
}

BOOL SendSocketText(const std::string& text) {
  // Shared, so several threads can send at once and only an install or removal excludes them.
  std::shared_lock gate(s_protocolGate);
  return s_protocol && s_protocol->Send(text) ? TRUE : FALSE;
}
