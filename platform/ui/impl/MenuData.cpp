#include "platform/ui/impl/MenuData.h"

namespace platform::ui::detail {
namespace {

// Insertion refuses cycles; the bound only keeps a damaged tree from recursing forever.
constexpr int kMaxDepth = 64;

std::uintptr_t Key(HMENU menu) { return reinterpret_cast<std::uintptr_t>(menu); }

}  // namespace

UINT MenuItem::Flags() const {
  UINT flags = (type & ~MFT_RADIOCHECK) | state;
  if (submenu) flags |= MF_POPUP;
  return flags;
}

MenuTable& MenuTable::Instance() {
  static MenuTable* table = new MenuTable;  // lives to the end of the process
  return *table;
}

std::unique_lock<std::recursive_mutex> LockMenus() { return std::unique_lock(MenuTable::Instance().Mutex()); }

HMENU MenuTable::Create(bool popup) {
  std::lock_guard guard(m_lock);
  auto data = std::make_unique<MenuData>();
  data->popup = popup;
  const std::uintptr_t id = m_nextId++;
  m_menus.emplace(id, std::move(data));
  return reinterpret_cast<HMENU>(id);
}

MenuData* MenuTable::Find(HMENU menu) {
  std::lock_guard guard(m_lock);
  const auto found = m_menus.find(Key(menu));
  return found == m_menus.end() ? nullptr : found->second.get();
}

void MenuTable::CollectTree(HMENU menu, std::vector<HMENU>& out, int depth) {
  MenuData* data = Find(menu);
  if (!data || depth > kMaxDepth) return;
  for (HMENU known : out) {
    if (known == menu) return;  // a submenu held twice goes once
  }
  out.push_back(menu);
  for (const MenuItem& item : data->items) {
    if (item.submenu) CollectTree(item.submenu, out, depth + 1);
  }
}

bool MenuTable::Destroy(HMENU menu) {
  std::lock_guard guard(m_lock);
  if (!Find(menu)) return false;
  std::vector<HMENU> tree;
  CollectTree(menu, tree, 0);
  for (HMENU handle : tree) {
    auto found = m_menus.find(Key(handle));
    std::unique_ptr<MenuData> data = std::move(found->second);
    m_menus.erase(found);
    // The objects standing for the menu no longer stand for anything; a temporary one must
    // not try to destroy the menu again on its way out.
    if (data->attached) data->attached->m_hMenu = nullptr;
    if (data->temporary) data->temporary->m_hMenu = nullptr;
  }
  return true;
}

std::size_t MenuTable::Count() {
  std::lock_guard guard(m_lock);
  return m_menus.size();
}

ItemRef MenuTable::FindByCommand(HMENU menu, UINT id, int depth) {
  MenuData* data = Find(menu);
  if (!data || depth > kMaxDepth) return {};
  for (std::size_t i = 0; i < data->items.size(); ++i) {
    MenuItem& item = data->items[i];
    if (item.submenu) {
      if (ItemRef inner = FindByCommand(item.submenu, id, depth + 1)) return inner;
    }
    if (item.id == id) return ItemRef{data, menu, i};
  }
  return {};
}

ItemRef MenuTable::FindItem(HMENU menu, UINT item, bool byPosition) {
  std::lock_guard guard(m_lock);
  if (!byPosition) return FindByCommand(menu, item, 0);
  MenuData* data = Find(menu);
  if (!data || item >= data->items.size()) return {};
  return ItemRef{data, menu, item};
}

bool MenuTable::Contains(HMENU outer, HMENU inner) {
  std::lock_guard guard(m_lock);
  std::vector<HMENU> tree;
  CollectTree(outer, tree, 0);
  for (HMENU handle : tree) {
    if (handle == inner) return true;
  }
  return false;
}

}  // namespace platform::ui::detail
