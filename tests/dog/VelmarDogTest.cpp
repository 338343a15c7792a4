// VelmarDog as the user meets it: real processes in a temporary program folder beside stub
// programs that log how they were started, the simulated camera, fake USB devices and this
// test's own server on the main program's port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Tick.h"
#include "platform/devices/CamtrelSimulator.h"
#include "platform/net/SocketServer.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/Processes.h"
#include "platform/sys/UsbDevices.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using platform::devices::CamtrelSimState;
using platform::devices::CamtrelSimulator;
using platform::sys::ChildProcess;
using namespace testing_support;

namespace {

constexpr std::uint16_t kPort = 6666;
enum class Camera { None, C497, C498 };

// Waits up to ms for the condition; true when it held.
bool WaitFor(const std::function<bool()>& condition, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    if (GetTickCount() - start > ms) return false;
    Sleep(20);
  }
}

std::vector<platform::sys::ProcessEntry> DogProcesses() {
  std::vector<platform::sys::ProcessEntry> dogs;
  for (const auto& process : platform::sys::ListProcesses()) {
    if (process.uid == platform::sys::CurrentUserId() && platform::sys::ExecutableNameMatches(process, "VelmarDog"))
      dogs.push_back(process);
  }
  return dogs;
}

std::set<DWORD> DogPids() {
  std::set<DWORD> pids;
  for (const auto& process : DogProcesses()) pids.insert(process.pid);
  return pids;
}

// Ends every VelmarDog of this user; a restart may start one while they end, so until none is
// left.
void EndAllDogs() {
  WaitFor(
      [] {
        for (const auto& process : DogProcesses()) (void)platform::sys::EndProcess(process);
        return DogProcesses().empty();
      },
      5000);
}

class VelmarDogTest : public testing::Test {
 protected:
  void SetUp() override {
    EndAllDogs();
    m_folder = MakeTempDir("program");
    fs::copy_file(BinDir() / "VelmarDog", m_folder / "VelmarDog");
    fs::copy_file(BinDir() / "velmar_dog_stub", m_folder / "VelmarWeiKe");
    fs::copy_file(BinDir() / "velmar_dog_stub", m_folder / "Quorbel");
    m_usb = MakeTempDir("usb");
    m_camtrel = MakeTempDir("camtrel") / "state";
    setenv(platform::sys::kUsbDevicesFolderVariable, m_usb.c_str(), 1);
    setenv(platform::devices::kFakeCamtrelVariable, m_camtrel.c_str(), 1);
    m_server.SetReceiver([this](std::string_view peer, std::string_view text) {
      std::lock_guard lock(m_lock);
      m_received.push_back(std::string(peer) + ":" + std::string(text));
    });
  }

  void TearDown() override {
    // Without its file a dog starts no successor.
    fs::remove(m_folder / "VelmarDog");
    EndAllDogs();
    for (const std::string& call : Calls("VelmarWeiKe")) {
      if (auto process = platform::sys::ReadProcess(std::stoul(call))) (void)platform::sys::EndProcess(*process);
    }
    for (ChildProcess& child : m_children) child.Wait(5000);
    m_server.Stop();
    unsetenv(platform::sys::kUsbDevicesFolderVariable);
    unsetenv(platform::devices::kFakeCamtrelVariable);
  }

  void StartServer() { ASSERT_TRUE(m_server.Start(kPort)) << "port " << kPort << " is taken"; }

  ChildProcess& StartDog(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{(m_folder / "VelmarDog").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto child = ChildProcess::Start(argv, {platform::sys::ChildOutput::Discard, platform::sys::ChildInput::Null, {}});
    EXPECT_TRUE(child) << child.error().text;
    m_children.push_back(std::move(*child));
    return m_children.back();
  }

  // A first copy, running once its frame works (it started the recorder stop helper).
  DWORD StartFirstDog() {
    ChildProcess& dog = StartDog();
    EXPECT_TRUE(WaitFor([this] { return !Calls("Quorbel").empty(); }, 5000)) << "the first copy did not start";
    return dog.Pid();
  }

  void Plug(Camera camera, int units = 1) {
    fs::remove_all(m_usb / "1-1");
    if (camera != Camera::None) {
      fs::create_directories(m_usb / "1-1");
      WriteFileBytes(m_usb / "1-1" / "idVendor", "0ac8\n");
      WriteFileBytes(m_usb / "1-1" / "idProduct", camera == Camera::C497 ? "c497\n" : "c498\n");
    }
    Sim([units](CamtrelSimState& state) { state.units = units; });
  }

  void Sim(const std::function<void(CamtrelSimState&)>& change) {
    ASSERT_TRUE(CamtrelSimulator::Update(m_camtrel, change));
  }
  CamtrelSimState State() { return CamtrelSimulator::Read(m_camtrel); }

  // The first word of every start of the stub `name` is its pid, the rest its arguments.
  std::vector<std::string> Calls(const std::string& name) {
    std::ifstream in(m_folder / (name + ".calls"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static std::string Arguments(const std::string& call) {
    const std::size_t blank = call.find(' ');
    return blank == std::string::npos ? std::string() : call.substr(blank + 1);
  }

  std::vector<std::string> Received() {
    std::lock_guard lock(m_lock);
    return m_received;
  }
  int ReceivedCount(const std::string& text) {
    int count = 0;
    for (const std::string& line : Received()) count += line == "abc:" + text ? 1 : 0;
    return count;
  }

  // A key press as the camera shows it: down for a few polls, then up.
  void PressPortrait() {
    Sim([](CamtrelSimState& state) { state.portraitDown = 1; });
    Sleep(400);
    Sim([](CamtrelSimState& state) { state.portraitDown = 0; });
  }

  // Sends a second copy's command line and waits for that copy to end.
  void SecondCopy(const std::vector<std::string>& args) {
    ChildProcess& second = StartDog(args);
    ASSERT_EQ(second.Wait(5000), WAIT_OBJECT_0) << "the second copy did not end";
  }

  bool Connected() { return m_server.ClientCount() == 1; }

  fs::path m_folder, m_usb, m_camtrel;
  platform::net::SocketServer m_server;
  std::mutex m_lock;
  std::vector<std::string> m_received;  // "peer:text", guarded by m_lock
  std::list<ChildProcess> m_children;
};

TEST_F(VelmarDogTest, LaterCopiesHandTheirCommandToTheRunningOne) {
  StartServer();
  Plug(Camera::C497);
  const DWORD first = StartFirstDog();
  ASSERT_TRUE(WaitFor([this] { return State().opens > 0; }, 5000));

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int wantLight;  // -1: untouched
  };
  const Case kCases[] = {
      {"an empty command line changes nothing", {}, -1},
      {"on", {"on"}, 1},
      {"off", {"off"}, 0},
      {"blanks around on do not matter", {" on "}, 1},
      {"letter case does", {"On"}, -1},
      {"another word has no effect", {"hello"}, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Sim([](CamtrelSimState& state) { state.light = -1; });
    SecondCopy(c.args);
    if (c.wantLight >= 0) {
      EXPECT_TRUE(WaitFor([&] { return State().light == c.wantLight; }, 3000)) << "light " << State().light;
    } else {
      Sleep(1000);
      EXPECT_EQ(State().light, -1);
    }
    EXPECT_EQ(DogPids(), std::set<DWORD>{first});
  }

  SecondCopy({"-x"});
  EXPECT_TRUE(WaitFor([] { return DogPids().empty(); }, 3000)) << "-x left the first copy running";
}

TEST_F(VelmarDogTest, AFirstCopyWithTheExitFlagEndsDuringStartUp) {
  StartServer();
  for (const char* flag : {"-x", "/x"}) {
    SCOPED_TRACE(flag);
    ChildProcess& dog = StartDog({flag});
    ASSERT_EQ(dog.Wait(5000), WAIT_OBJECT_0);
    EXPECT_EQ(dog.ExitCode(), 0);
  }
  EXPECT_TRUE(Calls("Quorbel").empty()) << "the frame was made";
}

TEST_F(VelmarDogTest, ALateServerGetsTheClientAndOnePortraitPressSendsOneText) {
  Plug(Camera::C497);
  StartFirstDog();
  Sleep(2500);
  StartServer();
  ASSERT_TRUE(WaitFor([this] { return Connected(); }, 5000)) << "no client came";

  PressPortrait();
  ASSERT_TRUE(WaitFor([this] { return ReceivedCount("-a") >= 1; }, 3000)) << "no -a came";
  Sleep(1000);
  EXPECT_EQ(Received(), std::vector<std::string>{"abc:-a"});
}

TEST_F(VelmarDogTest, WithoutTheMainProgramItRestartsNearNineSeconds) {
  const DWORD first = StartFirstDog();
  const DWORD start = GetTickCount();
  ASSERT_TRUE(WaitFor([&] { return DogPids().size() == 1 && !DogPids().contains(first); }, 15000))
      << "no restart";
  const DWORD elapsed = GetTickCount() - start;
  EXPECT_GT(elapsed, 7000u);
  EXPECT_LT(elapsed, 12000u);
}

TEST_F(VelmarDogTest, AConnectionHealedWithinFourAttemptsResetsTheCount) {
  StartServer();
  const DWORD first = StartFirstDog();
  ASSERT_TRUE(WaitFor([this] { return Connected(); }, 5000));
  // Each drop lasts two or three attempts; without the reset the second one would restart.
  for (int drop = 0; drop < 2; ++drop) {
    SCOPED_TRACE(drop);
    m_server.Stop();
    Sleep(4000);
    StartServer();
    ASSERT_TRUE(WaitFor([this] { return Connected(); }, 5000)) << "did not reconnect";
    Sleep(3500);  // the keeper's next check sees the connection
    EXPECT_EQ(DogPids(), std::set<DWORD>{first});
  }
}

TEST_F(VelmarDogTest, AHeldLessonKeyStartsTheMainProgramOnce) {
  StartServer();
  Plug(Camera::C497);
  StartFirstDog();
  Sim([](CamtrelSimState& state) { state.recordDown = 1; });
  ASSERT_TRUE(WaitFor([this] { return !Calls("VelmarWeiKe").empty(); }, 3000));
  Sleep(1500);
  Sim([](CamtrelSimState& state) { state.recordDown = 0; });
  Sleep(500);
  const std::vector<std::string> calls = Calls("VelmarWeiKe");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(Arguments(calls[0]), "velmardog");
  EXPECT_TRUE(Received().empty()) << "the lesson key sends nothing";
}

TEST_F(VelmarDogTest, BothKeysReleasedInOnePollGiveTheLessonKeyOnly) {
  StartServer();
  Plug(Camera::C497);
  StartFirstDog();
  Sim([](CamtrelSimState& state) { state.recordDown = state.portraitDown = 1; });
  ASSERT_TRUE(WaitFor([this] { return Calls("VelmarWeiKe").size() == 1; }, 3000));
  Sim([](CamtrelSimState& state) { state.recordDown = state.portraitDown = 0; });
  Sleep(1000);
  EXPECT_EQ(ReceivedCount("-a"), 0);
  EXPECT_EQ(Calls("VelmarWeiKe").size(), 1u);
}

TEST_F(VelmarDogTest, AC498KeyActsOnceAndRepeatsInTheNextTenReadsAreDropped) {
  StartServer();
  Plug(Camera::C498);
  StartFirstDog();
  ASSERT_TRUE(WaitFor([this] { return Connected(); }, 5000));
  // The dog clears the key register once it opens the camera, which a loaded machine may make
  // it do after it connected: the press comes once it polls.
  ASSERT_TRUE(WaitFor([this] { return State().keyReads >= 2; }, 5000)) << "the dog does not poll the keys";
  Sim([](CamtrelSimState& state) { state.keyCode = platform::devices::kCamtrelKeyPortrait; });
  ASSERT_TRUE(WaitFor([this] { return ReceivedCount("-a") == 1; }, 3000));
  Sim([](CamtrelSimState& state) { state.keyCode = platform::devices::kCamtrelKeyPortrait; });
  ASSERT_TRUE(WaitFor([this] { return State().keyCode == 0; }, 1000)) << "the repeat was not read";
  Sleep(2500);
  EXPECT_EQ(ReceivedCount("-a"), 1);
  // Past the ten reads a key counts again.
  Sim([](CamtrelSimState& state) { state.keyCode = platform::devices::kCamtrelKeyPortrait; });
  EXPECT_TRUE(WaitFor([this] { return ReceivedCount("-a") == 2; }, 3000));
}

TEST_F(VelmarDogTest, LightAskedForWithoutACameraIsAppliedOnceOneAppears) {
  StartServer();
  Plug(Camera::None, 0);
  StartFirstDog();
  SecondCopy({"on"});
  Sleep(1500);
  EXPECT_EQ(State().light, -1);
  Plug(Camera::C497);
  EXPECT_TRUE(WaitFor([this] { return State().light == 1; }, 3000));
}

TEST_F(VelmarDogTest, ACameraCallBlockedPastFiveSecondsRestartsTheProgram) {
  struct Case {
    const char* name;
    int blockMs;
    bool wantRestart;
  };
  // The watch counts from the poll's last beat, before the calls around the blocked one: on a
  // busy machine those and the late wake from the block add a few hundred milliseconds, so the
  // call that must not restart stays a second under the limit.
  const Case kCases[] = {{"6 s", 6000, true}, {"4 s", 4000, false}};
  StartServer();
  Plug(Camera::C497);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EndAllDogs();
    const DWORD first = StartFirstDog();
    ASSERT_TRUE(WaitFor([this] { return State().opens > 0; }, 5000));
    Sim([&](CamtrelSimState& state) { state.blockMs = c.blockMs; });
    const bool restarted =
        WaitFor([&] { return !DogPids().empty() && !DogPids().contains(first); }, static_cast<DWORD>(c.blockMs) + 2500);
    EXPECT_EQ(restarted, c.wantRestart);
  }
}

TEST_F(VelmarDogTest, TheRecorderStopHelperRunsAtStartAndEveryTenSeconds) {
  StartServer();
  StartFirstDog();
  const DWORD first = GetTickCount();
  EXPECT_EQ(Calls("Quorbel").size(), 1u);
  ASSERT_TRUE(WaitFor([this] { return Calls("Quorbel").size() >= 2; }, 14000)) << "no second start";
  const DWORD elapsed = GetTickCount() - first;
  EXPECT_GT(elapsed, 9000u);
  EXPECT_LT(elapsed, 13000u);
  const std::vector<std::string> calls = Calls("Quorbel");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(Arguments(calls[1]), "");
}

}  // namespace
