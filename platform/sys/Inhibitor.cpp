/*
 * Holds a systemd-inhibit lock by keeping a child process alive. Acquire starts the tool with a
 * small script and waits for its "held" line; only then does the child become m_holder, whose
 * presence means that the lock is held. Release ends the child through its input, and by force if
 * it lingers.
 */
#include "platform/sys/Inhibitor.h"

#include "platform/base/Tick.h"

namespace platform::sys {
namespace {

// The command run under the lock: say that the lock is held, then wait for the end of input,
// which comes when Release closes it or this process ends. Fixed text; no outside input.
constexpr const char* kHoldScript = "echo held; exec cat >/dev/null";
constexpr std::string_view kHeldLine = "held\n";
constexpr DWORD kGrantTimeoutMs = 10000;
constexpr DWORD kReleaseGraceMs = 2000;

}  // namespace

Inhibitor::Inhibitor(std::string tool) : m_tool(std::move(tool)) {}

Inhibitor::~Inhibitor() { Release(); }

Result<void> Inhibitor::Acquire(InhibitWhat what, std::string_view who, std::string_view why) {
  if (IsHeld()) return {};
  const std::vector<std::string> argv = {
      m_tool,
      what == InhibitWhat::Idle ? "--what=idle" : "--what=idle:sleep",
      "--who=" + std::string(who),
      "--why=" + std::string(why),
      "--mode=block",
      "sh",
      "-c",
      kHoldScript,
  };
  StartOptions options;
  options.output = ChildOutput::Pipe;
  options.input = ChildInput::Pipe;
  auto child = ChildProcess::Start(argv, options);
  if (!child) {
    if (child.error().code == static_cast<int>(ERROR_FILE_NOT_FOUND))
      return MakeError(child.error().code, m_tool + " is not installed");
    return Unexpected{child.error()};
  }

  std::string said;
  const ULONGLONG deadline = GetTickCount64() + kGrantTimeoutMs;
  for (;;) {
    // The tool runs the script only after it has the lock, so this line is the proof of the grant.
    if (said.find(kHeldLine) != std::string::npos) {
      m_holder = std::move(*child);
      return {};
    }
    const ULONGLONG now = GetTickCount64();
    // The comparison also guards the unsigned subtraction, which would wrap to a huge wait once
    // the deadline has passed.
    const auto status = now < deadline ? child->ReadOutput(said, static_cast<DWORD>(deadline - now))
                                       : ChildProcess::ReadStatus::TimedOut;
    if (status == ChildProcess::ReadStatus::Data) continue;
    child->Kill();
    child->Wait(kReleaseGraceMs);
    if (status == ChildProcess::ReadStatus::TimedOut)
      return MakeError(static_cast<int>(WAIT_TIMEOUT), m_tool + " did not answer");
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    return MakeError(static_cast<int>(ERROR_NOT_SUPPORTED), m_tool + " refused: " + said);
  }
}

bool Inhibitor::IsHeld() {
  // A wait of 0 ms only polls. Dropping an ended child here lets the next Acquire start a new one.
  if (m_holder && m_holder->Wait(0) == WAIT_OBJECT_0) m_holder.reset();
  return m_holder.has_value();
}

void Inhibitor::Release() {
  if (!m_holder) return;
  // End of input makes cat exit, and the tool then gives up the lock by itself; Kill is for a
  // child still running after the grace period.
  m_holder->CloseInput();
  if (m_holder->Wait(kReleaseGraceMs) != WAIT_OBJECT_0) {
    m_holder->Kill();
    m_holder->Wait(kReleaseGraceMs);
  }
  m_holder.reset();
}

}  // namespace platform::sys
