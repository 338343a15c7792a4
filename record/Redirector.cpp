#include "record/Redirector.h"

#include <cstdio>

#include "platform/base/Thread.h"
#include "platform/sys/ChildProcess.h"
#include "platform/ui/window/Wnd.h"

using platform::sys::ChildProcess;

namespace {

constexpr std::size_t kChunkBytes = 255;
constexpr const char* kStartText = "【开始】\r\n";
constexpr const char* kEndText = "【结束】\r\n";
constexpr const char* kChildEndedText = "\r\n<TEST INFO>: Child process ended\r\n";

// How many bytes at the end of `text` belong to a UTF-8 sequence that the next chunk completes.
std::size_t CutSequenceLength(const std::string& text) {
  const std::size_t n = text.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto byte = static_cast<unsigned char>(text[n - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    std::size_t length = 1;
    if ((byte & 0xE0) == 0xC0) length = 2;
    else if ((byte & 0xF0) == 0xE0) length = 3;
    else if ((byte & 0xF8) == 0xF0) length = 4;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

CRedirector::~CRedirector() { Close(); }

BOOL CRedirector::Open(const std::vector<std::string>& argv, int parentDeathSignal) {
  Close();
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Pipe;
  options.input = platform::sys::ChildInput::Pipe;
  options.parentDeathSignal = parentDeathSignal;
  auto started = ChildProcess::Start(argv, options);
  if (!started) {
    char text[64];
    std::snprintf(text, sizeof text, "Redirect console error: %x\r\n", static_cast<unsigned>(started.error().code));
    OnError(text);
    return FALSE;
  }
  auto child = std::make_shared<ChildProcess>(std::move(*started));
  std::lock_guard lock(m_lock);
  const unsigned run = ++m_run;
  m_child = child;
  m_reading = true;
  m_reader = platform::StartThread("redirector", [this, child, run](std::stop_token) { ReadUntilEnd(child, run); });
  return TRUE;
}

void CRedirector::ReadUntilEnd(std::shared_ptr<ChildProcess> child, unsigned run) {
  OnOutput(kStartText);
  bool childEnded = false;
  std::string carry;
  for (bool reading = true; reading;) {
    std::string chunk = carry;
    carry.clear();
    switch (child->ReadOutput(chunk, m_pollInterval, kChunkBytes - chunk.size())) {
      case ChildProcess::ReadStatus::Data:
        HandOn(chunk, carry);
        break;
      case ChildProcess::ReadStatus::TimedOut:
        carry = chunk;
        break;
      case ChildProcess::ReadStatus::Closed:
        if (!chunk.empty()) OnOutput(chunk);
        OnOutput(kChildEndedText);
        OnOutput(kEndText);
        childEnded = true;
        reading = false;
        break;
      case ChildProcess::ReadStatus::Failed:
        OnError("Read stdout pipe error\r\n");
        OnOutput(kEndText);
        reading = false;
        break;
      case ChildProcess::ReadStatus::Interrupted:
        if (!chunk.empty()) OnOutput(chunk);
        reading = false;
        break;
    }
  }
  OnOutput(kEndText);
  {
    std::lock_guard lock(m_lock);
    if (m_run == run) m_reading = false;
  }
  if (m_endCallback) m_endCallback(childEnded);
}

void CRedirector::HandOn(std::string& chunk, std::string& carry) {
  const std::size_t cut = CutSequenceLength(chunk);
  // A whole chunk that is only the start of one sequence cannot happen (255 > 4).
  if (cut > 0 && cut < chunk.size()) {
    carry = chunk.substr(chunk.size() - cut);
    chunk.resize(chunk.size() - cut);
  }
  OnOutput(chunk);
}

void CRedirector::OnOutput(const std::string& text) {
  if (m_lineCallback) m_lineCallback(text);
  if (!m_ownerWnd) return;
  auto* copy = new std::string(text);  // the receiver owns it once posted
  if (!::PostMessage(m_ownerWnd, m_messageId, reinterpret_cast<WPARAM>(copy), 0)) delete copy;
}

void CRedirector::Close() {
  std::jthread reader;
  std::shared_ptr<ChildProcess> child;
  {
    std::lock_guard lock(m_lock);
    child = std::move(m_child);
    if (m_reader.joinable() && m_reader.get_id() == std::this_thread::get_id()) {
      // The reader closes itself: it ends right after this returns; the next Open or the
      // destructor collects the thread.
      if (child) child->InterruptRead();
      m_child = child;
      return;
    }
    reader = std::move(m_reader);
    m_reading = false;
  }
  if (child) child->InterruptRead();
  if (reader.joinable()) reader.join();
}

bool CRedirector::SignalChild(int signal) {
  std::shared_ptr<ChildProcess> child;
  {
    std::lock_guard lock(m_lock);
    child = m_child;
  }
  return child && child->Signal(signal);
}

DWORD CRedirector::WaitChild(DWORD timeoutMs) {
  std::shared_ptr<ChildProcess> child;
  {
    std::lock_guard lock(m_lock);
    child = m_child;
  }
  return child ? child->Wait(timeoutMs) : WAIT_FAILED;
}

bool CRedirector::KillChild() {
  std::shared_ptr<ChildProcess> child;
  {
    std::lock_guard lock(m_lock);
    child = m_child;
  }
  return child && child->Kill();
}

std::optional<int> CRedirector::ChildExitCode() {
  std::lock_guard lock(m_lock);
  return m_child ? m_child->ExitCode() : std::nullopt;
}

bool CRedirector::WriteChildInput(std::string_view data) {
  std::shared_ptr<platform::sys::ChildProcess> child;
  {
    std::lock_guard lock(m_lock);
    child = m_child;
  }
  return child && child->WriteInput(data);
}

void CRedirector::CloseChildInput() {
  std::lock_guard lock(m_lock);
  if (m_child) m_child->CloseInput();
}

DWORD CRedirector::ChildPid() {
  std::lock_guard lock(m_lock);
  return m_child ? m_child->Pid() : 0;
}
