#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <unistd.h>

#include "core/ipc/SideProcesses.h"
#include "platform/sys/ChildProcess.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/TestHome.h"
#include "tests/updater/PackageFixtures.h"
#include "platform/ui/window/WinStyles.h"
#include "updater/HexwellApp.h"
#include "updater/StagedInstall.h"
#include "updater/UpdateSignature.h"

namespace fs = std::filesystem;

namespace {

using platform::sys::ChildProcess;
using testing_support::HttpsTestServer;
using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;
using updater_testing::MakeZip;
using updater_testing::TreeHash;

// The updater with its boxes answered and recorded, on a program folder of its own, and
// suite program names that no process has.
class TestApp : public CHexwellApp {
 public:
  TestApp() {
    m_programFolder = MakeTempDir("program") / "VelmarWeiKe";
    fs::create_directories(m_programFolder);
    testing_support::WriteFileBytes(m_programFolder / "VelmarWeiKeUpdateInfo.xml",
                                    "<VersionInfo><Version>3.2.6</Version></VersionInfo>");
    const std::string unique = "velmar-absent-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    m_mainProgram = unique + "-main";
    m_dogProgram = unique + "-dog";
    m_obsProgram = unique + "-obs";
  }
  int ShowMessage(const std::string& text, UINT) override {
    messages.push_back(text);
    return answer;
  }
  std::vector<std::string> messages;
  int answer = IDYES;
};

std::string VersionFile(const std::string& version, const std::string& children = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VersionInfo>\n  <Version>" + version + "</Version>\n" + children +
         "</VersionInfo>\n";
}

const std::string kHash(64, 'a');

TEST(HexwellAppTest, CompareAndAskChoosesThePackage) {
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  struct Case {
    const char* name;
    std::string installed;
    std::string file;
    bool custom;
    BOOL result;
    std::string url;
    BOOL install;
    std::string message;  // the first box shown
  };
  const std::string both = "<Install>true</Install><Url_sp>https://h/p.zip</Url_sp><Url>https://h/f.zip</Url>"
                           "<Sha256_sp>" + kHash + "</Sha256_sp><Sha256>" + kHash + "</Sha256>";
  const std::string question = "温馨提醒：升级前Velmar微课软件将自动退出。\r\n\r\n当前版本";
  const Case kCases[] = {
      {"newer main part: full", "3.2.6.006", VersionFile("3.2.6.007", both), false, TRUE, "https://h/f.zip", TRUE,
       question + "3.2.6.006,最新版本3.2.6.007,是否要升级?"},
      {"newer suffix: patch", "3.2.6.006_1", VersionFile("3.2.6.006_2", both), false, TRUE, "https://h/p.zip", FALSE,
       question + "3.2.6.006_1,最新版本3.2.6.006_2,是否要升级?"},
      {"patch without Url_sp keeps the file's flag", "3.2.6.006_1",
       VersionFile("3.2.6.006_2", "<Install>false</Install><Url>https://h/f.zip</Url><Sha256>" + kHash + "</Sha256>"),
       false, TRUE, "https://h/f.zip", FALSE, question + "3.2.6.006_1,最新版本3.2.6.006_2,是否要升级?"},
      {"numbers, not text", "3.2.9", VersionFile("3.2.10", both), false, TRUE, "https://h/f.zip", TRUE,
       question + "3.2.9,最新版本3.2.10,是否要升级?"},
      {"up to date", "3.2.6.006_2", VersionFile("3.2.6.006", both), false, FALSE, "", TRUE,
       "当前版本(V3.2.6.006_2)已是最新版本，无需升级。"},
      {"same on a custom server: patch", "3.2.6.006", VersionFile("3.2.6.006", both), true, TRUE, "https://h/p.zip",
       FALSE, question + "3.2.6.006,最新版本3.2.6.006,是否要升级?"},
      {"older on a custom server: silent", "3.2.6.007", VersionFile("3.2.6.006", both), true, FALSE, "", TRUE, ""},
      {"no hash: refused", "3.2.6.006", VersionFile("3.2.6.007", "<Url>https://h/f.zip</Url>"), false, FALSE,
       "https://h/f.zip", TRUE, "升级包校验失败（SHA-256不符或缺失），已拒绝安装。"},
      {"http package: refused", "3.2.6.006",
       VersionFile("3.2.6.007", "<Url>http://h/f.zip</Url><Sha256>" + kHash + "</Sha256>"), false, FALSE,
       "http://h/f.zip", TRUE, "升级服务器地址必须以https://开头，已拒绝不安全的地址。"},
      {"no version", "3.2.6.006", "<VersionInfo/>", false, FALSE, "", TRUE, "读取版本文件失败"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TestApp app;
    app.m_versionArgument = c.installed;
    const fs::path file = app.m_programFolder.parent_path() / "new.xml";
    WriteFileBytes(file, c.file);
    EXPECT_EQ(app.CompareAndAsk(file, c.custom), c.result);
    EXPECT_EQ(app.m_downloadUrl, c.url);
    EXPECT_EQ(app.m_install, c.install);
    if (c.message.empty()) {
      EXPECT_TRUE(app.messages.empty());
    } else {
      ASSERT_FALSE(app.messages.empty());
      EXPECT_EQ(app.messages[0], c.message);
    }
  }
}

TEST(HexwellAppTest, VersionFileMustBeSignedAndServed) {
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  HttpsTestServer server;
  ASSERT_TRUE(server.Running());
  const UpdateKeyPair key = MakeUpdateKeyPair();
  const fs::path www = server.WwwFolder() / "data/upload/videoConv/wk";
  fs::create_directories(www);
  const std::string file = VersionFile("3.2.7", "<Url>https://h/f.zip</Url><Sha256>" + kHash + "</Sha256>");
  WriteFileBytes(www / "VelmarWeiKeUpdateInfo.xml", file);
  struct Case {
    const char* name;
    std::string signature;  // empty: none published
    std::string server;
    BOOL result;
    std::string message;
  };
  const Case kCases[] = {
      {"signed", *SignUpdateBytes(file, key.secretKey), server.Url(""), TRUE, "温馨提醒"},
      {"signed by another key", *SignUpdateBytes(file, MakeUpdateKeyPair().secretKey), server.Url(""), FALSE,
       "版本文件的签名无效，已拒绝此次升级。"},
      {"signature of other bytes", *SignUpdateBytes(file + " ", key.secretKey), server.Url(""), FALSE,
       "版本文件的签名无效，已拒绝此次升级。"},
      {"no signature", "", server.Url(""), FALSE, "版本文件的签名无效，已拒绝此次升级。"},
      {"server down", *SignUpdateBytes(file, key.secretKey), "https://127.0.0.1:1/", FALSE, "网络连接失败!"},
      {"plain http", *SignUpdateBytes(file, key.secretKey), "http://127.0.0.1:1/", FALSE,
       "升级服务器地址必须以https://开头，已拒绝不安全的地址。"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(www / "VelmarWeiKeUpdateInfo.xml.sig");
    if (!c.signature.empty()) WriteFileBytes(www / "VelmarWeiKeUpdateInfo.xml.sig", c.signature + "\n");
    TestApp app;
    app.answer = IDNO;
    app.m_versionArgument = "3.2.6";
    app.m_settings = {c.server, key.publicKey, server.CaFile().string()};
    EXPECT_EQ(app.CheckForUpdate(), FALSE);  // every answer is No
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0].rfind(c.message, 0), 0u) << app.messages[0];
  }
}

TEST(HexwellAppTest, PatchInstallsOnlyAPackageWithThePublishedHash) {
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  TestApp app;
  app.m_install = FALSE;
  WriteFileBytes(app.m_programFolder / "VelmarWeiKe", "old");
  WriteFileBytes(app.m_programFolder / app.m_dogProgram, "#!/bin/sh\ntouch \"$(dirname \"$0\")/dog-started\"\n");
  fs::permissions(app.m_programFolder / app.m_dogProgram, static_cast<fs::perms>(0755));
  const fs::path package = app.m_programFolder.parent_path() / "VelmarWeiKe.zip";
  MakeZip(package, {{"VelmarWeiKe", "new", 0100755}});
  const std::string before = TreeHash(app.m_programFolder);

  app.m_packageSha256 = Sha256Hex("something else");
  app.InstallAndExit(package);
  EXPECT_EQ(app.messages, std::vector<std::string>{"升级包校验失败（SHA-256不符或缺失），已拒绝安装。"});
  EXPECT_EQ(TreeHash(app.m_programFolder), before);

  app.messages.clear();
  app.m_packageSha256 = DigestFile(package)->sha256;
  app.m_packageSize = 1;
  app.InstallAndExit(package);
  EXPECT_EQ(app.messages, std::vector<std::string>{"升级包大小不符，已拒绝安装。"});
  EXPECT_EQ(TreeHash(app.m_programFolder), before);

  app.messages.clear();
  app.m_packageSize = static_cast<long>(fs::file_size(package));
  app.InstallAndExit(package);
  EXPECT_EQ(app.messages, std::vector<std::string>{"更新完成！"});
  EXPECT_EQ(ReadFileBytes(app.m_programFolder / "VelmarWeiKe"), "new");
  EXPECT_EQ(TreeHash(PreviousFolderOf(app.m_programFolder)), before);
  EXPECT_FALSE(fs::exists(package));
  // The dog of the new program folder was started.
  for (int i = 0; i < 100 && !fs::exists(app.m_programFolder / "dog-started"); ++i) usleep(20000);
  EXPECT_TRUE(fs::exists(app.m_programFolder / "dog-started"));
}

// The shipped settings name no real server: a check says so in the user's language rather
// than blaming the network. A server.bin of the user's is a server all the same.
TEST(HexwellAppTest, ThePlaceholderServerIsNoServerAtAll) {
  struct Case {
    const char* name;
    const char* locale;
    std::string server;
    bool serverBin;
    std::string message;
  };
  const Case kCases[] = {
      {"placeholder, Chinese", "zh_CN.UTF-8", kPlaceholderUpdateServer, false, "尚未设置升级服务器，无法检查更新。"},
      {"placeholder, English", "en_US.UTF-8", kPlaceholderUpdateServer, false,
       "No update server is set; updates cannot be checked."},
      {"placeholder without its slash", "zh_CN.UTF-8", " https://update.velmar-weike.cn ", false,
       "尚未设置升级服务器，无法检查更新。"},
      {"a server that is down", "zh_CN.UTF-8", "https://127.0.0.1:1/", false, "网络连接失败!"},
      {"placeholder, but a server.bin of the user's", "zh_CN.UTF-8", kPlaceholderUpdateServer, true, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    setenv("LC_ALL", c.locale, 1);
    TestApp app;
    app.m_versionArgument = "3.2.6";
    app.m_settings = {c.server, MakeUpdateKeyPair().publicKey, ""};
    if (c.serverBin) WriteFileBytes(app.m_programFolder.parent_path() / "server.bin", "https://127.0.0.1:1/\n");
    EXPECT_EQ(app.CheckForUpdate(), FALSE);
    if (c.message.empty()) {
      EXPECT_TRUE(app.messages.empty()) << app.messages[0];
    } else {
      ASSERT_EQ(app.messages.size(), 1u);
      EXPECT_EQ(app.messages[0], c.message);
    }
  }
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
}

// A stand-in main program of the folder under the suite's name, which quits when the updater
// asks it to over its command channel, as the real one does; it listens when this returns.
ChildProcess StartQuittingMainProgram(const fs::path& folder, const std::string& name) {
  const fs::path ready = MakeTempDir("main") / "listening";
  Result<ChildProcess> child = ChildProcess::Start(
      {"bash", "-c", "exec -a \"$3\" \"$1\" \"$0\" \"$2\"", name,
       (testing_support::BinDir() / "velmar_quitting_main").string(), ready.string(), (folder / name).string()});
  EXPECT_TRUE(child) << child.error().text;
  for (int i = 0; i < 250 && !fs::exists(ready); ++i) usleep(20000);
  EXPECT_TRUE(fs::exists(ready)) << "the stand-in never listened";
  return std::move(*child);
}

// An install that fails after the suite made way for it gives the teacher the suite back: the
// main program and the dog the updater stopped run again; what was not running stays so.
TEST(HexwellAppTest, AFailedInstallStartsTheStoppedProgramsAgain) {
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  struct Case {
    const char* name;
    BOOL install;
    bool mainRunning;
    bool dogRunning;
    std::vector<std::string> messages;
  };
  const Case kCases[] = {
      {"patch that does not unpack", FALSE, true, true, {"更新失败！"}},
      {"full package that does not unpack", TRUE, true, true, {}},
      {"only the dog ran", FALSE, false, true, {"更新失败！"}},
      {"nothing ran", FALSE, false, false, {"更新失败！"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TestApp app;
    app.m_install = c.install;
    for (const std::string& name : {app.m_mainProgram, app.m_dogProgram}) {
      const fs::path script = app.m_programFolder / name;
      WriteFileBytes(script, "#!/bin/sh\ntouch \"$(dirname \"$0\")/$(basename \"$0\").started\"\n");
      fs::permissions(script, static_cast<fs::perms>(0755));
    }
    std::optional<ChildProcess> main;
    if (c.mainRunning) main.emplace(StartQuittingMainProgram(app.m_programFolder, app.m_mainProgram));
    std::optional<ChildProcess> dog;
    if (c.dogRunning) {
      Result<ChildProcess> child = ChildProcess::Start(
          {"bash", "-c", "exec -a \"$0\" sleep 60", (app.m_programFolder / app.m_dogProgram).string()});
      ASSERT_TRUE(child);
      dog.emplace(std::move(*child));
    }
    // Let the stand-ins take their names before the updater looks for them.
    const auto running = [&app](const std::string& name) {
      return IsProgramRunning(name, app.m_programFolder) != FALSE;
    };
    for (int i = 0;
         i < 100 && (c.mainRunning != running(app.m_mainProgram) || c.dogRunning != running(app.m_dogProgram)); ++i) {
      usleep(20000);
    }
    // An entry that would land outside the folder: the package is refused as a whole.
    const fs::path package = app.m_programFolder.parent_path() / "VelmarWeiKe.zip";
    MakeZip(package, {{"../escaped.txt", "x", 0100644}, {"VelmarWeiKe", "new", 0100755}});
    app.m_packageSha256 = DigestFile(package)->sha256;
    app.InstallAndExit(package);
    EXPECT_EQ(app.messages, c.messages);
    // By its process: the dog the updater starts again has its name too, and may still run.
    if (dog) EXPECT_EQ(dog->Wait(5000), WAIT_OBJECT_0) << "the dog the updater stopped";
    const fs::path mainStarted = app.m_programFolder / (app.m_mainProgram + ".started");
    const fs::path dogStarted = app.m_programFolder / (app.m_dogProgram + ".started");
    for (int i = 0; i < 100 && (fs::exists(mainStarted) != c.mainRunning || fs::exists(dogStarted) != c.dogRunning);
         ++i) {
      usleep(20000);
    }
    EXPECT_EQ(fs::exists(mainStarted), c.mainRunning);
    EXPECT_EQ(fs::exists(dogStarted), c.dogRunning);
    if (dog) {
      dog->Kill();
      dog->Wait(INFINITE);
    }
    if (main) {
      EXPECT_EQ(main->Wait(10000), WAIT_OBJECT_0) << "the stand-in was asked to quit";
      main->Kill();
      main->Wait(INFINITE);
    }
  }
}

TEST(HexwellAppTest, RepairObsCopiesTheProfileWithoutFollowingLinks) {
  const fs::path program = MakeTempDir("obs");
  WriteFileBytes(program / "basic.ini", "[General]\n");
  const fs::path profile = program / "obs/32bit/obs-studio/basic/profiles/未命名";
  RepairObsProfile(program);
  EXPECT_EQ(ReadFileBytes(profile / "basic.ini"), "[General]\n");
  WriteFileBytes(program / "elsewhere.ini", "keep");
  fs::remove(profile / "basic.ini");
  fs::create_symlink(program / "elsewhere.ini", profile / "basic.ini");
  RepairObsProfile(program);
  EXPECT_EQ(ReadFileBytes(program / "elsewhere.ini"), "keep");
  EXPECT_EQ(ReadFileBytes(profile / "basic.ini"), "[General]\n");
}

}  // namespace
