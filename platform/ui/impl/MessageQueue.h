// The posted-message queue of the UI thread: messages posted from any thread are kept in
// order and run on the UI thread. Only platform/ui includes this header.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/ui/window/WinMessages.h"

namespace platform::ui::detail {

// A thread that sends (not posts) to the UI thread waits on one of these.
struct SendWaiter {
  std::mutex lock;
  std::condition_variable done;
  // Guarded by lock:
  bool finished = false;
  LRESULT result = 0;

  void Finish(LRESULT value);
};

struct QueuedMessage {
  MSG msg;
  SendWaiter* waiter = nullptr;  // set for a cross-thread send; not owned
};

// Thread: Post and Shutdown from any thread; Drain on the UI thread only.
class MessageQueue {
 public:
  static MessageQueue& Instance();

  // The wake call runs once each time the queue turns non-empty; it must only schedule a
  // Drain on the UI thread (one event for a whole batch, not one per message).
  void SetWake(std::function<void()> wake);

  // False once the queue has been shut down.
  bool Post(const QueuedMessage& message);

  // Runs the handler for every message queued before the call, in posting order; messages
  // posted meanwhile wait for the next wake. Re-entrant: a handler may run a nested loop.
  void Drain(const std::function<void(QueuedMessage&)>& handler);

  bool IsEmpty() const;

  // Among the messages posted and not yet drained, the first that `match` accepts (sends from
  // other threads are not offered); with `remove` it leaves the queue. The rest keep their order.
  bool FindPosted(const std::function<bool(const MSG&)>& match, bool remove, MSG* out);
  // Takes the waiting sends from other threads out of the queue, in order.
  std::vector<QueuedMessage> TakeSends();

  // Refuses further posts and finishes every waiting sender with 0.
  void Shutdown();

 private:
  MessageQueue() = default;

  mutable std::mutex m_lock;
  // Guarded by m_lock:
  std::vector<QueuedMessage> m_incoming;
  bool m_wakePending = false;
  bool m_closed = false;
  std::function<void()> m_wake;

  // UI thread only: emptied batches kept for reuse, so that steady posting allocates nothing.
  std::vector<std::vector<QueuedMessage>> m_spare;
};

}  // namespace platform::ui::detail
