// CStatic: a window of the system class "Static": a text label aligned left, centred or
// right (SS_LEFT, SS_CENTER, SS_RIGHT; SS_LEFTNOWORDWRAP and SS_SIMPLE keep one line;
// SS_CENTERIMAGE centres one line vertically), an icon (SS_ICON: the text "#<number>" of a
// template names the icon resource, STM_SETICON changes it; the label takes the icon's size),
// or an owner-drawn one (SS_OWNERDRAW) that
// asks its parent with WM_DRAWITEM (ODT_STATIC) and is handed back to DrawItem when the
// parent does not draw it. Before painting it asks its parent for colours
// (WM_CTLCOLORSTATIC). A label lets the mouse through to what lies under it unless it has
// SS_NOTIFY; then clicks reach its parent as WM_COMMAND (STN_CLICKED, STN_DBLCLK).
// Thread: the UI thread only.
#pragma once

#include "platform/ui/window/Wnd.h"

constexpr DWORD SS_LEFT = 0x00000000;
constexpr DWORD SS_CENTER = 0x00000001;
constexpr DWORD SS_RIGHT = 0x00000002;
constexpr DWORD SS_ICON = 0x00000003;
constexpr DWORD SS_SIMPLE = 0x0000000B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0000000C;
constexpr DWORD SS_OWNERDRAW = 0x0000000D;
constexpr DWORD SS_TYPEMASK = 0x0000001F;
constexpr DWORD SS_NOPREFIX = 0x00000080;
constexpr DWORD SS_NOTIFY = 0x00000100;
constexpr DWORD SS_CENTERIMAGE = 0x00000200;
constexpr DWORD SS_ENDELLIPSIS = 0x00004000;

constexpr UINT STM_SETICON = 0x0170;  // wParam: the HICON; gives the one before
constexpr UINT STM_GETICON = 0x0171;

constexpr UINT STN_CLICKED = 0;
constexpr UINT STN_DBLCLK = 1;
constexpr UINT STN_ENABLE = 2;
constexpr UINT STN_DISABLE = 3;

class CStatic : public CWnd {
 public:
  // A child window of the class "Static".
  virtual BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

  // SS_ICON labels: the icon shown (the caller keeps it alive), and the one shown.
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;

  // Draws an owner-drawn label; the default draws nothing.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
