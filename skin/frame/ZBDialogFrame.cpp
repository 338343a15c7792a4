/*
 * Turns a dialog into one whose window is shaped, sized and repainted from a skin. PreCreateWindow
 * moves the dialog into its own window class, and OnInitDialog then sets the styles, fits the
 * window to the skin's frame and only afterwards shapes it and applies its transparency. LoadSkin
 * works before or after the window exists, since OnInitDialog applies the texts when the skin came
 * first. Owner-drawn list and combo box items get one fixed height and are painted with system
 * colours. Without a loaded skin, initialisation and activation are left to the base class.
 */
#include "skin/frame/ZBDialogFrame.h"

#include <string>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr const char* kFrameClass = "ZBFrame";

// What owner-drawn list and combo boxes answer about their items' texts.
constexpr UINT kLbGetText = 0x0189;
constexpr UINT kLbGetTextLen = 0x018A;
constexpr UINT kCbGetLbText = 0x0148;
constexpr UINT kCbGetLbTextLen = 0x0149;
constexpr DWORD kLbsHasStrings = 0x0040;
constexpr DWORD kCbsHasStrings = 0x0200;
constexpr int kItemTextIndent = 5;

// The item's text as its control keeps it. A control that does not keep strings holds
// caller data in itemData, which is not text and is not read as such.
std::string ItemText(const DRAWITEMSTRUCT& item) {
  // An item id of -1 means there is no item, as when a combo box has no selection or a focused
  // list is empty.
  if (item.itemID == static_cast<UINT>(-1) || !item.hwndItem) return {};
  const bool list = item.CtlType == ODT_LISTBOX;
  const DWORD style = static_cast<DWORD>(GetWindowLong(item.hwndItem, GWL_STYLE));
  if (!(style & (list ? kLbsHasStrings : kCbsHasStrings))) return {};
  const LRESULT length = ::SendMessage(item.hwndItem, list ? kLbGetTextLen : kCbGetLbTextLen, item.itemID, 0);
  // The control answers a failed query with a negative number, so this covers errors as well as
  // empty texts.
  if (length <= 0) return {};
  // The control also writes a terminating zero: a text of 5 characters needs 6 bytes here and is
  // cut back to 5 below.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT got = ::SendMessage(item.hwndItem, list ? kLbGetText : kCbGetLbText, item.itemID,
                                    reinterpret_cast<LPARAM>(text.data()));
  text.resize(got > 0 ? std::min<std::size_t>(static_cast<std::size_t>(got), static_cast<std::size_t>(length)) : 0);
  return text;
}

}  // namespace

ZBDialogFrame::ZBDialogFrame() : ZBFrameWindow(Kind::Dialog) {}

ZBDialogFrame::ZBDialogFrame(ZBSkinLoader* loader, std::string_view skinName, UINT templateId, CWnd* parent)
    : ZBFrameWindow(Kind::Dialog, templateId, parent) {
  // No window exists yet, so this only loads the skin; OnInitDialog applies it to the window.
  ZBDialogFrame::LoadSkin(loader, skinName);
}

ZBDialogFrame::~ZBDialogFrame() {
  if (m_hWnd) DestroyWindow();
}

BOOL ZBDialogFrame::LoadSkin(ZBSkinLoader* loader, std::string_view skinName) {
  if (!ZBFrameSkin::LoadSkin(loader, skinName)) return FALSE;
  // The base call can succeed without leaving a skin loaded, so both are checked before the window
  // is touched.
  if (IsLoaded() && m_hWnd) {
    m_loader->ApplyWindowRes(m_skinName, m_hWnd);
    InvalidateSkin(nullptr);
  }
  return TRUE;
}

BOOL ZBDialogFrame::PreCreateWindow(CREATESTRUCT& cs) {
  WNDCLASS wc;
  // The class is registered once and found again by later dialogs. It is a copy of the system
  // dialog class "#32770" under another name, so the dialog window procedure and its extra window
  // bytes are kept.
  if (!GetClassInfo(nullptr, kFrameClass, &wc)) {
    if (!GetClassInfo(nullptr, "#32770", &wc)) return FALSE;
    wc.lpszClassName = kFrameClass;
    if (!RegisterClass(&wc)) return FALSE;
  }
  cs.lpszClass = kFrameClass;
  return ZBFrameWindow::PreCreateWindow(cs);
}

BOOL ZBDialogFrame::OnInitDialog() {
  ZBFrameWindow::OnInitDialog();
  if (!IsLoaded()) return TRUE;
  // Dialogs paint their client background themselves.
  m_excludeClient = FALSE;
  if (GetAnchor(_ZB_ANCHOR::kMinimize)) ModifyStyle(0, WS_MINIMIZEBOX);
  if (GetAnchor(_ZB_ANCHOR::kMaximize)) ModifyStyle(0, WS_MAXIMIZEBOX);
  // The layered style has to be in place before SetAlpha below, because the system refuses layered
  // attributes on a window without it.
  if (m_transparencyKind != kOpaque) {
    ModifyStyleEx(0, WS_EX_LAYERED);
  } else {
    ModifyStyleEx(WS_EX_LAYERED, 0);
  }
  CRect window;
  GetWindowRect(&window);
  SIZE size;
  GetFrameSize(&size, window.Width(), window.Height());
  ResizeToFrame(size.cx, size.cy);
  UpdateRegion();
  SetAlpha(m_transparency);
  RebuildTooltips();
  StartAutoClose();
  if (m_loader) m_loader->ApplyWindowRes(m_skinName, m_hWnd);
  return TRUE;
}

void ZBDialogFrame::ResizeToFrame(int cx, int cy) {
  constexpr UINT kFlags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE;
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a
  // window with only a border has no caption.
  if ((GetStyle() & WS_CAPTION) == WS_CAPTION || m_captionHeight <= 0) {
    SetWindowPos(nullptr, 0, 0, cx, cy, kFlags);
    return;
  }
  // A template made without a system caption gets the skin's caption on top of it.
  SetWindowPos(nullptr, 0, 0, cx, cy + m_captionHeight, kFlags);
  const WPARAM font = static_cast<WPARAM>(SendMessage(WM_GETFONT));
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    ::SendMessage(child, WM_SETFONT, font, FALSE);
    CRect rect;
    ::GetWindowRect(child, &rect);
    // Child positions are set in client coordinates. With a skin caption of 24, a control at y 10
    // moves to 34 and the window grows by the same 24.
    ScreenToClient(&rect);
    ::MoveWindow(child, rect.left, rect.top + m_captionHeight, rect.Width(), rect.Height(), FALSE);
  }
}

BOOL ZBDialogFrame::OnNcActivate(BOOL active) {
  // The skinned path does not call the base class, whose default handling would draw the system
  // caption over the skin. Returning TRUE lets the activation change go ahead.
  if (!IsLoaded()) return ZBFrameWindow::OnNcActivate(active);
  if ((GetStyle() & WS_CAPTION) == WS_CAPTION) InvalidateSkin(nullptr);
  return TRUE;
}

void ZBDialogFrame::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item) {
  if (item && (item->CtlType == ODT_LISTBOX || item->CtlType == ODT_COMBOBOX || item->CtlType == ODT_LISTVIEW)) {
    item->itemHeight = kItemHeight;
    return;
  }
  ZBFrameWindow::OnMeasureItem(id, item);
}

void ZBDialogFrame::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
  if (item && (item->CtlType == ODT_LISTBOX || item->CtlType == ODT_COMBOBOX)) {
    DrawListItem(item);
    return;
  }
  ZBFrameWindow::OnDrawItem(id, item);
}

void ZBDialogFrame::DrawListItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  if (!dc) return;
  CRect rect(item->rcItem);
  if ((item->itemState & ODS_FOCUS) && (item->itemState & ODS_COMBOBOXEDIT)) {
    CBrush black(RGB(0, 0, 0));
    dc->FrameRect(&rect, &black);
    // The fill below must stay inside the focus frame just drawn, or it would paint over it.
    rect.DeflateRect(1, 1);
  }
  COLORREF fill = GetSysColor(COLOR_WINDOW);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  // Selection is tested first, so an item that is both selected and disabled gets the highlight
  // colours.
  if (item->itemState & (ODS_SELECTED | ODS_HOTLIGHT)) {
    fill = GetSysColor(COLOR_HIGHLIGHT);
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (item->itemState & (ODS_GRAYED | ODS_DISABLED)) {
    fill = m_backgroundColor != kNoColor ? m_backgroundColor : GetSysColor(COLOR_WINDOWFRAME);
    text = GetSysColor(COLOR_GRAYTEXT);
  }
  dc->FillSolidRect(&rect, fill);
  const std::string label = ItemText(*item);
  if (label.empty()) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(text);
  CRect textRect(rect);
  textRect.left += kItemTextIndent;
  dc->DrawText(label, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
}
