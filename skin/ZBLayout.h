// Anchor layout: moves and stretches anchor rectangles by a percentage of how much a skinned
// element's size differs from its design size, then pushes neighbours aside by what an item
// grew. Every skin carries one; the tool bar registers its laid-out anchors in it.
//
// Which neighbours move depends on the order in which the layout walks its two indexes (by
// design left edge and by design top edge). Skins were tuned against that order, so it is
// kept exactly: keys are visited by their hash bucket (17 buckets, the hash below), and
// within a bucket from the most recently added key to the oldest.
// Thread: the UI thread, like the skin that owns it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class ZBLayout {
 public:
  // LayoutMode values of an anchor; any other value (sums included) keeps the design place.
  enum Mode : int { kAuto = 0, kOffsetX = 1, kOffsetY = 2, kSthechX = 16, kSthechY = 32 };

  static constexpr unsigned kBuckets = 17;
  // The bucket a design edge is filed under.
  static unsigned BucketOf(int key);

  ZBLayout() = default;
  virtual ~ZBLayout();
  ZBLayout(const ZBLayout&) = delete;
  ZBLayout& operator=(const ZBLayout&) = delete;

  // Registers one laid-out rectangle. `target` (may be null, not owned) receives every new
  // place and must outlive the layout. Adding the same id twice makes two items.
  BOOL Add(int id, int mode, int value, const RECT* design, RECT* target);
  // Lays every item out for the new size; TRUE when at least one item was laid out. FALSE,
  // changing nothing, while the design size is not set.
  BOOL Resize(const SIZE* newSize);
  void Clear();

  // The design size is the right and bottom of this rectangle; 0 means not set.
  void SetDesignRect(const RECT& rect) { m_designRect = rect; }
  const RECT& GetDesignRect() const { return m_designRect; }

  // One registered rectangle.
  struct Item {
    int id = 0;
    int mode = kAuto;
    int value = 0;
    RECT design{};
    RECT current{};
    RECT* target = nullptr;
  };

 protected:
  void ShiftRight(const Item& grown);
  void ShiftDown(const Item& grown);

 private:
  // Lists of items by one design edge, walked in the order described above.
  class EdgeIndex {
   public:
    void Add(int key, Item* item);
    void Clear();
    // Every (key, list) pair in walking order.
    template <typename Visit>
    void ForEach(Visit visit) const {
      for (const auto& [order, entry] : m_byOrder) visit(entry.key, entry.items);
    }

   private:
    struct Entry {
      int key = 0;
      std::vector<Item*> items;  // in the order added
    };
    // Bucket ascending, then the newest key first.
    using Order = std::pair<unsigned, long long>;
    std::map<Order, Entry> m_byOrder;
    std::map<int, Order> m_orderOfKey;
    long long m_added = 0;
  };

  static void MoveTo(Item& item, const RECT& place);
  static RECT Place(const Item& item, int growX, int growY);

  RECT m_designRect{};
  std::vector<std::unique_ptr<Item>> m_items;
  EdgeIndex m_byLeft;
  EdgeIndex m_byTop;
};
