/*
 * Keeps one connection to a loopback server, with sending on the caller's thread and receiving on
 * its own. Connect checks the server's owner, sends the client's name as the first frame and only
 * then starts the reader thread. That thread cuts the byte stream into texts and hands them to the
 * receiver. Close wakes it through an eventfd and joins it before the descriptors are released.
 */
#include "platform/net/SocketClient.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/base/Thread.h"
#include "platform/net/LoopbackSocket.h"
#include "platform/net/TextFrames.h"
#include "platform/sys/UniqueFd.h"
#include "platform/sys/Win32Error.h"

namespace platform::net {

using sys::UniqueFd;

struct SocketClient::Impl {
  explicit Impl(std::string clientName) : name(std::move(clientName)) {}
  void Run(std::stop_token stop);
  void Report(std::string_view line);

  const std::string name;
  std::string serverEndpoint;  // set before the thread starts
  UniqueFd fd;                 // replaced only while no thread runs
  // An eventfd that ends the reader's poll, which has no time-out and would not notice a stop
  // request by itself.
  UniqueFd wake;
  std::jthread thread;
  std::atomic<bool> connected{false};

  std::mutex lock;
  // Guarded by lock:
  Receiver receiver;
  LogSink log;
  std::mutex writeLock;  // keeps the frames of two senders apart
};

SocketClient::SocketClient(std::string name) : m_impl(std::make_unique<Impl>(std::move(name))) {}
SocketClient::~SocketClient() { Close(); }

void SocketClient::SetReceiver(Receiver receiver) {
  std::lock_guard guard(m_impl->lock);
  m_impl->receiver = std::move(receiver);
}

void SocketClient::SetLog(LogSink log) {
  std::lock_guard guard(m_impl->lock);
  m_impl->log = std::move(log);
}

Result<void> SocketClient::Connect(std::uint16_t port) {
  Close();
  Result<UniqueFd> fd = ConnectToLoopback(port);
  if (!fd) return Unexpected{fd.error()};
  if (!PeerIsOwnUser(fd->Get(), [this](std::string_view line) { m_impl->Report(line); }, "socket client"))
    return MakeError(static_cast<int>(ERROR_ACCESS_DENIED), "the server on port " + std::to_string(port) +
                                                                " belongs to another user");
  // The server takes the first frame as the client's name, so this must precede any Send.
  // `connected` is still false here, which holds other senders back.
  if (!WriteAll(fd->Get(), EncodeFrame(m_impl->name)))
    return MakeError(static_cast<int>(ERROR_GEN_FAILURE), "the server on port " + std::to_string(port) +
                                                              " closed at once");
  UniqueFd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake.IsValid()) return sys::ErrnoError(errno, "eventfd", "");
  m_impl->serverEndpoint = EndpointText(PeerEndpointOf(fd->Get()));
  m_impl->fd = std::move(*fd);
  m_impl->wake = std::move(wake);
  // Set before the thread starts; otherwise a reader that met the end at once could clear it first
  // and this would wrongly set it again.
  m_impl->connected = true;
  m_impl->thread = platform::StartThread("sock-client", [impl = m_impl.get()](std::stop_token stop) { impl->Run(stop); });
  return {};
}

bool SocketClient::IsConnected() const { return m_impl->connected; }

bool SocketClient::Send(std::string_view text) {
  if (!m_impl->connected || text.size() > kMaxFrameBytes) return false;
  std::lock_guard guard(m_impl->writeLock);
  // A failed write may have cut a frame short, after which the server could not find the next
  // frame's start, so the connection is given up.
  if (WriteAll(m_impl->fd.Get(), EncodeFrame(text))) return true;
  shutdown(m_impl->fd.Get(), SHUT_RDWR);  // the reader sees the end and marks us disconnected
  return false;
}

// Does no harm when nothing is connected. It joins the reader, so a call from the receiver would
// wait for itself.
void SocketClient::Close() {
  if (m_impl->thread.joinable()) {
    m_impl->thread.request_stop();
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_impl->wake.Get(), &one, sizeof one);
    m_impl->thread.join();
  }
  m_impl->connected = false;
  // Waits for a Send in progress, so its descriptor is not closed and its number reused in the
  // middle of a write.
  std::lock_guard guard(m_impl->writeLock);
  m_impl->fd.Reset();
  m_impl->wake.Reset();
}

void SocketClient::Impl::Report(std::string_view line) {
  LogSink sink;
  {
    std::lock_guard guard(lock);
    // Copied out so that the sink runs without the lock and may call SetLog itself.
    sink = log;
  }
  if (sink) sink(line);
}

void SocketClient::Impl::Run(std::stop_token stop) {
  FrameReader reader;
  char buffer[4096];
  while (!stop.stop_requested()) {
    pollfd items[2] = {{wake.Get(), POLLIN, 0}, {fd.Get(), POLLIN, 0}};
    if (poll(items, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Only Close writes to `wake`, and it clears `connected` itself after the join.
    if (items[0].revents != 0) return;
    ssize_t got = 0;
    do {
      got = recv(fd.Get(), buffer, sizeof buffer, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) break;
    reader.Append(std::string_view(buffer, static_cast<std::size_t>(got)));
    // One read may complete several texts or none; an unfinished one stays in the reader for the
    // next round.
    while (std::optional<std::string> text = reader.Next()) {
      Receiver target;
      {
        std::lock_guard guard(lock);
        target = receiver;
      }
      if (target) target(serverEndpoint, *text);
    }
    if (reader.Broken()) {
      Report("socket client: the server sent an oversized text; disconnected");
      break;
    }
  }
  connected = false;
}

}  // namespace platform::net
