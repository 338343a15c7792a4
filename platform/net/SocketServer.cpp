#include "platform/net/SocketServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Thread.h"
#include "platform/net/LoopbackSocket.h"
#include "platform/net/TextFrames.h"
#include "platform/sys/UniqueFd.h"
#include "platform/sys/Win32Error.h"

namespace platform::net {

using sys::UniqueFd;

namespace {

using Clock = std::chrono::steady_clock;

// Refused and dropped connections come in floods: a line a minute tells enough.
constexpr Clock::duration kLimitLogInterval = std::chrono::minutes(1);

struct Client {
  UniqueFd fd;
  std::string endpoint;
  std::optional<std::string> name;  // the first frame
  FrameReader reader;
  Clock::time_point nameDue;
};

}  // namespace

struct SocketServer::Impl {
  void Run(std::stop_token stop);
  void Accept();
  // False when the client is done (closed, broken); its texts went to the receiver.
  bool ReadFrom(Client& client);
  void Report(std::string_view line);
  // Reports at most one line per kLimitLogInterval, with how many were held back.
  void ReportLimited(std::string_view line);
  void Deliver(std::string_view peer, std::string_view text);
  // Drops the clients that have not named themselves in time; answers the poll time-out (ms,
  // -1 for none) until the next one is due.
  int DropUnnamed();

  UniqueFd listener;  // owned by Start/Stop; the thread only uses it while it runs
  UniqueFd wake;      // eventfd that tells the thread to end
  std::uint16_t port = 0;
  std::jthread thread;
  Limits limits;  // copied from `pending` at Start, read by the thread
  Limits pending;
  // The thread's own:
  Clock::time_point lastLimitLog{};
  int heldBackLines = 0;

  mutable std::mutex lock;
  // Guarded by lock (the thread adds and removes; Send writes):
  std::vector<std::unique_ptr<Client>> clients;
  Receiver receiver;
  LogSink log;
};

SocketServer::SocketServer() : m_impl(std::make_unique<Impl>()) {}
SocketServer::~SocketServer() { Stop(); }

void SocketServer::SetReceiver(Receiver receiver) {
  std::lock_guard guard(m_impl->lock);
  m_impl->receiver = std::move(receiver);
}

void SocketServer::SetLog(LogSink log) {
  std::lock_guard guard(m_impl->lock);
  m_impl->log = std::move(log);
}

void SocketServer::SetLimits(const Limits& limits) {
  std::lock_guard guard(m_impl->lock);
  m_impl->pending = limits;
}

Result<void> SocketServer::Start(std::uint16_t port) {
  if (IsRunning()) return MakeError(static_cast<int>(ERROR_ALREADY_EXISTS), "socket server runs already");
  {
    std::lock_guard guard(m_impl->lock);
    m_impl->limits = m_impl->pending;
  }
  Result<UniqueFd> listener = ListenOnLoopback(port);
  if (!listener) return Unexpected{listener.error()};
  UniqueFd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake.IsValid()) return sys::ErrnoError(errno, "eventfd", "");
  const std::optional<TcpEndpoint> bound = LocalEndpointOf(listener->Get());
  m_impl->port = bound ? bound->port : port;
  m_impl->listener = std::move(*listener);
  m_impl->wake = std::move(wake);
  m_impl->thread = platform::StartThread("sock-server", [impl = m_impl.get()](std::stop_token stop) { impl->Run(stop); });
  return {};
}

void SocketServer::Stop() {
  if (!m_impl->thread.joinable()) return;
  m_impl->thread.request_stop();
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(m_impl->wake.Get(), &one, sizeof one);
  m_impl->thread.join();
  {
    std::lock_guard guard(m_impl->lock);
    m_impl->clients.clear();
  }
  m_impl->listener.Reset();
  m_impl->wake.Reset();
}

bool SocketServer::IsRunning() const { return m_impl->thread.joinable(); }
std::uint16_t SocketServer::Port() const { return m_impl->port; }

std::size_t SocketServer::ClientCount() const {
  std::lock_guard guard(m_impl->lock);
  return m_impl->clients.size();
}

bool SocketServer::Send(std::string_view text) {
  if (text.size() > kMaxFrameBytes) return false;
  const std::string frame = EncodeFrame(text);
  bool taken = false;
  std::lock_guard guard(m_impl->lock);
  for (const auto& client : m_impl->clients) {
    if (WriteAll(client->fd.Get(), frame)) {
      taken = true;
    } else {
      // The server thread sees the end and drops the client.
      shutdown(client->fd.Get(), SHUT_RDWR);
    }
  }
  return taken;
}

void SocketServer::Impl::Report(std::string_view line) {
  LogSink sink;
  {
    std::lock_guard guard(lock);
    sink = log;
  }
  if (sink) sink(line);
}

void SocketServer::Impl::ReportLimited(std::string_view line) {
  const Clock::time_point now = Clock::now();
  if (lastLimitLog != Clock::time_point{} && now - lastLimitLog < kLimitLogInterval) {
    ++heldBackLines;
    return;
  }
  std::string text(line);
  if (heldBackLines > 0) text += " (" + std::to_string(heldBackLines) + " more like it in the last minute)";
  lastLimitLog = now;
  heldBackLines = 0;
  Report(text);
}

void SocketServer::Impl::Deliver(std::string_view peer, std::string_view text) {
  Receiver target;
  {
    std::lock_guard guard(lock);
    target = receiver;
  }
  if (target) target(peer, text);
}

void SocketServer::Impl::Run(std::stop_token stop) {
  std::vector<pollfd> items;
  std::vector<Client*> polled;
  while (!stop.stop_requested()) {
    const int timeoutMs = DropUnnamed();
    items.assign({{wake.Get(), POLLIN, 0}, {listener.Get(), POLLIN, 0}});
    polled.clear();
    {
      std::lock_guard guard(lock);
      for (const auto& client : clients) {
        items.push_back({client->fd.Get(), POLLIN, 0});
        polled.push_back(client.get());
      }
    }
    if (poll(items.data(), items.size(), timeoutMs) < 0) {
      if (errno == EINTR) continue;
      Report("socket server: poll failed, errno " + std::to_string(errno));
      return;
    }
    if (items[0].revents != 0) return;
    if (items[1].revents != 0) Accept();
    // Only this thread removes clients, so the pointers polled above are still valid.
    std::vector<Client*> finished;
    for (std::size_t i = 0; i < polled.size(); ++i) {
      if (items[i + 2].revents != 0 && !ReadFrom(*polled[i])) finished.push_back(polled[i]);
    }
    if (!finished.empty()) {
      std::lock_guard guard(lock);
      std::erase_if(clients, [&](const auto& client) {
        return std::find(finished.begin(), finished.end(), client.get()) != finished.end();
      });
    }
  }
}

int SocketServer::Impl::DropUnnamed() {
  const Clock::time_point now = Clock::now();
  std::optional<Clock::time_point> next;
  std::vector<std::string> dropped;
  {
    std::lock_guard guard(lock);
    std::erase_if(clients, [&](const auto& client) {
      if (client->name) return false;
      if (client->nameDue <= now) {
        dropped.push_back(client->endpoint);
        return true;
      }
      if (!next || client->nameDue < *next) next = client->nameDue;
      return false;
    });
  }
  for (const std::string& endpoint : dropped) {
    ReportLimited("socket server: " + endpoint + " sent no name in time; disconnected");
  }
  if (!next) return -1;
  // Rounded up, so that the wake-up finds the client due.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), 60 * 1000));
}

void SocketServer::Impl::Accept() {
  UniqueFd fd(accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!fd.IsValid()) return;  // the peer gave up before we got to it, or a transient error
  std::size_t held = 0;
  {
    std::lock_guard guard(lock);
    held = clients.size();
  }
  if (held >= limits.maxClients) {
    ReportLimited("socket server: " + std::to_string(held) + " connections held; refused " +
                  EndpointText(PeerEndpointOf(fd.Get())));
    return;  // closing is the refusal
  }
  // A stranger may flood us as well as a friend: its refusals are held to the same pace.
  if (!PeerIsOwnUser(fd.Get(), [this](std::string_view line) { ReportLimited(line); }, "socket server")) return;
  auto client = std::make_unique<Client>();
  client->endpoint = EndpointText(PeerEndpointOf(fd.Get()));
  client->fd = std::move(fd);
  client->nameDue = Clock::now() + limits.nameDeadline;
  std::lock_guard guard(lock);
  clients.push_back(std::move(client));
}

bool SocketServer::Impl::ReadFrom(Client& client) {
  char buffer[4096];
  ssize_t got = 0;
  do {
    got = recv(client.fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (got <= 0) return false;
  client.reader.Append(std::string_view(buffer, static_cast<std::size_t>(got)));
  while (std::optional<std::string> text = client.reader.Next()) {
    if (!client.name) {
      client.name = std::move(*text);
    } else {
      Deliver(*client.name, *text);
    }
  }
  if (client.reader.Broken()) {
    Report("socket server: " + client.endpoint + " sent an oversized text; disconnected");
    return false;
  }
  return true;
}

}  // namespace platform::net
