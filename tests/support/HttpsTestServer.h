// The local HTTPS server of the updater's tests (https-server.py): started in a fresh folder,
// with its own certificate that only a test's CA file trusts. It ends with this object, or with
// the test process however that ends (its input closes).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/sys/ChildProcess.h"

namespace testing_support {

class HttpsTestServer {
 public:
  HttpsTestServer();
  ~HttpsTestServer();
  bool Running() const { return m_port != 0; }
  // "https://127.0.0.1:<port>/" + path
  std::string Url(const std::string& path) const;
  // Files served: www/<name>.
  std::filesystem::path WwwFolder() const { return m_folder / "www"; }
  std::filesystem::path CaFile() const { return m_folder / "cert.pem"; }
  int Port() const { return m_port; }

 private:
  std::filesystem::path m_folder;
  std::optional<platform::sys::ChildProcess> m_child;
  int m_port = 0;
};

}  // namespace testing_support
