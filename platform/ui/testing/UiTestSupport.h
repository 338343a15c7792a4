// Test support for code over the UI layer: the runtime on the offscreen platform, running
// the loop, synthetic input as real toolkit events (routed as the window system would), and
// pictures of windows saved as PNG. Thread: the UI thread (the one that calls
// EnsureUiRuntime).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/gdi/GdiTypes.h"
#include "platform/ui/window/Handles.h"

namespace platform::ui::testing {

// Starts the UI runtime once per process, on the offscreen platform unless QT_QPA_PLATFORM
// names another.
void EnsureUiRuntime();

// Runs posted messages, timers, repaints and deferred deletions until nothing is left.
void ProcessMessages();
// Runs the loop until done() holds or the time is up; true when done.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 3000);
void RunFor(int milliseconds);

// Windows and widgets alive now (deferred deletions run first).
std::size_t LiveWindowCount();
std::size_t LiveWidgetCount();

// ---- pictures ----
// A window's own surface after its pending painting, as drawn (children not included).
bool SaveSurface(HWND hwnd, const std::filesystem::path& png);
// A top-level window as it shows, children included.
bool SaveWindow(HWND hwnd, const std::filesystem::path& png);
// The same with pop-ups (a dropped list) drawn over it where they show.
bool SaveWindow(HWND hwnd, std::initializer_list<HWND> popups, const std::filesystem::path& png);
bool SaveBitmap(HBITMAP bitmap, const std::filesystem::path& png);
// What SaveWindow writes, as pixels a test can check (empty for a window that is not there).
struct ShownPicture {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // row by row
  // How many different colours it has: a window left unpainted or painted flat has one.
  std::size_t Colours() const;
  COLORREF At(int x, int y) const;  // CLR_INVALID outside
  bool operator==(const ShownPicture&) const = default;
};
ShownPicture GrabShown(HWND hwnd);
// A pixel of the surface in window coordinates (CLR_INVALID outside).
COLORREF SurfacePixel(HWND hwnd, int x, int y);
// Alpha of a surface pixel (layered windows).
int SurfaceAlpha(HWND hwnd, int x, int y);
// Where the surface's pixels lie (null without one): whether drawing kept that memory.
const void* SurfaceMemory(HWND hwnd);
// Where the toolkit's store of a top-level window keeps its pixels, and how many bytes; made
// at the window's size if it was not yet (null and 0 without one).
std::pair<const void*, std::size_t> StoreMemory(HWND hwnd);
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y);
int BitmapAlpha(HBITMAP bitmap, int x, int y);
// A pixel of a top-level window as it shows (children included), window coordinates.
COLORREF ShownPixel(HWND hwnd, int x, int y);

// ---- input as toolkit events at screen points ----
enum class Button { Left, Right, Middle };
POINT ScreenPoint(HWND hwnd, int clientX, int clientY);
void MouseMove(POINT screen);
void MouseDown(POINT screen, Button button = Button::Left);
void MouseUp(POINT screen, Button button = Button::Left);
void Click(POINT screen, Button button = Button::Left);
void DoubleClick(POINT screen, Button button = Button::Left);
// A click as the window system reports it (through the toolkit's own input path, which makes
// its own double clicks), where the calls above hand events to the widget directly.
void WindowSystemClick(POINT screen, Button button = Button::Left);
void Wheel(POINT screen, int delta);
// Makes the mouse leave every window (it moves off them).
void MouseAway();
// Keys by virtual-key code to the focus window (Shift, Control and Alt held as given).
void KeyDown(int virtualKey, bool shift = false, bool control = false, bool alt = false);
void KeyUp(int virtualKey, bool shift = false, bool control = false, bool alt = false);
// Characters as a keyboard without an input method types them.
void TypeText(const std::string& utf8);
// Text committed by an input method (Chinese typing).
void CommitText(const std::string& utf8);
// Text an input method is composing (shown, not yet typed); empty ends the composition.
void ComposeText(const std::string& utf8);
// Where the input method would put its candidate window: the rectangle the focus window
// reports for the cursor, in screen coordinates (empty without a focus window).
RECT InputMethodCursorRect();

// ---- popup menus (TrackPopupMenu runs its own loop; tests act from inside it) ----
// Runs `act` once, inside the menu's loop, when the next popup menu (or submenu) has
// appeared, with that menu's handle. The mouse and keys above reach an open popup as they
// would on screen: GetMenuItemRect gives where to click. A null `act` disarms it.
void WhenMenuOpens(std::function<void(HMENU)> act);
// The innermost popup menu on screen, or null.
HMENU OpenMenu();
// Chooses an item of the innermost open popup with the keyboard (highlight, Return), by
// command id or by position; false when no menu is open or it has no such item.
bool ChooseMenuItem(UINT id);
bool ChooseMenuItemAt(UINT position);
// The innermost open popup as it shows, and one of its pixels at a screen point
// (CLR_INVALID outside it or with no menu open).
bool SaveOpenMenu(const std::filesystem::path& png);
COLORREF OpenMenuPixel(POINT screen);

}  // namespace platform::ui::testing
