#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/view/View.h"
#include "support/FakeSurface.h"
#include "support/Pixels.h"
#include "support/Test.h"

// What the tests of views and animations build their trees and listeners with.
namespace Kiv::Testing {

inline constexpr uint32_t kRed = 0xFFFF0000;
inline constexpr uint32_t kGreen = 0xFF00FF00;
inline constexpr uint32_t kBlue = 0xFF0000FF;
inline constexpr uint32_t kWhite = 0xFFFFFFFF;

inline RefPtr<View> MakeView(const KivRect& rect = {}, std::string_view name = {}, Application* application = nullptr) {
  auto view = MakeRef<View>();
  view->SetApplication(application);
  view->SetName(name);
  view->SetRect(rect, false);
  view->SetMargin({rect.left, rect.top, 0, 0}, false);
  return view;
}

/// A new last child, which only its parent holds.
inline View& AddView(View& parent, const KivRect& rect = {}, std::string_view name = {}) {
  const RefPtr view = MakeView(rect, name, parent.GetApplication());
  EXPECT_TRUE(parent.AddChild(view.get()));
  return *view;
}

inline Texture& AddTexture(View& view, Texture::Attributes attributes) {
  const RefPtr texture = MakeRef<Texture>(std::move(attributes));
  view.AddTexture(texture.get());
  return *texture;
}

inline View& Fill(View& view, uint32_t color) {
  AddTexture(view, {.color = color});
  return view;
}

/// Connects lambdas to events for as long as it lives, and keeps a log of what happened.
class Listeners {
 public:
  /// `action` takes all of the event's arguments or none.
  template <class... Args, class Action>
  void On(Event<Args...>& event, Action action) {
    const auto listener = MakeRef<Listener<Args...>>();
    if constexpr (std::is_invocable_v<Action>) {
      listener->action = [action](Args...) { action(); };
    } else {
      listener->action = action;
    }
    event.template Connect<&Listener<Args...>::Call>(listener.get());
    listeners_.push_back(listener);
  }

  /// Logs the event as the sender's name and `what`.
  template <class... Args>
  void Log(Event<UIObject*, Args...>& event, const std::string& what) {
    On(event, [=, this](UIObject* sender, Args...) { Note(sender->GetName() + ' ' + what); });
  }

  void Note(std::string line) { log_.push_back(std::move(line)); }
  std::vector<std::string> Take() { return std::exchange(log_, {}); }

 private:
  template <class... Args>
  struct Listener final : RefCounted {
    void Call(Args... args) { action(args...); }

    std::function<void(Args...)> action;
  };

  std::vector<RefPtr<RefCounted>> listeners_;
  std::vector<std::string> log_;
};

/// A root view of 100 by 100 on a host's surface, in an application without files.
class SceneTest : public testing::Test, protected Listeners {
 protected:
  RefPtr<Application> app_ = MakeRef<Application>(nullptr);
  const RefPtr<View> root_ = MakeView({0, 0, 100, 100}, "root", app_.get());
  FakeSurface surface_{*root_};
};

}  // namespace Kiv::Testing
