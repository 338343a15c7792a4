#include "platform/ui/impl/MessageQueue.h"

#include <utility>

#include "platform/base/Tick.h"

namespace platform::ui::detail {

void SendWaiter::Finish(LRESULT value) {
  {
    std::lock_guard guard(lock);
    result = value;
    finished = true;
  }
  done.notify_all();
}

MessageQueue& MessageQueue::Instance() {
  static MessageQueue queue;
  return queue;
}

void MessageQueue::SetWake(std::function<void()> wake) {
  bool wakeNow = false;
  {
    std::lock_guard guard(m_lock);
    m_wake = std::move(wake);
    // Messages posted before the UI existed still have to run.
    wakeNow = !m_incoming.empty() && m_wake;
    m_wakePending = wakeNow;
  }
  if (wakeNow) m_wake();
}

bool MessageQueue::Post(const QueuedMessage& message) {
  bool wakeNow = false;
  {
    std::lock_guard guard(m_lock);
    if (m_closed) return false;
    m_incoming.push_back(message);
    // A message that stands for an earlier event keeps that event's time.
    if (m_incoming.back().msg.time == 0) m_incoming.back().msg.time = GetTickCount();
    if (!m_wakePending && m_wake) {
      m_wakePending = true;
      wakeNow = true;
    }
  }
  // Outside the lock: the wake posts a toolkit event, which takes locks of its own.
  if (wakeNow) m_wake();
  return true;
}

void MessageQueue::Drain(const std::function<void(QueuedMessage&)>& handler) {
  std::vector<QueuedMessage> batch;
  if (!m_spare.empty()) {
    batch = std::move(m_spare.back());
    m_spare.pop_back();
  }
  {
    std::lock_guard guard(m_lock);
    batch.swap(m_incoming);
    m_wakePending = false;
  }
  for (QueuedMessage& message : batch) handler(message);
  batch.clear();
  m_spare.push_back(std::move(batch));
}

bool MessageQueue::IsEmpty() const {
  std::lock_guard guard(m_lock);
  return m_incoming.empty();
}

bool MessageQueue::FindPosted(const std::function<bool(const MSG&)>& match, bool remove, MSG* out) {
  std::lock_guard guard(m_lock);
  for (auto it = m_incoming.begin(); it != m_incoming.end(); ++it) {
    if (it->waiter || !match(it->msg)) continue;
    *out = it->msg;
    if (remove) m_incoming.erase(it);
    return true;
  }
  return false;
}

std::vector<QueuedMessage> MessageQueue::TakeSends() {
  std::vector<QueuedMessage> sends;
  std::lock_guard guard(m_lock);
  for (auto it = m_incoming.begin(); it != m_incoming.end();) {
    if (it->waiter) {
      sends.push_back(*it);
      it = m_incoming.erase(it);
    } else {
      ++it;
    }
  }
  return sends;
}

void MessageQueue::Shutdown() {
  std::vector<QueuedMessage> left;
  {
    std::lock_guard guard(m_lock);
    m_closed = true;
    left.swap(m_incoming);
    m_wake = nullptr;
  }
  for (QueuedMessage& message : left) {
    if (message.waiter) message.waiter->Finish(0);
  }
}

}  // namespace platform::ui::detail
