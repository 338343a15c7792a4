/*
 * Passes command texts from one process to another, one at a time, through a shared mailbox. Send
 * waits until the previous record has been taken, writes its own under the record lock and sets
 * the event. On the other side ReceiverLoop wakes, ReadMailbox copies and clears the record, and
 * OnCommand gets the text, which CCmdAAAA queues for PopCommand. The constructor opens both locks;
 * if that fails, StartReceiver and Send return the stored error.
 */
#include "core/ipc/CmdChannel.h"

#include <cctype>
#include <cstring>

#include "core/Log.h"
#include "platform/base/Thread.h"
#include "platform/base/Tick.h"
#include "platform/base/Utf.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Processes.h"

namespace {

// A sender waits this many times this long for the previous command to be taken.
constexpr int kSendWaitRounds = 50;
constexpr DWORD kSendWaitStepMs = 100;

// Text from another process is shown and parsed as UTF-8; broken sequences become U+FFFD.
std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // DecodeUtf8 moves pos past what it read, which is why the loop has no step of its own.
  for (std::size_t pos = 0; pos < text.size();) platform::AppendUtf8(out, platform::DecodeUtf8(text, pos));
  return out;
}

}  // namespace

CmdChannelNames CmdChannelNames::ForProgram(std::string_view programName) {
  std::string upper(programName);
  // Upper case gives "Tool" and "tool" the same object names. The cast to unsigned char is needed
  // because toupper is undefined for negative values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  CmdChannelNames names;
  names.mailbox = "Local\\" + upper + "_E9189243-82D2-4458-94A8-5946F54CAABD";
  names.event = "Global\\" + upper + "_A6641294-C7A6-4336-B13F-C82AC3C7648D";
  names.instance = "Global\\" + upper + "_593AFE6B-FD11-4bd6-9D75-DEFE14291CDB";
  return names;
}

CmdChannelNames CmdChannelNames::ForThisProgram() {
  return ForProgram(platform::sys::ProgramPath().stem().string());
}

std::string CutCommandText(std::string_view text) {
  std::size_t pos = 0;
  for (std::size_t chars = 0; chars < kCmdMaxTextChars && pos < text.size(); ++chars) platform::DecodeUtf8(text, pos);
  // The second limit matters for wide characters: 2047 characters of three bytes are 6141 bytes,
  // and the cut to 4098 leaves 1366 of them.
  return std::string(platform::Utf8Prefix(text.substr(0, pos), kCmdMaxTextBytes));
}

CCmdBase::CCmdBase(CmdChannelNames names)
    : m_names(std::move(names)), m_ownPid(platform::sys::CurrentProcessId()) {
  auto recordLock = platform::sys::NamedMutex::Open(m_names.recordLock);
  auto senderLock = platform::sys::NamedMutex::Open(m_names.senderLock);
  // The locks are stored as a pair or not at all, so a zero m_lockError means that both exist.
  if (recordLock && senderLock) {
    m_recordLock.emplace(std::move(*recordLock));
    m_senderLock.emplace(std::move(*senderLock));
  } else {
    const Error& error = recordLock ? senderLock.error() : recordLock.error();
    m_lockError = static_cast<DWORD>(error.code);
    Log(kLogError, "主程序  ：命令通道锁打开失败 %s", error.text.c_str());
  }
}

CCmdBase::~CCmdBase() { StopReceiver(); }

void CCmdBase::OnCommand(const std::string&) {}

DWORD CCmdBase::OpenMailbox() { return m_mailbox.Open(m_names.mailbox); }

DWORD CCmdBase::Listen() {
  if (const DWORD error = OpenMailbox()) return error;
  return StartReceiver();
}

DWORD CCmdBase::StartReceiver() {
  if (m_lockError != 0) return m_lockError;
  if (!m_event) {
    auto event = platform::sys::NamedEvent::Open(m_names.event);
    if (!event) {
      // This also unmaps the mailbox, so a new attempt has to begin with OpenMailbox or Listen.
      StopReceiver();
      return static_cast<DWORD>(event.error().code);
    }
    m_event.emplace(std::move(*event));
  }
  if (m_receiver.joinable()) return ERROR_SUCCESS;
  // An earlier StopReceiver leaves the flag set, and the new thread would end at once if it were
  // not cleared first.
  m_stop = false;
  m_receiver = platform::StartThread("cmd-receiver", [this](std::stop_token) { ReceiverLoop(); });
  return ERROR_SUCCESS;
}

// The flag is set before the wake-up so that the woken thread sees it. The join comes before the
// event and the mailbox are closed, because the thread uses both.
void CCmdBase::StopReceiver() {
  m_stop = true;
  if (m_event) m_event->WakeWaiters();
  if (m_receiver.joinable()) m_receiver.join();
  m_event.reset();
  m_mailbox.Close();
}

DWORD CCmdBase::ReadMailbox(CmdMailboxRecord& out) {
  if (!m_recordLock) return 0;
  platform::sys::NamedMutexLock lock(*m_recordLock);
  const DWORD copied = m_mailbox.Read(out);
  if (copied == 0 || out.state != kCmdStateWaiting || !m_consume) return copied;
  if (static_cast<DWORD>(out.sender) == m_ownPid) LogInfo("主程序  ：丢弃本进程写入的命令");
  // Copying and clearing share one hold of the record lock, so a record that a sender writes in
  // between cannot be wiped unread.
  m_mailbox.Clear();
  return copied;
}

void CCmdBase::ReceiverLoop() {
  // The mailbox is looked at once before the first wait: a command written before this
  // receiver ran may have lost its wake-up together with the event of a sender that is gone.
  bool look = true;
  while (!m_stop) {
    if (!look) {
      const platform::sys::EventWait woke = m_event->Wait(INFINITE, &m_stop);
      if (m_stop) return;
      if (woke != platform::sys::EventWait::Signalled) continue;
    }
    look = false;
    CmdMailboxRecord record;
    if (ReadMailbox(record) == 0 || record.state != kCmdStateWaiting || static_cast<DWORD>(record.sender) == m_ownPid)
      continue;
    // strnlen stops at the end of the field, so a text without a NUL is not read past the record.
    OnCommand(ValidUtf8(std::string_view(record.text, strnlen(record.text, sizeof record.text))));
  }
}

// Joins the thread while the queue and its lock still exist. The base destructor calls
// StopReceiver again and then finds no thread to join.
CCmdAAAA::~CCmdAAAA() { StopReceiver(); }

void CCmdAAAA::OnCommand(const std::string& text) {
  if (text.empty()) return;
  std::lock_guard guard(m_queueLock);
  m_queue.push_back(text);
}

std::string CCmdAAAA::PopCommand() {
  std::lock_guard guard(m_queueLock);
  if (m_queue.empty()) return {};
  std::string text = std::move(m_queue.front());
  m_queue.pop_front();
  return text;
}

DWORD CCmdSend::Send(const std::string& text) {
  if (m_lockError != 0) return m_lockError;
  const std::string command = CutCommandText(text);
  // Held through the wait and the write, so no other sender can fill the mailbox once this one has
  // found it free.
  platform::sys::NamedMutexLock sending(*m_senderLock);

  // A set m_event also means that the mailbox is mapped, since a failure to open the event closes
  // the mailbox again.
  if (!m_event) {
    if (const DWORD error = OpenMailbox()) return error;
    auto event = platform::sys::NamedEvent::Open(m_names.event);
    if (!event) {
      m_mailbox.Close();
      return static_cast<DWORD>(event.error().code);
    }
    m_event.emplace(std::move(*event));
  }

  if (m_consume) {
    for (int reading = 1;; ++reading) {
      const std::optional<std::int32_t> state = m_mailbox.PeekState();
      if (!state || *state != kCmdStateWaiting) break;
      // Fifty rounds of 100 ms make 5 s; the 51st look that still finds a waiting command gives
      // up.
      if (reading > kSendWaitRounds) return WAIT_TIMEOUT;
      m_event->Set();  // the receiver may have missed the first wake-up
      if (m_stop) break;
      Sleep(kSendWaitStepMs);
    }
  }

  // Taken only after the wait, because the receiver needs this lock to empty the mailbox.
  platform::sys::NamedMutexLock recordLock(*m_recordLock);
  CmdMailboxRecord record;
  m_mailbox.Read(record);
  record.state = kCmdStateWaiting;
  record.sender = static_cast<std::int32_t>(m_ownPid);
  // The command has at most 4098 bytes and the field 4100, so the zeros left behind it end the
  // text.
  std::memset(record.text, 0, sizeof record.text);
  std::memcpy(record.text, command.data(), command.size());
  const DWORD written = m_mailbox.Write(record);
  if (written != 0) m_event->Set();
  return written;
}
