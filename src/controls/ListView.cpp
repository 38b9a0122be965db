#include "controls/ListView.h"

#include <algorithm>
#include <iterator>

#include "app/Application.h"
#include "controls/ListLayout.h"
#include "controls/ScrollBar.h"

namespace Kiv {

// An item joins the items before it joins the content, and leaves them first too, because the extent is measured when
// the content's children change.
void ListView::AddItem(const KivData& value) {
  const RefPtr self(this);
  const RefPtr item = CreateItem(value);
  if (!item) return;
  items_.Insert(items_.Count(), *item);
  if (!content_->AddChild(item.get())) items_.Remove(*item);
}

int32_t ListView::InsertItem(int32_t index, const KivData& value) {
  const RefPtr self(this);
  const RefPtr item = index >= 0 ? CreateItem(value) : nullptr;
  if (!item) return -1;
  index = std::min(index, items_.Count());
  items_.Insert(index, *item);
  const int32_t landing = content_->InsertChild(index, item.get());
  if (landing < 0) items_.Remove(*item);
  return landing;
}

void ListView::DeleteItem(int32_t index) {
  const RefPtr item = items_.At(index);
  if (!item) return;
  items_.Remove(*item);
  if (content_) content_->DeleteChild(item.get());
}

void ListView::ClearItems() {
  items_.Clear();
  if (content_) content_->ClearChildren();
}

int32_t ListView::GetSelectItem() const {
  const std::span items = items_.All();
  const auto selected = std::ranges::find_if(items, &View::GetSelected);
  return selected != items.end() ? static_cast<int32_t>(selected - items.begin()) : -1;
}

void ListView::SetSelectItem(int32_t index) {
  if (View* const item = items_.At(index)) item->SetSelected(true);
}

void ListView::OnAttach(Application* application) {
  Controller::OnAttach(application);
  item_template_ = GetView() ? ObjectCast<Template>(GetView()->GetTemplate("ListItem")) : nullptr;
  if (!item_template_) return;
  if (const RefPtr sample = CreateFromTemplate()) SetScrollStep({sample->GetSize().width, sample->GetSize().height});

  View* const view = GetView();
  if (!view) return;
  content_ = view->FindChildView("ListContent");
  if (!content_) AddOwnContent(*view);
  Listen<&ListView::UpdateExtent>(items_.extent_changed_event);
  StartScrolling();
}

// The items stay the list's until it ends, for whoever still holds it; the content is the view's.
void ListView::OnDetach() {
  item_template_ = nullptr;
  content_ = nullptr;
}

void ListView::AddOwnContent(View& view) {
  const auto content = MakeRef<View>();
  content->SetApplication(GetApplication());
  content->SetAttributes({.size = view.GetSize(), .anchors = Anchors::kAll});
  content->SetLayout(MakeRef<ListLayout>().get());
  content_ = content.get();

  // It fills the view, so it has to stay below the bars for them to be seen and pressed.
  int32_t index = view.GetChildCount();
  for (const Axis axis : kAxes) {
    if (const ScrollBar* const bar = FindBar(axis)) index = std::min(index, view.GetChildIndex(*bar->GetView()));
  }
  view.InsertChild(index, content.get());
}

RefPtr<View> ListView::CreateFromTemplate() const {
  const RefPtr application = GetApplication();
  const RefPtr item_template = item_template_;
  return application && item_template ? item_template->CreateView(*application, {}) : nullptr;
}

// Null also when the item's listeners have detached the list.
RefPtr<View> ListView::CreateItem(const KivData& value) {
  RefPtr<View> item = content_ ? CreateFromTemplate() : nullptr;
  if (!item) return nullptr;
  item->SetValue(value);
  if (!content_) return nullptr;
  Listen<&ListView::OnItemClick>(item->click_event);
  Listen<&ListView::OnItemSelectedChanged>(item->selected_changed_event);
  return item;
}

void ListView::OnItemClick(UIObject* item, KivPoint, uint32_t, uint32_t) {
  const int32_t index = items_.IndexOf(item);
  if (index < 0) return;
  // Gathered first, because listeners may add and delete items. What they select stays selected.
  std::vector<RefPtr<View>> others;
  std::ranges::copy_if(items_.All(), std::back_inserter(others),
                       [&](const RefPtr<View>& other) { return other->GetSelected() && other.get() != item; });

  if (item->GetSelected()) {
    reselected_event.Raise(index);
  } else {
    item->SetSelected(true);
  }
  for (const RefPtr<View>& other : others) other->SetSelected(false);
}

void ListView::OnItemSelectedChanged(UIObject* item) {
  const int32_t index = items_.IndexOf(item);
  KivData change;
  change.Member(kNewSelectIndex) = item->GetSelected() ? index : -1;
  change.Member(kOldSelectIndex) = item->GetSelected() ? -1 : index;
  GetView()->FireCustomEvent(kSelectedChanged, change);
}

}  // namespace Kiv
