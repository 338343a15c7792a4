// The stand-in recorder's conversation with the main program: it connects to the main
// program's socket server, says "OK", records what it is told and answers "-s" when a segment
// runs and "-e" when one is finished; on a Wayland desktop that lets it record no screen it
// answers a segment with "-frefused" or "-fnoscreencast". It never sends anything else: the
// main program looks for "-a" first in every text it receives.
//
// Thread: Run on the program's main thread, which does all recording. The socket client's
// thread only queues the received texts.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"
#include "tools/obs32/ObsLaunch.h"

namespace platform::net {
class SocketClient;
}
class ObsSegments;

class ObsSession {
 public:
  struct Options {
    std::uint16_t port = 6666;
    DWORD connectForMs = 30000;  // then the recorder gives up
    DWORD connectEveryMs = 1000;
    // How long the screen and the sound sources stay open after a segment for the next one: a
    // lesson's pause is seldom longer; a microphone is not held open long after a lesson ended.
    DWORD keepSourcesMs = 60000;
    // How long the screen and the sound sources opened at a launch without a segment wait for
    // the first one: the main program launches the recorder so just before a lesson.
    DWORD keepWarmMs = 20000;
  };

  ObsSession(const ObsLaunch& launch, ObsSegments& segments, Options options);
  ~ObsSession();

  // The program's exit code: 0 after "-e" or a lost connection, 1 when the main program was
  // never reached.
  int Run();

 private:
  bool Connect();
  void OnText(std::string_view text);
  // False when the recorder is to end.
  bool Handle(const std::string& text);
  // Answers the start being handled.
  void ReplyStarted();
  void StartSegment(const std::string& file);
  void Reply(const char* text);

  ObsLaunch m_launch;
  ObsSegments& m_segments;
  Options m_options;
  std::unique_ptr<platform::net::SocketClient> m_client;

  std::mutex m_lock;
  std::condition_variable m_arrived;
  // Guarded by m_lock:
  struct Text {
    std::string text;
    ULONGLONG arrivedMs;  // GetTickCount64
  };
  std::deque<Text> m_texts;
  // When the message being handled arrived: the log tells how long a start took to answer.
  ULONGLONG m_messageArrivedMs = 0;
};
