// A helper program of the tests (for example velmar_ipc_peer, IpcPeer.cpp) started from the
// build's program folder with a pipe for its output and its input: the test reads its report
// lines and ends what it holds by closing its input.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/sys/ChildProcess.h"
#include "tests/support/TestHome.h"

namespace testing_support {

class PeerProcess {
 public:
  PeerProcess(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), (BinDir() / program).string());
    platform::sys::StartOptions options;
    options.output = platform::sys::ChildOutput::Pipe;
    options.input = platform::sys::ChildInput::Pipe;
    auto child = platform::sys::ChildProcess::Start(args, options);
    EXPECT_TRUE(child) << child.error().text;
    if (child) m_child.emplace(std::move(*child));
  }
  ~PeerProcess() { Finish(); }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // The next line the peer writes; empty when it wrote none within 10 s.
  std::string NextLine() {
    for (;;) {
      const std::size_t end = m_output.find('\n');
      if (end != std::string::npos) {
        std::string line = m_output.substr(0, end);
        m_output.erase(0, end + 1);
        return line;
      }
      if (!m_child || m_child->ReadOutput(m_output, 10000) != platform::sys::ChildProcess::ReadStatus::Data)
        return {};
    }
  }

  // Lets go of what the peer holds and waits for it to end.
  void Finish() {
    if (!m_child) return;
    m_child->CloseInput();
    if (m_child->Wait(10000) != WAIT_OBJECT_0) m_child->Kill();
    m_child->Wait(10000);
    m_child.reset();
  }
  // Ends the peer at once, as a crash would.
  void Kill() {
    if (!m_child) return;
    m_child->Kill();
    m_child->Wait(10000);
    m_child.reset();
  }

 private:
  std::optional<platform::sys::ChildProcess> m_child;
  std::string m_output;
};

}  // namespace testing_support
