// Popup menus on screen: TrackPopupMenu shows a menu's items in toolkit menus built afresh
// from the menu's items each time a menu opens (after the owner had its WM_INITMENUPOPUP
// to change them), tells the owner what the user does, and hands back the choice.
// Owner-drawn items are measured and drawn by the owner window into a memory DC.
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWidgetAction>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/ModalLoop.h"
#include "platform/ui/impl/GdiObjects.h"
#include "platform/ui/impl/MenuData.h"
#include "platform/ui/impl/MenuTracking.h"
#include "platform/ui/impl/Runtime.h"

namespace platform::ui::detail {
namespace {

// Owner-drawn sizes come from the owner; a wrapped or absurd answer is kept on screen.
constexpr int kMaxItemExtent = 4096;

class PopupMenu;

// One TrackPopupMenu call. UI thread only.
struct Session {
  HWND owner = nullptr;
  UINT flags = 0;
  bool systemMenu = false;
  std::vector<QPointer<PopupMenu>> shown;  // outermost first
  Session* outer = nullptr;                // the session this one runs inside (TPM_RECURSE)

  bool Notify() const { return (flags & TPM_NONOTIFY) == 0; }
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::IsWindow(owner) ? ::SendMessage(owner, message, wParam, lParam) : 0;
  }
};

Session* g_session = nullptr;
HMENU g_measuring = nullptr;
std::function<void(HMENU)> g_shownHook;

// Disabled items highlight under the mouse as on Windows (the owner sees them selected and
// grayed); choosing one does nothing.
class MenuStyle : public QProxyStyle {
 public:
  MenuStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// The font the system selects into the DC of an owner-drawn item: the menu font.
HFONT MenuFont() {
  static HFONT font = [] {
    NONCLIENTMETRICS metrics;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirect(&metrics.lfMenuFont);  // kept for the whole process
  }();
  return font;
}

// The arrow of an item that opens a sub-menu, drawn by the system after the owner drew the
// item, as Windows does: a solid triangle pointing right in the check-mark column it added
// at the item's right end, which owners leave free.
void DrawSubmenuArrow(CDC& dc, const RECT& item, COLORREF color) {
  const int column = GetSystemMetrics(SM_CXMENUCHECK);
  constexpr int kHalf = 4;  // the triangle is 2 * kHalf + 1 px high and kHalf + 1 px wide
  const int left = item.right - (column + kHalf + 1) / 2 - 1;
  const int middle = (item.top + item.bottom - 1) / 2;
  for (int i = 0; i <= kHalf; ++i) dc.FillSolidRect(left + i, middle - (kHalf - i), 1, 2 * (kHalf - i) + 1, color);
}

QStyle* SharedMenuStyle() {
  static MenuStyle* style = nullptr;
  if (!style) {
    style = new MenuStyle;
    AtRuntimeStop([] {
      delete style;
      style = nullptr;
    });
  }
  return style;
}

// What an action of a popup stands for.
struct ActionInfo {
  UINT position = 0;
  MenuItem item;
};

class OwnerDrawItem;

class PopupMenu : public QMenu {
 public:
  PopupMenu(Session* session, HMENU menu, UINT positionInParent, QWidget* parent)
      : QMenu(parent), m_session(session), m_menu(menu), m_positionInParent(positionInParent) {
    setStyle(SharedMenuStyle());
    connect(this, &QMenu::aboutToShow, this, [this] { Open(); });
    connect(this, &QMenu::aboutToHide, this, [this] { Close(); });
    connect(this, &QMenu::hovered, this, [this](QAction* action) { Hovered(action); });
  }

  HMENU Handle() const { return m_menu; }

  // Tells the owner the menu opens and fills it from the menu's items.
  void Open() {
    if (m_open) return;
    m_open = true;
    if (m_session->Notify()) {
      m_session->Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_menu),
                      MAKELPARAM(static_cast<WORD>(m_positionInParent), m_session->systemMenu ? 1 : 0));
    }
    Build();
  }

  void Close() {
    if (!m_open) return;
    m_open = false;
    if (m_session->Notify()) {
      m_session->Send(WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(m_menu),
                      MAKELPARAM(0, m_session->systemMenu ? static_cast<WORD>(MF_SYSMENU) : 0));
    }
  }

  const ActionInfo* InfoOf(const QAction* action) const {
    if (!action || action->parent() != this) return nullptr;
    bool ok = false;
    const int index = action->data().toInt(&ok);
    return ok && index >= 0 && index < static_cast<int>(m_infos.size()) ? &m_infos[index] : nullptr;
  }

  QAction* ActionAt(UINT position) const {
    for (QAction* action : actions()) {
      const ActionInfo* info = InfoOf(action);
      if (info && info->position == position) return action;
    }
    return nullptr;
  }

  QAction* ActionWithId(UINT id) const {
    for (QAction* action : actions()) {
      const ActionInfo* info = InfoOf(action);
      if (info && !info->item.submenu && !info->item.IsSeparator() && info->item.id == id) return action;
    }
    return nullptr;
  }

  void PaintOwnerDraw(QWidget* widget, QAction* action);

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Show) Shown();
    if (e->type() == QEvent::Hide) Hidden();
    return QMenu::event(e);
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    // Without TPM_RIGHTBUTTON only the left button chooses; a disabled item is not chosen
    // and the menu stays open.
    const bool rightRefused = e->button() == Qt::RightButton && !(m_session->flags & TPM_RIGHTBUTTON);
    QAction* action = actionAt(e->position().toPoint());
    if (rightRefused || (action && !action->isEnabled())) {
      e->accept();
      return;
    }
    QMenu::mouseReleaseEvent(e);
  }

  void keyPressEvent(QKeyEvent* e) override {
    const bool choose = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    if (choose && activeAction() && !activeAction()->isEnabled()) {
      e->accept();
      return;
    }
    QMenu::keyPressEvent(e);
  }

 private:
  void Build();
  QAction* MakeOwnerDrawAction(const MenuItem& item);

  void Shown() {
    m_session->shown.push_back(this);
    if (g_shownHook) {
      QPointer<PopupMenu> self(this);
      QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && g_shownHook) {
          auto hook = g_shownHook;
          hook(self->m_menu);
        }
      });
    }
  }

  void Hidden() {
    auto& shown = m_session->shown;
    shown.erase(std::remove_if(shown.begin(), shown.end(), [this](const QPointer<PopupMenu>& p) { return !p || p == this; }),
                shown.end());
  }

  void Hovered(QAction* action) {
    // Owner-drawn items show the highlight only through the owner's drawing.
    for (QAction* other : actions()) {
      if (auto* wa = qobject_cast<QWidgetAction*>(other); wa && wa->defaultWidget()) wa->defaultWidget()->update();
    }
    const ActionInfo* info = InfoOf(action);
    if (!info || !m_session->Notify()) return;
    UINT flags = (info->item.Flags() & 0xFFFF) | MF_HILITE;
    if (m_session->systemMenu) flags |= MF_SYSMENU;
    const UINT idOrPosition = info->item.submenu ? info->position : info->item.id;
    m_session->Send(WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(idOrPosition), static_cast<WORD>(flags)),
                    reinterpret_cast<LPARAM>(m_menu));
  }

  Session* m_session;
  HMENU m_menu;
  UINT m_positionInParent;
  bool m_open = false;
  std::vector<ActionInfo> m_infos;
};

// Shows what the owner draws for one owner-drawn item; the mouse goes on to the menu.
class OwnerDrawItem : public QWidget {
 public:
  OwnerDrawItem(PopupMenu* menu, QAction* action, QSize size)
      : QWidget(menu), m_menu(menu), m_action(action), m_size(size) {
    // Every item of a menu is as wide as its widest one, as on Windows, where the owner
    // draws into the whole row.
    setMinimumSize(size);
    setMaximumHeight(size.height());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Plain moves reach a widget only when it tracks the mouse; this one lets them go on
    // to the menu, which highlights the item under the mouse.
    setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override { m_menu->PaintOwnerDraw(this, m_action); }
  QSize sizeHint() const override { return m_size; }

 private:
  PopupMenu* m_menu;
  QAction* m_action;
  QSize m_size;
};

QAction* PopupMenu::MakeOwnerDrawAction(const MenuItem& item) {
  MEASUREITEMSTRUCT measure;
  measure.CtlType = ODT_MENU;
  measure.itemID = item.id;
  measure.itemData = item.data;
  g_measuring = m_menu;
  m_session->Send(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
  g_measuring = nullptr;
  // The system widens every owner-drawn item by the check-mark column (unsigned, so an
  // owner that takes the column off again may wrap around and back).
  const UINT width = measure.itemWidth + static_cast<UINT>(GetSystemMetrics(SM_CXMENUCHECK));
  const QSize size(static_cast<int>(std::min<UINT>(width, kMaxItemExtent)),
                   static_cast<int>(std::min<UINT>(measure.itemHeight, kMaxItemExtent)));
  auto* action = new QWidgetAction(this);
  action->setDefaultWidget(new OwnerDrawItem(this, action, size));
  return action;
}

void PopupMenu::Build() {
  for (QAction* action : actions()) {
    if (QMenu* sub = action->menu()) sub->deleteLater();
  }
  clear();
  m_infos.clear();
  std::vector<MenuItem> items;
  {
    auto lock = LockMenus();
    if (const MenuData* data = MenuTable::Instance().Find(m_menu)) items = data->items;
  }
  QActionGroup* radios = nullptr;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    QAction* action = nullptr;
    if (item.IsOwnerDraw()) {
      action = MakeOwnerDrawAction(item);
    } else if (item.IsSeparator()) {
      action = new QAction(this);
      action->setSeparator(true);
    } else {
      action = new QAction(QString::fromStdString(item.text), this);
    }
    action->setEnabled(item.IsEnabled() && !item.IsSeparator());
    if (item.state & MFS_CHECKED) {
      action->setCheckable(true);
      action->setChecked(true);
      if (item.type & MFT_RADIOCHECK) {
        if (!radios) radios = new QActionGroup(this);
        radios->addAction(action);
      }
    }
    if (item.submenu && MenuTable::Instance().Find(item.submenu)) {
      action->setMenu(new PopupMenu(m_session, item.submenu, static_cast<UINT>(i), this));
    }
    action->setData(static_cast<int>(m_infos.size()));
    m_infos.push_back(ActionInfo{static_cast<UINT>(i), item});
    addAction(action);
    if (item.state & MFS_DEFAULT) setDefaultAction(action);
  }
}

void PopupMenu::PaintOwnerDraw(QWidget* widget, QAction* action) {
  const ActionInfo* info = InfoOf(action);
  if (!info) return;
  const QRect r = widget->geometry();  // in the menu, as Windows gives the item's rectangle
  CDC dc;
  CBitmap bitmap;
  if (!dc.CreateCompatibleDC(nullptr) || !bitmap.CreateCompatibleBitmap(&dc, r.width(), r.height())) return;
  CBitmap* oldBitmap = dc.SelectObject(&bitmap);
  const bool selected = activeAction() == action;
  dc.FillSolidRect(0, 0, r.width(), r.height(), GetSysColor(COLOR_MENU));
  dc.SetViewportOrg(-r.left(), -r.top());
  CFont* oldFont = dc.SelectObject(CFont::FromHandle(MenuFont()));
  dc.SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  dc.SetBkColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));

  const MenuItem& item = info->item;
  DRAWITEMSTRUCT draw;
  draw.CtlType = ODT_MENU;
  draw.itemID = item.id;
  draw.itemAction = ODA_DRAWENTIRE;
  if (selected) draw.itemState |= ODS_SELECTED;
  if (item.state & MF_GRAYED) draw.itemState |= ODS_GRAYED;
  if (item.state & MF_DISABLED) draw.itemState |= ODS_DISABLED;
  if (item.state & MF_CHECKED) draw.itemState |= ODS_CHECKED;
  if (item.state & MFS_DEFAULT) draw.itemState |= ODS_DEFAULT;
  draw.hwndItem = reinterpret_cast<HWND>(m_menu);
  draw.hDC = dc.GetSafeHdc();
  draw.rcItem = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  draw.itemData = item.data;
  m_session->Send(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
  if (item.submenu) {
    const int color = (item.state & MF_GRAYED) ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    DrawSubmenuArrow(dc, draw.rcItem, GetSysColor(color));
  }

  dc.SelectObject(oldFont);
  dc.SelectObject(oldBitmap);
  if (auto object = LookupBitmap(bitmap.m_hObject)) {
    QPainter painter(widget);
    painter.drawImage(0, 0, object->image);
  }
}

// The popup of a session and each of its submenus that is on screen, innermost last.
PopupMenu* InnermostShown() {
  if (!g_session) return nullptr;
  for (auto it = g_session->shown.rbegin(); it != g_session->shown.rend(); ++it) {
    if (*it && (*it)->isVisible()) return *it;
  }
  return nullptr;
}

QPoint AlignedPosition(UINT flags, QPoint point, QSize size) {
  if (flags & TPM_CENTERALIGN) point.rx() -= size.width() / 2;
  else if (flags & TPM_RIGHTALIGN) point.rx() -= size.width();
  if (flags & TPM_VCENTERALIGN) point.ry() -= size.height() / 2;
  else if (flags & TPM_BOTTOMALIGN) point.ry() -= size.height();
  return point;
}

}  // namespace

HMENU MenuBeingMeasured() { return g_measuring; }

void SetMenuShownHook(std::function<void(HMENU)> hook) { g_shownHook = std::move(hook); }

HMENU OpenPopupMenu() {
  PopupMenu* menu = InnermostShown();
  return menu ? menu->Handle() : nullptr;
}

QWidget* OpenPopupWidget() { return InnermostShown(); }

bool ChooseOpenMenuItem(UINT item, bool byPosition) {
  PopupMenu* menu = InnermostShown();
  if (!menu) return false;
  QAction* action = byPosition ? menu->ActionAt(item) : menu->ActionWithId(item);
  if (!action) return false;
  menu->setActiveAction(action);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(menu, &press);
  return true;
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
  if (!platform::ui::IsUiThread() || !IsMenu(menu) || !IsWindow(owner)) return FALSE;
  if (g_session && !(flags & TPM_RECURSE)) return FALSE;
  Session session;
  session.owner = owner;
  session.flags = flags;
  session.outer = g_session;
  {
    auto lock = LockMenus();
    const MenuData* data = MenuTable::Instance().Find(menu);
    session.systemMenu = data->systemMenuOf != nullptr;
  }
  if (session.systemMenu) UpdateSystemMenu(menu, owner);
  g_session = &session;
  if (session.Notify()) {
    session.Send(WM_ENTERMENULOOP, TRUE, 0);
    session.Send(WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  }
  QAction* chosen = nullptr;
  UINT command = 0;
  {
    PopupMenu popup(&session, menu, 0, nullptr);
    popup.Open();
    const QPoint at = AlignedPosition(flags, QPoint(x, y), popup.sizeHint());
    if (IsWindow(owner)) {
      platform::ui::detail::ModalSection counted;
      chosen = popup.exec(at);
    }
    popup.Close();
    if (chosen) {
      auto* from = dynamic_cast<PopupMenu*>(chosen->parent());
      const ActionInfo* info = from ? from->InfoOf(chosen) : nullptr;
      if (info && !info->item.submenu) command = info->item.id;
    }
  }
  g_session = session.outer;
  if (session.Notify()) {
    session.Send(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    session.Send(WM_EXITMENULOOP, TRUE, 0);
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
  if (command) ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
  if (!g_session) return FALSE;
  // Innermost first, so that each submenu is gone before the menu that opened it.
  std::vector<QPointer<PopupMenu>> shown = g_session->shown;
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (*it) (*it)->hide();
  }
  return TRUE;
}

BOOL GetMenuItemRect(HWND, HMENU menu, UINT position, LPRECT rect) {
  if (!rect || !g_session) return FALSE;
  for (const auto& popup : g_session->shown) {
    if (!popup || popup->Handle() != menu || !popup->isVisible()) continue;
    QAction* action = popup->ActionAt(position);
    if (!action) return FALSE;
    const QRect r = popup->actionGeometry(action).translated(popup->mapToGlobal(QPoint(0, 0)));
    *rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return TRUE;
  }
  return FALSE;
}

namespace platform::ui::detail {

void EndMenusOwnedBy(HWND hwnd) {
  for (Session* session = g_session; session; session = session->outer) {
    if (session->owner != hwnd) continue;
    for (auto& popup : session->shown) {
      if (popup) popup->hide();
    }
  }
}

}  // namespace platform::ui::detail
