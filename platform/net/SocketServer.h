// The program's local socket server: listens on 127.0.0.1 only, accepts connections only from
// processes of this user, and hands every text a client sends, whole and in order, to the
// receiver. Texts are framed (TextFrames.h); a client's first text is its name, which the
// receiver gets with each later text.
//
// The server holds a bounded number of connections, and a connection that has not named
// itself in time is dropped, so that idle connections cannot use up the process's descriptors
// and keep the program's own clients out.
//
// Thread: Start, Stop, Send and the setters from any thread. The receiver and the log run on
// the server's own thread ("sock-server"); they may call Send, never Stop.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/base/Result.h"

namespace platform::net {

class SocketServer {
 public:
  using Receiver = std::function<void(std::string_view peerName, std::string_view text)>;
  using LogSink = std::function<void(std::string_view line)>;

  struct Limits {
    std::size_t maxClients = 32;  // a further connection is closed at once
    std::chrono::milliseconds nameDeadline{5000};
  };

  SocketServer();
  ~SocketServer();  // stops
  SocketServer(const SocketServer&) = delete;
  SocketServer& operator=(const SocketServer&) = delete;

  void SetReceiver(Receiver receiver);
  // Where refused connections and broken streams are reported.
  void SetLog(LogSink log);
  // Takes effect at the next Start.
  void SetLimits(const Limits& limits);

  // Listens on the port (0: any free one, see Port). Fails when it runs already or the port is
  // taken.
  Result<void> Start(std::uint16_t port);
  // Closes every connection and the listening socket; the receiver is not called afterwards.
  void Stop();
  bool IsRunning() const;
  std::uint16_t Port() const;

  // Sends the text to every connected client. False when no client took it (none connected,
  // the text is too long, or each write failed; a client that fails is disconnected).
  bool Send(std::string_view text);
  std::size_t ClientCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::net
