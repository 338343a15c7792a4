/*
 * Draws a skinned push button and turns mouse input into its hot state and clicks. The skin class
 * keeps a set of owner-draw state bits; mouse input changes them through ChangeState, which asks
 * for a repaint, and DrawSelf paints skin, icon and title from them. Without a window of its own,
 * the button is armed by a press the host passes on, and a release inside posts the click. With a
 * window, the system's button does the clicking, and DrawItem reloads the bits from each draw
 * request before it calls DrawSelf on a buffer.
 */
#include "skin/controls/ZBButton.h"

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/BufferedPaint.h"
#include "skin/controls/SkinControl.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBXMLElement.h"

namespace {

constexpr const char* kButtonClass = "ZBButton";

// A null point counts as outside, and so do the right and bottom edges: in a rectangle from 0 to
// 10, x = 9 is inside and x = 10 is not.
bool Inside(const RECT& rect, const POINT* point) { return point && CRect(rect).PtInRect(*point); }

// Without a skin the button has the system's look of a push button.
void DrawUnskinned(CDC* dc, const DRAWITEMSTRUCT& item, const std::string& text, CFont* font) {
  CRect face(item.rcItem);
  UINT state = DFCS_BUTTONPUSH;
  if (item.itemState & ODS_SELECTED) state |= DFCS_PUSHED;
  if (item.itemState & ODS_DISABLED) state |= DFCS_INACTIVE;
  dc->DrawFrameControl(&face, DFC_BUTTON, state);
  const int saved = dc->SaveDC();
  if (font) dc->SelectObject(font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  dc->DrawText(text, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (item.itemState & ODS_FOCUS) {
    face.DeflateRect(3, 3);
    dc->DrawFocusRect(&face);
  }
  dc->RestoreDC(saved);
}

}  // namespace

// ---- the skin ----

ZBButtonSkin::~ZBButtonSkin() { ZBButtonSkin::ReleaseSkin(); }

BOOL ZBButtonSkin::ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName) {
  if (!ZBDirectUIBase::ParseSkin(windowSkin, skinName)) return FALSE;
  const ZBXMLElement* skin = FindSkinElement(windowSkin, skinName);
  if (!skin || !m_loader) return FALSE;
  for (const auto& child : skin->Children()) {
    const ZBXMLElement* e = child.get();
    if (e->NameIs("Icon")) {
      if (!ReadHandle(e, m_icon)) return FALSE;
    } else if (e->NameIs("Shadow")) {
      if (!m_loader->ParseRectRef(e->GetAttribute("Rect"), m_shadow)) return FALSE;
    }
  }
  return TRUE;
}

void ZBButtonSkin::ReleaseSkin() {
  m_shadow = RECT{};
  FreeOwn(m_icon);
  ZBDirectUIBase::ReleaseSkin();
}

void ZBButtonSkin::ChangeState(UINT set, UINT clear) {
  // Clearing comes after setting, so a bit given in both ends up cleared. An unchanged state
  // returns early, which keeps a stream of mouse moves from repainting each time.
  const UINT state = (m_drawState | set) & ~clear;
  if (state == m_drawState) return;
  m_drawState = state;
  InvalidateSkin(nullptr);
}

BOOL ZBButtonSkin::DrawSelf(CDC* dc) {
  if (!dc) return FALSE;
  ZBSkinBase::Paint(dc, &m_rect, m_drawState);
  CRect textRect(m_rect);
  if (m_icon) {
    DrawIconEx(dc->GetSafeHdc(), m_rect.left + 6, (textRect.Height() - kIconSize) / 2, m_icon, kIconSize, kIconSize, 0,
               nullptr, DI_NORMAL);
    textRect.left += kIconSize;
  }
  if (!m_text.empty()) {
    textRect.left += m_titleIndent;
    const COLORREF color = (m_drawState & ODS_DISABLED) ? kDisabledTextColor : m_titleColor;
    DrawSkinText(dc, m_text, &textRect, m_titleFont, color, m_titleAlign, kAlignMiddle, TRUE);
  }
  return TRUE;
}

BOOL ZBButtonSkin::OnSkinMouseDown(const POINT* point) {
  if (!Inside(m_rect, point)) {
    m_armed = FALSE;
    return FALSE;
  }
  if (!(m_drawState & ODS_DISABLED)) {
    ::SetFocus(m_host);
    m_armed = TRUE;
    ChangeState(ODS_HOTLIGHT, 0);
  }
  return TRUE;
}

BOOL ZBButtonSkin::OnSkinMouseUp(const POINT* point) {
  // Released outside, the press stays armed: a later release inside still clicks.
  if (!Inside(m_rect, point)) return FALSE;
  if (!(m_drawState & ODS_DISABLED)) ChangeState(ODS_HOTLIGHT, 0);
  if (m_armed) {
    // Disarmed before the post, so one press gives one click. The message is posted and not sent,
    // so the host handles it after this mouse message is done; the control id in the low word
    // tells it which button was clicked.
    m_armed = FALSE;
    ::PostMessage(m_host, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_controlId), BN_CLICKED),
                  reinterpret_cast<LPARAM>(m_host));
  }
  return TRUE;
}

void ZBButtonSkin::OnSkinMouseMove(const POINT* point) {
  if (m_drawState & ODS_DISABLED) return;
  if (Inside(m_rect, point)) {
    ChangeState(ODS_HOTLIGHT, 0);
  } else {
    ChangeState(0, ODS_HOTLIGHT);
  }
}

void ZBButtonSkin::OnSkinMouseLeave() {
  if (!(m_drawState & ODS_DISABLED)) ChangeState(0, ODS_HOTLIGHT);
}

// ---- the window ----

ZBButton::~ZBButton() {
  // Done here, while the skin part and this class's overrides still exist for the messages that
  // destroying the window brings.
  if (m_hWnd) DestroyWindow();
}

BOOL ZBButton::PreCreateWindow(CREATESTRUCT& cs) {
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, kButtonClass, &wc)) {
    if (!GetClassInfo(nullptr, "Button", &wc)) return FALSE;
    // The copied class keeps the system button's window procedure, so the window behaves as a push
    // button under its own class name.
    wc.lpszClassName = kButtonClass;
    if (!RegisterClass(&wc)) return FALSE;
  }
  cs.lpszClass = kButtonClass;
  return CButton::PreCreateWindow(cs);
}

int ZBButton::OnCreate(LPCREATESTRUCT cs) {
  if (CButton::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, BS_OWNERDRAW);
  if (m_backgroundKind == kImageBackground && m_backgroundImage && m_backgroundImage->image) {
    // The button takes the size and the opaque shape of its picture.
    const RECT& source = m_backgroundImage->source;
    SetWindowPos(nullptr, 0, 0, source.right - source.left, source.bottom - source.top,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
    if (HRGN region = m_backgroundImage->image->CreateRegion(&source)) {
      // Moves the region from the picture's coordinates to the window's: a part that starts at x =
      // 64 shifts by -64. SetWindowRgn then hands the region to the system, so it is not deleted
      // here.
      OffsetRgn(region, -source.left, -source.top);
      SetWindowRgn(region, TRUE);
    }
  }
  CRect client;
  // Read after the resize above, so that the host is attached with the final size. If attaching
  // fails, the -1 below makes the window's creation fail.
  GetClientRect(&client);
  return AttachHost(GetWindowText().c_str(), &client, m_hWnd, GetDlgCtrlID()) ? 0 : -1;
}

void ZBButton::EnableButton(BOOL enable) {
  if (m_hWnd) {
    EnableWindow(enable);
    return;
  }
  ChangeState(enable ? 0 : ODS_DISABLED, enable ? ODS_DISABLED : 0);
}

void ZBButton::InvalidateSkin(const RECT* rect) {
  if (m_hWnd) {
    InvalidateRect(rect, TRUE);
  } else {
    ZBButtonSkin::InvalidateSkin(rect);
  }
}

void ZBButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item) return;
  CDC* target = CDC::FromHandle(item->hDC);
  if (!target) return;
  if (!IsLoaded()) {
    DrawUnskinned(target, *item, GetWindowText(), GetFont());
    return;
  }
  // Assigned directly, because ChangeState would invalidate the window again in the middle of its
  // painting. The hot bit kept from earlier mouse moves is overwritten here, so it is worked out
  // anew from the cursor position.
  m_drawState = item->itemState;
  CRect window;
  GetWindowRect(&window);
  POINT cursor;
  if (GetCursorPos(&cursor) && window.PtInRect(cursor)) m_drawState |= ODS_HOTLIGHT;
  m_text = GetWindowText();
  CRect client;
  GetClientRect(&client);
  CBufferedDC buffer(*target, client);
  if (!buffer.IsReady()) return;
  DrawSelf(&buffer.GetDC());
  buffer.Present();
}

void ZBButton::OnSize(UINT type, int cx, int cy) {
  CButton::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  if (client != CRect(m_rect)) {
    m_rect = client;
    Invalidate(TRUE);
  }
}

void ZBButton::OnMouseMove(UINT flags, CPoint point) {
  // A TME_LEAVE request ends with the leave it reports, so it is made again on the first move
  // after each entry; OnMouseLeave resets the flag for that.
  if (!m_tracking) {
    skin::TrackMouseLeave(m_hWnd);
    m_tracking = TRUE;
    if (!(m_drawState & ODS_DISABLED)) ChangeState(ODS_HOTLIGHT, 0);
  }
  CButton::OnMouseMove(flags, point);
}

void ZBButton::OnMouseLeave() {
  m_tracking = FALSE;
  if (!(m_drawState & ODS_DISABLED)) ChangeState(0, ODS_HOTLIGHT);
  CButton::OnMouseLeave();
}
