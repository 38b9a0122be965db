/*
 * Keeps root views paired with their containers and passes show, hide, flush and geometry requests
 * on to those containers. Calls into a container can come back and change the list, so the code
 * finishes its own change to the list first, or works on a copy, and holds counted references
 * across the call. An iterator into the list is not used after such a call.
 */
#include "app/RootViewTable.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "app/view/Container.h"

namespace Kiv {
namespace {

auto FindEntry(auto& entries, const View* view) {
  return std::ranges::find_if(entries, [view](const auto& entry) { return entry.view == view; });
}

// Where a stretch of `length` starts once it is moved between `low` and `high`.
int32_t ClampStart(int32_t start, int32_t length, int32_t low, int32_t high) {
  // Pulls the end back to `high` first, then lets `low` win. With 0 to 100, a start of 90 and a
  // length of 30 give 70; a length of 150 gives -50 and then 0.
  return std::max(std::min(start + length, high) - length, low);
}

}  // namespace

RootViewTable::RootViewTable() = default;

// Defined here rather than in the header, which only declares the types that the entries'
// references have to release.
RootViewTable::~RootViewTable() = default;

bool RootViewTable::Add(View* view, Container* container) {
  if (!view || Contains(view)) return false;
  view->MarkAsRoot();
  entries_.push_back({view, container});
  return true;
}

bool RootViewTable::Bind(View* view, Container* container) {
  const auto entry = FindEntry(entries_, view);
  // A container that already shows this view is refused too, which ends a nested call for the same
  // pair.
  if (!container || entry == entries_.end() || entry->container || container->GetRootView() == view) return false;
  // The container tells the host at once, so the table has to know of it first.
  entry->container = container;
  // The copy keeps view and container alive through both calls below, even if the host removes the
  // entry meanwhile; `entry` itself may dangle by then.
  const Entry held = *entry;
  container->SetRootView(view);
  view->Update();
  return true;
}

bool RootViewTable::Remove(View* view) {
  const auto entry = FindEntry(entries_, view);
  if (entry == entries_.end()) return false;
  // Moving the entry out before erasing keeps the view and its container alive until the end, and
  // nested calls already find the view gone.
  const Entry removed = std::move(*entry);
  entries_.erase(entry);
  if (!removed.container) return true;
  // What the update batch collected for it would never be sent once it has left the table.
  removed.container->FlushInvalidate();
  // The host may have given the container another view since.
  if (removed.container->GetRootView() == view) removed.container->SetRootView(nullptr);
  return true;
}

void RootViewTable::Clear() {
  // The table is empty before the first container is called, so a callback that looks up or
  // removes one of these views finds nothing.
  for (const Entry& removed : std::exchange(entries_, {})) {
    if (!removed.container) continue;
    removed.container->FlushInvalidate();
    removed.container->Destroy();
  }
}

bool RootViewTable::Contains(const View* view) const { return FindEntry(entries_, view) != entries_.end(); }

Container* RootViewTable::GetContainer(const View* view) const {
  const auto entry = FindEntry(entries_, view);
  return entry != entries_.end() ? entry->container.get() : nullptr;
}

View* RootViewTable::FindByName(std::string_view name) const {
  // Entries are appended in order, so the first match is the oldest view of that name.
  const auto entry = std::ranges::find_if(entries_, [name](const Entry& each) { return each.view->GetName() == name; });
  return entry != entries_.end() ? entry->view.get() : nullptr;
}

template <class Action>
void RootViewTable::ForEachContainer(Action action) const {
  // Walks a copy, so the action may change the table. A view removed on the way is skipped by the
  // lookup, and one added on the way is not visited.
  for (const Entry& entry : std::vector(entries_)) {
    if (entry.container && Contains(entry.view.get())) std::invoke(action, *entry.container);
  }
}

void RootViewTable::ShowAll() const { ForEachContainer(&Container::Show); }

void RootViewTable::HideAll() const { ForEachContainer(&Container::Hide); }

void RootViewTable::FlushAll() const { ForEachContainer(&Container::FlushInvalidate); }

KivRect RootViewTable::GetBoundsRect() const {
  KivRect bounds;
  ForEachContainer([&bounds](const Container& container) { bounds = KivRect::Union(bounds, container.GetRect()); });
  return bounds;
}

void RootViewTable::ClampRects(const KivRect& bounds) const {
  ForEachContainer([&bounds](Container& container) {
    const KivRect rect = container.GetRect();
    const KivPoint origin{ClampStart(rect.left, rect.Width(), bounds.left, bounds.right),
                          ClampStart(rect.top, rect.Height(), bounds.top, bounds.bottom)};
    // The origin moves and the size stays, even when the container is larger than the bounds.
    container.SetRect(KivRect::At(origin, rect.Size()));
  });
}

}  // namespace Kiv
