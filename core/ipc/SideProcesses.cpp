/*
 * Finds, starts and ends side programs through the process helpers of platform/sys. Each lookup
 * filters a fresh process list, so no result is kept between calls. DogKeeper is built on the same
 * lookup and start functions: its thread alternates between a pause that a stop request can cut
 * short and a check that starts a missing program.
 */
#include "core/ipc/SideProcesses.h"

#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/ipc/SocketProtocol.h"
#include "core/SystemUtils.h"
#include "platform/base/Thread.h"
#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Processes.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kObsPollMs = 100;

std::vector<platform::sys::ProcessEntry> OwnProcessesNamed(std::string_view name, const fs::path& programFolder) {
  return platform::sys::SelectOwnProcessesByName(platform::sys::ListProcesses(), name, programFolder,
                                                 platform::sys::CurrentUserId(), platform::sys::CurrentProcessId());
}

// "VelmarDog.exe" and "VelmarDog" name the same program file.
std::string ProgramFileName(std::string_view name) {
  std::string file(name);
  // The suffix is matched in lower case, and a bare ".exe" is kept whole. "VelmarDog.exe" has 13
  // characters and is cut to 9; "obs32" stays as it is.
  if (file.size() > 4 && file.compare(file.size() - 4, 4, ".exe") == 0) file.resize(file.size() - 4);
  return file;
}

}  // namespace

BOOL IsProgramRunning(std::string_view name, const fs::path& programFolder) {
  return OwnProcessesNamed(name, programFolder).empty() ? FALSE : TRUE;
}

BOOL StartProgramInFolder(const fs::path& folder, std::string_view name, const std::vector<std::string>& args) {
  const fs::path program = folder / ProgramFileName(name);
  if (!IsRegularFile(program)) return FALSE;
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  // A side program may outlive us (the dog keeps running and restarts itself): it must not
  // hold our output, or whoever reads it (a terminal's pipe, a test runner) never sees its end.
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Discard;
  auto child = platform::sys::ChildProcess::Start(argv, options);
  if (!child) {
    LogInfo("主程序  ：启动 %s 失败 %s", program.filename().c_str(), child.error().text.c_str());
    return FALSE;
  }
  child->Release();
  return TRUE;
}

BOOL IsDogRunning() { return IsProgramRunning(kDogProgramName); }
BOOL StartDog() { return StartProgramInFolder(platform::sys::ProgramFolder(), kDogProgramName); }
BOOL IsObsRunning() { return IsProgramRunning(kObsProgramName); }

void StopObsRecorder(std::string_view program, DWORD graceMs, const fs::path& programFolder) {
  // The result is ignored: if the text reached nobody, the loop below still waits out the grace
  // time and then ends the program by name.
  SendSocketText("-e");
  const DWORD start = GetTickCount();
  while (IsProgramRunning(program, programFolder)) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 32 ms.
    if (GetTickCount() - start > graceMs) {
      KillProcessesByName(program, programFolder);
      return;
    }
    Sleep(kObsPollMs);
  }
}

DogKeeper::DogKeeper() : DogKeeper(Options{}) {}

DogKeeper::DogKeeper(Options options) : m_options(std::move(options)) {
  if (m_options.programFolder.empty()) m_options.programFolder = platform::sys::ProgramFolder();
}

DogKeeper::~DogKeeper() { Stop(); }

void DogKeeper::Start() {
  // A second Start does nothing while the thread is unjoined; once Stop has joined it, Start can
  // make a new one.
  if (m_thread.joinable()) return;
  m_thread = platform::StartThread("dog-keeper", [this](std::stop_token stop) { KeepAlive(stop); });
}

void DogKeeper::Stop() {
  if (!m_thread.joinable()) return;
  m_thread.request_stop();  // wakes the keeper's pause
  m_thread.join();
}

void DogKeeper::KeepAlive(std::stop_token stop) {
  std::unique_lock lock(m_lock);
  // False once the keeper is asked to stop.
  const auto pause = [&](DWORD ms) {
    // The predicate is constantly false, so a spurious wake-up resumes the wait and only the
    // time-out or a stop request ends it.
    m_wake.wait_for(lock, stop, std::chrono::milliseconds(ms), [] { return false; });
    return !stop.stop_requested();
  };
  if (!pause(m_options.firstDelayMs)) return;
  for (;;) {
    if (!IsProgramRunning(m_options.program, m_options.programFolder)) {
      // A failed start needs no handling here, since the next round finds the program missing and
      // tries again.
      StartProgramInFolder(m_options.programFolder, m_options.program);
    }
    if (!pause(m_options.intervalMs)) return;
  }
}
