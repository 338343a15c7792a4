// What a live window holds beside its CWnd object: class values, styles, geometry, its
// surface and update region, shape and layering, and the toolkit widget that shows it.
// Only platform/ui includes this header. Thread: the UI thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/window/Wnd.h"
#include "platform/ui/window/WindowClass.h"
#include "platform/ui/impl/BandedRegion.h"
#include "platform/ui/impl/FinePixels.h"

namespace platform::ui::detail {

class WndWidget;

// What a system control class keeps for each of its windows (the class's extra bytes on
// Windows); the window's state owns it and it goes with the window.
struct ControlData {
  virtual ~ControlData() = default;
};

struct WndState {
  explicit WndState(CWnd* window) : wnd(window) {}

  CWnd* wnd;
  HWND hwnd = nullptr;
  std::string className;
  WNDCLASS cls;  // a copy of the class values taken at creation
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT id = 0;
  LONG_PTR userData = 0;
  WNDPROC subclassProc = nullptr;  // a window procedure put in front of the object's
  std::string text;
  HWND parent = nullptr;  // of a child window
  HWND owner = nullptr;   // of a top-level window
  HFONT font = nullptr;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  HMENU systemMenu = nullptr;  // made by GetSystemMenu; destroyed with the window
  bool created = false;     // WM_CREATE has succeeded
  bool destroying = false;  // DestroyWindow runs
  bool messageOnly = false;  // made with HWND_MESSAGE: never shown, no surface
  bool fixedSizeHints = false;  // the toolkit's least and most size were set to its size
  // Moved and sized by the layer's own loop, which reports WM_MOVING and WM_SIZING, even when
  // a window manager could do it.
  bool ownMoveSizeLoop = false;

  QPointer<WndWidget> widget;
  std::unique_ptr<ControlData> controlData;  // made by the class's window procedure

  // Geometry: the window rectangle relative to the parent's client area (children) or the
  // screen (top-level windows), and the client rectangle in window coordinates.
  QRect rect;
  QRect client;
  QRect restoreRect;          // the rectangle to go back to after maximizing
  bool applyingGeometry = false;  // the layer moves the widget: its events are not news

  // Painting. The surface covers the whole window; the update region is in client
  // coordinates.
  QImage surface;
  FinePixels fine;  // the surface at the device pixels of a whole ratio
  QRegion updateRegion;
  bool eraseNeeded = false;
  bool frameDirty = false;
  bool inWidgetPaint = false;  // the widget's own paint runs WM_PAINT now
  int openDcs = 0;             // window DCs not yet released
  // On a scaled screen, the media engine's latest picture at the device pixels of the client
  // area (the surface holds it at logical ones, for reading back): shown over the surface
  // until anything else draws into the window. `videoAt` is its corner in the top-level
  // window's device pixels.
  QImage videoPicture;
  QPoint videoAt;

  // Shape and layering.
  std::optional<QRegion> windowRegion;  // window coordinates
  bool hasLayeredAttributes = false;
  COLORREF colorKey = 0;
  BYTE alpha = 255;
  DWORD layeredFlags = 0;
  bool perPixelAlpha = false;  // content comes from UpdateLayeredWindow
  BandedRegion visibleMask;    // for layered windows: the pixels that take part

  CWnd* Wnd() const { return wnd; }
  bool IsChild() const { return (style & WS_CHILD) != 0; }
  bool IsLayered() const { return (exStyle & WS_EX_LAYERED) != 0; }
  QRect WindowRectLocal() const { return QRect(QPoint(0, 0), rect.size()); }
};

// The state of a live window, or null.
WndState* StateOf(HWND hwnd);
WndState* StateOf(const CWnd* window);

// The control data of type T of a live window, made on first use; null when the window is gone.
template <typename T>
T* ControlDataOf(HWND hwnd) {
  WndState* state = StateOf(hwnd);
  if (!state) return nullptr;
  if (auto* data = dynamic_cast<T*>(state->controlData.get())) return data;
  state->controlData = std::make_unique<T>();
  return static_cast<T*>(state->controlData.get());
}

}  // namespace platform::ui::detail

// Gives the layer's own code the state behind a window object.
class CWndAccess {
 public:
  static platform::ui::detail::WndState* State(const CWnd* window) { return window ? window->m_state.get() : nullptr; }
  static void SetState(CWnd* window, std::unique_ptr<platform::ui::detail::WndState> state) {
    window->m_state = std::move(state);
  }
  static std::unique_ptr<platform::ui::detail::WndState> TakeState(CWnd* window) { return std::move(window->m_state); }
};
