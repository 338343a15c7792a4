#include "core/WorkerThreadHolder.h"

#include "core/Log.h"

namespace {

constexpr DWORD kStopWaitMs = 100;

// Reclaims a thread that has ended; one that still runs is let go with its stop requested.
void LetGo(ThreadHandle& thread, DWORD waitMs) {
  if (!thread.IsValid()) return;
  thread.RequestStop();
  if (thread.WaitFor(waitMs)) {
    thread.Join();
  } else {
    LogInfo("主程序  ：工作线程 %u ms 内未停止，已放手让其自行结束", waitMs);
    thread.Detach();
  }
  thread.Close();
}

}  // namespace

WorkerThreadHolder::~WorkerThreadHolder() { Stop(); }

void WorkerThreadHolder::Stop() {
  m_gate.EnterWrite();
  m_stop = TRUE;
  m_gate.LeaveWrite();
  LetGo(m_thread, kStopWaitMs);
  LetGo(m_thread2, 0);
}
