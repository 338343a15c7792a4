/*
 * Starts a child process, moves bytes through its pipes, and waits for, signals and reaps it.
 * Start uses posix_spawn unless a parent-death signal is asked for, which takes the fork path
 * through ExecInChild. Afterwards TryReap is where the object collects the exit status; Wait,
 * Signal and Release go through it and share m_exitCode. A child still running when the object
 * lets go is handed to a background thread that reaps it.
 */
#include "platform/sys/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

#include "platform/base/Thread.h"
#include "platform/sys/Win32Error.h"

extern char** environ;

namespace platform::sys {
namespace {

// Converts to poll's int, where a negative value means forever. Large values are clamped:
// 3000000000 ms becomes 2147483647 instead of turning negative and never timing out.
int PollTimeout(DWORD timeoutMs) {
  if (timeoutMs == INFINITE) return -1;
  return timeoutMs > static_cast<DWORD>(INT_MAX) ? INT_MAX : static_cast<int>(timeoutMs);
}

// Follows the shell's convention: exit(3) gives 3, and death by SIGKILL (9) gives 137.
int ExitCodeFromStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The spawn attributes and file actions, released on every path.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The child side of a fork: only async-signal-safe calls, nothing allocated. An exec that
// fails reports its errno through errorPipe and ends the child.
[[noreturn]] void ExecInChild(char* const* args, const char* program, int parentDeathSignal, pid_t parent, int inFd,
                              int outFd, bool discard, const char* folder, bool ownGroup, int errorPipe) {
  const auto fail = [errorPipe](int error) {
    (void)!write(errorPipe, &error, sizeof error);
    // _exit rather than exit, so the parent's atexit handlers and copied stdio buffers are not run
    // or flushed a second time in the child.
    _exit(127);
  };
  if (prctl(PR_SET_PDEATHSIG, parentDeathSignal) != 0) fail(errno);
  // The parent may have died before the signal was armed: nobody would send it then.
  if (getppid() != parent) _exit(128 + parentDeathSignal);
  if (ownGroup && setpgid(0, 0) != 0) fail(errno);
  sigset_t none;
  sigemptyset(&none);
  // The signal mask and ignored signals survive exec, unlike handlers. Both are reset here so the
  // new program does not inherit this process's choices.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  const int in = inFd >= 0 ? inFd : open("/dev/null", O_RDONLY);
  // dup2 makes a copy without close-on-exec, so the standard streams stay open through exec
  // although the pipe ends themselves were opened with it.
  if (in < 0 || dup2(in, STDIN_FILENO) < 0) fail(errno);
  if (outFd >= 0) {
    if (dup2(outFd, STDOUT_FILENO) < 0 || dup2(outFd, STDERR_FILENO) < 0) fail(errno);
  } else if (discard) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0) fail(errno);
  }
  // Happens before exec, so a relative program path containing a slash is resolved against the new
  // folder.
  if (folder && chdir(folder) != 0) fail(errno);
  // Everything above stderr goes, except the error pipe (close-on-exec closes it at exec).
  if (errorPipe > STDERR_FILENO + 1) close_range(STDERR_FILENO + 1, static_cast<unsigned>(errorPipe - 1), 0);
  // With errorPipe at 7, the two calls close 3 to 6 and everything from 8 up. The error pipe must
  // survive until exec so that a failing execvpe can still be reported.
  close_range(static_cast<unsigned>(errorPipe + 1), ~0U, 0);
  execvpe(program, args, environ);
  fail(errno);
  _exit(127);
}

}  // namespace

Result<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv, const StartOptions& options) {
  if (argv.empty() || argv[0].empty()) return MakeError(static_cast<int>(ERROR_INVALID_PARAMETER), "start: no program");
  const std::string& program = argv[0];

  // Start keeps the child's ends, outWrite and inRead, in locals only. If this process held on to
  // outWrite, the output pipe would never reach its end and ReadOutput could not return Closed.
  UniqueFd outRead, outWrite, inRead, inWrite;
  int fds[2];
  if (options.output == ChildOutput::Pipe) {
    // Close-on-exec is set atomically at creation, so a child started at the same moment by
    // another thread cannot inherit these ends through its exec.
    if (pipe2(fds, O_CLOEXEC) != 0) return ErrnoError(errno, "pipe", program);
    outRead.Reset(fds[0]);
    outWrite.Reset(fds[1]);
  }
  if (options.input == ChildInput::Pipe) {
    if (pipe2(fds, O_CLOEXEC) != 0) return ErrnoError(errno, "pipe", program);
    inRead.Reset(fds[0]);
    inWrite.Reset(fds[1]);
  }

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow the strings in argv, which must stay unchanged until the child has
  // started; exec does not write to them despite the const_cast.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  if (options.parentDeathSignal != 0) {
    // posix_spawn cannot arm a parent-death signal in the child: fork and exec by hand.
    if (pipe2(fds, O_CLOEXEC) != 0) return ErrnoError(errno, "pipe", program);
    UniqueFd errorRead(fds[0]), errorWrite(fds[1]);
    const pid_t parent = getpid();
    // Built before the fork because the child must not allocate: another thread may have held the
    // allocator's lock when the process was copied.
    const std::string folder = options.workingFolder.string();
    pid = fork();
    if (pid < 0) return ErrnoError(errno, "fork", program);
    if (pid == 0) {
      ExecInChild(args.data(), program.c_str(), options.parentDeathSignal, parent, inRead.Get(), outWrite.Get(),
                  options.output == ChildOutput::Discard, folder.empty() ? nullptr : folder.c_str(),
                  options.ownProcessGroup, errorWrite.Get());
    }
    // Our copy of the writing end must go before the read below, or the read would never see the
    // end of the pipe after a successful exec.
    errorWrite.Reset();
    int childError = 0;
    ssize_t got = 0;
    do {
      got = read(errorRead.Get(), &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    // A whole int is the errno of a step that failed in the child. A successful exec closes the
    // pipe with nothing written, so the read returns 0.
    if (got == static_cast<ssize_t>(sizeof childError)) {
      // The failed child has already exited or is about to; collecting it here keeps it from
      // staying a zombie, since no ChildProcess will own it.
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      return ErrnoError(childError, "start", program);
    }
  } else {
    const int rc = SpawnWithoutFork(args, program, options, inRead, outWrite, pid);
    if (rc != 0) return ErrnoError(rc, "start", program);
  }

  ChildProcess child;
  child.m_pid = static_cast<DWORD>(pid);
  // A group created for the child carries the child's own pid as its id.
  if (options.ownProcessGroup) child.m_group = static_cast<DWORD>(pid);
  // Our own unreaped child cannot be replaced by another process, so this cannot race.
  child.m_pidFd.Reset(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  child.m_output = std::move(outRead);
  child.m_input = std::move(inWrite);
  if (child.m_output.IsValid()) child.m_wake.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  return child;
}

// Returns 0 or an error number directly, as the posix_spawn family does, so the caller must not
// look at errno.
int ChildProcess::SpawnWithoutFork(const std::vector<char*>& args, const std::string& program,
                                   const StartOptions& options, const UniqueFd& inRead, const UniqueFd& outWrite,
                                   int& pid) {
  SpawnSetup setup;
  // The child starts with default signal handling and nothing blocked, whatever this
  // process has set up for itself.
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&setup.attr, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&setup.attr, &signals);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (options.ownProcessGroup) {
    // Group 0 means a new group whose id is the child's pid, matching what Start stores in
    // m_group.
    posix_spawnattr_setpgroup(&setup.attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  // The mask, default signals and group set above take effect only when their flags are passed
  // here.
  posix_spawnattr_setflags(&setup.attr, flags);

  if (inRead.IsValid()) {
    posix_spawn_file_actions_adddup2(&setup.actions, inRead.Get(), STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (outWrite.IsValid()) {
    posix_spawn_file_actions_adddup2(&setup.actions, outWrite.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, outWrite.Get(), STDERR_FILENO);
  } else if (options.output == ChildOutput::Discard) {
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
  }
  // Descriptors that libraries opened without close-on-exec must not leak into the child.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  if (!options.workingFolder.empty())
    posix_spawn_file_actions_addchdir_np(&setup.actions, options.workingFolder.c_str());

  return posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, args.data(), environ);
}

// The source's pid and group become 0, so its destructor neither reaps nor signals the child that
// now belongs to this object.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, 0)),
      m_pidFd(std::move(other.m_pidFd)),
      m_output(std::move(other.m_output)),
      m_input(std::move(other.m_input)),
      m_wake(std::move(other.m_wake)),
      m_exitCode(std::exchange(other.m_exitCode, std::nullopt)),
      m_group(std::exchange(other.m_group, 0)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The child held so far is let go first; overwriting m_pid without this would leave nobody to
    // reap it. The self-check above keeps an object from releasing its own child.
    Release();
    m_pid = std::exchange(other.m_pid, 0);
    m_pidFd = std::move(other.m_pidFd);
    m_output = std::move(other.m_output);
    m_input = std::move(other.m_input);
    m_wake = std::move(other.m_wake);
    m_exitCode = std::exchange(other.m_exitCode, std::nullopt);
    m_group = std::exchange(other.m_group, 0);
  }
  return *this;
}

ChildProcess::~ChildProcess() { Release(); }

ChildProcess::ReadStatus ChildProcess::ReadOutput(std::string& appendTo, DWORD timeoutMs, std::size_t maxBytes) {
  if (!m_output.IsValid()) return ReadStatus::Failed;
  pollfd items[2] = {{m_output.Get(), POLLIN, 0}, {m_wake.Get(), POLLIN, 0}};
  const nfds_t count = m_wake.IsValid() ? 2 : 1;
  int ready = 0;
  do {
    ready = poll(items, count, PollTimeout(timeoutMs));
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return ReadStatus::Failed;
  // Tested before the output, so an interrupt wins even when data is waiting; that data stays in
  // the pipe.
  if (count == 2 && (items[1].revents & POLLIN)) return ReadStatus::Interrupted;
  if (ready == 0) return ReadStatus::TimedOut;
  char buffer[65536];
  const std::size_t wanted = std::min(maxBytes, sizeof buffer);
  // A read of 0 bytes would return 0 and be mistaken for the end of the pipe.
  if (wanted == 0) return ReadStatus::Data;
  ssize_t got = 0;
  do {
    // A pipe whose writers have gone also wakes poll. Remaining bytes are delivered first, and
    // only then does read return 0.
    got = read(m_output.Get(), buffer, wanted);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return ReadStatus::Failed;
  if (got == 0) return ReadStatus::Closed;
  appendTo.append(buffer, static_cast<std::size_t>(got));
  return ReadStatus::Data;
}

bool ChildProcess::WriteInput(std::string_view data) {
  if (!m_input.IsValid()) return false;
  // Writing to a pipe nobody reads raises SIGPIPE, which would end this process: it is held
  // back on this thread for the write and, when the write raised it, taken before it is let
  // through again.
  sigset_t pipeOnly;
  sigset_t old;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
  bool ok = true;
  bool broken = false;
  while (!data.empty()) {
    const ssize_t n = write(m_input.Get(), data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      broken = errno == EPIPE;
      ok = false;
      break;
    }
    // A write may take only part of the data; the loop continues with the rest.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  // If the caller already had SIGPIPE blocked, the pending signal is left for the caller to deal
  // with. The zero timeout makes sigtimedwait collect without waiting.
  if (broken && !sigismember(&old, SIGPIPE)) {
    const timespec now{};
    while (sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

void ChildProcess::CloseInput() { m_input.Reset(); }

void ChildProcess::InterruptRead() {
  // The counter is never read back, so it stays readable for every later poll.
  if (m_wake.IsValid()) (void)!eventfd_write(m_wake.Get(), 1);
}

// Collects the child's status at most once and remembers it, because waitpid gives it out a single
// time. False means still running, no process held, or waitpid failing.
bool ChildProcess::TryReap(bool block) {
  if (m_exitCode) return true;
  if (m_pid == 0) return false;
  int status = 0;
  pid_t rc = 0;
  do {
    rc = waitpid(static_cast<pid_t>(m_pid), &status, block ? 0 : WNOHANG);
  } while (rc < 0 && errno == EINTR);
  if (rc == static_cast<pid_t>(m_pid)) {
    m_exitCode = ExitCodeFromStatus(status);
    return true;
  }
  return false;
}

DWORD ChildProcess::Wait(DWORD timeoutMs) {
  if (m_exitCode) return WAIT_OBJECT_0;
  if (m_pid == 0) return WAIT_FAILED;
  if (m_pidFd.IsValid()) {
    // A pidfd becomes readable when the process ends, so poll provides the timeout and the
    // blocking TryReap then returns promptly.
    pollfd item{m_pidFd.Get(), POLLIN, 0};
    int ready = 0;
    do {
      ready = poll(&item, 1, PollTimeout(timeoutMs));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return WAIT_FAILED;
    if (ready == 0) return WAIT_TIMEOUT;
    return TryReap(true) ? WAIT_OBJECT_0 : WAIT_FAILED;
  }
  // Without pidfds: look every few milliseconds.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (TryReap(false)) return WAIT_OBJECT_0;
    // Checked after a reap attempt, so a timeout of 0 still looks once.
    if (timeoutMs != INFINITE && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs))
      return WAIT_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool ChildProcess::Kill() { return Signal(SIGKILL); }

bool ChildProcess::Signal(int signal) {
  // Reaping first means a child that has ended yields false, and the kill fallback below does not
  // use the pid of a child already collected.
  if (m_pid == 0 || TryReap(false)) return false;
  if (m_pidFd.IsValid()) return syscall(SYS_pidfd_send_signal, m_pidFd.Get(), signal, nullptr, 0) == 0;
  return kill(static_cast<pid_t>(m_pid), signal) == 0;
}

bool ChildProcess::SignalGroup(int signal) {
  if (m_group == 0) return Signal(signal);
  // The group's id stays taken while any member lives, so it cannot name strangers; once the
  // last member is gone the call finds nobody.
  return kill(-static_cast<pid_t>(m_group), signal) == 0;
}

// The grace time covers child and helpers together: with 1000 ms, a child ending after 300 ms
// leaves its helpers up to 700 ms.
bool ChildProcess::EndGroup(DWORD graceMs) {
  if (m_pid == 0) return false;
  SignalGroup(SIGTERM);
  const auto start = std::chrono::steady_clock::now();
  const bool ended = Wait(graceMs) == WAIT_OBJECT_0;
  if (m_group != 0) {
    // Helpers of the child may outlive it; give them what is left of the grace time.
    while (kill(-static_cast<pid_t>(m_group), 0) == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(graceMs)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  SignalGroup(SIGKILL);
  // A child that outlasted the grace time has just been sent SIGKILL, so this wait collects it.
  return ended || Wait(INFINITE) == WAIT_OBJECT_0;
}

void ChildProcess::Release() {
  m_output.Reset();
  m_input.Reset();
  m_wake.Reset();
  m_pidFd.Reset();
  if (m_pid != 0 && !TryReap(false)) {
    // The thread captures the pid by value because it may outlive this object. It starts only if
    // the child has not ended yet.
    platform::StartThread("reap-child", [pid = static_cast<pid_t>(m_pid)](std::stop_token) {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
  m_pid = 0;
  m_group = 0;
  m_exitCode.reset();
}

}  // namespace platform::sys
