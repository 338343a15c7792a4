/*
 * Runs a Python script as a child process over two pipes: the constructor blocks until a port
 * number arrives on its output, and the destructor closes its input to end it.
 */
#include "tests/support/HttpsTestServer.h"

#include "tests/support/TestHome.h"

namespace testing_support {

HttpsTestServer::HttpsTestServer() : m_folder(MakeTempDir("https")) {
  std::filesystem::create_directories(m_folder / "www");
  const std::string script = std::string(VELMAR_SOURCE_DIR) + "/tests/support/https-server.py";
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Pipe;
  options.input = platform::sys::ChildInput::Pipe;
  Result<platform::sys::ChildProcess> child = platform::sys::ChildProcess::Start({"python3", script, m_folder.string()}, options);
  if (!child) return;
  m_child.emplace(std::move(*child));
  // The port comes on a line of its own; warnings of the interpreter may come before it.
  std::string out;
  for (;;) {
    std::size_t from = 0;
    // Only a line whose newline has arrived is looked at, so a port split between reads, 84 and
    // then 43, is not taken as 84.
    for (std::size_t end; (end = out.find('\n', from)) != std::string::npos; from = end + 1) {
      const std::string line = out.substr(from, end - from);
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
        m_port = std::atoi(line.c_str());
        return;
      }
    }
    // Any other status gives up with the port still 0, so Running() is false, yet the destructor
    // still ends the child.
    if (m_child->ReadOutput(out, 20000) != platform::sys::ChildProcess::ReadStatus::Data) return;
  }
}

HttpsTestServer::~HttpsTestServer() {
  if (!m_child) return;
  m_child->CloseInput();
  // Kill is the fallback for a child that has not ended within the wait.
  if (m_child->Wait(3000) != WAIT_OBJECT_0) m_child->Kill();
}

std::string HttpsTestServer::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

}  // namespace testing_support
