// The main program's end of the local socket protocol: the server on port 6666 to which
// VelmarDog and the OBS recorder connect, what the program does with the texts they send
// and how it sends texts to them.
//
// Received texts (one short text each; the first of these found anywhere in it decides):
//   "-a"  VelmarDog: the camera's portrait key was used; toggle the portrait window
//   "-s"  OBS: recording has started     "-e"  OBS: recording has ended     "OK"  OBS is ready
//   "-frefused", "-fnoscreencast"  OBS: the segment could not start, the desktop refused the
//         screen / has no ScreenCast portal (neither holds another command's two bytes)
// Sent texts: "-s" followed by a segment file, "-p", "-e", "-r<x>,<y>,<right>,<bottom>".
//
// Thread: Start and Stop on the application thread; Send from any thread. OnSocketReceive
// runs on the server's thread and reaches windows only through AppServices.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/AppServices.h"
#include "platform/base/WinTypes.h"
#include "platform/net/SocketServer.h"

inline constexpr std::uint16_t kSocketPort = 6666;

enum class SocketCommand {
  None,
  TogglePortrait,
  RecordingStarted,
  RecordingEnded,
  RecorderReady,
  ScreenRefused,
  NoScreenCast
};

// The recorder's answers when a Wayland desktop lets it record no screen.
inline constexpr const char* kSocketScreenRefused = "-frefused";
inline constexpr const char* kSocketNoScreenCast = "-fnoscreencast";

// A received text is looked at up to this many bytes.
inline constexpr std::size_t kSocketTextExamined = 255;

// What a received text asks for: "-a", "-s", "-e" and "OK" are searched in this order within
// its first kSocketTextExamined bytes, and the first found decides; then the two refusals.
SocketCommand ClassifySocketText(std::string_view data);

class SocketProtocol {
 public:
  // A portrait toggle counts only when more than this many milliseconds passed since the last.
  static constexpr DWORD kToggleGuardMs = 1000;

  using Clock = std::function<DWORD()>;
  // clock: the tick count (GetTickCount when empty), for tests.
  explicit SocketProtocol(AppServices& app, Clock clock = {});
  ~SocketProtocol();
  SocketProtocol(const SocketProtocol&) = delete;
  SocketProtocol& operator=(const SocketProtocol&) = delete;

  // Starts the server with OnSocketReceive as its receiver. A failure leaves the program
  // without the portrait key and the recorder's reports.
  Result<void> Start(std::uint16_t port = kSocketPort);
  void Stop();
  std::uint16_t Port() const { return m_server.Port(); }

  void OnSocketReceive(std::string_view peerName, std::string_view data);
  // Sends the whole text to the connected clients; false when none took it.
  bool Send(std::string_view text);

 private:
  AppServices& m_app;
  Clock m_clock;
  platform::net::SocketServer m_server;
  // Tick of the last portrait toggle; none yet at start, so the first key always counts.
  std::optional<DWORD> m_lastToggle;
};

// The program's one protocol object, for SendSocketText; null when none is installed. The
// application installs it at start-up and removes it (null) before destroying it.
void SetSocketProtocol(SocketProtocol* protocol);

// Sends the text through the installed protocol; FALSE when there is none or nobody took it.
BOOL SendSocketText(const std::string& text);
