// VelmarUpdate itself under a private X server: its boxes are answered with the keyboard as a
// user would, the packages and the signed version file come from a local HTTPS server, and the
// suite's programs are stubs that write down how they were started.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>

#include "core/db/SqliteDb.h"
#include "platform/base/Tick.h"
#include "platform/base/Utf.h"
#include "platform/sys/ChildProcess.h"
#include "platform/x11/XDisplay.h"
#include "tests/support/AvSession.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/TestHome.h"
#include "tests/updater/PackageFixtures.h"
#include "updater/UpdateSignature.h"

namespace fs = std::filesystem;

namespace {

using platform::sys::ChildProcess;
using platform::x11::TopLevelWindow;
using platform::x11::XDisplay;
using testing_support::AvSession;
using testing_support::BinDir;
using testing_support::HttpsTestServer;
using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::TestOutputDir;
using testing_support::WriteFileBytes;
using updater_testing::MakeZip;
using updater_testing::ZipEntry;

constexpr std::uint32_t kReturn = 0xff0d;
constexpr std::uint32_t kEscape = 0xff1b;
constexpr std::uint32_t kLetterY = 0x79;
constexpr DWORD kRunLimitMs = 40000;

const std::string kNetworkFailed = "网络连接失败!";
const std::string kBadSignature = "版本文件的签名无效，已拒绝此次升级。";
const std::string kBadHash = "升级包校验失败（SHA-256不符或缺失），已拒绝安装。";
const std::string kDone = "更新完成！";

// What one run of the updater showed and how it ended.
struct RunResult {
  int exitCode = -1;              // -1: killed by the test
  std::vector<std::string> boxes;  // the texts of the boxes answered, in order
  bool downloadFailed = false;    // the download dialog showed its failure and was closed
};

class VelmarUpdateEndToEnd : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_server = new HttpsTestServer;
    s_key = new UpdateKeyPair(MakeUpdateKeyPair());
  }
  static void TearDownTestSuite() {
    delete s_server;
    delete s_key;
  }

  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    ASSERT_TRUE(s_server->Running());
    Result<XDisplay> display = XDisplay::Open(AvSession::Get().Display());
    ASSERT_TRUE(display);
    m_display.emplace(std::move(*display));
    fs::create_directories(m_program);
    Link(BinDir() / "VelmarUpdate", m_program / "VelmarUpdate");
    Link(BinDir() / "velmar_update_stub", m_program / "VelmarWeiKe");
    Link(BinDir() / "velmar_update_stub", m_program / "VelmarDog");
    WriteFileBytes(m_program / "VelmarWeiKeUpdateInfo.xml", VersionFile("3.2.6", ""));
    WriteFileBytes(m_program / "lessons.txt", "a teacher's file");
    m_www = s_server->WwwFolder() / "data/upload/videoConv/wk";
    fs::remove_all(m_www);
    fs::create_directories(m_www);
    CSqliteDb& db = GetSqliteDb();
    ASSERT_TRUE(db.Open());
    db.SetConfigValue("UPDATE", "SERVER", s_server->Url(""));
    db.SetConfigValue("UPDATE", "PUBLIC_KEY", s_key->publicKey);
    db.SetConfigValue("UPDATE", "CA_FILE", s_server->CaFile().string());
  }

  static void Link(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to);
  }

  static std::string VersionFile(const std::string& version, const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VersionInfo>\n  <Version>" + version + "</Version>\n" +
           children + "</VersionInfo>\n";
  }

  // Publishes a signed version file that offers the package (served under `url`, a path on
  // the test server) as a patch or as a full install.
  void Publish(const std::string& version, const fs::path& package, const std::string& url, bool full,
               const std::string& key = "") {
    const std::string hash = Sha256Hex(ReadFileBytes(package));
    const std::string size = std::to_string(fs::file_size(package));
    const std::string children =
        full ? "  <Size>" + size + "</Size>\n  <Install>true</Install>\n  <Url>" + s_server->Url(url) +
                   "</Url>\n  <Sha256>" + hash + "</Sha256>\n"
             : "  <Size_sp>" + size + "</Size_sp>\n  <Url_sp>" + s_server->Url(url) + "</Url_sp>\n  <Url>" +
                   s_server->Url("absent.zip") + "</Url>\n  <Sha256_sp>" + hash + "</Sha256_sp>\n  <Sha256>" +
                   std::string(64, '0') + "</Sha256>\n";
    const std::string file = VersionFile(version, children);
    WriteFileBytes(m_www / "VelmarWeiKeUpdateInfo.xml", file);
    WriteFileBytes(m_www / "VelmarWeiKeUpdateInfo.xml.sig",
                   *SignUpdateBytes(file, key.empty() ? s_key->secretKey : key) + "\n");
  }
  fs::path Package(const std::string& name, const std::vector<ZipEntry>& entries) {
    const fs::path path = s_server->WwwFolder() / name;
    MakeZip(path, entries);
    return path;
  }

  // The program folder as a tree, without the updater's own log.
  std::string Tree() const {
    std::istringstream lines(updater_testing::TreeHash(m_program));
    std::string out, line;
    while (std::getline(lines, line)) {
      if (line.rfind("log ", 0) != 0 && line.rfind("log/", 0) != 0) out += line + "\n";
    }
    return out;
  }
  std::string Log() const {
    std::string all;
    if (!fs::is_directory(m_program / "log")) return all;
    // The daily log is UTF-16 with a byte-order mark.
    for (const fs::directory_entry& e : fs::directory_iterator(m_program / "log")) {
      const std::string bytes = ReadFileBytes(e.path());
      std::u16string text;
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
      if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
      all += platform::Utf16ToUtf8(text);
    }
    return all;
  }
  std::string StubLog() const { return ReadFileBytes(m_stubLog); }

  ChildProcess Start(const std::string& argument, const std::string& locale = "zh_CN.UTF-8") {
    Result<ChildProcess> child = ChildProcess::Start(
        {"env", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + AvSession::Get().Display(), "LC_ALL=" + locale,
         "LANG=" + locale, "VELMAR_STUB_LOG=" + m_stubLog.string(), (m_program / "VelmarUpdate").string(), argument});
    EXPECT_TRUE(child) << child.error().text;
    return std::move(*child);
  }

  std::optional<TopLevelWindow> ShownWindow(ChildProcess& child) {
    for (const TopLevelWindow& window : m_display->WindowsOfProcess(child.Pid())) {
      if (window.viewable) return window;
    }
    return std::nullopt;
  }

  // Puts the pointer over the window, so that the keys go to it, and presses the key.
  void Press(const TopLevelWindow& window, std::uint32_t key) {
    AvSession::Get().MovePointer((window.rect.left + window.rect.right) / 2, window.rect.top + 8);
    AvSession::Get().PressKey(key);
  }

  // The whole screen cut to the window, as the user sees it.
  void Screenshot(const TopLevelWindow& window, const std::string& name) {
    AvSession::Get().MovePointer(0, 0);  // not over the box
    const fs::path png = TestOutputDir("updater") / name;
    const std::string crop = "crop=" + std::to_string(window.rect.right - window.rect.left) + ":" +
                             std::to_string(window.rect.bottom - window.rect.top) + ":" +
                             std::to_string(window.rect.left) + ":" + std::to_string(window.rect.top);
    Result<ChildProcess> ffmpeg = ChildProcess::Start(
        {"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-i", AvSession::Get().Display(), "-frames:v", "1",
         "-vf", crop, png.string()},
        {platform::sys::ChildOutput::Discard, platform::sys::ChildInput::Null, {}});
    ASSERT_TRUE(ffmpeg);
    ASSERT_EQ(ffmpeg->Wait(10000), WAIT_OBJECT_0);
    EXPECT_EQ(ffmpeg->ExitCode(), 0) << png;
  }

  // Runs the updater to its end, answering each box once its text is in the log and closing a
  // failed download dialog. `onTick` may act on the run meanwhile
  // (TRUE: it ended the process).
  RunResult Run(const std::string& argument, const std::string& locale = "zh_CN.UTF-8",
                const std::function<bool(ChildProcess&)>& onTick = {}, const std::string& shotName = "") {
    RunResult result;
    const std::size_t logBefore = Log().size();
    ChildProcess child = Start(argument, locale);
    std::size_t seenBoxes = 0;
    bool failureSeen = false;
    const DWORD start = GetTickCount();
    while (child.Wait(0) != WAIT_OBJECT_0) {
      if (GetTickCount() - start > kRunLimitMs) {
        ADD_FAILURE() << "the updater did not end; log:\n" << Log().substr(logBefore);
        child.Kill();
        child.Wait(2000);
        return result;
      }
      if (onTick && onTick(child)) {
        child.Wait(5000);
        return result;
      }
      const std::string log = Log().substr(std::min(logBefore, Log().size()));
      std::vector<std::string> boxes;
      for (std::size_t pos = log.find("update: message: "); pos != std::string::npos;
           pos = log.find("update: message: ", pos + 1)) {
        const std::size_t from = pos + std::strlen("update: message: ");
        // A text may hold line breaks: it runs to the next stamped line.
        std::string text = log.substr(from, log.find("\r\n【", from) - from);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        boxes.push_back(text);
      }
      const bool failed = log.find("update: the package download ended with") != std::string::npos;
      if (boxes.size() > seenBoxes || (failed && !failureSeen)) {
        Sleep(300);  // the box or the dialog's new state is on the screen
        if (std::optional<TopLevelWindow> window = ShownWindow(child)) {
          if (!shotName.empty() && boxes.size() > seenBoxes && seenBoxes == 0) Screenshot(*window, shotName);
          // A question is answered Yes by its button's letter (Enter answers IDOK in every box);
          // a message with Enter; a failed download dialog is left with Escape.
          const bool box = boxes.size() > seenBoxes;
          Press(*window, !box ? kEscape : boxes[seenBoxes].find('?') != std::string::npos ? kLetterY : kReturn);
          if (boxes.size() > seenBoxes) {
            result.boxes.push_back(boxes[seenBoxes]);
            ++seenBoxes;
          } else {
            failureSeen = true;
            result.downloadFailed = true;
          }
        }
      }
      Sleep(50);
    }
    result.exitCode = child.ExitCode().value_or(-3);
    return result;
  }

  static HttpsTestServer* s_server;
  static UpdateKeyPair* s_key;
  fs::path m_program = MakeTempDir("e2e") / "VelmarWeiKe";
  fs::path m_stubLog = m_program.parent_path() / "stubs.log";
  fs::path m_www;
  std::optional<XDisplay> m_display;
};

HttpsTestServer* VelmarUpdateEndToEnd::s_server = nullptr;
UpdateKeyPair* VelmarUpdateEndToEnd::s_key = nullptr;

std::string StubBytes() { return ReadFileBytes(BinDir() / "velmar_update_stub"); }

TEST_F(VelmarUpdateEndToEnd, APatchInstallsAndStartsTheDog) {
  const fs::path package =
      Package("patch.zip", {{"VelmarWeiKe", StubBytes() + "new", 0100755}, {"skin/new.txt", "new skin", 0100644}});
  Publish("3.2.6_1", package, "patch.zip", false);
  const RunResult run = Run("open", "zh_CN.UTF-8", {}, "question_zh.png");
  ASSERT_EQ(run.boxes.size(), 2u) << "exit " << run.exitCode << "\n" << Log();
  EXPECT_EQ(run.boxes[0].rfind("温馨提醒", 0), 0u) << run.boxes[0];
  EXPECT_EQ(run.boxes[1], kDone);
  EXPECT_EQ(ReadFileBytes(m_program / "skin/new.txt"), "new skin");
  EXPECT_EQ(ReadFileBytes(m_program / "lessons.txt"), "a teacher's file");
  // The dog of the new folder was started.
  const std::string stubs = StubLog();
  EXPECT_NE(stubs.find("VelmarDog " + (m_program / "VelmarDog").string()), std::string::npos) << stubs;
}

TEST_F(VelmarUpdateEndToEnd, AFullUpdateRunsItsInstaller) {
  const fs::path package = Package("full.zip", {{"VelmarWeiKe", StubBytes(), 0100755}});
  Publish("3.2.7", package, "full.zip", true);
  const std::string before = Tree();
  const RunResult run = Run("open", "en_US.UTF-8", {}, "question_en.png");
  ASSERT_EQ(run.boxes.size(), 1u);  // the question; the installer takes over from there
  EXPECT_EQ(run.exitCode, 0);
  const DWORD start = GetTickCount();
  while (StubLog().find("full-") == std::string::npos && GetTickCount() - start < 5000) Sleep(50);
  const std::string stubs = StubLog();
  EXPECT_NE(stubs.find("VelmarWeiKe "), std::string::npos) << stubs;
  EXPECT_NE(stubs.find("/update/full-"), std::string::npos) << stubs;
  EXPECT_EQ(Tree(), before);  // the installer, not the updater, changes the program
}

// Each failure tells the user (or says nothing, where the user has nothing to do) and leaves the
// program folder as it was. One test each: a run of the updater takes several times as long on a
// loaded machine, and seven of them in one test outran its time limit.
enum class Failure { BadSignature, BadHash, TruncatedDownload, Downgrade, EntryOutOfTheFolder, LinkEntry, ServerDown };

struct FailureCase {
  const char* name;
  Failure failure;
  std::vector<std::string> boxes;  // after the question, when one is asked
  bool question;
  bool downloadFailed;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

const std::string kFailed = "更新失败！";
const FailureCase kFailures[] = {
    {"BadSignature", Failure::BadSignature, {kBadSignature}, false, false},
    {"BadHash", Failure::BadHash, {kBadHash}, true, false},
    {"TruncatedDownload", Failure::TruncatedDownload, {}, true, true},
    {"Downgrade", Failure::Downgrade, {"当前版本(V3.2.6)已是最新版本，无需升级。"}, false, false},
    {"EntryOutOfTheFolder", Failure::EntryOutOfTheFolder, {kFailed}, true, false},
    {"LinkEntry", Failure::LinkEntry, {kFailed}, true, false},
    {"ServerDown", Failure::ServerDown, {kNetworkFailed}, false, false},
};

class UpdateFailures : public VelmarUpdateEndToEnd, public testing::WithParamInterface<FailureCase> {
 protected:
  // Publishes what makes the run fail; the server the updater is to ask.
  std::string PublishFailure(Failure failure) {
    const fs::path good = Package("good.zip", {{"VelmarWeiKe", "new", 0100755}});
    switch (failure) {
      case Failure::BadSignature:
        Publish("3.2.7", good, "good.zip", false, MakeUpdateKeyPair().secretKey);
        break;
      case Failure::BadHash:
        Publish("3.2.6_1", good, "good.zip", false);
        MakeZip(good, {{"VelmarWeiKe", "tampered", 0100755}});
        break;
      case Failure::TruncatedDownload:
        Publish("3.2.6_1", good, "truncate/good.zip", false);
        break;
      case Failure::Downgrade:
        Publish("3.2.5", good, "good.zip", false);
        break;
      case Failure::EntryOutOfTheFolder:
        Publish("3.2.6_1", Package("escape.zip", {{"../escaped.txt", "x", 0100644}, {"VelmarWeiKe", "new", 0100755}}),
                "escape.zip", false);
        break;
      case Failure::LinkEntry:
        Publish("3.2.6_1", Package("link.zip", {{"VelmarWeiKe", "/etc/passwd", 0120777}}), "link.zip", false);
        break;
      case Failure::ServerDown:
        return "https://127.0.0.1:1/";
    }
    return s_server->Url("");
  }
};

TEST_P(UpdateFailures, LeaveTheProgramFolderAlone) {
  const FailureCase& c = GetParam();
  GetSqliteDb().SetConfigValue("UPDATE", "SERVER", PublishFailure(c.failure));
  const std::string before = Tree();
  const RunResult run = Run("open");
  std::vector<std::string> boxes = run.boxes;
  if (c.question) {
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].rfind("温馨提醒", 0), 0u) << boxes[0];
    boxes.erase(boxes.begin());
  }
  ASSERT_EQ(boxes.size(), c.boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].rfind(c.boxes[i], 0), 0u) << boxes[i];
  EXPECT_EQ(run.downloadFailed, c.downloadFailed);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Tree(), before);
  EXPECT_FALSE(fs::exists(m_program.parent_path() / "escaped.txt"));
  EXPECT_FALSE(fs::exists(m_program.parent_path() / "VelmarWeiKe.staging"));
}

INSTANTIATE_TEST_SUITE_P(Each, UpdateFailures, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(VelmarUpdateEndToEnd, AKillDuringStagingIsRepairedAtTheNextStart) {
  // Enough files that staging them takes a while.
  for (int i = 0; i < 3000; ++i) WriteFileBytes(m_program / "res" / (std::to_string(i) + ".txt"), std::to_string(i));
  const fs::path package = Package("patch.zip", {{"VelmarWeiKe", "new", 0100755}});
  Publish("3.2.6_1", package, "patch.zip", false);
  const std::string before = Tree();
  const fs::path staging = m_program.parent_path() / "VelmarWeiKe.staging";
  bool killed = false;
  Run("open", "zh_CN.UTF-8", [&](ChildProcess& child) {
    if (!fs::exists(staging)) return false;
    child.Kill();
    killed = true;
    return true;
  });
  ASSERT_TRUE(killed) << "the updater never staged";
  EXPECT_EQ(Tree(), before);
  // The next start removes what the killed one left.
  EXPECT_EQ(Run("repair_obs").exitCode, 0);
  EXPECT_FALSE(fs::exists(staging));
  fs::remove_all(m_program / "obs");
  EXPECT_EQ(Tree(), before);
}

TEST_F(VelmarUpdateEndToEnd, AMainProgramThatStaysIsNeitherKilledNorOverwritten) {
  const fs::path package = Package("patch.zip", {{"VelmarWeiKe", "new", 0100755}});
  Publish("3.2.6_1", package, "patch.zip", false);
  Result<ChildProcess> main = ChildProcess::Start({"env", "VELMAR_STUB_STAY=1", (m_program / "VelmarWeiKe").string()});
  ASSERT_TRUE(main);
  const std::string before = Tree();
  const RunResult run = Run("open");
  ASSERT_EQ(run.boxes.size(), 2u);
  EXPECT_EQ(run.boxes[1], "Velmar微课仍在忙（可能正在录制），请先停止后再试。");
  EXPECT_EQ(main->Wait(0), WAIT_TIMEOUT) << "the main program was ended";
  EXPECT_EQ(Tree(), before);
  main->Kill();
  main->Wait(2000);
}

}  // namespace
