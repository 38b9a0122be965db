#pragma once

#include <string_view>

#include "app/Template.h"
#include "controls/ListItems.h"
#include "controls/ScrollingController.h"

namespace Kiv {

/// A scrolling list of views made from the view's template "ListItem", without which it does nothing. They go into the
/// child view "ListContent", or else into a vertical list that fills the view. A click selects one item alone. A list
/// that has left its view keeps its items, but makes none and takes none out of the view.
class ListView final : public ScrollingController {
 public:
  static constexpr const char* kTypeName = "ListView";

  /// The custom event that is raised for each item that is selected or unselected, and the members of its input. One of
  /// them is the item's index and the other -1.
  static constexpr std::string_view kSelectedChanged = "OnSelectedChanged";
  static constexpr std::string_view kNewSelectIndex = "NewSelectIndex";
  static constexpr std::string_view kOldSelectIndex = "OldSelectIndex";

  /// The index of an item that was clicked while it was selected, which changes nothing for that item.
  Event<int32_t> reselected_event;

  ListView() : ScrollingController(kTypeName, /*auto_hide=*/true) {}

  /// Makes an item and gives it `value`.
  void AddItem(const KivData& value);
  /// The same at an index, or at the end if there are fewer items. Answers where the item landed, or -1.
  int32_t InsertItem(int32_t index, const KivData& value);
  void DeleteItem(int32_t index);
  /// Also removes whatever else the content holds.
  void ClearItems();

  /// Null outside the list.
  View* GetItem(int32_t index) const { return items_.At(index); }
  int32_t GetItemCount() const { return items_.Count(); }

  /// The first selected item, or -1.
  int32_t GetSelectItem() const;
  /// Leaves the other items as they are.
  void SetSelectItem(int32_t index);

 private:
  void OnAttach(Application* application) override;
  void OnDetach() override;
  View* GetContent() const override { return content_.get(); }
  KivRect MeasureExtent(const View&) override { return items_.MeasureExtent(); }

  void AddOwnContent(View& view);
  RefPtr<View> CreateFromTemplate() const;
  RefPtr<View> CreateItem(const KivData& value);

  void OnItemClick(UIObject* item, KivPoint point, uint32_t button, uint32_t keys);
  void OnItemSelectedChanged(UIObject* item);

  RefPtr<Template> item_template_;
  HolderPtr<View> content_{*this};
  ListItems items_{*this};
};

}  // namespace Kiv
