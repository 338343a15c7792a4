// The command channel between instances of one program: a second process hands its command
// text to the running one, which receives it on a thread of its own and queues it for its
// application thread. The main program and VelmarDog both speak it, each under its own
// names, so a program only ever talks to instances of itself.
//
// One command waits at a time in the mailbox (CmdMailbox.h); a named auto-reset event wakes
// the receiver. Across all processes of both programs, the sender lock lets one sender write at
// a time and the record lock guards the record. Every object is reachable by this user only.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/ipc/CmdMailbox.h"
#include "platform/base/WinTypes.h"
#include "platform/sys/NamedEvent.h"
#include "platform/sys/NamedMutex.h"

// The names of a program's channel objects.
struct CmdChannelNames {
  std::string mailbox;   // "Local\<PROGRAM>_E9189243-82D2-4458-94A8-5946F54CAABD"
  std::string event;     // "Global\<PROGRAM>_A6641294-C7A6-4336-B13F-C82AC3C7648D"
  std::string instance;  // "Global\<PROGRAM>_593AFE6B-FD11-4bd6-9D75-DEFE14291CDB"
  // Shared by both programs.
  std::string recordLock = "Global\\LOCK_PROC1229A57E5-2AF9-42aee-ADB-26AF0905ED91";
  std::string senderLock = "Global\\LOCK_PROC2229A57E5-2AF9-42aee-ADB-26AF0905ED91";

  // The names of the program called `programName` ("VelmarWeiKe", "VelmarDog"; any case).
  static CmdChannelNames ForProgram(std::string_view programName);
  // The names of the running executable.
  static CmdChannelNames ForThisProgram();
};

// What the receiver and the sender have in common. Thread: Listen, StartReceiver and
// StopReceiver on the owner's thread; OnCommand runs on the receiver thread ("cmd-receiver").
class CCmdBase {
 public:
  explicit CCmdBase(CmdChannelNames names = CmdChannelNames::ForThisProgram());
  // Stops the receiver. A subclass that overrides OnCommand stops it in its own destructor,
  // before its members go.
  virtual ~CCmdBase();
  CCmdBase(const CCmdBase&) = delete;
  CCmdBase& operator=(const CCmdBase&) = delete;

  // Maps the mailbox; a command written from now on waits there until the receiver runs.
  // 0 or an error code.
  DWORD OpenMailbox();
  // OpenMailbox, then StartReceiver. 0 or an error code.
  DWORD Listen();
  // Opens the event and starts the receiver once; on failure everything is stopped again.
  DWORD StartReceiver();
  // Ends the receiver (waiting for it), closes the event and unmaps the mailbox.
  void StopReceiver();

  // Under the record lock: copies the record and, when a command waits, takes it out of the
  // mailbox. The bytes copied. A command of this very process is taken out too but never
  // acted on: left in place, it would keep every other sender out for good.
  DWORD ReadMailbox(CmdMailboxRecord& out);

  const CmdChannelNames& Names() const { return m_names; }
  CmdMailbox& Mailbox() { return m_mailbox; }

 protected:
  // A received text (UTF-8). The default does nothing.
  virtual void OnCommand(const std::string& text);

  const CmdChannelNames m_names;
  const BOOL m_consume = TRUE;
  const DWORD m_ownPid;
  CmdMailbox m_mailbox;
  std::optional<platform::sys::NamedMutex> m_recordLock;
  std::optional<platform::sys::NamedMutex> m_senderLock;
  DWORD m_lockError = 0;  // why the locks could not be opened; the channel is unusable then
  std::atomic<bool> m_stop{false};
  std::optional<platform::sys::NamedEvent> m_event;

 private:
  void ReceiverLoop();

  std::jthread m_receiver;
};

// The receiving side: received texts wait in a queue for the application thread.
// Thread: OnCommand on the receiver thread, PopCommand on any thread.
class CCmdAAAA : public CCmdBase {
 public:
  using CCmdBase::CCmdBase;
  ~CCmdAAAA() override;

  // The oldest queued text; empty when the queue is empty.
  std::string PopCommand();

 protected:
  // Queues the text. Empty texts are dropped: the application thread stops draining at the
  // first empty text, so one would hold up every command behind it.
  void OnCommand(const std::string& text) override;

 private:
  std::mutex m_queueLock;
  // Guarded by m_queueLock:
  std::deque<std::string> m_queue;
};

// The sending side, made on the stack to send one text. Thread: the caller's.
class CCmdSend : public CCmdBase {
 public:
  using CCmdBase::CCmdBase;

  // kCmdMailboxSize when the command was written, WAIT_TIMEOUT when the previous command was
  // not taken within about 5 s, or the error code when the mailbox or the event cannot be
  // opened. Texts longer than kCmdMaxTextChars characters (or kCmdMaxTextBytes bytes) are cut
  // at a character boundary.
  DWORD Send(const std::string& text);
};

// The first kCmdMaxTextChars characters of the text, and no more than kCmdMaxTextBytes bytes,
// never ending inside a character.
std::string CutCommandText(std::string_view text);
