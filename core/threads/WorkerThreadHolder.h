// One or two stoppable workers of a list window or page, with the data the owner hands them.
// The owner starts the threads into m_thread / m_thread2; the workers read the shared
// members inside m_gate's read side and end when m_stop is set or their stop token asks.
//
// Thread: Stop and the destructor on the owner's thread. Stop never kills a thread: a
// worker that has not ended 100 ms after being told to stop is let go to end on its own, so
// such a worker must only look at its stop token, never at this object, once told to stop.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "core/threads/ReaderWriterGate.h"
#include "core/threads/ThreadHandle.h"
#include "platform/base/WinTypes.h"

class WorkerThreadHolder {
 public:
  WorkerThreadHolder() = default;
  ~WorkerThreadHolder();
  WorkerThreadHolder(const WorkerThreadHolder&) = delete;
  WorkerThreadHolder& operator=(const WorkerThreadHolder&) = delete;

  // Sets m_stop (as a writer of m_gate), asks both threads to stop, gives the first 100 ms to
  // end and lets go of both handles.
  void Stop();

  std::filesystem::path m_path;
  DWORD m_value = 0;
  ThreadHandle m_thread;
  std::string m_text;
  ReaderWriterGate m_gate;
  std::atomic<BOOL> m_stop{FALSE};
  ThreadHandle m_thread2;
  DWORD m_value2 = 0;
};
