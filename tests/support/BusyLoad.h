// Busy processes, twice as many as the machine has processors, while the object lives: a
// machine loaded so far that a recorder encodes below real time. Thread: any.
#pragma once

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/sys/ChildProcess.h"

namespace testing_support {

class BusyLoad {
 public:
  BusyLoad() {
    const unsigned count = 2 * std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i) {
      auto child = platform::sys::ChildProcess::Start({"sh", "-c", "while :; do :; done"});
      if (child) m_children.push_back(std::move(*child));
    }
  }
  ~BusyLoad() {
    for (auto& child : m_children) child.Kill();
    for (auto& child : m_children) child.Wait(INFINITE);
  }
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;
  std::size_t Size() const { return m_children.size(); }

 private:
  std::vector<platform::sys::ChildProcess> m_children;
};

}  // namespace testing_support
