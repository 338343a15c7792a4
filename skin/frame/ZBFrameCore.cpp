/*
 * Gives a skinned window its mouse handling, shape, tool tips, painting and sizing. Client mouse
 * messages are converted to screen coordinates and join the non-client path, where NcHitTest names
 * the place and AnchorIdForHit turns it into an anchor id. Press, move and release share three
 * ids: m_armedId is the anchor the button went down on, m_pressedId the one that looks pressed and
 * m_hotId the one under the mouse. A change to them repaints through InvalidateSkin, which either
 * invalidates the window or calls PaintFrame at once. PaintFrame has DrawNonClient draw the whole
 * window into a bitmap before it reaches the screen.
 */
#include "skin/frame/ZBFrameCore.h"

#include <algorithm>
#include <climits>

#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/base/Tick.h"
#include "platform/ui/gdi/GdiObject.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/window/SystemMetrics.h"
#include "skin/SkinText.h"
#include "skin/ZBImage.h"

// Asks the system for the topmost window at the cursor, so a spot covered by another window does
// not count, while one over a child control does. A null, destroyed or hidden window gives FALSE.
BOOL IsCursorOverWindowTree(CWnd* window) {
  if (!window || !::IsWindow(window->m_hWnd) || !window->IsWindowVisible()) return FALSE;
  POINT cursor;
  GetCursorPos(&cursor);
  const HWND under = WindowFromPoint(cursor);
  return under && (under == window->m_hWnd || ::IsChild(window->m_hWnd, under)) ? TRUE : FALSE;
}

namespace {

constexpr UINT kVisibleEnabled = _ZB_ANCHOR::kVisible | _ZB_ANCHOR::kEnabled;

RECT WorkArea() {
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// Finds the corner where two border strips overlap; strips that do not overlap have no corner, and
// the answer is false.
bool InBoth(const CRect& a, const CRect& b, POINT p) {
  CRect both;
  return both.IntersectRect(a, b) && both.PtInRect(p);
}

}  // namespace

// A window whose top left is at screen (100, 50) sees the screen point (130, 60) as (30, 10).
POINT ZBFrameCore::ToWindow(int screenX, int screenY) {
  CRect window;
  FrameWnd().GetWindowRect(&window);
  return POINT{screenX - window.left, screenY - window.top};
}

RECT ZBFrameCore::WindowBox() {
  CRect window;
  FrameWnd().GetWindowRect(&window);
  return RECT{0, 0, window.Width(), window.Height()};
}

// ---- hit testing ----

LRESULT ZBFrameCore::NcHitTest(int x, int y) {
  // Takes screen coordinates. The order of the tests decides overlaps: caption buttons win over
  // borders, and borders win over the caption.
  const POINT p = ToWindow(x, y);
  const RECT box = WindowBox();
  if (!m_anchors.empty()) {
    struct Button {
      int id;
      LRESULT hit;
    };
    // Restore is not tested: the Maximize hot spot stands for both states.
    const Button kButtons[] = {{_ZB_ANCHOR::kSystem, HTSYSMENU},
                               {_ZB_ANCHOR::kHelp, HTHELP},
                               {_ZB_ANCHOR::kMinimize, HTMINBUTTON},
                               {_ZB_ANCHOR::kMaximize, HTMAXBUTTON},
                               {_ZB_ANCHOR::kClose, HTCLOSE}};
    for (const Button& button : kButtons) {
      const _ZB_ANCHOR* anchor = GetAnchor(button.id);
      // A hidden or disabled button is passed over, so its place falls through to the border,
      // caption or client tests below.
      if (!AnchorHasState(anchor, kVisibleEnabled)) continue;
      CRect hotspot(anchor->hotspot);
      // The hot spot is placed on a copy, so the anchor keeps its stored position for windows of
      // other sizes.
      OffsetSkinRect(box, hotspot);
      if (hotspot.PtInRect(p)) return button.hit;
    }
  }
  CWnd& window = FrameWnd();
  // A dialog with border style 1 can be sized even without WS_THICKFRAME. A maximized window gets
  // no sizing codes from its borders.
  const bool sizable = (window.GetStyle() & WS_THICKFRAME) || (m_kind == Kind::Dialog && m_borderStyle == 1);
  if (sizable && !window.IsZoomed()) {
    const CRect left(m_leftBorderRect), right(m_rightBorderRect), top(m_topBorderRect), bottom(m_bottomBorderRect);
    // With a left strip 4 wide and a top strip 4 high, the point (2, 2) lies in both and gives
    // HTTOPLEFT, while (2, 50) lies only in the left one and gives HTLEFT.
    if (left.PtInRect(p)) {
      if (InBoth(left, top, p)) return HTTOPLEFT;
      if (InBoth(left, bottom, p)) return HTBOTTOMLEFT;
      return HTLEFT;
    }
    if (right.PtInRect(p)) {
      if (InBoth(right, top, p)) return HTTOPRIGHT;
      if (InBoth(right, bottom, p)) return HTBOTTOMRIGHT;
      return HTRIGHT;
    }
    if (top.PtInRect(p)) {
      if (InBoth(top, left, p)) return HTTOPLEFT;
      if (InBoth(top, right, p)) return HTTOPRIGHT;
      return HTTOP;
    }
    if (bottom.PtInRect(p)) {
      if (InBoth(bottom, left, p)) return HTBOTTOMLEFT;
      if (InBoth(bottom, right, p)) return HTBOTTOMRIGHT;
      return HTBOTTOM;
    }
  }
  // The caption is taken to reach the right border, whatever the right edge of m_captionRect says.
  const CRect caption(m_captionRect.left, m_captionRect.top, m_rightBorderRect.left, m_captionRect.bottom);
  return caption.PtInRect(p) ? HTCAPTION : HTCLIENT;
}

// Takes window coordinates, unlike NcHitTest. Where anchors overlap, the lowest id wins; 0 means
// that none was hit.
int ZBFrameCore::HitTestUserAnchor(int x, int y) const {
  auto* self = const_cast<ZBFrameCore*>(this);
  const RECT box = self->WindowBox();
  const POINT p{x, y};
  // The number of anchors bounds the search: with 3 anchors the ids 7 to 10 are tried, and ids
  // without an anchor are skipped.
  const int last = static_cast<int>(m_anchors.size()) + _ZB_ANCHOR::kFirstUserId;
  for (int id = _ZB_ANCHOR::kFirstUserId; id <= last; ++id) {
    const _ZB_ANCHOR* anchor = GetAnchor(id);
    if (!anchor) continue;
    switch (anchor->style) {
      case 0:
      case _ZB_ANCHOR::kPushdown:
      case _ZB_ANCHOR::kTabButton:
      case _ZB_ANCHOR::kRadio:
      case _ZB_ANCHOR::kFull: break;
      default: continue;  // labels and separators take no clicks
    }
    if (!AnchorHasState(anchor, kVisibleEnabled)) continue;
    CRect test(anchor->rect);
    // An anchor without layout is tested by its hot spot, which must first be placed in the
    // window's current box. The others are tested by their rectangle as it stands.
    if (anchor->layoutMode == _ZB_ANCHOR::kNoLayout) {
      test = anchor->hotspot;
      OffsetSkinRect(box, test);
    }
    if (test.PtInRect(p)) return id;
  }
  return 0;
}

// Takes screen coordinates. The maximize hot spot stands for two anchors, so the window's state
// picks the id; any hit code not listed here is searched for user anchors.
int ZBFrameCore::AnchorIdForHit(LRESULT hit, int x, int y) {
  switch (hit) {
    case HTSYSMENU: return _ZB_ANCHOR::kSystem;
    case HTMINBUTTON: return _ZB_ANCHOR::kMinimize;
    case HTMAXBUTTON: return FrameWnd().IsZoomed() ? _ZB_ANCHOR::kRestore : _ZB_ANCHOR::kMaximize;
    case HTCLOSE: return _ZB_ANCHOR::kClose;
    case HTHELP: return _ZB_ANCHOR::kHelp;
    default: {
      const POINT p = ToWindow(x, y);
      return HitTestUserAnchor(p.x, p.y);
    }
  }
}

// ---- pressing and releasing anchors ----

BOOL ZBFrameCore::NcButtonDown(LRESULT hit, int x, int y) {
  if (m_anchors.empty()) return FALSE;
  int id = 0;
  switch (hit) {
    case HTSYSMENU:
      m_hotId = m_pressedId = m_armedId = _ZB_ANCHOR::kSystem;
      InvalidateCaptionButtons();
      // The frame window leaves the anchor to the system's own handling.
      if (m_kind == Kind::MainFrame) return FALSE;
      TrackSystemMenu();
      return TRUE;
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
    case HTHELP: id = AnchorIdForHit(hit, x, y); break;
    default:
      id = AnchorIdForHit(hit, x, y);
      // A press on the bare caption starts the system's drag.
      if (id == 0) return FALSE;
      break;
  }
  // Arming the anchor here is what lets NcButtonUp treat the release as its own, and TRUE tells
  // the caller that the press is used up.
  m_hotId = m_pressedId = m_armedId = id;
  InvalidateCaptionButtons();
  return TRUE;
}

void ZBFrameCore::TrackSystemMenu() {
  CWnd& window = FrameWnd();
  // The handle is copied because the window may be destroyed while the menu is open, and it is
  // then the only thing left to check.
  const HWND hwnd = window.m_hWnd;
  const _ZB_ANCHOR* system = GetAnchor(_ZB_ANCHOR::kSystem);
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (!system || !menu) return;  // the press only shows
  CRect windowRect;
  window.GetWindowRect(&windowRect);
  CRect hotspot(system->hotspot);
  OffsetSkinRect(windowRect, hotspot);
  const LPARAM where = MAKELPARAM(static_cast<WORD>(hotspot.left), static_cast<WORD>(hotspot.bottom));
  // The time is taken before the menu opens, so the difference below measures how long it stayed
  // open.
  const DWORD opened = GetTickCount();
  const UINT chosen =
      static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, hotspot.left, hotspot.bottom, 0, hwnd, nullptr));
  // TrackPopupMenu runs its own message loop and returns only when the menu is gone. If the window
  // went with it, no member may be touched any more.
  if (!::IsWindow(hwnd)) return;
  // The release went to the menu: the anchor no longer looks pressed.
  m_hotId = m_pressedId = m_armedId = 0;
  InvalidateCaptionButtons();
  if (chosen != 0) {
    ::PostMessage(hwnd, WM_SYSCOMMAND, chosen, where);
    return;
  }
  // A menu dismissed at once by a second click on the anchor is a double click: close.
  POINT cursor;
  GetCursorPos(&cursor);
  // Both conditions are needed: a menu open for longer, or one dismissed by a click elsewhere,
  // leaves the window open.
  if (GetTickCount() - opened < kSystemDoubleClickMs && NcHitTest(cursor.x, cursor.y) == HTSYSMENU) {
    ::PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, where);
  }
}

BOOL ZBFrameCore::NcButtonUp(LRESULT hit, int x, int y) {
  // A release without an armed anchor belongs to a press that began somewhere else and is left to
  // the caller.
  if (m_anchors.empty() || m_armedId == 0) return FALSE;
  CWnd& window = FrameWnd();
  UINT command = 0;
  switch (hit) {
    case HTSYSMENU: command = SC_MOUSEMENU; break;
    case HTMINBUTTON: command = SC_MINIMIZE; break;
    case HTMAXBUTTON: command = window.IsZoomed() ? SC_RESTORE : SC_MAXIMIZE; break;
    case HTCLOSE: command = SC_CLOSE; break;
    case HTHELP: command = SC_CONTEXTHELP; break;
    default: break;
  }
  const int id = AnchorIdForHit(hit, x, y);
  // The pressed id is kept before the state is cleared, because the comparison below still needs
  // it.
  const int pressed = m_pressedId;
  m_hotId = m_pressedId = m_armedId = 0;
  InvalidateCaptionButtons();
  // The anchor acts only when the button comes up on the one that still looks pressed. After a
  // drag from Close to Minimize, NcMouseMove has set the pressed id to 0, so nothing is sent, but
  // the release still counts as handled.
  if (id != pressed || id == 0) return TRUE;
  const HWND hwnd = window.m_hWnd;
  // Caption commands are posted, so a close takes effect after this method has returned. The
  // notification of a user anchor is sent instead, because it points to a structure on this stack.
  if (id < _ZB_ANCHOR::kFirstUserId) {
    ::PostMessage(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  } else if (GetAnchor(id)) {
    NMHDR notify;
    notify.hwndFrom = hwnd;
    notify.idFrom = static_cast<UINT_PTR>(window.GetDlgCtrlID());
    notify.code = static_cast<UINT>(id);
    ::SendMessage(hwnd, WM_NOTIFY, notify.idFrom, reinterpret_cast<LPARAM>(&notify));
  }
  return TRUE;
}

// While a button is held, only the armed anchor can react. Press Close, slide onto Minimize and
// the pressed look goes while Minimize stays cold; slide back and Close looks pressed again,
// because m_armedId was kept.
void ZBFrameCore::NcMouseMove(LRESULT hit, int x, int y, BOOL client) {
  if (!m_anchors.empty()) {
    int id = AnchorIdForHit(hit, x, y);
    if (!GetAnchor(id)) m_cursor = nullptr;
    if (m_armedId != 0 && m_armedId != id) {
      // Off the anchor the button went down on: it no longer looks pressed.
      if (m_pressedId != 0) {
        m_pressedId = 0;
        InvalidateCaptionButtons();
      }
      m_cursor = nullptr;
      // An id of 0 keeps the anchor now under the mouse from becoming hot during the drag.
      id = 0;
    }
    const _ZB_ANCHOR* anchor = GetAnchor(id);
    if (id != 0 && id == m_armedId) {
      if (m_pressedId != id) {
        m_pressedId = id;
        InvalidateCaptionButtons();
      }
      m_cursor = anchor ? anchor->cursor : nullptr;
    }
    if (id != m_hotId) {
      m_hotId = id;
      InvalidateCaptionButtons();
      if (anchor) m_cursor = anchor->cursor;
    }
  }
  TrackLeave(client);
}

void ZBFrameCore::TrackLeave(BOOL client) {
  // Client and non-client areas are tracked separately, as the system reports leaving each with
  // its own message. A request lasts for one leave message, so NcMouseLeave resets the flag and
  // the next move asks again.
  BOOL& tracking = client ? m_clientTracking : m_ncTracking;
  if (tracking) return;
  TRACKMOUSEEVENT track;
  track.dwFlags = client ? TME_LEAVE : (TME_NONCLIENT | TME_LEAVE);
  track.hwndTrack = FrameWnd().m_hWnd;
  ::TrackMouseEvent(&track);
  tracking = TRUE;
}

void ZBFrameCore::NcMouseLeave(BOOL client) {
  m_cursor = nullptr;
  (client ? m_clientTracking : m_ncTracking) = FALSE;
  if (m_hotId || m_armedId || m_pressedId) {
    // The armed anchor is forgotten too, so a release after the mouse has come back does nothing.
    m_hotId = m_armedId = m_pressedId = 0;
    InvalidateCaptionButtons();
  }
  // This completes an auto-close that FrameTimer put off. Leaving the client area for the caption
  // or a child also ends up here, so the cursor is checked again. It stays the last step because
  // the window may be gone afterwards.
  if (m_deferredClose && !IsCursorOverWindowTree(&FrameWnd())) FrameWnd().DestroyWindow();
}

// The three client handlers take client coordinates and hand on screen coordinates, so anchors
// drawn over the client area behave like those in the caption.
BOOL ZBFrameCore::ClientButtonDown(UINT, int x, int y) {
  POINT p{x, y};
  FrameWnd().ClientToScreen(&p);
  return NcButtonDown(NcHitTest(p.x, p.y), p.x, p.y);
}

BOOL ZBFrameCore::ClientButtonUp(UINT, int x, int y) {
  POINT p{x, y};
  FrameWnd().ClientToScreen(&p);
  return NcButtonUp(NcHitTest(p.x, p.y), p.x, p.y);
}

void ZBFrameCore::ClientMouseMove(UINT, int x, int y) {
  POINT p{x, y};
  FrameWnd().ClientToScreen(&p);
  NcMouseMove(NcHitTest(p.x, p.y), p.x, p.y, TRUE);
}

void ZBFrameCore::ClientMouseLeave() { NcMouseLeave(TRUE); }

// ---- shape, transparency and tool tips ----

int ZBFrameCore::SetAlpha(int alpha) {
  // The value is stored as given and clamped only for the system, so 300 is kept but shown as 255.
  // Without a window it is just stored, to be applied by a later call, and the former value is
  // returned either way.
  const int previous = m_transparency;
  m_transparency = alpha;
  CWnd& window = FrameWnd();
  if (!::IsWindow(window.m_hWnd)) return previous;
  const BYTE value = static_cast<BYTE>(std::clamp(alpha, 0, 255));
  if (m_transparencyKind == kPartial) {
    BLENDFUNCTION blend;
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = value;
    blend.AlphaFormat = AC_SRC_ALPHA;
    ::UpdateLayeredWindow(window.m_hWnd, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &blend, ULW_ALPHA);
  } else if (m_transparencyKind == kIntegrated) {
    window.SetLayeredWindowAttributes(RGB(255, 255, 255), value, LWA_ALPHA);
  }
  return previous;
}

// A dialog with a background picture takes the shape of that picture. Other windows start as a
// full rectangle, from which the transparent pixels of the two top corner parts are cut.
void ZBFrameCore::UpdateRegion() {
  CWnd& window = FrameWnd();
  if (!::IsWindow(window.m_hWnd)) return;
  if (m_kind == Kind::Dialog && m_backgroundImage && m_backgroundImage->image) {
    const RECT& source = m_backgroundImage->source;
    if (HRGN region = m_backgroundImage->image->CreateRegion(&source)) {
      // The region comes in picture coordinates and is moved so that the source rectangle starts
      // at the window's origin.
      OffsetRgn(region, -source.left, -source.top);
      // The system owns the region once it is set, so it is not deleted here.
      window.SetWindowRgn(region, FALSE);
    }
    return;
  }
  if (!m_image || !m_image->image) return;
  // The frame window is shaped only by a picture that has pixels.
  if (m_kind == Kind::MainFrame && m_image->image->IsEmpty()) return;
  const RECT box = WindowBox();
  HRGN region = CreateRectRgnIndirect(&box);
  auto cut = [&](const char* name, int dx, int dy) {
    const auto found = m_parts.find(name);
    if (found == m_parts.end()) return;
    const RECT& source = found->second.rect;
    HRGN transparent = CreateRectRgnIndirect(&source);
    if (HRGN opaque = m_image->image->CreateRegion(&source)) {
      // The opaque region lies within the source rectangle, so the exclusive or leaves exactly the
      // transparent pixels. If no opaque region can be made, the whole rectangle is cut.
      CombineRgn(transparent, transparent, opaque, RGN_XOR);
      DeleteObject(opaque);
    }
    OffsetRgn(transparent, dx, dy);
    CombineRgn(region, region, transparent, RGN_DIFF);
    DeleteObject(transparent);
  };
  if (const auto tl = m_parts.find("TopLeft"); tl != m_parts.end()) {
    cut("TopLeft", -tl->second.rect.left, -tl->second.rect.top);
  }
  if (const auto tr = m_parts.find("TopRight"); tr != m_parts.end()) {
    // The part is aligned with the window's right edge: one that spans 90 to 100 in the picture
    // moves by 200 in a window 300 wide and lands at 290 to 300.
    cut("TopRight", box.right - tr->second.rect.right, -tr->second.rect.top);
  }
  window.SetWindowRgn(region, m_kind == Kind::MainFrame ? TRUE : FALSE);
}

void ZBFrameCore::RebuildTooltips() {
  if (m_anchors.empty()) {
    if (m_toolTip.GetSafeHwnd()) m_toolTip.DestroyWindow();
    return;
  }
  CWnd& window = FrameWnd();
  if (!::IsWindow(window.m_hWnd)) return;
  if (m_toolTip.GetSafeHwnd()) {
    m_toolTip.Activate(FALSE);
    // The tool at index 0 is removed each time round, which moves the next one into its place,
    // until the count reaches 0.
    while (m_toolTip.GetToolCount() > 0) {
      TOOLINFO tool;
      if (!m_toolTip.SendMessage(TTM_ENUMTOOLS, 0, reinterpret_cast<LPARAM>(&tool))) {
        // A control that cannot list its tools is made afresh, empty.
        m_toolTip.DestroyWindow();
        if (!m_toolTip.Create(&window)) return;
        break;
      }
      m_toolTip.SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&tool));
    }
  } else if (!m_toolTip.Create(&window)) {
    return;
  }
  // Tools are in client coordinates: the window box seen from the client origin.
  CRect windowRect;
  window.GetWindowRect(&windowRect);
  POINT clientOrigin{0, 0};
  window.ClientToScreen(&clientOrigin);
  // With the client area starting 8 pixels right of and 30 below the window's corner, this box
  // begins at (-8, -30), so caption anchors get negative positions.
  const RECT owner{windowRect.left - clientOrigin.x, windowRect.top - clientOrigin.y,
                   windowRect.right - clientOrigin.x, windowRect.bottom - clientOrigin.y};
  const int last = static_cast<int>(m_anchors.size()) + _ZB_ANCHOR::kFirstUserId;
  for (int id = _ZB_ANCHOR::kFirstUserId; id <= last; ++id) {
    const _ZB_ANCHOR* anchor = GetAnchor(id);
    if (!anchor) continue;
    RECT rect = anchor->rect;
    OffsetSkinRect(owner, rect);
    m_toolTip.AddTool(&window, anchor->tip.c_str(), &rect, static_cast<UINT_PTR>(id));
  }
  m_toolTip.Activate(TRUE);
}

void ZBFrameCore::RelayToolTip(const MSG* msg) {
  if (m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(msg);
}

// ---- painting ----

void ZBFrameCore::PaintFrame(CDC* dc, BOOL windowDC) {
  CWnd& window = FrameWnd();
  if (!dc || !::IsWindow(window.m_hWnd)) return;
  const HWND foreground = ::GetForegroundWindow();
  // The frame also counts as active while one of its child windows is in the foreground.
  const BOOL active = foreground && (foreground == window.m_hWnd || ::IsChild(window.m_hWnd, foreground)) ? TRUE : FALSE;
  const std::string title = window.GetWindowText();
  CRect windowRect;
  window.GetWindowRect(&windowRect);
  const CRect box(0, 0, windowRect.Width(), windowRect.Height());

  // The origin and clipping set below belong to the caller's DC, so both ways out after this
  // restore it.
  const int saved = dc->SaveDC();
  if (!windowDC) {
    // A paint DC of the client area: window coordinates from here on.
    POINT clientOrigin{0, 0};
    window.ClientToScreen(&clientOrigin);
    // With the client area at (8, 30) in the window, the logical point (8, 30) now falls on the
    // DC's first pixel, and both kinds of DC can use window coordinates.
    dc->SetWindowOrg(clientOrigin.x - windowRect.left, clientOrigin.y - windowRect.top);
  }
  dc->IntersectClipRect(&box);
  if (m_excludeClient) {
    dc->ExcludeClipRect(&m_clientRect);
  } else {
    // Visible children are cut out of the clip so that copying the frame does not paint over them
    // and make them flicker.
    for (HWND child = ::GetWindow(window.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (!::IsWindowVisible(child)) continue;
      // A dialog paints its frame behind group boxes, which draw only their outline.
      CWnd* control = CWnd::FromHandle(child);
      const bool groupBox = control && EqualsIgnoringAsciiCase(control->GetClassName(), "Button") &&
                            (control->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX;
      if (groupBox && m_kind == Kind::Dialog) continue;
      CRect childRect;
      ::GetWindowRect(child, &childRect);
      childRect.OffsetRect(-windowRect.left, -windowRect.top);
      dc->ExcludeClipRect(&childRect);
    }
  }
  // A frame's client paint (its client area excluded above) and a paint of a place its children
  // cover show nothing of the frame: the picture of the whole window is not drawn for them. A
  // partly transparent frame goes to the screen whole, whatever the clip.
  CRect visible;
  if (m_transparencyKind != kPartial && dc->GetClipBox(&visible) == NULLREGION) {
    dc->RestoreDC(saved);
    return;
  }
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(dc, box.Width(), box.Height());
  CBitmap* oldBitmap = memory.SelectObject(&bitmap);
  DrawNonClient(&memory, &box, title, active, window.IsZoomed());

  if (m_transparencyKind == kPartial) {
    POINT position{windowRect.left, windowRect.top};
    SIZE size{box.Width(), box.Height()};
    POINT source{0, 0};
    BLENDFUNCTION blend;
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = static_cast<BYTE>(std::clamp(m_transparency, 0, 255));
    blend.AlphaFormat = AC_SRC_ALPHA;
    // The layered update takes position, size, pixels and alpha together, which is why this kind
    // of frame needs its whole picture each time.
    window.UpdateLayeredWindow(dc, &position, &size, &memory, &source, 0, &blend, ULW_ALPHA);
  } else {
    dc->BitBlt(0, 0, box.Width(), box.Height(), &memory, 0, 0, SRCCOPY);
  }
  dc->RestoreDC(saved);
  // The bitmap is destroyed before the memory DC, being declared after it, and a bitmap still
  // selected into a DC cannot be deleted.
  memory.SelectObject(oldBitmap);
}

void ZBFrameCore::InvalidateSkin(const RECT* rect) {
  CWnd& window = FrameWnd();
  if (!::IsWindow(window.m_hWnd)) return;
  CRect windowRect, clientRect;
  window.GetWindowRect(&windowRect);
  window.GetClientRect(&clientRect);
  // Equal sizes mean there is no non-client area, so an ordinary repaint reaches the whole frame.
  // Otherwise the frame is painted at once through a window DC, and the rectangle passed in plays
  // no part.
  if (clientRect.Size() == windowRect.Size() && m_transparencyKind != kPartial) {
    window.InvalidateRect(rect, FALSE);
  } else if (window.IsWindowVisible()) {
    CWindowDC dc(&window);
    PaintFrame(&dc, TRUE);
  }
}

void ZBFrameCore::InvalidateCaptionButtons() {
  if (m_anchors.empty()) return;
  // When no button area is known, the whole window is repainted instead.
  const bool none = CRect(m_captionButtonArea).IsRectEmpty();
  InvalidateSkin(none ? nullptr : &m_captionButtonArea);
}

// ---- message work ----

void ZBFrameCore::StartAutoClose() {
  if (m_autoCloseSeconds <= 0) return;
  // The skin gives seconds; the timer counts milliseconds.
  const int seconds = std::min(m_autoCloseSeconds, static_cast<int>(UINT_MAX / 1000 / 2));
  // The cap on the seconds is 2147483, which gives 2147483000 milliseconds, so the product cannot
  // overflow.
  m_autoCloseTimer = FrameWnd().SetTimer(kAutoCloseTimer, static_cast<UINT>(seconds) * 1000u);
}

void ZBFrameCore::FrameDestroying() {
  if (m_autoCloseTimer == 0) return;
  FrameWnd().KillTimer(m_autoCloseTimer);
  m_autoCloseTimer = 0;
}

// Returns true only for the auto-close timer, so other timers stay with the caller. The timer is
// stopped first, as it would otherwise fire again while the closing is put off.
bool ZBFrameCore::FrameTimer(UINT_PTR id) {
  if (m_autoCloseTimer == 0 || id != m_autoCloseTimer) return false;
  CWnd& window = FrameWnd();
  window.KillTimer(m_autoCloseTimer);
  m_autoCloseTimer = 0;
  // A user reading the window keeps it: it closes once the mouse has left it.
  if (IsCursorOverWindowTree(&window)) {
    m_deferredClose = TRUE;
  } else {
    window.DestroyWindow();
  }
  return true;
}

void ZBFrameCore::FrameSized() {
  CRect windowRect;
  FrameWnd().GetWindowRect(&windowRect);
  SIZE size;
  GetFrameSize(&size, windowRect.Width(), windowRect.Height());
  // The corners are cut for a particular window width, so every change of size needs a new region
  // before the repaint.
  UpdateRegion();
  InvalidateSkin(nullptr);
  RebuildTooltips();
}

void ZBFrameCore::FrameMinMaxInfo(MINMAXINFO* info) const {
  const CRect work(WorkArea());
  info->ptMaxPosition = POINT{0, 0};
  // One pixel short of the work area, so that a hidden task bar can still be reached.
  info->ptMaxSize = POINT{work.Width(), work.Height() - 1};
  info->ptMaxTrackSize = POINT{work.Width(), work.Height()};
  // The minimum applies only when both sides are given, while each side of the maximum works
  // alone: a maximum width of 800 limits the width and leaves the height to the work area.
  if (m_minSize.cx != 0 && m_minSize.cy != 0) info->ptMinTrackSize = POINT{m_minSize.cx, m_minSize.cy};
  if (m_maxSize.cx != 0) info->ptMaxSize.x = info->ptMaxTrackSize.x = m_maxSize.cx;
  if (m_maxSize.cy != 0) info->ptMaxSize.y = info->ptMaxTrackSize.y = m_maxSize.cy;
}

void ZBFrameCore::FrameNcCalcSize(NCCALCSIZE_PARAMS* params) {
  // The rectangle arrives as the default handling left it and is adjusted in place; without a
  // loaded skin it stays the system's.
  if (!m_loaded || !params) return;
  const CWnd& window = FrameWnd();
  const DWORD style = window.GetStyle();
  RECT& r = params->rgrc[0];
  const bool systemFrame = (style & (WS_THICKFRAME | WS_DLGFRAME | WS_BORDER)) != 0;
  if (!systemFrame) {
    // With no system frame, the default has taken nothing away, so the skin's borders come off in
    // full.
    r.left += m_borderLeft;
    r.top += m_borderTop;
    r.right -= m_borderRight;
    r.bottom -= m_borderBottom;
    return;
  }
  // The system frame (and caption) the default made room for gives way to the skin's.
  int frameX = 0;
  int frameY = 0;
  if (style & WS_THICKFRAME) {
    frameX = GetSystemMetrics(SM_CXFRAME);
    frameY = GetSystemMetrics(SM_CYFRAME);
  } else if (style & WS_DLGFRAME) {
    frameX = GetSystemMetrics(SM_CXDLGFRAME);
    frameY = GetSystemMetrics(SM_CYDLGFRAME);
  } else {
    frameX = GetSystemMetrics(SM_CXBORDER);
    frameY = GetSystemMetrics(SM_CYBORDER);
  }
  // The default handling also takes the client edge off each side, so it is added to the amount to
  // be given back.
  if (window.GetExStyle() & WS_EX_CLIENTEDGE) {
    frameX += GetSystemMetrics(SM_CXEDGE);
    frameY += GetSystemMetrics(SM_CYEDGE);
  }
  const int topBorder = m_topBorderRect.bottom - m_topBorderRect.top;
  const int bottomBorder = m_bottomBorderRect.bottom - m_bottomBorderRect.top;
  const int leftBorder = m_leftBorderRect.right - m_leftBorderRect.left;
  const int rightBorder = m_rightBorderRect.right - m_rightBorderRect.left;
  if ((style & WS_CAPTION) == WS_CAPTION) {
    // With a system frame of 4, a system caption of 20 and a skin caption of 30, the default top
    // of 24 moves by 30 - 4 - 20 = 6 and ends at 30. The other sides swap the system's width for
    // the skin's in the same way.
    r.top += m_captionHeight - frameY - GetSystemMetrics(SM_CYCAPTION);
  } else {
    r.top += topBorder - frameY;
  }
  r.bottom += frameY - bottomBorder;
  r.left += leftBorder - frameX;
  r.right += frameX - rightBorder;
}

void ZBFrameCore::FramePosChanged(const WINDOWPOS* pos) {
  if (!pos) return;
  CWnd& window = FrameWnd();
  const CRect work(WorkArea());
  // A window pushed above and left of the work area while covering it is put back on it.
  if (pos->x < work.left && pos->y < work.top && pos->cx >= work.Width() && pos->cy >= work.Height()) {
    // The move brings a further position message, but the window then no longer lies above and
    // left of the work area, so it does not repeat.
    window.SetWindowPos(nullptr, work.left, work.top, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
  }
  // A partly transparent frame is not repainted by invalidation, so a change of its frame has to
  // draw it anew here; a minimized window is left alone.
  if (m_transparencyKind == kPartial && (pos->flags & SWP_FRAMECHANGED) && !window.IsIconic()) InvalidateSkin(nullptr);
}

bool ZBFrameCore::FrameSetCursor() {
  // m_cursor is set by NcMouseMove from the anchor under the mouse. False leaves the choice of
  // cursor to the caller.
  if (!m_cursor) return false;
  SetCursor(m_cursor);
  return true;
}

HBRUSH ZBFrameCore::FrameCtlColorStatic(HDC hdc, HWND control) {
  // A null brush means that the skin has no background to offer, and the DC is left unchanged.
  if (!m_backgroundBrush) return nullptr;
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc) return nullptr;
  if (m_backgroundKind == kImageBackground && m_backgroundImage && control) {
    // The picture continues under the control.
    CRect rect;
    ::GetWindowRect(control, &rect);
    FrameWnd().ScreenToClient(&rect);
    // The brush origin is relative to the control. For a picture source at (10, 10) and a control
    // at (50, 20) it becomes (-60, -30), so the control's first pixel shows the picture's pixel
    // (60, 30).
    dc->SetBrushOrg(-m_backgroundImage->source.left - rect.left, -m_backgroundImage->source.top - rect.top);
  }
  // The text must not fill its own background, or it would cover the brush with a plain box.
  dc->SetBkMode(TRANSPARENT);
  return m_backgroundBrush;
}
