// bench_socket [seconds] [connects-per-second]: floods a listening port on 127.0.0.1 with
// connects (2 000 a second for 10 s by default), first a plain accept-and-close loop, then
// the program's socket server. Each flood connection stays open for a quarter of a second, as
// an idle client would. Meanwhile a named client pings the server every 20 ms and the server
// answers. Prints the CPU share of one core that each accepting thread used, their ratio, how
// many connects succeeded, and the slowest answer to the named client.
#include <netinet/in.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/net/LoopbackSocket.h"
#include "platform/net/SocketClient.h"
#include "platform/net/SocketServer.h"

using Clock = std::chrono::steady_clock;
using namespace platform::net;

namespace {

// User plus system time of this process's thread of that name, in seconds.
double ThreadCpuSeconds(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string found;
    std::getline(comm, found);
    if (found != name) continue;
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14 || i == 15) ticks += std::stoll(field);  // utime, stime
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  return 0.0;
}

void CloseAbruptly(platform::sys::UniqueFd& fd) {
  // A reset leaves no socket waiting out its last packets: the ephemeral ports last the run.
  const linger reset{1, 0};
  setsockopt(fd.Get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  fd.Reset();
}

struct FloodResult {
  long connects = 0;
  long failures = 0;
};

FloodResult Flood(std::uint16_t port, int seconds, int perSecond) {
  FloodResult result;
  std::deque<std::pair<Clock::time_point, platform::sys::UniqueFd>> open;
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  constexpr int kBatches = 100;  // per second
  const int perBatch = std::max(1, perSecond / kBatches);
  for (auto next = start; next < end; next += std::chrono::milliseconds(1000 / kBatches)) {
    std::this_thread::sleep_until(next);
    for (int i = 0; i < perBatch; ++i) {
      auto fd = ConnectToLoopback(port);
      if (!fd) {
        ++result.failures;
        continue;
      }
      ++result.connects;
      open.emplace_back(Clock::now(), std::move(*fd));
    }
    while (!open.empty() && Clock::now() - open.front().first > std::chrono::milliseconds(250)) {
      CloseAbruptly(open.front().second);
      open.pop_front();
    }
  }
  for (auto& [when, fd] : open) CloseAbruptly(fd);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int perSecond = argc > 2 ? std::max(100, std::atoi(argv[2])) : 2000;
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  // The reference: accept and close, nothing else.
  auto plain = ListenOnLoopback(0);
  if (!plain) return 1;
  const std::uint16_t plainPort = LocalEndpointOf(plain->Get())->port;
  std::atomic<bool> stop{false};
  std::thread plainThread([&] {
    pthread_setname_np(pthread_self(), "plain-accept");
    while (!stop) {
      const int fd = accept4(plain->Get(), nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) close(fd);
    }
  });
  const double plainBefore = ThreadCpuSeconds("plain-accept");
  const FloodResult plainFlood = Flood(plainPort, seconds, perSecond);
  const double plainCpu = (ThreadCpuSeconds("plain-accept") - plainBefore) / seconds;
  stop = true;
  shutdown(plain->Get(), SHUT_RDWR);
  [[maybe_unused]] const auto wake = ConnectToLoopback(plainPort);  // wakes the loop
  plainThread.join();

  SocketServer server;
  server.SetReceiver([&](std::string_view, std::string_view text) { server.Send(text); });
  if (!server.Start(0)) return 1;
  SocketClient named("VelmarDog");
  std::mutex lock;
  Clock::time_point sent;
  Clock::duration slowest{};
  long answers = 0;
  named.SetReceiver([&](std::string_view, std::string_view) {
    std::lock_guard guard(lock);
    slowest = std::max(slowest, Clock::now() - sent);
    ++answers;
  });
  if (!named.Connect(server.Port())) return 1;
  std::atomic<bool> pinging{true};
  long pings = 0;
  std::thread pinger([&] {
    while (pinging) {
      {
        std::lock_guard guard(lock);
        sent = Clock::now();
      }
      if (named.Send("ping")) ++pings;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const double serverBefore = ThreadCpuSeconds("sock-server");
  const FloodResult serverFlood = Flood(server.Port(), seconds, perSecond);
  const double serverCpu = (ThreadCpuSeconds("sock-server") - serverBefore) / seconds;
  pinging = false;
  pinger.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  std::printf("flood: %d connects/s for %d s, each held 250 ms\n", perSecond, seconds);
  std::printf("plain accept loop: %ld connects (%ld failed), CPU %.1f %% of a core\n", plainFlood.connects,
              plainFlood.failures, plainCpu * 100);
  std::printf("socket server:     %ld connects (%ld failed), CPU %.1f %% of a core\n", serverFlood.connects,
              serverFlood.failures, serverCpu * 100);
  std::printf("ratio server/plain: %.2f\n", plainCpu > 0 ? serverCpu / plainCpu : 0.0);
  std::lock_guard guard(lock);
  std::printf("named client: %ld of %ld pings answered, slowest answer %.1f ms\n", answers, pings,
              std::chrono::duration<double, std::milli>(slowest).count());
  return 0;
}
