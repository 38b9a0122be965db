#pragma once

#include <algorithm>
#include <functional>
#include <tuple>
#include <type_traits>
#include <vector>

#include "foundation/RefCounted.h"

namespace Kiv {

/// An ordered list of listeners that stays sound whatever they do while it is raised. UI thread only.
///
///     Event<View*, bool> activated;
///     activated.Connect<&Frame::OnActivated>(frame);
///     activated.Raise(view, true);
///
/// A connection owns nothing and ends with its target. A listener takes all of the event's arguments or none.
/// An event without listeners is one null pointer, and raising an event never allocates.
template <class... Args>
class Event {
 public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  /// Appends a member of a Weakable target, unless that pair is connected already.
  template <auto Member, class Target>
  void Connect(Target* target) {
    Add({target, &CallMember<Member, Target>});
  }
  template <auto Member, class Target>
  void Disconnect(Target* target) {
    Remove(target, &CallMember<Member, Target>);
  }

  /// The same for a free function.
  template <auto Function>
  void Connect() {
    Add({&no_target_, &CallFunction<Function>});
  }
  template <auto Function>
  void Disconnect() {
    Remove(&no_target_, &CallFunction<Function>);
  }

  bool HasListeners() const {
    return list_ && std::ranges::any_of(list_->listeners, [](const Listener& listener) { return !!listener.target; });
  }

  /// Calls, in order, the listeners that are connected now. One that is disconnected meanwhile is still called; one
  /// whose target is destroyed meanwhile is not. Each argument that points to a counted object, such as the sender,
  /// is held until the end, and a counted target is held while it is called.
  void Raise(Args... args) const {
    RaiseUntil([] { return false; }, args...);
  }

  /// The same, but calls no further listener once `stop()` answers true.
  template <class Stop>
  void RaiseUntil(const Stop& stop, Args... args) const {
    if (!list_) return;
    [[maybe_unused]] const std::tuple held{Hold(args)...};
    const RefPtr<List> list = list_;  // The event itself may be gone after any call.
    for (const Listener& listener : list->listeners) {
      if (stop()) return;
      if (Weakable* target = listener.target.get()) listener.call(target, args...);
    }
  }

 private:
  using Call = void (*)(Weakable*, Args...);

  struct Listener {
    bool Is(const Weakable* other_target, Call other_call) const {
      return call == other_call && target == other_target;
    }

    WeakPtr<Weakable> target;
    Call call;
  };

  // Never changed once made: connecting and disconnecting replace it, so a raise needs no copy of its own.
  struct List final : RefCounted {
    std::vector<Listener> listeners;
  };

  template <class T>
  static auto Hold(const T& value) {
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<RefCounted, std::remove_pointer_t<T>>) {
      return RefPtr<const RefCounted>(value);
    } else {
      return nullptr;
    }
  }

  template <auto Member, class Target>
  static void CallMember(Weakable* weakable, [[maybe_unused]] Args... args) {
    Target* const target = static_cast<Target*>(weakable);
    [[maybe_unused]] const auto held = Hold(target);
    if constexpr (std::is_invocable_v<decltype(Member), Target*>) {
      std::invoke(Member, target);
    } else {
      std::invoke(Member, target, args...);
    }
  }

  template <auto Function>
  static void CallFunction(Weakable*, Args... args) {
    Function(args...);
  }

  void Add(Listener added) {
    const auto is_added = [&](const Listener& listener) { return listener.Is(added.target.get(), added.call); };
    if (list_ && std::ranges::any_of(list_->listeners, is_added)) return;
    RefPtr<List> list = CopyListWithout(nullptr, nullptr);
    list->listeners.push_back(std::move(added));
    list_ = std::move(list);
  }

  void Remove(const Weakable* target, Call call) {
    if (!list_) return;
    RefPtr<List> list = CopyListWithout(target, call);
    list_ = list->listeners.empty() ? nullptr : std::move(list);
  }

  // Connections that have ended are left behind too.
  RefPtr<List> CopyListWithout(const Weakable* target, Call call) const {
    auto copy = MakeRef<List>();
    if (list_) {
      std::ranges::copy_if(list_->listeners, std::back_inserter(copy->listeners),
                           [&](const Listener& listener) { return listener.target && !listener.Is(target, call); });
    }
    return copy;
  }

  // Stands in as the target of free functions.
  struct NoTarget : Weakable {};
  static inline NoTarget no_target_;

  RefPtr<List> list_;
};

}  // namespace Kiv
