// Starting another program: always with an argument vector, never a command string, so that no
// argument is ever split or interpreted by a shell. Thread: one owner at a time (movable).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"
#include "platform/sys/UniqueFd.h"

namespace platform::sys {

// Where the child's standard output and error go. Pipe is the Windows "hidden, redirected"
// start: both streams arrive in one pipe in the order written, for ReadOutput.
enum class ChildOutput { Inherit, Discard, Pipe };
// Null gives the child an empty input. Pipe keeps the writing end here: the child sees the end
// of its input when CloseInput is called or this process ends, however it ends.
enum class ChildInput { Null, Pipe };

struct StartOptions {
  ChildOutput output = ChildOutput::Inherit;
  ChildInput input = ChildInput::Null;
  std::filesystem::path workingFolder;  // empty: this process's current folder
  // Not 0: the child gets this signal when the thread that started it ends (the kernel ties
  // the parent-death signal to the spawning thread, so start such children from a thread that
  // lives as long as the program, the UI thread). A recorder started so finishes its file
  // when the program dies.
  int parentDeathSignal = 0;
  // The child leads a process group of its own, so that SignalGroup reaches every helper it
  // starts in turn (a launcher script and the program behind it) and nothing else.
  bool ownProcessGroup = false;
};

class ChildProcess {
 public:
  // argv[0] is a path, or a name looked up in PATH. Errors: ERROR_FILE_NOT_FOUND when the
  // program does not exist, ERROR_ACCESS_DENIED when it may not be run, others.
  static Result<ChildProcess> Start(const std::vector<std::string>& argv, const StartOptions& options = {});

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A child still running is let go (see Release), never ended.
  ~ChildProcess();

  DWORD Pid() const { return m_pid; }

  enum class ReadStatus { Data, TimedOut, Closed, Failed, Interrupted };
  // Appends what the child wrote, at most maxBytes, waiting up to timeoutMs (INFINITE allowed)
  // for the first byte. Closed once every writer of the pipe has gone; Failed without an
  // output pipe; Interrupted once InterruptRead was called (and from then on).
  ReadStatus ReadOutput(std::string& appendTo, DWORD timeoutMs, std::size_t maxBytes = 65536);
  // Wakes a ReadOutput waiting on another thread, and makes every later one return at once.
  // Any thread, while the object lives.
  void InterruptRead();

  // Writes all of `data` to the child's input, waiting while the pipe is full. False without
  // an input pipe or once the child stopped reading (it ended): never a signal that ends this
  // process.
  bool WriteInput(std::string_view data);
  void CloseInput();

  // WAIT_OBJECT_0 once the child has ended, WAIT_TIMEOUT, or WAIT_FAILED. INFINITE allowed.
  DWORD Wait(DWORD timeoutMs);
  // After the child ended: its exit code, or 128 + the signal that ended it.
  std::optional<int> ExitCode() const { return m_exitCode; }

  // Ends the child at once (SIGKILL); true when it was running and got the signal.
  bool Kill();
  // Sends the child a signal (through its pidfd: never another process that took its pid);
  // true when it was running and got it.
  bool Signal(int signal);
  // Sends the signal to the child's whole process group (started with ownProcessGroup), also
  // after the child itself has ended while helpers it started still run; true when any
  // process got it. Without a group of its own, the child alone gets it.
  bool SignalGroup(int signal);
  // Ends the group: SIGTERM, then SIGKILL to whatever still runs after graceMs. Waits for the
  // child itself; true when it has ended.
  bool EndGroup(DWORD graceMs);

  // Lets the child run on by itself; it is reaped in the background when it ends, so it never
  // lingers as a zombie. Its pipes are closed (its input ends). The object then holds no
  // process.
  void Release();

 private:
  ChildProcess() = default;
  bool TryReap(bool block);
  static int SpawnWithoutFork(const std::vector<char*>& args, const std::string& program, const StartOptions& options,
                              const UniqueFd& inRead, const UniqueFd& outWrite, int& pid);

  DWORD m_pid = 0;
  UniqueFd m_pidFd;   // to wait with a time-out and signal without pid-reuse races
  UniqueFd m_output;  // reading end of the output pipe
  UniqueFd m_input;   // writing end of the input pipe
  UniqueFd m_wake;    // eventfd that InterruptRead sets, polled beside the output pipe
  std::optional<int> m_exitCode;
  DWORD m_group = 0;  // the process group the child leads; 0: it shares ours
};

}  // namespace platform::sys
