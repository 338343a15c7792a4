// Re-parenting: a window moves into another parent and stays the same window. The handle is
// what the mouse capture, the timers and a video surface are kept by, so all of them go
// along without being told.
#include <QWidget>

#include "platform/ui/window/Wnd.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndState.h"
#include "platform/ui/impl/WndWidget.h"

using platform::ui::detail::StateOf;
using platform::ui::detail::WndState;

namespace {

// The window itself or one of its descendants: a parent it cannot move into.
bool IsSelfOrDescendant(HWND window, HWND candidate) {
  for (WndState* state = StateOf(candidate); state; state = state->IsChild() ? StateOf(state->parent) : nullptr) {
    if (state->hwnd == window) return true;
  }
  return false;
}

}  // namespace

CWnd* CWnd::SetParent(CWnd* newParent) {
  WndState* state = StateOf(this);
  if (!state) return nullptr;
  WndState* parentState = newParent ? StateOf(newParent) : nullptr;
  if (newParent && (!parentState || IsSelfOrDescendant(m_hWnd, newParent->m_hWnd))) return nullptr;
  CWnd* previous = FromHandle(state->IsChild() ? state->parent : state->owner);
  if (state->IsChild()) {
    if (!parentState) return nullptr;
    if (state->parent == newParent->m_hWnd) return previous;
    state->parent = newParent->m_hWnd;
    if (state->widget) {
      // The toolkit hides a widget that changes parent; it shows again as it was.
      state->widget->setParent(parentState->widget);
      platform::ui::detail::ApplyGeometryToWidget(state);
      if (state->style & WS_VISIBLE) state->widget->show();
    }
  } else {
    state->owner = newParent ? newParent->m_hWnd : nullptr;
  }
  if (previous && previous->m_hWnd) previous->Invalidate(TRUE);
  return previous;
}

HWND SetParent(HWND hwnd, HWND newParent) {
  CWnd* window = CWnd::FromHandle(hwnd);
  if (!window) return nullptr;
  CWnd* previous = window->SetParent(CWnd::FromHandle(newParent));
  return previous ? previous->m_hWnd : nullptr;
}
