#include "app/AppMessagePump.h"

#include "platform/ui/window/PeekMessage.h"
#include "platform/ui/window/Wnd.h"

bool CAppMessagePump::Peek(HWND window, PumpMessage& next) {
  MSG msg{};
  if (!PeekMessage(&msg, window, 0, 0, PM_NOREMOVE)) return false;
  next = PumpMessage{msg.hwnd, msg.message, msg.wParam, msg.lParam};
  return true;
}

void CAppMessagePump::Remove(HWND window) { PeekMessage(nullptr, window, 0, 0, PM_REMOVE); }

void CAppMessagePump::Dispatch(const PumpMessage& message) {
  MSG msg{};
  msg.hwnd = message.window;
  msg.message = message.message;
  msg.wParam = message.wParam;
  msg.lParam = message.lParam;
  DispatchMessage(&msg);
}
