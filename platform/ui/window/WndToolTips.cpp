// CWnd::EnableToolTips: one tip control per window, fed from the window's OnToolHitTest.
#include <map>
#include <memory>

#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/impl/WndToolTips.h"

namespace {

struct WindowTip {
  std::unique_ptr<CToolTipCtrl> tip;
  INT_PTR currentId = -1;
};

// Windows with tips enabled, by handle. Entries of windows that are gone are dropped as
// they are met.
std::map<HWND, WindowTip>& Tips() {
  static std::map<HWND, WindowTip> tips;
  return tips;
}

void DropDeadEntries() {
  auto& tips = Tips();
  for (auto it = tips.begin(); it != tips.end();) {
    it = IsWindow(it->first) ? std::next(it) : tips.erase(it);
  }
}

}  // namespace

BOOL CWnd::EnableToolTips(BOOL enable) {
  DropDeadEntries();
  const HWND hwnd = GetSafeHwnd();
  if (!hwnd) return FALSE;
  auto& tips = Tips();
  if (!enable) {
    tips.erase(hwnd);
    return TRUE;
  }
  tips.try_emplace(hwnd);
  return TRUE;
}

INT_PTR CWnd::OnToolHitTest(CPoint, TOOLINFO*) const { return -1; }

namespace platform::ui::detail {

void FilterToolTipMessage(CWnd* window, const MSG* msg) {
  if (!window || !msg || msg->hwnd != window->GetSafeHwnd()) return;
  auto found = Tips().find(msg->hwnd);
  if (found == Tips().end()) return;
  WindowTip& entry = found->second;
  const bool mouse = msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN ||
                     msg->message == WM_RBUTTONDOWN || msg->message == WM_MBUTTONDOWN;
  if (!mouse) return;
  if (!entry.tip) {
    entry.tip = std::make_unique<CToolTipCtrl>();
    if (!entry.tip->Create(window)) {
      entry.tip.reset();
      return;
    }
  }
  if (msg->message == WM_MOUSEMOVE) {
    TOOLINFO info;
    const INT_PTR id = window->OnToolHitTest(CPoint(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)), &info);
    if (id != entry.currentId) {
      if (entry.currentId != -1) entry.tip->DelTool(window, static_cast<UINT_PTR>(entry.currentId));
      entry.currentId = id;
      if (id != -1) {
        entry.tip->AddTool(window, info.lpszText ? info.lpszText : LPSTR_TEXTCALLBACK, &info.rect,
                           static_cast<UINT_PTR>(id));
      }
    }
  }
  entry.tip->RelayEvent(msg);
}

}  // namespace platform::ui::detail
