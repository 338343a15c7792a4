#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/HttpsTestServer.h"
#include "tests/support/TestHome.h"
#include "updater/DownloadFile.h"

namespace {

using testing_support::HttpsTestServer;
using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A download with its messages recorded.
struct ObservedDownload {
  CDownloadFile download;
  std::mutex lock;
  std::vector<Message> messages;

  explicit ObservedDownload(const HttpsTestServer& server) {
    download.m_caFile = server.CaFile().string();
    download.m_observer = [this](UINT m, WPARAM w, LPARAM l) {
      std::lock_guard guard(lock);
      messages.push_back({m, w, l});
    };
  }
  LPARAM Last(UINT message) {
    std::lock_guard guard(lock);
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
      if (it->message == message) return it->lParam;
    return -1;
  }
};

class DownloadFileTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_server = new HttpsTestServer;
    s_body = std::string(300000, '\0');
    for (std::size_t i = 0; i < s_body.size(); ++i) s_body[i] = static_cast<char>(i * 7 + i / 251);
    WriteFileBytes(s_server->WwwFolder() / "pkg.zip", s_body);
  }
  static void TearDownTestSuite() { delete s_server; }
  static HttpsTestServer* s_server;
  static std::string s_body;
  std::filesystem::path m_folder = MakeTempDir("dl");
};
HttpsTestServer* DownloadFileTest::s_server = nullptr;
std::string DownloadFileTest::s_body;

TEST_F(DownloadFileTest, HttpsResults) {
  ASSERT_TRUE(s_server->Running());
  struct Case {
    const char* name;
    std::string url;
    int result;
    LPARAM total;  // of WM_DL_TOTAL; -1: none posted
    DownloadFailure failure;
  };
  const LPARAM size = static_cast<LPARAM>(s_body.size());
  const Case kCases[] = {
      {"plain", s_server->Url("pkg.zip"), kDownloadComplete, size, DownloadFailure::None},
      {"no length: total 0, still complete", s_server->Url("nolength/pkg.zip"), kDownloadComplete, 0,
       DownloadFailure::None},
      {"redirects", s_server->Url("redirect/3/pkg.zip"), kDownloadComplete, size, DownloadFailure::None},
      {"too many redirects", s_server->Url("redirect/6/pkg.zip"), kDownloadFailed, -1, DownloadFailure::Network},
      {"redirect to http", s_server->Url("redirect-http/pkg.zip"), kDownloadFailed, -1, DownloadFailure::Network},
      {"not found", s_server->Url("missing.zip"), kDownloadFailed, -1, DownloadFailure::HttpStatus},
      {"cut short", s_server->Url("truncate/pkg.zip"), kDownloadFailed, size, DownloadFailure::Network},
      {"http refused", "http://127.0.0.1:" + std::to_string(s_server->Port()) + "/pkg.zip", kDownloadFailed, -1,
       DownloadFailure::InsecureScheme},
      {"ftp refused", "ftp://127.0.0.1/pkg.zip", kDownloadFailed, -1, DownloadFailure::BadUrl},
      {"server down", "https://127.0.0.1:1/pkg.zip", kDownloadFailed, -1, DownloadFailure::Network},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto target = m_folder / "VelmarWeiKe.zip";
    std::filesystem::remove(target);
    WriteFileBytes(target.string() + ".df!", "stale bytes of an earlier try");
    ObservedDownload run(*s_server);
    EXPECT_EQ(run.download.Download(c.url, target), c.result);
    EXPECT_EQ(run.download.m_failure, c.failure);
    EXPECT_EQ(run.Last(WM_DL_TOTAL), c.total);
    if (c.result == kDownloadComplete) {
      EXPECT_EQ(ReadFileBytes(target), s_body);
      EXPECT_FALSE(std::filesystem::exists(target.string() + ".df!"));
      EXPECT_EQ(run.Last(WM_DL_PROGRESS), size);
      EXPECT_EQ(run.download.m_status, 200);
    } else {
      EXPECT_FALSE(std::filesystem::exists(target));
    }
  }
}

TEST_F(DownloadFileTest, UntrustedCertificateFails) {
  ObservedDownload run(*s_server);
  run.download.m_caFile = (m_folder / "none.pem").string();
  EXPECT_EQ(run.download.Download(s_server->Url("pkg.zip"), m_folder / "a.zip"), kDownloadFailed);
}

TEST_F(DownloadFileTest, SizeCapFails) {
  ObservedDownload run(*s_server);
  run.download.m_maxBytes = 1000;
  EXPECT_EQ(run.download.Download(s_server->Url("nolength/pkg.zip"), m_folder / "a.zip"), kDownloadFailed);
  EXPECT_EQ(run.download.m_failure, DownloadFailure::TooLarge);
}

TEST_F(DownloadFileTest, CancelLeavesTheTemporaryFile) {
  ObservedDownload run(*s_server);
  std::jthread canceller([&] {
    while (run.Last(WM_DL_PROGRESS) < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    g_downloadCancel = 1;
  });
  const auto target = m_folder / "c.zip";
  EXPECT_EQ(run.download.Download(s_server->Url("slow/pkg.zip"), target), kDownloadCancelled);
  canceller.join();
  EXPECT_FALSE(std::filesystem::exists(target));
  const std::string part = ReadFileBytes(target.string() + ".df!");
  EXPECT_GE(part.size(), 20000u);
  EXPECT_LT(part.size(), s_body.size());
  EXPECT_EQ(part, s_body.substr(0, part.size()));
}

TEST_F(DownloadFileTest, LocalCopyResumes) {
  const auto source = m_folder / "source.zip";
  WriteFileBytes(source, s_body);
  const auto target = m_folder / "copy.zip";
  WriteFileBytes(target.string() + ".df!", s_body.substr(0, 1000));
  ObservedDownload run(*s_server);
  ASSERT_EQ(run.download.Download("file://" + source.string(), target), kDownloadComplete);
  EXPECT_EQ(ReadFileBytes(target), s_body);
  EXPECT_EQ(run.Last(WM_DL_RESUMED), 1000);
  EXPECT_EQ(run.Last(WM_DL_PROGRESS), static_cast<LPARAM>(s_body.size() - 1000));

  // A leftover longer than the source is no start of it: the copy begins again.
  WriteFileBytes(target.string() + ".df!", s_body + "tail");
  ObservedDownload again(*s_server);
  ASSERT_EQ(again.download.Download("file://" + source.string(), target), kDownloadComplete);
  EXPECT_EQ(ReadFileBytes(target), s_body);
  EXPECT_EQ(again.Last(WM_DL_RESUMED), -1);
}

}  // namespace
