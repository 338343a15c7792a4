// CToolTipCtrl: the tool-tip control (class "tooltips_class32"). It keeps tools, each a
// rectangle in the client area of a window (or, with TTF_IDISHWND, a whole window) with a
// text; the window relays its mouse messages (TTM_RELAYEVENT), and when the mouse rests
// over a tool for the initial delay (500 ms) the text shows in a small top-level pop-up
// below the cursor. The tip goes when the mouse leaves the tool, a button goes down, the
// control is deactivated or popped, and after the automatic pop delay (5 s). A tool with
// LPSTR_TEXTCALLBACK asks its window for the text with WM_NOTIFY (TTN_GETDISPINFO) each time
// it shows. Texts are UTF-8. Thread: the UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/window/Wnd.h"

inline constexpr const char* TOOLTIPS_CLASS = "tooltips_class32";

// The wide-character message numbers of the system's control, which carry UTF-8 here.
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_ADDTOOL = WM_USER + 50;
constexpr UINT TTM_DELTOOL = WM_USER + 51;
constexpr UINT TTM_NEWTOOLRECT = WM_USER + 52;
constexpr UINT TTM_GETTOOLINFO = WM_USER + 53;
constexpr UINT TTM_GETTEXT = WM_USER + 56;
constexpr UINT TTM_UPDATETIPTEXT = WM_USER + 57;
constexpr UINT TTM_ENUMTOOLS = WM_USER + 58;
constexpr UINT TTM_GETCURRENTTOOL = WM_USER + 59;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRANSPARENT = 0x0100;

constexpr DWORD TTDT_AUTOMATIC = 0;
constexpr DWORD TTDT_RESHOW = 1;
constexpr DWORD TTDT_AUTOPOP = 2;
constexpr DWORD TTDT_INITIAL = 3;

constexpr UINT TTN_FIRST = static_cast<UINT>(-520);
constexpr UINT TTN_GETDISPINFO = TTN_FIRST - 10;
constexpr UINT TTN_NEEDTEXT = TTN_GETDISPINFO;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;

// The text of a tool that asks its window each time (TTN_GETDISPINFO).
inline char* const LPSTR_TEXTCALLBACK = reinterpret_cast<char*>(static_cast<std::intptr_t>(-1));

struct TOOLINFO {
  UINT cbSize = sizeof(TOOLINFO);
  UINT uFlags = 0;
  HWND hwnd = nullptr;  // the window whose client area holds the tool
  UINT_PTR uId = 0;     // the tool's id; with TTF_IDISHWND the window that is the tool
  RECT rect{};          // client coordinates of hwnd
  HINSTANCE hinst = nullptr;
  // TTM_ADDTOOL and TTM_UPDATETIPTEXT copy the text; TTM_GETTEXT fills a buffer. The other
  // queries leave it alone rather than write into a buffer of unknown size.
  char* lpszText = nullptr;
  LPARAM lParam = 0;
  void* lpReserved = nullptr;
};
using LPTOOLINFO = TOOLINFO*;

// TTN_GETDISPINFO: the window answers with lpszText (kept alive until the tip has been
// laid out) or by filling szText.
struct NMTTDISPINFO {
  NMHDR hdr;
  char* lpszText = nullptr;
  char szText[80] = {};
  HINSTANCE hinst = nullptr;
  UINT uFlags = 0;
  LPARAM lParam = 0;
};
using LPNMTTDISPINFO = NMTTDISPINFO*;

class CToolTipCtrl : public CWnd {
 public:
  // The (hidden) pop-up, owned by the parent's top-level window.
  virtual BOOL Create(CWnd* parent, DWORD style = 0);

  void Activate(BOOL activate);
  // A tool of the window: id 0 makes the whole window the tool; a null rectangle takes the
  // window's client area as it is now.
  BOOL AddTool(CWnd* window, const char* text, LPCRECT rect = nullptr, UINT_PTR id = 0);
  void DelTool(CWnd* window, UINT_PTR id = 0);
  void UpdateTipText(const char* text, CWnd* window, UINT_PTR id = 0);
  void SetToolRect(CWnd* window, UINT_PTR id, LPCRECT rect);
  int GetToolCount() const;
  BOOL GetToolInfo(TOOLINFO& info, CWnd* window, UINT_PTR id = 0) const;
  // The tool's own text (not asked of a callback tool's window).
  void GetText(std::string& text, CWnd* window, UINT_PTR id = 0) const;
  // The tool whose tip shows now; FALSE when none shows.
  BOOL GetCurrentTool(LPTOOLINFO info) const;
  void RelayEvent(const MSG* msg);
  void Pop();
  // The initial delay; the pop and reshow delays follow from it.
  void SetDelayTime(UINT delay);
  void SetDelayTime(DWORD which, int milliseconds);
};
