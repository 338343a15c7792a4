// CWnd: a window with the Win32 behaviour the suite's window classes are written against.
// A window object owns one window between Create and its destruction; messages reach it
// through WindowProc, which hands them to the virtual On... handlers; a handler that is not
// overridden runs the default processing. Thread: the UI thread only, except that any
// thread may call PostMessage (in order) and SendMessage (waits until handled).
#pragma once

#include <memory>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/ui/gdi/GdiTypes.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/window/ScrollInfo.h"

class CDC;
class CFont;
class CMenu;
class CRgn;

namespace platform::ui::detail {
struct WndState;
}

struct TOOLINFO;

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();  // destroys the window when it still exists
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;

  // The object of a live window; null for a handle whose window is gone or never was.
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd) { return FromHandle(hwnd); }
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // Stand-ins for the special insert-after handles of SetWindowPos.
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;
  // The desktop as a window: a parent that makes unowned top-level windows.
  static CWnd* GetDesktopWindow();

  // ---- creation and destruction ----
  // A null class name means the default class. WS_CHILD windows need a parent; other
  // windows are top-level, and a parent given to them is their owner. FALSE when the class
  // is unknown, a child has no parent, or WM_NCCREATE/WM_CREATE refuse.
  virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id, void* param = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                        const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
  BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                int cx, int cy, HWND parent, HMENU idOrMenu, void* param = nullptr);
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  // Runs after the last message of the window; a heap-owned window may delete itself here.
  virtual void PostNcDestroy();

  // ---- messages ----
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Tips for parts of the window: on each mouse move the window's OnToolHitTest names the
  // tool under the pointer (its id, rectangle and text, LPSTR_TEXTCALLBACK to be asked with
  // TTN_NEEDTEXT when the tip shows); -1 means none. The tip goes with the window.
  BOOL EnableToolTips(BOOL enable = TRUE);
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const;
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Cracks the message and calls its handler; FALSE when no handler exists for it.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The class's window procedure, or the system default when the class has none.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The default processing of the message being handled now.
  LRESULT Default();
  static const MSG* GetCurrentMessage();
  // Offers the message to PreTranslateMessage of its window and each parent up to (not
  // including) stop; TRUE when one of them took it.
  static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

  // ---- style, identity and text ----
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
  LONG_PTR GetWindowLongPtr(int index) const;
  LONG_PTR SetWindowLongPtr(int index, LONG_PTR value);
  std::string GetClassName() const;
  void SetWindowText(const char* text);
  void SetWindowText(const std::string& text) { SetWindowText(text.c_str()); }
  std::string GetWindowText() const;
  void GetWindowText(std::string& text) const { text = GetWindowText(); }
  int GetWindowTextLength() const;
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int id);
  CWnd* GetDlgItem(int id) const;
  // ---- child controls by id (dialog items) ----
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SetDlgItemText(int id, const char* text);
  void SetDlgItemText(int id, const std::string& text) { SetDlgItemText(id, text.c_str()); }
  int GetDlgItemText(int id, std::string& text) const;  // the length; empty without the item
  std::string GetDlgItemText(int id) const;
  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE, for check boxes and radio buttons.
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  // Checks checkId and clears every other button with an id from firstId to lastId.
  void CheckRadioButton(int firstId, int lastId, int checkId);
  // The next (or previous) visible, enabled control with WS_TABSTOP after `control`, with
  // wrap-around; null `control` gives the first (or last) one.
  CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
  // The next (or previous) visible, enabled control of the group `control` is in; a group
  // starts at a control with WS_GROUP and runs to the next one.
  CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  HICON SetIcon(HICON icon, BOOL big);
  HICON GetIcon(BOOL big) const;

  // ---- family ----
  CWnd* GetParent() const;  // the parent of a child, the owner of a top-level window
  // Moves a child into another parent (or gives a top-level window another owner), keeping
  // its handle, its place in the new parent's client coordinates, its visibility, the
  // mouse capture and a video surface drawn into it. The previous parent; null when it fails
  // (a child without a new parent, or a parent that is the window or one of its children).
  CWnd* SetParent(CWnd* newParent);
  CWnd* GetOwner() const;
  CWnd* GetTopLevelParent() const;
  BOOL IsChild(const CWnd* window) const;  // a descendant of this window
  CWnd* GetWindow(UINT cmd) const;
  CWnd* GetTopWindow() const;  // the top child
  CWnd* GetNextWindow(UINT cmd = GW_HWNDNEXT) const;

  // ---- state ----
  BOOL IsWindowVisible() const;  // this window and every parent are visible
  BOOL IsWindowEnabled() const;
  BOOL EnableWindow(BOOL enable = TRUE);  // the previous state: TRUE when it was disabled
  BOOL IsZoomed() const;
  BOOL IsIconic() const;

  // ---- geometry: window rectangles in screen coordinates, client rectangles at (0,0) ----
  void GetWindowRect(LPRECT rect) const;
  void GetClientRect(LPRECT rect) const;
  void ClientToScreen(LPPOINT point) const;
  void ClientToScreen(LPRECT rect) const;
  void ScreenToClient(LPPOINT point) const;
  void ScreenToClient(LPRECT rect) const;
  // From this window's client coordinates to those of `to` (null: the screen).
  void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const;
  void MapWindowPoints(CWnd* to, LPRECT rect) const;
  // Coordinates of children are relative to the parent's client area.
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  BOOL ShowWindow(int cmd);  // TRUE when the window was visible before
  BOOL BringWindowToTop();
  void CenterWindow(CWnd* alternateOwner = nullptr);
  BOOL SetForegroundWindow();
  CWnd* SetActiveWindow();
  static CWnd* GetActiveWindow();
  static CWnd* GetForegroundWindow();

  // ---- painting ----
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
  void InvalidateRgn(CRgn* region, BOOL erase = TRUE);
  void ValidateRect(LPCRECT rect);
  void ValidateRgn(CRgn* region);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT rect = nullptr, CRgn* region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  BOOL GetUpdateRect(LPRECT rect, BOOL erase = FALSE);
  int GetUpdateRgn(CRgn* region, BOOL erase = FALSE);
  // A context for the client area (GetDC) or the whole window (GetWindowDC) outside
  // WM_PAINT; what is drawn shows in the window. Give it back with ReleaseDC.
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);
  // Inside WM_PAINT: the context clipped to the update region; the region is validated.
  CDC* BeginPaint(PAINTSTRUCT* paint);
  void EndPaint(const PAINTSTRUCT* paint);

  // ---- shape and transparency ----
  // The window takes the region over (the handle is gone afterwards); null removes it.
  int SetWindowRgn(HRGN region, BOOL redraw);
  int GetWindowRgn(HRGN region) const;
  BOOL SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags);
  BOOL GetLayeredWindowAttributes(COLORREF* key, BYTE* alpha, DWORD* flags) const;
  BOOL UpdateLayeredWindow(CDC* dst, POINT* position, SIZE* size, CDC* src, POINT* srcPosition, COLORREF key,
                           BLENDFUNCTION* blend, DWORD flags);

  // ---- input ----
  CWnd* SetCapture();  // the previous capture window
  static CWnd* GetCapture();
  CWnd* SetFocus();  // the previous focus window
  static CWnd* GetFocus();
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
  BOOL KillTimer(UINT_PTR id);
  // ---- the window's scroll bars (ScrollInfo.h) ----
  BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
  BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL) const;
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
  int GetScrollPos(int bar) const;
  void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
  void GetScrollRange(int bar, int* minPos, int* maxPos) const;
  // The largest position the bar takes: nMax - max(nPage - 1, 0).
  int GetScrollLimit(int bar) const;
  void ShowScrollBar(UINT bar, BOOL show = TRUE);
  BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH);
  // The caret (Caret.h) for this window.
  void CreateSolidCaret(int width, int height);
  void ShowCaret();
  void HideCaret();
  static void SetCaretPos(POINT point);
  static CPoint GetCaretPos();

 protected:
  // ---- handlers; each one not overridden runs the default processing ----
  virtual BOOL OnNcCreate(LPCREATESTRUCT cs);
  virtual int OnCreate(LPCREATESTRUCT cs);
  virtual void OnDestroy();
  virtual void OnNcDestroy();
  virtual void OnClose();
  virtual void OnMove(int x, int y);
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnShowWindow(BOOL show, UINT status);
  virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
  virtual void OnSetFocus(CWnd* oldWnd);
  virtual void OnKillFocus(CWnd* newWnd);
  virtual void OnEnable(BOOL enable);
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual void OnTimer(UINT_PTR id);
  virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  virtual void OnGetMinMaxInfo(MINMAXINFO* info);
  virtual void OnWindowPosChanging(WINDOWPOS* pos);
  virtual void OnWindowPosChanged(WINDOWPOS* pos);
  virtual void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  virtual LRESULT OnNcHitTest(CPoint point);
  virtual void OnNcPaint();
  virtual BOOL OnNcActivate(BOOL active);
  virtual void OnNcMouseMove(UINT hitTest, CPoint point);
  virtual void OnNcLButtonDown(UINT hitTest, CPoint point);
  virtual void OnNcLButtonUp(UINT hitTest, CPoint point);
  virtual void OnNcLButtonDblClk(UINT hitTest, CPoint point);
  virtual void OnNcRButtonDown(UINT hitTest, CPoint point);
  virtual void OnNcRButtonUp(UINT hitTest, CPoint point);
  virtual void OnNcMouseHover(UINT hitTest, CPoint point);
  virtual void OnNcMouseLeave();
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnRButtonUp(UINT flags, CPoint point);
  virtual void OnRButtonDblClk(UINT flags, CPoint point);
  virtual void OnMButtonDown(UINT flags, CPoint point);
  virtual void OnMButtonUp(UINT flags, CPoint point);
  virtual void OnMButtonDblClk(UINT flags, CPoint point);
  virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  virtual void OnMouseHover(UINT flags, CPoint point);
  virtual void OnMouseLeave();
  virtual void OnCaptureChanged(CWnd* wnd);
  virtual void OnKeyDown(UINT nChar, UINT repeatCount, UINT flags);
  virtual void OnKeyUp(UINT nChar, UINT repeatCount, UINT flags);
  virtual void OnChar(UINT nChar, UINT repeatCount, UINT flags);
  virtual void OnSysKeyDown(UINT nChar, UINT repeatCount, UINT flags);
  virtual void OnSysKeyUp(UINT nChar, UINT repeatCount, UINT flags);
  virtual void OnSysChar(UINT nChar, UINT repeatCount, UINT flags);
  virtual void OnSysCommand(UINT id, LPARAM lParam);
  virtual void OnHScroll(UINT code, UINT pos, CWnd* scrollBar);
  virtual void OnVScroll(UINT code, UINT pos, CWnd* scrollBar);
  // TRUE when handled; the default (FALSE) leaves the message to DefWindowProc.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Owner-drawn menu items go to the CMenu object attached to their menu, when there is one.
  virtual void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  virtual void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
  virtual void OnContextMenu(CWnd* wnd, CPoint screen);
  virtual void OnEnterMenuLoop(BOOL isTrackPopupMenu);
  virtual void OnExitMenuLoop(BOOL isTrackPopupMenu);
  virtual void OnInitMenu(CMenu* menu);
  virtual void OnInitMenuPopup(CMenu* popup, UINT index, BOOL isSystemMenu);
  virtual void OnMenuSelect(UINT item, UINT flags, HMENU menu);
  // A message that the parent hands back to the control it is about (an owner-drawn
  // control's WM_DRAWITEM and WM_MEASUREITEM), so that the control's own class draws
  // itself. TRUE when the control handled it; the default handles nothing.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // A control asks its parent (WM_CTLCOLOR*) for the brush and colours it paints with;
  // `ctlColor` is CTLCOLOR_EDIT, CTLCOLOR_STATIC... The default hands the question back to
  // the control's CtlColor and, when that gives no brush, answers with the system's colours.
  virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  // The control's own answer to its parent's colour question; null leaves it to the system.
  virtual HBRUSH CtlColor(CDC* dc, UINT ctlColor);

 private:
  explicit CWnd(HWND special);
  friend class CWndAccess;

  std::unique_ptr<platform::ui::detail::WndState> m_state;  // exists while the window does
};

// ---- the same operations by handle; each refuses a handle whose window is gone ----
BOOL IsWindow(HWND hwnd);  // any thread
HWND GetDesktopWindow();  // any thread
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);  // any thread
// When the message being handled happened, as a GetTickCount time: a key or a click when the
// display server saw it (however late a loaded machine handles it), a posted message when it
// was posted. Off the UI thread: now.
DWORD GetMessageTime();
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);  // any thread
void PostQuitMessage(int exitCode);  // any thread
BOOL DestroyWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND newParent);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsZoomed(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, LPCRECT rect);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetDlgItem(HWND hwnd, int id);
int GetDlgCtrlID(HWND hwnd);
LRESULT SendDlgItemMessage(HWND hwnd, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND hwnd, int id, const char* text);
UINT GetDlgItemText(HWND hwnd, int id, char* buffer, int size);  // UTF-8, cut to size
BOOL CheckDlgButton(HWND hwnd, int id, UINT check);
UINT IsDlgButtonChecked(HWND hwnd, int id);
BOOL CheckRadioButton(HWND hwnd, int firstId, int lastId, int checkId);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
inline LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }
inline LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}
BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);  // UTF-8, NUL-terminated, cut to size
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
// The deepest visible, enabled window at a screen point, seen as the mouse sees it: window
// regions and transparent pixels of layered windows let the point through.
HWND WindowFromPoint(POINT screenPoint);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// What was drawn through window DCs goes to the screen now rather than at the toolkit's next
// paint, and the display server has it when this returns: the moment after the call is when
// the teacher sees it. UI thread; FALSE elsewhere.
BOOL GdiFlush();
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN region);
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL UpdateLayeredWindow(HWND hwnd, HDC dst, POINT* position, SIZE* size, HDC src, POINT* srcPosition,
                         COLORREF key, BLENDFUNCTION* blend, DWORD flags);
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
// Runs a message through its window (or its timer procedure).
LRESULT DispatchMessage(const MSG* msg);
// The number of windows alive now; tests use it to prove none is left behind.
std::size_t GetLiveWindowCount();
