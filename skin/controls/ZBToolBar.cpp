/*
 * Runs a skinned tool bar: hot and pressed items, click notifications, check groups, the title
 * area and tool tips. Mouse messages enter through WindowProc and HandleMessage, become item ids
 * in HitTestItem, and change m_hotId, m_pressedId or the state bits of the anchors, after which a
 * repaint is requested. A click reaches the owner as WM_NOTIFY with the item id as its code. Title
 * and tips depend on the bar's rectangle and the visible items, so both are worked out again when
 * the size or an item's visibility changes.
 */
#include "skin/controls/ZBToolBar.h"

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "skin/controls/SkinControl.h"
#include "skin/SkinText.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBXMLElement.h"

namespace {

constexpr const char* kToolBarClass = "ZBToolBar";
constexpr int kTitleGap = 10;

bool Clickable(const _ZB_ANCHOR& anchor) {
  switch (anchor.style) {
    case 0:
    case _ZB_ANCHOR::kPushdown:
    case _ZB_ANCHOR::kTabButton:
    case _ZB_ANCHOR::kRadio:
    case _ZB_ANCHOR::kFull: return true;
    default: return false;  // labels and separators take no clicks
  }
}

// For items of other styles the pushed bit changes without touching the selected id of their
// group.
bool Toggles(const _ZB_ANCHOR& anchor) {
  return anchor.style == _ZB_ANCHOR::kPushdown || anchor.style == _ZB_ANCHOR::kTabButton;
}

constexpr int kVisibleEnabled = _ZB_ANCHOR::kVisible | _ZB_ANCHOR::kEnabled;

}  // namespace

// ---- the skin ----

ZBToolBarSkin::ZBToolBarSkin() : ZBDirectUIBase(kToolBarClass) {}

ZBToolBarSkin::~ZBToolBarSkin() {
  ZBToolBarSkin::ReleaseSkin();
  if (m_toolTip && m_toolTip->m_hWnd) m_toolTip->DestroyWindow();
}

// Inclusive upper bound for scans over item ids. It is based on the number of anchors, not the
// highest id, so ids should run on from kFirstUserId without large gaps. The scans skip an id for
// which GetAnchor gives null.
int ZBToolBarSkin::LastItemId() const { return static_cast<int>(m_anchors.size()) + _ZB_ANCHOR::kFirstUserId; }

RECT ZBToolBarSkin::ResolvedRect(const _ZB_ANCHOR& anchor) const {
  RECT r = anchor.rect;
  if (!CRect(m_rect).IsRectEmpty()) OffsetSkinRect(m_rect, r);
  return r;
}

BOOL ZBToolBarSkin::LoadSkin(ZBSkinLoader* loader, std::string_view skinName) {
  if (!ZBSkinBase::LoadSkin(loader, skinName)) return FALSE;
  RebuildTooltips();
  return TRUE;
}

BOOL ZBToolBarSkin::ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName) {
  if (!ZBDirectUIBase::ParseSkin(windowSkin, skinName)) return FALSE;
  const ZBXMLElement* skin = FindSkinElement(windowSkin, skinName);
  if (!skin || !m_loader) return FALSE;
  for (const auto& child : skin->Children()) {
    if (!child->NameIs("Layout")) continue;
    SIZE size{};
    if (!m_loader->ParseLayout(child.get(), size)) return FALSE;
    SetDesignRect(RECT{0, 0, size.cx, size.cy});
  }
  return TRUE;
}

BOOL ZBToolBarSkin::ParseAnchors(const ZBXMLElement* element) {
  if (!ZBSkinBase::ParseAnchors(element)) return FALSE;
  for (auto& [id, anchor] : m_anchors) {
    // Items with no layout mode, or with a value of 0 or less, stay out of the layout. The others
    // hand over the address of their own rectangle, which HitTestItem reads directly.
    if (anchor->layoutMode == _ZB_ANCHOR::kNoLayout || anchor->layoutValue <= 0) continue;
    ZBLayout::Add(id, anchor->layoutMode, anchor->layoutValue, &anchor->rect, &anchor->rect);
  }
  return TRUE;
}

void ZBToolBarSkin::ReleaseSkin() {
  // Groups go with the skin, so after a release they have to be added again with AddRadioGroup.
  // m_cursor came from an anchor and is dropped along with it.
  m_groups.clear();
  m_cursor = nullptr;
  ZBDirectUIBase::ReleaseSkin();
}

BOOL ZBToolBarSkin::AttachHost(const char* text, const RECT* rect, HWND host, int controlId) {
  if (!ZBDirectUIBase::AttachHost(text, rect, host, controlId)) return FALSE;
  UpdateTitleRect();
  return TRUE;
}

void ZBToolBarSkin::SetHotItem(int id) { m_hotId = id; }

// ---- layout, title and tips ----

void ZBToolBarSkin::Resize(const RECT* rect) {
  if (!rect) return;
  if (CRect(*rect) != CRect(m_rect)) {
    m_rect = *rect;
    RepaintAll();
  }
  UpdateTitleRect();
  const SIZE size{rect->right - rect->left, rect->bottom - rect->top};
  ZBLayout::Resize(&size);
}

// The title gets the space between the system item and the leftmost visible item, 10 pixels clear
// of both. In a bar 0..400 with items starting at 340 and a system item ending at 24 it spans
// 34..330. When too little room is left, the rectangle counts as empty and DrawSelf omits the
// title.
void ZBToolBarSkin::UpdateTitleRect() {
  m_titleRect = m_rect;
  m_titleRect.left += kTitleGap;
  m_titleRect.right -= kTitleGap;
  CRect items;
  for (int id = _ZB_ANCHOR::kMinimize; id <= LastItemId(); ++id) {
    const _ZB_ANCHOR* anchor = GetAnchor(id);
    if (!anchor || !(anchor->state & _ZB_ANCHOR::kVisible)) continue;
    const CRect r(ResolvedRect(*anchor));
    if (items.IsRectEmpty()) {
      items = r;
    } else if (!r.IsRectEmpty()) {
      items.UnionRect(items, r);
    }
  }
  if (!items.IsRectEmpty()) m_titleRect.right = items.left - kTitleGap;
  if (const _ZB_ANCHOR* system = GetAnchor(_ZB_ANCHOR::kSystem)) {
    m_titleRect.left = ResolvedRect(*system).right + kTitleGap;
  }
}

void ZBToolBarSkin::RebuildTooltips() {
  CWnd* host = CWnd::FromHandle(m_host);
  // Without a host or items only the tip window goes; the CToolTipCtrl object stays, and a later
  // call creates its window again.
  if (!host || m_anchors.empty()) {
    if (m_toolTip && m_toolTip->m_hWnd) m_toolTip->DestroyWindow();
    return;
  }
  if (m_toolTip && m_toolTip->m_hWnd) {
    m_toolTip->Activate(FALSE);
    // Tools are numbered 1, 2, 3 as they are added, independent of item ids, so counting down from
    // the tool count matches their ids.
    for (int tool = m_toolTip->GetToolCount(); tool >= 1; --tool) m_toolTip->DelTool(host, static_cast<UINT_PTR>(tool));
  } else {
    if (!m_toolTip) m_toolTip = std::make_unique<CToolTipCtrl>();
    if (!m_toolTip->Create(host, 0)) return;
  }
  for (int id = _ZB_ANCHOR::kFirstUserId; id <= LastItemId(); ++id) {
    const _ZB_ANCHOR* anchor = GetAnchor(id);
    if (!anchor || !(anchor->state & _ZB_ANCHOR::kVisible) || anchor->tip.empty()) continue;
    const RECT r = ResolvedRect(*anchor);
    m_toolTip->AddTool(host, anchor->tip.c_str(), &r, static_cast<UINT_PTR>(m_toolTip->GetToolCount() + 1));
  }
  m_toolTip->Activate(TRUE);
}

// ---- mouse ----

int ZBToolBarSkin::HitTestItem(const POINT* point) const {
  if (m_anchors.empty() || !point) return 0;
  // Scanned from the highest id down, so where two items overlap the one with the higher id wins.
  // Ids below kFirstUserId are never hit.
  for (int id = LastItemId(); id >= _ZB_ANCHOR::kFirstUserId; --id) {
    const _ZB_ANCHOR* anchor = GetAnchor(id);
    if (!anchor || !Clickable(*anchor) || (anchor->state & kVisibleEnabled) != kVisibleEnabled) continue;
    CRect test(anchor->rect);
    // Items outside the layout are tested by their hotspot, put through OffsetSkinRect; items in
    // the layout are tested by their rectangle as it stands.
    if (anchor->layoutMode == _ZB_ANCHOR::kNoLayout) {
      test = anchor->hotspot;
      OffsetSkinRect(m_rect, test);
    }
    if (test.PtInRect(*point)) return id;
  }
  return 0;
}

BOOL ZBToolBarSkin::HandleMessage(MSG* msg) {
  if (!msg) return FALSE;
  if (m_toolTip && m_toolTip->m_hWnd) m_toolTip->RelayEvent(msg);
  if (!m_loaded) return FALSE;
  // Only the button and move cases use the point; for the other messages handled here lParam holds
  // no coordinates.
  const POINT point = PointFromLParam(msg->lParam);
  switch (msg->message) {
    case WM_SETCURSOR: ::SetCursor(m_cursor ? m_cursor : LoadCursor(nullptr, IDC_ARROW)); return FALSE;
    case WM_MOUSEMOVE: OnSkinMouseMove(&point); return FALSE;
    case WM_LBUTTONDOWN: return OnSkinMouseDown(&point) ? TRUE : FALSE;
    case WM_LBUTTONUP:
      // Focus moves before the click is handled, so a control that loses it can react before the
      // owner hears of the click.
      if (CRect(m_rect).PtInRect(point) && msg->hwnd == m_host) ::SetFocus(m_host);
      return OnSkinMouseUp(&point) ? TRUE : FALSE;
    case WM_MOUSELEAVE: OnSkinMouseLeave(); return FALSE;
    default: return FALSE;
  }
}

// The capture is taken even when no item is hit, so the release comes back to the host wherever it
// happens. Returning FALSE in that case lets the message go on to the window's other handling.
BOOL ZBToolBarSkin::OnSkinMouseDown(const POINT* point) {
  if (m_anchors.empty()) return FALSE;
  ::SetCapture(m_host);
  m_pressedId = 0;
  const int id = HitTestItem(point);
  if (id == 0) return FALSE;
  m_pressedId = id;
  SetHotItem(id);
  RepaintAll();
  return TRUE;
}

// Goes to the notify target while that is an existing window, otherwise to the host's parent, or
// to the host itself if it has no parent. The header lives on the stack, so the receiver must not
// keep the pointer after returning.
void ZBToolBarSkin::NotifyClick(int id) {
  HWND parent = m_notifyTarget && ::IsWindow(m_notifyTarget) ? m_notifyTarget : ::GetParent(m_host);
  NMHDR header;
  header.hwndFrom = m_host;
  header.idFrom = static_cast<UINT_PTR>(m_controlId);
  header.code = static_cast<UINT>(id);
  ::SendMessage(parent ? parent : m_host, WM_NOTIFY, static_cast<WPARAM>(m_controlId), reinterpret_cast<LPARAM>(&header));
}

BOOL ZBToolBarSkin::OnSkinMouseUp(const POINT* point) {
  ::ReleaseCapture();
  if (m_anchors.empty()) return FALSE;
  const int id = HitTestItem(point);
  if (id != 0 && id == m_pressedId) {
    // Cleared before the owner is told. The owner may run a message loop of its own inside the
    // notification, such as a dialog, and OnSkinMouseMove leaves the hot item alone while an item
    // counts as pressed.
    m_pressedId = 0;
    RepaintAll();
    // Drawn released before the owner hears of the click: a window the owner opens may take a
    // picture of the screen, which must not show the item pressed beside the group's choice.
    if (::IsWindow(m_host)) ::UpdateWindow(m_host);
    _ZB_ANCHOR* anchor = GetAnchor(id);
    if (id >= _ZB_ANCHOR::kFirstUserId && anchor) {
      // The owner hears of the click while the item still shows its state from before it.
      if (::IsWindow(m_host)) NotifyClick(id);
      anchor = GetAnchor(id);  // the owner may have reloaded the skin
      // A pushdown item toggles with each click, whereas a click on a tab that is already pushed
      // leaves it pushed.
      if (anchor && anchor->style == _ZB_ANCHOR::kPushdown) {
        if (anchor->state & _ZB_ANCHOR::kPushed) {
          UncheckItem(id);
        } else {
          CheckItem(id);
        }
      } else if (anchor && anchor->style == _ZB_ANCHOR::kTabButton && !(anchor->state & _ZB_ANCHOR::kPushed)) {
        CheckItem(id);
      }
    }
    return TRUE;
  }
  if (id != 0) {
    if (m_pressedId == 0) return TRUE;
    m_pressedId = 0;
    RepaintAll();
    return TRUE;
  }
  if (m_hotId != 0 || m_pressedId != 0) {
    m_hotId = 0;
    m_pressedId = 0;
    RepaintAll();
  }
  return TRUE;
}

void ZBToolBarSkin::OnSkinMouseMove(const POINT* point) {
  // The hot item is frozen while an item is held down. A move within the same item requests no
  // repaint.
  if (!m_anchors.empty() && m_pressedId == 0) {
    const int id = HitTestItem(point);
    if (id != 0 && id != m_hotId) {
      SetHotItem(id);
      RepaintAll();
      const _ZB_ANCHOR* anchor = GetAnchor(id);
      m_cursor = anchor ? anchor->cursor : nullptr;
    } else if (id == 0 && m_hotId != 0) {
      SetHotItem(0);
      RepaintAll();
      m_cursor = nullptr;
    }
  }
  if (!m_tracking && ::IsWindow(m_host)) {
    skin::TrackMouseLeave(m_host);
    m_tracking = TRUE;
  }
}

void ZBToolBarSkin::OnSkinMouseLeave() {
  m_tracking = FALSE;
  // While a press is pending, the hot item and cursor are kept and OnSkinMouseUp settles the
  // state.
  if (m_pressedId != 0) return;
  m_cursor = nullptr;
  if (m_hotId != 0) {
    SetHotItem(0);
    RepaintAll();
  }
}

// ---- items ----

void ZBToolBarSkin::SetItemState(int id, _ZB_ANCHOR* anchor, UINT setBits, UINT clearBits) {
  if (!anchor) anchor = GetAnchor(id);
  if (!anchor) return;
  // Bits are set first and cleared second, so a bit in both masks ends up clear. The state is
  // written before the group is told, so a nested UncheckItem finds the bit already clear and the
  // recursion ends.
  anchor->state = static_cast<int>((static_cast<UINT>(anchor->state) | setBits) & ~clearBits);
  if (Toggles(*anchor)) {
    if (setBits & _ZB_ANCHOR::kPushed) {
      UpdateGroupSelection(id, TRUE);
    } else if (clearBits & _ZB_ANCHOR::kPushed) {
      UpdateGroupSelection(id, FALSE);
    }
  }
  RepaintAll();
}

BOOL ZBToolBarSkin::CheckItem(int id) {
  _ZB_ANCHOR* anchor = GetAnchor(id);
  if (!anchor) return FALSE;
  if (anchor->state & _ZB_ANCHOR::kPushed) return TRUE;
  anchor->state |= _ZB_ANCHOR::kPushed;
  if (Toggles(*anchor)) UpdateGroupSelection(id, TRUE);
  RepaintAll();
  return TRUE;
}

void ZBToolBarSkin::UncheckItem(int id) {
  _ZB_ANCHOR* anchor = GetAnchor(id);
  if (anchor && (anchor->state & _ZB_ANCHOR::kPushed)) SetItemState(id, anchor, 0, _ZB_ANCHOR::kPushed);
}

// Both ends are inclusive, and -1 means nothing is selected. FindGroup returns the first range
// holding an id, so ranges should not overlap.
void ZBToolBarSkin::AddRadioGroup(int firstId, int lastId) { m_groups.push_back(RadioGroup{firstId, lastId, -1}); }

ZBToolBarSkin::RadioGroup* ZBToolBarSkin::FindGroup(int id) {
  for (RadioGroup& group : m_groups) {
    if (id >= group.first && id <= group.last) return &group;
  }
  return nullptr;
}

// In a group 10..12 of toggling items with 10 selected, CheckItem(11) arrives here with 11.
// UncheckItem(10) clears that bit and re-enters with select FALSE, which sets the selection to -1
// and finds 10 already clear. Back in the outer call the selection becomes 11.
void ZBToolBarSkin::UpdateGroupSelection(int id, BOOL select) {
  RadioGroup* group = FindGroup(id);
  if (!group) return;
  if (select) {
    if (group->selected == id) return;
    // Unchecking the previous item clears the selection on its way; then it becomes id.
    if (group->selected != -1) UncheckItem(group->selected);
    group->selected = id;
  } else if (group->selected != -1) {
    const int previous = group->selected;
    // Reset before UncheckItem, whose nested call then finds -1 and stops.
    group->selected = -1;
    UncheckItem(previous);
  }
}

// Also clears pushed items whose style does not toggle, which UpdateGroupSelection is not told
// about. Selecting 12 while 10 is pushed clears 10 on the way and then checks 12.
void ZBToolBarSkin::SelectInGroup(int id) {
  const RadioGroup* group = FindGroup(id);
  if (!group) return;
  const int first = group->first;
  const int last = group->last;
  for (int item = first; item <= last; ++item) {
    if (item == id) {
      CheckItem(item);
      continue;
    }
    _ZB_ANCHOR* anchor = GetAnchor(item);
    if (!anchor || !(anchor->state & _ZB_ANCHOR::kPushed)) continue;
    anchor->state &= ~_ZB_ANCHOR::kPushed;
    if (Toggles(*anchor)) UpdateGroupSelection(item, FALSE);
    RepaintAll();
  }
}

void ZBToolBarSkin::ShowItem(int id, BOOL show) {
  _ZB_ANCHOR* anchor = GetAnchor(id);
  if (!anchor || ((anchor->state & _ZB_ANCHOR::kVisible) != 0) == (show != FALSE)) return;
  if (show) {
    anchor->state |= _ZB_ANCHOR::kVisible;
  } else {
    anchor->state &= ~_ZB_ANCHOR::kVisible;
  }
  // A hidden item neither limits the title nor has a tip, so both are worked out again.
  UpdateTitleRect();
  RepaintAll();
  RebuildTooltips();
}

void ZBToolBarSkin::SetItemImages(int id, const RECT& normal, const RECT& hoverDown) {
  _ZB_ANCHOR* anchor = GetAnchor(id);
  if (!anchor) return;
  anchor->normal = normal;
  anchor->hover = hoverDown;
  anchor->down = hoverDown;
  RepaintAll();
}

// Both rectangles are set because HitTestItem reads one or the other, depending on the layout
// mode. No repaint is requested here.
void ZBToolBarSkin::SetItemRect(int id, const RECT& rect) {
  if (_ZB_ANCHOR* anchor = GetAnchor(id)) {
    anchor->rect = rect;
    anchor->hotspot = rect;
  }
}

void ZBToolBarSkin::GetItemRect(int id, RECT* out) const {
  if (!out) return;
  const _ZB_ANCHOR* anchor = GetAnchor(id);
  *out = anchor ? ResolvedRect(*anchor) : RECT{};
}

void ZBToolBarSkin::SetItemText(int id, const char* text) {
  _ZB_ANCHOR* anchor = GetAnchor(id);
  if (!anchor) return;
  anchor->text = text ? std::string(skin::TruncateToUtf16Units(text, _ZB_ANCHOR::kMaxText)) : std::string();
  RepaintAll();
}

// ---- drawing ----

BOOL ZBToolBarSkin::DrawSelf(CDC* dc) {
  if (!dc) return FALSE;
  ZBSkinBase::Paint(dc, &m_rect, 0);
  if (m_showTitle && !CRect(m_titleRect).IsRectEmpty() && !m_text.empty()) {
    DrawSkinText(dc, m_text, &m_titleRect, m_titleFont, m_titleColor, m_titleAlign, kAlignMiddle, FALSE);
  }
  return TRUE;
}

// ---- the window ----

ZBToolBar::ZBToolBar() { m_showTitle = TRUE; }

ZBToolBar::~ZBToolBar() {
  if (m_hWnd) DestroyWindow();
}

BOOL ZBToolBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!skin::RegisterControlClass(kToolBarClass)) return FALSE;
  cs.lpszClass = kToolBarClass;
  return ZBControlWnd::PreCreateWindow(cs);
}

void ZBToolBar::InvalidateSkin(const RECT* rect) {
  if (m_hWnd) {
    InvalidateRect(rect, FALSE);
  } else {
    ZBToolBarSkin::InvalidateSkin(rect);
  }
}

int ZBToolBar::OnCreate(LPCREATESTRUCT cs) {
  if (ZBControlWnd::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  if (!ZBDirectUIBase::AttachHost(GetWindowText().c_str(), &client, m_hWnd, GetDlgCtrlID())) return -1;
  UpdateTitleRect();
  return 0;
}

void ZBToolBar::OnSize(UINT type, int cx, int cy) {
  ZBControlWnd::OnSize(type, cx, cy);
  // A minimized or collapsed bar reports a size of 0; skipping it keeps the layout at its last
  // real size.
  if (cx <= 0 || cy <= 0) return;
  const RECT rect{0, 0, cx, cy};
  Resize(&rect);
  RebuildTooltips();
}

void ZBToolBar::OnPaint() {
  if (!IsLoaded()) {
    ZBControlWnd::OnPaint();
    return;
  }
  PaintBuffered([this](CDC* dc) { DrawSelf(dc); }, Children::Skip);
}

BOOL ZBToolBar::OnEraseBkgnd(CDC* dc) { return IsLoaded() ? TRUE : ZBControlWnd::OnEraseBkgnd(dc); }

bool ZBToolBar::CtlColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!GetBackgroundBrush()) return false;
  HDC dc = reinterpret_cast<HDC>(wParam);
  HBRUSH brush = nullptr;
  if (message == WM_CTLCOLORLISTBOX) {
    if (CDC* cdc = CDC::FromHandle(dc)) cdc->SetBkMode(TRANSPARENT);
    brush = GetListBoxBrush();
  } else if (message == WM_CTLCOLORSTATIC) {
    brush = skin::StaticControlBrush(*this, m_hWnd, dc, reinterpret_cast<HWND>(lParam));
  }
  result = reinterpret_cast<LRESULT>(brush);
  return true;
}

// The skin sees the message first and ends the processing by returning TRUE, which it does only
// for left button messages. Colour requests, scroll messages and reflected commands follow, then
// RouteChildMessage, then the base class.
LRESULT ZBToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg;
  msg.hwnd = m_hWnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  ::GetCursorPos(&msg.pt);
  if (HandleMessage(&msg)) return 1;
  LRESULT result = 0;
  switch (message) {
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
      if (CtlColor(message, wParam, lParam, result)) return result;
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Passed up unchanged, so lParam still names the scroll bar that sent it and the parent can
      // answer that bar.
      if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, message, wParam, lParam);
      return 0;
    case WM_COMMAND:
      // A command reflected back to its control: taken, with no effect.
      if (HIWORD(wParam) == 0xFFFF) return 0;
      break;
    default: break;
  }
  if (RouteChildMessage(message, wParam, lParam, true, result)) return result;
  return ZBControlWnd::WindowProc(message, wParam, lParam);
}

// ---- the bar that reports its hot item ----

void ZBToolBar4Tip::SetHotItem(int id) {
  ZBToolBar::SetHotItem(id);
  if (!m_hWnd) return;
  // Posted, not sent, so the parent reacts after the mouse handling here is finished. An id of 0
  // says that no item is hot any more.
  if (HWND parent = ::GetParent(m_hWnd)) {
    ::PostMessage(parent, WM_TOOLBAR_HOTITEM, static_cast<WPARAM>(id), static_cast<LPARAM>(GetDlgCtrlID()));
  }
}
