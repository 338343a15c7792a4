// The non-client machinery of skinned top-level windows, shared by the skinned dialog and
// the skinned frame window: hit testing against the skin's geometry and anchors, pressing
// and releasing caption anchors, caption-anchor tool tips, the window region cut from
// corner sprites, layered transparency and painting the whole window from the frame skin.
// The nine hooks are virtual so that windows can change single steps; the message glue of
// ZBFrameWindow calls them. The two kinds of window differ where Kind says.
// Thread: the UI thread.
#pragma once

#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/window/Wnd.h"
#include "skin/frame/ZBFrameSkin.h"

class CDC;

// TRUE when the window exists and is visible and the window under the cursor is it or one
// of its descendants.
BOOL IsCursorOverWindowTree(CWnd* window);

class ZBFrameCore : public ZBFrameSkin {
 public:
  enum class Kind {
    Dialog,     // sizes also by the skin's Resizing border; tracks the system menu itself
    MainFrame,  // sizes only with WS_THICKFRAME; leaves the System anchor to the system
  };
  // The AutoClose timer of dialogs.
  static constexpr UINT_PTR kAutoCloseTimer = 100;
  // Undocumented theme messages that would draw a system caption over the skin.
  static constexpr UINT kNcUahDrawCaption = 0xAE;
  static constexpr UINT kNcUahDrawFrame = 0xAF;
  // A system menu that closes this soon after it opened, over the System anchor, was a
  // double click on the anchor.
  static constexpr DWORD kSystemDoubleClickMs = 300;

  explicit ZBFrameCore(Kind kind) : m_kind(kind) {}

  // ---- hooks; points in screen coordinates unless said otherwise ----
  virtual LRESULT NcHitTest(int x, int y);
  virtual BOOL NcButtonDown(LRESULT hit, int x, int y);
  virtual BOOL NcButtonUp(LRESULT hit, int x, int y);
  virtual void NcMouseMove(LRESULT hit, int x, int y, BOOL client);
  virtual void NcMouseLeave(BOOL client);
  // Client coordinates.
  virtual BOOL ClientButtonDown(UINT flags, int x, int y);
  virtual BOOL ClientButtonUp(UINT flags, int x, int y);
  virtual void ClientMouseMove(UINT flags, int x, int y);
  virtual void ClientMouseLeave();

  // The user anchor (id 7 or more) that takes clicks at a point relative to the window's
  // top-left corner; 0 when none.
  int HitTestUserAnchor(int x, int y) const;
  // Stores the alpha and shows it on a layered window; the previous alpha.
  int SetAlpha(int alpha);
  void UpdateRegion();
  void RebuildTooltips();
  // The whole window from the skin, into a window DC (windowDC) or a client paint DC.
  void PaintFrame(CDC* dc, BOOL windowDC);
  // Repaints at once through a window DC where the skin draws outside the client area or
  // through the layered picture; otherwise invalidates the client area.
  void InvalidateSkin(const RECT* rect) override;
  void InvalidateCaptionButtons();
  CToolTipCtrl& ToolTipCtrl() { return m_toolTip; }
  HCURSOR GetCurrentCursor() const { return m_cursor; }
  int GetArmedId() const { return m_armedId; }

 protected:
  virtual CWnd& FrameWnd() = 0;

  // ---- message work for the window glue ----
  void FrameDestroying();
  // TRUE when the id was the running AutoClose timer.
  bool FrameTimer(UINT_PTR id);
  void FrameSized();
  void FrameMinMaxInfo(MINMAXINFO* info) const;
  void FrameNcCalcSize(NCCALCSIZE_PARAMS* params);
  void FramePosChanged(const WINDOWPOS* pos);
  bool FrameSetCursor();
  // The brush for a static control, or null for the default.
  HBRUSH FrameCtlColorStatic(HDC dc, HWND control);
  void RelayToolTip(const MSG* msg);
  // Starts the AutoClose timer when the skin asks for one.
  void StartAutoClose();

  // The anchor id a hit code stands for, or the user anchor at a screen point.
  int AnchorIdForHit(LRESULT hit, int x, int y);
  // A point relative to the window's top-left corner.
  POINT ToWindow(int screenX, int screenY);
  RECT WindowBox();  // (0, 0, width, height)
  void TrackLeave(BOOL client);
  // The dialog's system menu below the System anchor; the chosen command is posted.
  void TrackSystemMenu();

  const Kind m_kind;
  CToolTipCtrl m_toolTip;
  HCURSOR m_cursor = nullptr;
  BOOL m_ncTracking = FALSE;
  BOOL m_clientTracking = FALSE;
};
