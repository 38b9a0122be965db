#include "app/view/View.h"

#include <algorithm>
#include <limits>

#include "app/view/NestingGuard.h"
#include "app/view/NormalLayout.h"
#include "foundation/ScopedFlag.h"

namespace Kiv {
namespace {

template <class T>
T* FindByName(const std::vector<RefPtr<T>>& objects, std::string_view name) {
  const auto found = std::ranges::find(objects, name, &Object::GetName);
  return found == objects.end() ? nullptr : found->get();
}

}  // namespace

View::View() : UIObject(kTypeName), layout_(&NormalLayout::GetShared()) { is_view_ = true; }

// One child at a time, because letting go of the first would destroy the others recursively.
View::~View() {
  while (first_child_) Unlink(*first_child_);
}

void View::TearDown() {
  const RefPtr self(this);
  SetController(nullptr, nullptr);
  const RefPtr focused = DropFocus();
  while (first_child_) Unlink(*first_child_);
  pressed_ = hovered_ = nullptr;
  layout_ = nullptr;
  textures_.clear();
  templates_.clear();
  opaque_ = false;
  ReleaseCache();
  // The object that had the focus may be kept elsewhere, and would go on showing it.
  if (focused) focused->HandleFocusChanged(false);
}

bool View::SetLayout(Layout* layout) {
  if (layout_ == layout) return false;
  layout_ = layout;
  DoLayout();
  return true;
}

void View::DoLayout() {
  const RefPtr layout = GetActiveLayout();
  if (!layout) return;
  const UpdateLockHolder lock(*this);
  if (const NestingGuard guard; guard) layout->DoLayout(*this);
}

bool View::BeginChildBatch() {
  if (child_batches_ == std::numeric_limits<uint8_t>::max()) return false;
  ++child_batches_;
  return true;
}

bool View::EndChildBatch(bool do_layout) {
  if (child_batches_ == 0) return false;
  if (--child_batches_ == 0 && do_layout) DoLayout();
  return true;
}

bool View::SetController(Application* application, Controller* controller) {
  if (controller_ == controller) return false;
  const RefPtr self(this);
  const RefPtr held(controller);
  if (const RefPtr former = std::exchange(controller_, held)) former->Detach(this);
  if (held && controller_ == held) held->Attach(application, this);
  return true;
}

bool View::AddTexture(Texture* texture) {
  if (!texture) return false;
  const RefPtr self(this);
  textures_.emplace_back(texture);
  texture->SetOwner(*this);
  TextureChanged();
  return true;
}

Texture* View::GetTexture(std::string_view name) const { return FindByName(textures_, name); }

void View::TextureChanged() {
  opaque_ = std::ranges::any_of(textures_, &Texture::IsOpaque);
  texture_surface_.Release();
  Update();
}

bool View::AddTemplate(Object* view_template) {
  if (view_template) templates_.emplace_back(view_template);
  return view_template != nullptr;
}

Object* View::GetTemplate(std::string_view name) const { return FindByName(templates_, name); }

UIObject* View::GetFocusedObject() const { return GetRoot()->focused_.get(); }

bool View::SetFocusedObject(UIObject* object) {
  if (GetParent()) return GetRoot()->SetFocusedObject(object);
  const auto is_focusable = [&] { return !object || (object != this && object->GetRoot() == this); };
  if (focused_ == object || !is_focusable()) return false;

  const RefPtr self(this);
  const RefPtr held(object);
  // The object that loses the focus still has it while it hears so, and hears so only once.
  if (const RefPtr former = focused_.Lock(); former && !focus_leaving_) {
    const ScopedFlag leaving(focus_leaving_);
    former->FireFocusChanged(false);
    // Where a listener has put the focus, it stays.
    if (focused_ && focused_ != former.get()) return true;
  }
  focused_ = is_focusable() ? object : nullptr;
  if (focused_) object->FireFocusChanged(true);
  return true;
}

KivData View::GetValue() {
  const NestingGuard guard;
  if (!guard) return {};
  const RefPtr self(this);
  KivData table;
  table.MakeTable();
  ForEachChild([&](UIObject& child) {
    // The child's listeners may rename it.
    const std::string name = child.GetName();
    if (!name.empty()) table.Member(name) = child.GetValue();
  });
  return RaiseGetValue(std::move(table));
}

void View::SetValue(const KivData& value) {
  const NestingGuard guard;
  if (!guard) return;
  const RefPtr self(this);
  if (set_value_event.HasListeners() && !RaiseSetValue(value).IsTable()) return;
  for (const auto& [name, member] : value.Members()) {
    if (const RefPtr child = GetChild(name)) child->SetValue(member);
  }
}

KivData View::GetMetadata() {
  KivData metadata;
  if (!GetMetadataType().empty() && !stored_metadata_.IsNull()) metadata.Member(GetMetadataType()) = stored_metadata_;
  return metadata;
}

void View::SetMetadata(const KivData& metadata) {
  if (metadata.GetMemberCount() != 1) return;
  const auto& [type, values] = *metadata.Members().begin();
  if (type != GetMetadataType()) return;

  const RefPtr self(this);
  RaiseSetValue(metadata);
  if (values.IsTable() && stored_metadata_.IsNull()) stored_metadata_ = values;
  for (const auto& [value_type, value] : values.Members()) {
    if (const RefPtr descendant = FindByMetadataType(value_type)) descendant->SetValue(value);
  }
}

}  // namespace Kiv
