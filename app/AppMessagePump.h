// The UI thread's message queue offered to waits that must keep a window alive while a worker
// ends (WaitThreadPumping, the lists' worker shutdown). Thread: the UI thread only.
#pragma once

#include "core/threads/MessagePump.h"

class CAppMessagePump : public MessagePump {
 public:
  bool Peek(HWND window, PumpMessage& next) override;
  void Remove(HWND window) override;
  void Dispatch(const PumpMessage& message) override;
};
