#pragma once

#include <string_view>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/RefPtr.h"

namespace Kiv {

class Container;
class View;

/// An application's root views, in the order of their creation, each with the container that shows it.
///
/// A container calls the host or a script, which may change the table; every operation here survives that.
class RootViewTable {
 public:
  RootViewTable();
  ~RootViewTable();

  /// Marks the view as a root. `container` may be null. False for a null view and for one that is here already.
  bool Add(View* view, Container* container);
  /// Gives a view of the table its container. False when it has one.
  bool Bind(View* view, Container* container);
  /// Takes the view out of the table and out of its container.
  bool Remove(View* view);
  /// Empties the table. Windows close; a host's container keeps its view.
  void Clear();
  // Both send each container what its application's update batch has collected for it, since a container that has left
  // the table hears of the batch's end no more.

  bool Contains(const View* view) const;
  Container* GetContainer(const View* view) const;
  View* FindByName(std::string_view name) const;
  size_t Count() const { return entries_.size(); }

  void ShowAll() const;
  void HideAll() const;
  void FlushAll() const;

  /// The smallest rectangle around all containers.
  KivRect GetBoundsRect() const;
  /// Moves every container into `bounds`. Of one that is too large, the left and top edges are kept inside.
  void ClampRects(const KivRect& bounds) const;

 private:
  struct Entry {
    RefPtr<View> view;
    RefPtr<Container> container;
  };

  template <class Action>
  void ForEachContainer(Action action) const;

  std::vector<Entry> entries_;
};

}  // namespace Kiv
