// Runs a console program with its output and errors in one pipe and reads them on a thread of
// its own ("redirector"): every chunk (at most 255 bytes, as the pipe held it, not split into
// lines) goes to the line callback and, when an owner window is set, is posted to it.
//
// Thread: the owner opens and closes it on its own thread; the callbacks and OnOutput run on
// the reader thread. Close may run on either, under one lock; it never ends a thread by force
// and never ends the child.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/WinTypes.h"

namespace platform::sys {
class ChildProcess;
}

class CRedirector {
 public:
  using LineCallback = std::function<void(const std::string& chunk)>;
  // Called once when the reader ends: childEnded is true when the child closed its output (it
  // ended), false when Close stopped the reader or a read failed.
  using EndCallback = std::function<void(bool childEnded)>;

  CRedirector() = default;
  CRedirector(const CRedirector&) = delete;
  CRedirector& operator=(const CRedirector&) = delete;
  virtual ~CRedirector();

  // Starts the child and the reader; TRUE when both run. A failure goes to OnError as
  // "Redirect console error: %x" with the Windows code (2: no such program). parentDeathSignal
  // not 0: the child gets it when the calling thread ends.
  BOOL Open(const std::vector<std::string>& argv, int parentDeathSignal = 0);
  // Stops the reader (it posts its end text) and lets go of the pipes; the child runs on.
  virtual void Close();
  // TRUE while the reader thread reads.
  BOOL IsReading() const { return m_reading.load() ? TRUE : FALSE; }

  // The child of the last Open, while this object still holds it: a signal (true when sent),
  // waiting (WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_FAILED without child) and ending it.
  bool SignalChild(int signal);
  DWORD WaitChild(DWORD timeoutMs);
  bool KillChild();
  // The child's exit code once WaitChild saw it end.
  std::optional<int> ChildExitCode();
  DWORD ChildPid();
  // Writes to the child's input (blocks while its pipe is full); false once the child stopped
  // reading or there is none. Thread: any, one writer at a time.
  bool WriteChildInput(std::string_view data);
  // Ends the child's input: it reads the end of it.
  void CloseChildInput();

  // Set before Open.
  LineCallback m_lineCallback;
  EndCallback m_endCallback;
  DWORD m_pollInterval = 100;
  HWND m_ownerWnd = nullptr;
  UINT m_messageId = 0;

 protected:
  // Hands one chunk on: line callback, then a copy posted to the owner window.
  virtual void OnOutput(const std::string& text);
  // Error texts go nowhere here.
  virtual void OnError(const std::string&) {}

 private:
  void ReadUntilEnd(std::shared_ptr<platform::sys::ChildProcess> child, unsigned run);
  // A chunk ending inside a UTF-8 sequence keeps the cut bytes for the next chunk.
  void HandOn(std::string& chunk, std::string& carry);

  std::atomic<bool> m_reading{false};
  std::mutex m_lock;
  // Guarded by m_lock:
  std::shared_ptr<platform::sys::ChildProcess> m_child;
  std::jthread m_reader;
  unsigned m_run = 0;  // tells the reader of an earlier run from the current one
};
