#include "core/threads/ReaderWriterGate.h"

void ReaderWriterGate::EnterRead() {
  std::lock_guard writer(m_writerLock);
  std::lock_guard count(m_countLock);
  ++m_readers;
}

void ReaderWriterGate::LeaveRead() {
  std::lock_guard count(m_countLock);
  if (m_readers > 0 && --m_readers == 0) m_noReaders.notify_all();
}

void ReaderWriterGate::EnterWrite() {
  m_writerLock.lock();
  std::unique_lock count(m_countLock);
  m_noReaders.wait(count, [this] { return m_readers == 0; });
}

void ReaderWriterGate::LeaveWrite() { m_writerLock.unlock(); }
