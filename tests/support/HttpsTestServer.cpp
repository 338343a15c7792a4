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
  std::string out;
  while (out.find('\n') == std::string::npos) {
    if (m_child->ReadOutput(out, 20000) != platform::sys::ChildProcess::ReadStatus::Data) return;
  }
  m_port = std::atoi(out.c_str());
}

HttpsTestServer::~HttpsTestServer() {
  if (!m_child) return;
  m_child->CloseInput();
  if (m_child->Wait(3000) != WAIT_OBJECT_0) m_child->Kill();
}

std::string HttpsTestServer::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

}  // namespace testing_support
