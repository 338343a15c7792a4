/*
 * Recomputes a set of rectangles from their design places whenever the size changes. Add files
 * each item under its design left and top edges; Resize gives every item its own share of the
 * growth, then walks the left index to push neighbours right and the top index to push them down.
 * The indexes hold raw pointers to items owned by m_items, so all three are filled and emptied
 * together.
 */
#include "skin/ZBLayout.h"

#include <cstdint>

unsigned ZBLayout::BucketOf(int key) {
  // The classic minimal-standard hash: quotient and remainder of key / 127773, truncated
  // toward zero, folded back into the positive 31-bit range.
  const long long quot = key / 127773;
  const long long rem = key % 127773;
  long long h = 16807 * rem - 2836 * quot;
  if (h < 0) h += 2147483647;
  // Keys 10, 20 and 30 hash to 168070, 336140 and 504210, hence buckets 8, 16 and 7, so a walk
  // visits 30, then 10, then 20.
  return static_cast<unsigned>(static_cast<std::uint32_t>(h) % kBuckets);
}

ZBLayout::~ZBLayout() { Clear(); }

// The running count is negated because the map sorts ascending: within a bucket a second key at -2
// precedes the first at -1. A repeated key joins its existing list and keeps its position.
void ZBLayout::EdgeIndex::Add(int key, Item* item) {
  auto known = m_orderOfKey.find(key);
  if (known == m_orderOfKey.end()) {
    // A new key goes in front of the keys already in its bucket.
    const Order order{BucketOf(key), -(++m_added)};
    known = m_orderOfKey.emplace(key, order).first;
    m_byOrder[order].key = key;
  }
  m_byOrder[known->second].items.push_back(item);
}

void ZBLayout::EdgeIndex::Clear() {
  m_byOrder.clear();
  m_orderOfKey.clear();
  m_added = 0;
}

BOOL ZBLayout::Add(int id, int mode, int value, const RECT* design, RECT* target) {
  if (!design) return FALSE;
  auto item = std::make_unique<Item>();
  item->id = id;
  item->mode = mode;
  item->value = value;
  item->design = *design;
  item->current = *design;
  item->target = target;
  m_byLeft.Add(design->left, item.get());
  m_byTop.Add(design->top, item.get());
  m_items.push_back(std::move(item));
  return TRUE;
}

void ZBLayout::Clear() {
  m_byLeft.Clear();
  m_byTop.Clear();
  m_items.clear();
}

void ZBLayout::MoveTo(Item& item, const RECT& place) {
  item.current = place;
  if (item.target) *item.target = place;
}

RECT ZBLayout::Place(const Item& item, int growX, int growY) {
  CRect place(item.design);
  // Integer division cuts toward zero: value 50 gives 12 for a growth of 25 and -12 for -25.
  auto share = [&](int grow) { return item.value * grow / 100; };
  switch (item.mode) {
    case kOffsetX: place.OffsetRect(share(growX), 0); break;
    case kOffsetY: place.OffsetRect(0, share(growY)); break;
    case kSthechX: place.right += share(growX); break;
    case kSthechY: place.bottom += share(growY); break;
    default: break;
  }
  return place;
}

BOOL ZBLayout::Resize(const SIZE* newSize) {
  if (!newSize || m_designRect.right == 0 || m_designRect.bottom == 0) return FALSE;
  const int growX = newSize->cx - m_designRect.right;
  const int growY = newSize->cy - m_designRect.bottom;

  bool laidOut = false;
  // This pass overwrites `current`, so it has to finish before any pushing starts. Working from
  // the design place keeps repeated resizes from adding up.
  m_byLeft.ForEach([&](int, const std::vector<Item*>& items) {
    for (Item* item : items) {
      MoveTo(*item, (growX == 0 && growY == 0) ? item->design : Place(*item, growX, growY));
      laidOut = true;
    }
  });
  if (growX == 0 && growY == 0) return laidOut ? TRUE : FALSE;

  m_byLeft.ForEach([&](int, const std::vector<Item*>& items) {
    for (Item* item : items) ShiftRight(*item);
  });
  m_byTop.ForEach([&](int, const std::vector<Item*>& items) {
    for (Item* item : items) ShiftDown(*item);
  });
  return laidOut ? TRUE : FALSE;
}

void ZBLayout::ShiftRight(const Item& grown) {
  // Measured on `current`, so an offset or an earlier push counts as growth too.
  const int grow = grown.current.right - grown.design.right;
  if (grow == 0) return;
  // Only the first list past the grown item's left edge in walking order moves, which need
  // not be the nearest one; skins are laid out with that in mind.
  bool moved = false;
  m_byLeft.ForEach([&](int key, const std::vector<Item*>& items) {
    if (moved || key <= grown.design.left || items.empty()) return;
    moved = true;
    for (Item* q : items) {
      // Strict comparison on design places: an item ending at 20 and one starting at 20 do not
      // overlap.
      if (q->design.top < grown.design.bottom && grown.design.top < q->design.bottom) {
        CRect place(q->current);
        place.OffsetRect(grow, 0);
        MoveTo(*q, place);
      }
    }
  });
}

void ZBLayout::ShiftDown(const Item& grown) {
  const int grow = grown.current.bottom - grown.design.bottom;
  if (grow == 0) return;
  bool moved = false;
  m_byTop.ForEach([&](int key, const std::vector<Item*>& items) {
    if (moved || key <= grown.design.top || items.empty()) return;
    moved = true;
    for (Item* q : items) {
      if (q->design.left < grown.design.right && grown.design.left < q->design.right) {
        CRect place(q->current);
        place.OffsetRect(0, grow);
        MoveTo(*q, place);
      }
    }
  });
}
