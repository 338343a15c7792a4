#include "core/threads/WorkerThreadHolder.h"

#include "core/Log.h"

namespace {

constexpr DWORD kStopWaitMs = 100;

// Joins a thread that has ended and lets one that still runs go; the handle is closed.
void LetGo(ThreadHandle& thread) {
  if (thread.WaitFor(0)) thread.Join();
  else thread.Detach();
  thread.Close();
}

}  // namespace

WorkerThreadHolder::~WorkerThreadHolder() { Stop(); }

void WorkerThreadHolder::Stop() {
  m_gate.EnterWrite();
  m_stop = TRUE;
  m_gate.LeaveWrite();
  if (m_thread.IsValid()) {
    m_thread.RequestStop();
    if (!m_thread.WaitFor(kStopWaitMs)) {
      LogInfo("主程序  ：工作线程 %u ms 内未停止，任其自行结束", kStopWaitMs);
    }
    LetGo(m_thread);
  }
  // The second thread is not waited for, only told to stop.
  if (m_thread2.IsValid()) {
    m_thread2.RequestStop();
    LetGo(m_thread2);
  }
}
