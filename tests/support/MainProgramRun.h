// The main program as a teacher starts it, for end-to-end tests on the test's private X and
// sound servers (AvSession): copied under a name of its own (the program ends other processes
// of its name), started with a fake document camera, waited for until its start-up is done and
// its main frame shows, and killed with the object. Thread: the test's.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/FileUtils.h"
#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/x11/XDisplay.h"
#include "tests/core/AppTestUtil.h"
#include "tests/platform/SysTestUtil.h"
#include "tests/support/AvSession.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/TestHome.h"

namespace testing_support {

// What the program finds beside itself in its folder.
enum class ProgramFolder {
  ProgramOnly,
  // The recorder program (Tarvix), for runs that record.
  WithRecorder,
};

class MainProgramRun {
 public:
  static constexpr DWORD kLimitMs = kProgramLimitMs;

  // Call Start() under ASSERT_NO_FATAL_FAILURE before anything else.
  MainProgramRun() = default;
  ~MainProgramRun() {
    if (!m_child) return;
    m_child->Kill();
    m_child->Wait(INFINITE);
  }

  // cameras: the fake cameras (VELMAR_FAKE_CAMERAS) the program finds.
  void Start(ProgramFolder folder = ProgramFolder::ProgramOnly, const std::string& cameras = "Doc Camera@0AC8:C498,0AC8:C497=testsrc2") {
    ASSERT_TRUE(AvSession::Get().Ok());
    Result<platform::x11::XDisplay> display = platform::x11::XDisplay::Open();
    ASSERT_TRUE(display) << display.error().text;
    m_display.emplace(std::move(*display));
    const std::filesystem::path programFolder = MakeTempDir("program");
    const std::filesystem::path program = programFolder / UniqueName("VelmarWeiKe");
    std::filesystem::copy_file(BinDir() / "VelmarWeiKe", program);
    if (folder == ProgramFolder::WithRecorder)
      std::filesystem::create_symlink(std::filesystem::read_symlink(BinDir() / "Tarvix"), programFolder / "Tarvix");
    m_data = GetDataFolder(FolderCreation::IfMissing);
    // The tests of one run share the data folder: only this run's log lines count.
    m_earlierLines = ReadLogLines(m_data).size();
    ForgetEarlierExit();
    setenv("VELMAR_FAKE_CAMERAS", cameras.c_str(), 1);
    auto child = platform::sys::ChildProcess::Start({program.string()});
    unsetenv("VELMAR_FAKE_CAMERAS");
    ASSERT_TRUE(child) << child.error().text;
    m_child.emplace(std::move(*child));
    ASSERT_TRUE(WaitForLog({"主程序  ：Velmar微课程序开始工作..."}));
    for (const platform::x11::TopLevelWindow& w : Shown()) {
      if (w.title == kMainTitle) m_frame = w;
    }
    ASSERT_TRUE(m_frame) << "the program shows no main frame";
    // The camera's view window comes a moment later; a click must not take it for what it opened.
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() >= 2; }, kLimitMs)) << "the camera's view never shows";
  }

  // This run's lines of the daily log.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = ReadLogLines(m_data);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_earlierLines, lines.size())));
    return lines;
  }
  bool WaitForLog(const std::vector<std::string>& wanted, DWORD limitMs = kLimitMs) const {
    return WaitUntil([&] { return ContainsInOrder(Lines(), wanted); }, limitMs);
  }

  const platform::x11::TopLevelWindow& Frame() const { return *m_frame; }
  DWORD Pid() const { return m_child->Pid(); }

  // F7 with the pointer on the main frame, the countdown's 3 s, `lessonMs` of lesson and F9:
  // the recording's file as the log names it; empty when the program never says it finished.
  std::filesystem::path RecordLesson(DWORD lessonMs) {
    constexpr std::uint32_t kKeyF7 = 0xffc4, kKeyF9 = 0xffc6;  // X keysyms
    // Keys go to the window under the pointer (no window manager gives the focus).
    AvSession::Get().MovePointer((m_frame->rect.left + m_frame->rect.right) / 2, m_frame->rect.top + 20);
    Sleep(300);
    const std::size_t before = Lines().size();
    AvSession::Get().PressKey(kKeyF7);
    if (!WaitForLog({"主界面  ：开始录制"})) return {};
    Sleep(3000 + lessonMs);
    AvSession::Get().PressKey(kKeyF9);
    const std::string finished = "主界面  ：结束录制（";
    if (!WaitForLog({finished})) return {};
    const std::vector<std::string> lines = Lines();
    // The line ends with the recording's file.
    for (std::size_t i = before; i < lines.size(); ++i) {
      const std::size_t end = lines[i].find("）  ");
      if (lines[i].find(finished) != std::string::npos && end != std::string::npos)
        return std::filesystem::path(lines[i].substr(end + std::string("）  ").size()));
    }
    return {};
  }

  // The program's windows shown now.
  std::vector<platform::x11::TopLevelWindow> Shown() {
    std::vector<platform::x11::TopLevelWindow> shown;
    for (const platform::x11::TopLevelWindow& w : m_display->WindowsOfProcess(m_child->Pid())) {
      if (w.viewable) shown.push_back(w);
    }
    return shown;
  }
  std::optional<platform::x11::TopLevelWindow> ShownTitled(const std::string& title) {
    for (const platform::x11::TopLevelWindow& w : Shown()) {
      if (w.title == title) return w;
    }
    return std::nullopt;
  }
  // Left clicks at that screen point as a user makes them, `count` in a row (2 a double click).
  static void Click(int x, int y, int count = 1) {
    AvSession& session = AvSession::Get();
    session.MovePointer(x, y);
    Sleep(50);
    for (int i = 0; i < count; ++i) {
      session.SetButton(1, true);
      Sleep(20);
      session.SetButton(1, false);
      if (i + 1 < count) Sleep(60);
    }
  }
  // Clicks there (`count` times) and waits for a window of the program that was not shown before.
  std::optional<platform::x11::TopLevelWindow> ClickForNewWindow(int x, int y, int count = 1) {
    std::vector<platform::x11::WindowId> before;
    for (const platform::x11::TopLevelWindow& w : Shown()) before.push_back(w.id);
    Click(x, y, count);
    std::optional<platform::x11::TopLevelWindow> found;
    WaitUntil(
        [&] {
          for (const platform::x11::TopLevelWindow& w : Shown()) {
            if (std::find(before.begin(), before.end(), w.id) == before.end()) found = w;
          }
          return found.has_value();
        },
        10000);
    return found;
  }

 private:
  std::optional<platform::x11::XDisplay> m_display;
  std::optional<platform::sys::ChildProcess> m_child;
  std::optional<platform::x11::TopLevelWindow> m_frame;
  std::filesystem::path m_data;
  std::size_t m_earlierLines = 0;
};

// The whole screen of the session as a PNG.
inline void SaveScreen(const std::filesystem::path& png) {
  RunToEnd({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-i", AvSession::Get().Display(), "-frames:v", "1",
            png.string()});
}

}  // namespace testing_support
