#include "platform/devices/TabletSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "platform/base/Thread.h"

namespace platform::devices {

TabletSimulator::TabletSimulator(std::string script) : m_script(std::move(script)) {}

TabletSimulator::~TabletSimulator() { Clean(); }

bool TabletSimulator::Initialize() {
  if (m_player.joinable()) return true;
  m_player = StartThread("tablet-fake", [this](std::stop_token stop) { Play(stop); });
  return true;
}

void TabletSimulator::Clean() {
  if (!m_player.joinable()) return;
  m_player.request_stop();
  m_player.join();
}

int TabletSimulator::GetDeviceStatus() { return m_present ? 0 : -1; }

int TabletSimulator::OpenDevice() {
  if (!m_present) return -1;
  m_open = true;
  return 0;
}

void TabletSimulator::CloseDevice() { m_open = false; }

void TabletSimulator::GetDeviceInfo(TabletDeviceInfo* info) {
  info->maxX = m_maxX;
  info->maxY = m_maxY;
  info->maxPressure = m_maxPressure;
}

void TabletSimulator::ChangeDeviceMode(int mode) { m_mode = mode; }

void TabletSimulator::Play(std::stop_token stop) {
  struct stat facts {};
  if (::stat(m_script.c_str(), &facts) != 0) return;
  // A FIFO is opened for writing too, so it never reads as ended while no writer is there yet.
  const bool fifo = S_ISFIFO(facts.st_mode);
  const int fd = ::open(m_script.c_str(), (fifo ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  std::string pending;
  char buffer[4096];
  while (!stop.stop_requested()) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;  // the end of a plain file
    if (got < 0) continue;
    pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      PlayLine(line);
      if (stop.stop_requested()) break;
    }
  }
  if (!pending.empty() && !stop.stop_requested()) PlayLine(pending);
  ::close(fd);
}

void TabletSimulator::PlayLine(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  if (!(in >> word)) return;
  if (word == "range") {
    std::uint32_t x = 0, y = 0, p = 0;
    if (in >> x >> y >> p) {
      m_maxX = x;
      m_maxY = y;
      m_maxPressure = p;
      // New ranges are a different tablet: it arrives again so its users read them.
      if (m_open) EmitNotify(true);
    }
  } else if (word == "pen") {
    unsigned x = 0, y = 0, p = 0;
    if (!(in >> x >> y >> p) || !m_open || m_mode != kModeTakePen) return;
    TabletEvent event;
    event.type = TabletEvent::kSample;
    event.x = static_cast<std::uint16_t>(x);
    event.y = static_cast<std::uint16_t>(y);
    event.pressure = static_cast<std::uint16_t>(p);
    EmitData(event);
  } else if (word == "key" || word == "vkey") {
    unsigned n = 0;
    std::string state;
    if (!(in >> n >> state) || !m_open) return;
    TabletEvent event;
    event.type = TabletEvent::kKey;
    (word == "key" ? event.physicalKey : event.virtualKey) = static_cast<std::uint16_t>(n);
    event.keyState = state == "down" ? 1 : 0;
    EmitData(event);
  } else if (word == "pad") {
    unsigned button = 0;
    std::string state;
    if (!(in >> button >> state) || !m_open) return;
    if (const std::optional<TabletEvent> event = PadButtonEvent(button, state == "down")) EmitData(*event);
  } else if (word == "unplug") {
    m_present = false;
    m_open = false;
    EmitNotify(false);
  } else if (word == "plug") {
    m_present = true;
    EmitNotify(true);
  } else if (word == "sleep") {
    int ms = 0;
    if (in >> ms && ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

}  // namespace platform::devices
