// velmar_test_init <command...>: runs one test program in process, mount and network namespaces
// of its own, so that test trees and a running suite never see each other's programs.
//
// The suite finds and ends its recorder and helper programs by name for the user (that is what
// the stop helper and the main program's start and exit do). Two tests, or two test trees, that
// start such programs at once would end each other's. In a private PID namespace with its own
// /proc a test sees only what it started; a private network namespace gives it its own
// loopback (the main program's fixed port, the X and sound servers' abstract sockets), a
// private /tmp/.X11-unix keeps a test's X server from replacing another's socket file, and a
// private /dev/shm keeps its programs' named objects its own.
//
// Where namespaces cannot be made (a user without the rights) the command runs as it is.
// Everything left running in the namespace ends with the test: the kernel kills it when the
// namespace's first process, this program's child, exits.
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// In the sanitizers' build the leak check would start its tracer when this program exits; after
// unshare that tracer is born in the test's PID namespace, whose first process is gone by then,
// so it cannot start and fails every test. This program holds nothing worth checking.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

volatile sig_atomic_t s_forwardTo = 0;

void Forward(int signal) {
  if (s_forwardTo > 0) kill(s_forwardTo, signal);
}

void ForwardTerminatingSignals() {
  struct sigaction action {};
  action.sa_handler = Forward;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

// Waits for one child while passing the terminating signals on to it.
int WaitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return ExitCodeOf(status);
}

bool BringLoopbackUp() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  struct ifreq request {};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (ok) {
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    ok = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  close(fd);
  return ok;
}

// The first process of the namespace: makes its /proc, loopback and X socket folder, starts the
// test and reaps every orphan until the test ends.
[[noreturn]] void RunAsNamespaceInit(char** command) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // the outer process was killed (a time-out): end it all
  if (getppid() == 1) _exit(1);      // ... or it was gone before the line above
  bool ready = mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0 &&
               BringLoopbackUp();
  // Named objects (a program's single-instance mark, its command mailbox) live in /dev/shm for
  // the user: without a private one the first copy of a program in one test would take the
  // commands of the same program started by a test of another tree.
  for (const char* folder : {"/tmp/.X11-unix", "/dev/shm"}) {
    struct stat info {};
    if (ready && stat(folder, &info) == 0) {
      ready = mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0;
    }
  }
  if (!ready) {
    std::fprintf(stderr, "velmar_test_init: the test's namespace could not be set up: %s\n", std::strerror(errno));
    _exit(1);
  }
  setenv("VELMAR_TEST_ISOLATED", "1", 1);

  const pid_t test = fork();
  if (test < 0) _exit(1);
  if (test == 0) {
    execvp(command[0], command);
    std::fprintf(stderr, "velmar_test_init: %s: %s\n", command[0], std::strerror(errno));
    _exit(127);
  }
  s_forwardTo = test;
  ForwardTerminatingSignals();
  // Reap whatever the test left orphaned (as a real init does) until the test itself ends.
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(-1, &status, 0);
    if (ended == test) _exit(ExitCodeOf(status));
    if (ended < 0 && errno != EINTR) _exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: velmar_test_init <command...>\n");
    return 2;
  }
  char** command = argv + 1;
  if (unshare(CLONE_NEWPID | CLONE_NEWNS | CLONE_NEWNET) != 0) {
    execvp(command[0], command);  // no rights for namespaces: run the test as it is
    std::fprintf(stderr, "velmar_test_init: %s: %s\n", command[0], std::strerror(errno));
    return 127;
  }
  const pid_t init = fork();
  if (init < 0) return 1;
  if (init == 0) RunAsNamespaceInit(command);
  s_forwardTo = init;
  ForwardTerminatingSignals();
  return WaitFor(init);
}
