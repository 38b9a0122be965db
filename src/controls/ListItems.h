#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/view/View.h"

namespace Kiv {

/// The items of a list view, in order, and the rectangle around them. Appending an item, changing the last one and
/// measuring after either take constant time.
class ListItems : public Weakable {
 public:
  /// An item has moved or been resized so that the extent may have changed: it is the last, which every pass of a
  /// layout reaches at its end, or it now lies outside the extent that was measured last.
  Event<> extent_changed_event;

  /// `holder` holds the items.
  explicit ListItems(const KivObject& holder) : holder_(holder) {}
  ListItems(const ListItems&) = delete;
  ListItems& operator=(const ListItems&) = delete;
  ~ListItems() {
    for (const RefPtr<View>& item : items_) item->RemoveHolder(holder_);
  }

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  std::span<const RefPtr<View>> All() const { return items_; }
  /// Null outside the list.
  View* At(int32_t index) const;
  /// -1 for an object that is no item.
  int32_t IndexOf(const UIObject* item) const;

  /// `index` is from 0 to Count.
  void Insert(int32_t index, View& item);
  void Remove(const View& item);
  void Clear();

  KivRect MeasureExtent();

 private:
  void OnItemMoved(UIObject* item, KivPoint, KivPoint) { OnItemChanged(item); }
  void OnItemResized(UIObject* item, KivSize, KivSize) { OnItemChanged(item); }
  void OnItemChanged(const UIObject* item);
  void Unmeasure(size_t index);

  void Disconnect(View& item);

  const KivObject& holder_;
  std::vector<RefPtr<View>> items_;
  KivRect extent_;
  // The rectangle around that many items from the start, which have not changed since. The last is never among them.
  size_t measured_ = 0;
  KivRect measured_extent_;
};

}  // namespace Kiv
