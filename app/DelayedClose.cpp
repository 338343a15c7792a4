#include "app/DelayedClose.h"

#include "app/VelmarWeiKeApp.h"
#include "platform/base/Tick.h"
#include "platform/ui/window/Wnd.h"

namespace {

constexpr DWORD kCheckEveryMs = 100;

}  // namespace

DWORD DelayedCloseThread(void* param) {
  if (!param) return 0;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kOverlayCloseDelayMs) Sleep(kCheckEveryMs);
  if (CVelmarWeiKeApp* app = GetVelmarWeiKeApp()) ::PostMessage(app->GetModeSwitchOverlay(), WM_CLOSE, 0, 0);
  return 0;
}
