// A machine loaded to twice as many runnable tasks as it has processors while the object lives:
// loaded so far that a recorder encodes below real time. Busy processes of its own make up
// what the rest of the machine does not bring: two test trees testing at once, each with a load
// of its own on top of the other's, would load it to four times its processors. Thread: any.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/ChildProcess.h"

namespace testing_support {

class BusyLoad {
 public:
  BusyLoad() : m_target(2 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))) {
    Adjust(true);
    m_watch = std::thread([this] {
      std::unique_lock lock(m_lock);
      while (!m_wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_ending; })) {
        lock.unlock();
        Adjust(false);
        lock.lock();
      }
    });
  }
  ~BusyLoad() {
    {
      std::lock_guard lock(m_lock);
      m_ending = true;
    }
    m_wake.notify_all();
    m_watch.join();
    for (auto& child : m_children) child.Kill();
    for (auto& child : m_children) child.Wait(INFINITE);
  }
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;
  // False when a busy process could not be started.
  bool Ok() const { return m_ok; }

 private:
  // The tasks the kernel counts as runnable now, this one among them; the middle of a few
  // readings, since one catches the machine at a single instant.
  static int RunnableTasks() {
    std::vector<int> readings;
    for (int i = 0; i < 5; ++i) {
      std::ifstream stat("/proc/stat");
      for (std::string line; std::getline(stat, line);) {
        if (line.rfind("procs_running ", 0) == 0) readings.push_back(std::stoi(line.substr(14)));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (readings.empty()) return 1;
    std::nth_element(readings.begin(), readings.begin() + readings.size() / 2, readings.end());
    return readings[readings.size() / 2];
  }

  // Brings the busy processes toward what the rest of the machine leaves to make up: at once at
  // the start, then half the way at each reading, so that two loads that watch each other settle
  // on sharing the work instead of taking turns at all or nothing.
  void Adjust(bool atOnce) {
    const int mine = static_cast<int>(m_children.size());
    const int others = std::max(0, RunnableTasks() - mine - 1);
    const int wanted = std::max(0, m_target - others);
    const int next = atOnce ? wanted : mine + (wanted - mine) / 2;
    while (static_cast<int>(m_children.size()) < next) {
      auto child = platform::sys::ChildProcess::Start({"sh", "-c", "while :; do :; done"});
      if (!child) {
        m_ok = false;
        return;
      }
      m_children.push_back(std::move(*child));
    }
    while (static_cast<int>(m_children.size()) > next) {
      m_children.back().Kill();
      m_children.back().Wait(INFINITE);
      m_children.pop_back();
    }
  }

  const int m_target;
  std::atomic<bool> m_ok = true;
  std::vector<platform::sys::ChildProcess> m_children;  // touched by the watching thread only, once it runs
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_ending = false;
  std::thread m_watch;
};

}  // namespace testing_support
