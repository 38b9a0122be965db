#include "controls/ListItems.h"

#include <algorithm>

namespace Kiv {

View* ListItems::At(int32_t index) const { return index >= 0 && index < Count() ? items_[index].get() : nullptr; }

// From the end, where a list that is being filled is busy.
int32_t ListItems::IndexOf(const UIObject* item) const {
  int32_t index = Count() - 1;
  while (index >= 0 && items_[index].get() != item) --index;
  return index;
}

void ListItems::Insert(int32_t index, View& item) {
  items_.emplace(items_.begin() + index, &item);
  item.AddHolder(holder_);
  Unmeasure(index);
  item.move_event.Connect<&ListItems::OnItemMoved>(this);
  item.resize_event.Connect<&ListItems::OnItemResized>(this);
}

void ListItems::Remove(const View& item) {
  const int32_t index = IndexOf(&item);
  if (index < 0) return;
  Disconnect(*items_[index]);
  items_[index]->RemoveHolder(holder_);
  items_.erase(items_.begin() + index);
  Unmeasure(0);
}

void ListItems::Clear() {
  for (const RefPtr<View>& item : items_) {
    Disconnect(*item);
    item->RemoveHolder(holder_);
  }
  items_.clear();
  Unmeasure(0);
}

KivRect ListItems::MeasureExtent() {
  if (items_.empty()) return extent_ = {};
  for (; measured_ < items_.size() - 1; ++measured_) {
    measured_extent_ = KivRect::Union(measured_extent_, items_[measured_]->GetRect());
  }
  return extent_ = KivRect::Union(measured_extent_, items_.back()->GetRect());
}

void ListItems::OnItemChanged(const UIObject* item) {
  const bool is_last = !items_.empty() && items_.back().get() == item;
  const bool is_outside = KivRect::Union(extent_, item->GetRect()) != extent_;
  const auto is_item = [&](const RefPtr<View>& other) { return other.get() == item; };
  if (measured_ != 0 && std::ranges::none_of(All().subspan(measured_), is_item)) Unmeasure(0);
  if (is_last || is_outside) extent_changed_event.Raise();
}

void ListItems::Disconnect(View& item) {
  item.move_event.Disconnect<&ListItems::OnItemMoved>(this);
  item.resize_event.Disconnect<&ListItems::OnItemResized>(this);
}

// A union cannot be taken apart, so a change among the measured items means starting again.
void ListItems::Unmeasure(size_t index) {
  if (index >= measured_) return;
  measured_ = 0;
  measured_extent_ = {};
}

}  // namespace Kiv
