// A client of a local socket server of the suite: connects to 127.0.0.1 on a port, only when
// the server belongs to this user, introduces itself by name and then exchanges framed texts
// (TextFrames.h) both ways.
//
// Thread: Connect, Send, Close and the setters from any thread. The receiver and the log run
// on the client's own thread ("sock-client"); they may call Send, never Close.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace platform::net {

class SocketClient {
 public:
  using Receiver = std::function<void(std::string_view peerName, std::string_view text)>;
  using LogSink = std::function<void(std::string_view line)>;

  // name: what the server passes to its receiver with each of our texts.
  explicit SocketClient(std::string name);
  ~SocketClient();  // closes
  SocketClient(const SocketClient&) = delete;
  SocketClient& operator=(const SocketClient&) = delete;

  void SetReceiver(Receiver receiver);
  void SetLog(LogSink log);

  // Closes a previous connection first. Errors: the connect failure, or ERROR_ACCESS_DENIED
  // when the server on that port belongs to another user.
  Result<void> Connect(std::uint16_t port);
  // False once the server has closed the connection (or none was made).
  bool IsConnected() const;
  // False when not connected, the text is too long, or the write failed.
  bool Send(std::string_view text);
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::net
