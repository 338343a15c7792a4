// Guards a shared list: any number of readers at once, or one writer. A writer that has
// entered keeps new readers out and waits for those already inside. Both sides may be
// entered again on a thread that is inside already (the locks are recursive), except that
// a reader must not ask to write.
//
// Thread: any; each side is left on the thread that entered it.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/base/WinTypes.h"

class ReaderWriterGate {
 public:
  ReaderWriterGate() = default;
  ReaderWriterGate(const ReaderWriterGate&) = delete;
  ReaderWriterGate& operator=(const ReaderWriterGate&) = delete;

  void EnterRead();
  // A leave without a matching enter changes nothing.
  void LeaveRead();
  void EnterWrite();
  void LeaveWrite();

 private:
  // Lock order: m_writerLock, then m_countLock.
  std::recursive_mutex m_writerLock;
  std::mutex m_countLock;
  std::condition_variable m_noReaders;
  // Guarded by m_countLock:
  LONG m_readers = 0;
};

// Holds the reader side of a gate for a scope.
class GateReadScope {
 public:
  explicit GateReadScope(ReaderWriterGate& gate) : m_gate(gate) { m_gate.EnterRead(); }
  ~GateReadScope() { m_gate.LeaveRead(); }
  GateReadScope(const GateReadScope&) = delete;
  GateReadScope& operator=(const GateReadScope&) = delete;

 private:
  ReaderWriterGate& m_gate;
};

// Holds the writer side of a gate for a scope, or until Release.
class GateWriteScope {
 public:
  explicit GateWriteScope(ReaderWriterGate& gate) : m_gate(&gate) { m_gate->EnterWrite(); }
  ~GateWriteScope() { Release(); }
  GateWriteScope(const GateWriteScope&) = delete;
  GateWriteScope& operator=(const GateWriteScope&) = delete;
  void Release() {
    if (m_gate) m_gate->LeaveWrite();
    m_gate = nullptr;
  }

 private:
  ReaderWriterGate* m_gate;
};
