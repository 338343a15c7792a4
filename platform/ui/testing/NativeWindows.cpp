#include "platform/ui/testing/NativeWindows.h"

#include "platform/ui/impl/Compositor.h"
#include "platform/ui/impl/NativeShape.h"
#include "platform/ui/impl/ScreenCover.h"

namespace platform::ui::testing {

std::uint32_t NativeWindow(HWND hwnd) { return detail::NativeWindowOf(detail::StateOf(hwnd)); }

std::uint32_t InputStandIn(HWND hwnd) { return detail::InputStandInOf(detail::StateOf(hwnd)); }

std::size_t HeldPaintCount() { return detail::HeldPaintCount(); }

bool CompositorActive() { return detail::Compositor::Instance().Active(); }

std::vector<std::string> NetWmState(HWND hwnd) { return detail::NetWmStateNames(NativeWindow(hwnd)); }

}  // namespace platform::ui::testing
