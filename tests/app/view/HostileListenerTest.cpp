/*
 * Changes trees of views from inside their own event listeners, and checks that they stay well
 * linked or go away whole. The first test lets listeners on random trees change the tree again,
 * then compares the views reachable from the root with those still alive. The second replays one
 * fixed run of input on a small world and strikes at its first step, its second and so on, until
 * the input ends before the strike. The last two let events cause themselves again and expect a
 * single log line about it.
 */
#include "app/view/CustomContainer.h"
#include "app/view/Images.h"
#include "app/view/RandomTree.h"
#include "support/HostLog.h"

// These rely on the sanitizers to see a use of what was freed, and a leak.
namespace Kiv::Testing {
namespace {

class PlainController final : public Controller {
 public:
  PlainController() : Controller("Plain") {}
};

template <class Action>
void OnEveryEvent(Listeners& listeners, View& view, const Action& action) {
  // The fold makes one On() call per event, so events with different arguments can share a list.
  // The action has to be callable without arguments to suit them all.
  const auto on = [&](auto&... events) { (listeners.On(events, action), ...); };
  on(view.click_event, view.mouse_down_event, view.mouse_up_event, view.mouse_move_event, view.mouse_enter_event,
     view.mouse_leave_event, view.mouse_wheel_event, view.key_down_event, view.key_up_event, view.invalidated_event,
     view.parent_changed_event, view.children_changed_event, view.move_event, view.resize_event,
     view.focus_changed_event, view.visible_changed_event, view.enabled_changed_event, view.get_value_event,
     view.set_value_event);
}

// The number of views from this one down, which must all be linked properly.
int CheckLinks(const View& view) {
  int count = 1;
  const UIObject* previous = nullptr;
  for (const UIObject* child = view.GetFirstChild(); child; child = child->GetNextSibling()) {
    EXPECT_EQ(child->GetParent(), &view);
    // Compares with the child before and makes this one the next to compare with. After the loop
    // it is the last child, or null if there were none.
    EXPECT_EQ(child->GetPrevSibling(), std::exchange(previous, child));
    count += CheckLinks(*child->AsView());
  }
  EXPECT_EQ(view.GetLastChild(), previous);
  return count;
}

void SendAnyInput(RandomTree& tree) {
  FakeSurface& surface = tree.Surface();
  // Each coordinate is from -4 to 43, so some points lie left of or above the surface's origin.
  const KivPoint point = tree.AnyPoint();
  const std::function<void()> inputs[] = {
      [&] { surface.Click(point); },    [&] { surface.Press(point); },
      [&] { surface.Release(point); },  [&] { surface.Move(point); },
      [&] { surface.Wheel(point, 1); }, [&] { surface.Leave(); },
      [&] { surface.Key('A'); },        [&] { tree.Root().SetValue(tree.Root().GetValue()); }};
  inputs[tree.Below(std::size(inputs))]();
}

TEST(HostileListenerTest, AnyChangeMayComeInTheMiddleOfAnyOther) {
  const Images images;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const RefPtr application = images.MakeApplication();
    RandomTree tree(seed, *application);
    Listeners listeners;
    std::vector<WeakPtr<View>> made = {&tree.Root()};
    int changes_left = 0;
    const auto meddle = [&] {
      // Changes raise events that come back here, so the budget ends the recursion: listeners
      // start at most six changes in a step. The copies in the listeners share it by reference.
      if (tree.Below(3) == 0 && changes_left-- > 0) tree.Change();
    };
    tree.on_new_view = [&](View& view) {
      // The view is not in the tree yet, so its listeners also hear it being added.
      made.emplace_back(&view);
      OnEveryEvent(listeners, view, meddle);
    };
    tree.Surface().on_invalidate = meddle;

    for (int step = 0; step < 500; ++step) {
      changes_left = 6;
      step % 2 == 0 ? tree.Change() : SendAnyInput(tree);
      tree.Surface().Paint();
      // Nothing but the tree should hold a view between steps. One that is alive but cannot be
      // reached from the root makes this count the larger.
      const auto alive = std::ranges::count_if(made, [](const WeakPtr<View>& view) { return !!view; });
      ASSERT_EQ(CheckLinks(tree.Root()), alive) << "seed " << seed << ", step " << step;
    }
  }
}

// A host's whole world, of which nothing is held twice.
struct World {
  World() {
    const ContainerHostCallbacks host = {this,
                                         [](void* user, int, int, int, int) { static_cast<World*>(user)->Step(); },
                                         [](void* user, int, int, int, int) { static_cast<World*>(user)->Step(); }};
    container = kivCreateContainer(&entries, &host);
    const RefPtr view = MakeView({0, 0, 100, 100}, "root", application.get());
    root = view;
    View& panel = AddView(*view, {0, 0, 100, 100}, "panel");
    View& button = AddView(panel, {0, 0, 50, 50}, "button");
    target = &button;
    panel.SetAnchors(Anchors::kAll);
    AddView(panel, {50, 0, 100, 50}, "next").SetAnchors(Anchors::kAll);
    AddView(button, {0, 0, 10, 10}, "ToolTips");
    button.SetController(application.get(), MakeRef<PlainController>().get());
    for (UIObject* object = view.get(); object; object = object->GetNextObject()) {
      OnEveryEvent(listeners, *object->AsView(), [this] { Step(); });
    }
    application->AddRootView(view.get(), nullptr);
    application->BindRootView(view.get(), FromHandle(container));
  }

  ~World() { End(); }

  void Step() {
    // With steps_left at 2 the third step attacks. The count drops before the attack runs, so
    // steps that the attack itself causes find it negative and do not attack again.
    if (steps_left-- == 0) attack(*this);
  }

  void End() {
    // Both members are emptied before anything is torn down, so a listener that calls End() again
    // meanwhile finds nothing left to end. Later calls pass null here, as do the entries in Play()
    // after an attack by End().
    kivDestroyContainer(std::exchange(container, nullptr));
    if (const RefPtr ending = std::move(application)) ending->Exit();
  }

  void Play() {
    entries.mouseMove(container, 5, 5, 0);
    // An attack may already have destroyed the view, so the weak pointers are tested before each
    // use.
    if (target) target->FireMouseHover();
    entries.mouseDown(container, 5, 5, KIV_MOUSE_LEFT, KIV_MOUSE_LEFT);
    entries.mouseMove(container, 60, 5, KIV_MOUSE_LEFT);
    entries.mouseUp(container, 5, 5, KIV_MOUSE_LEFT, 0);
    entries.click(container, 5, 5, KIV_MOUSE_LEFT, 0);
    entries.mouseWheel(container, 500, 5, 0, 1);
    entries.keyDown(container, 'A', 1, 0);
    entries.setSize(container, 120, 120);
    entries.mouseDown(container, 60, 5, KIV_MOUSE_LEFT, KIV_MOUSE_LEFT);
    entries.mouseLeave(container);
    if (root) root->SetValue(Json(R"({"panel": {"button": 1, "next": 2}})"));
    if (target) target->SetEnable(false);
  }

  RefPtr<Application> application = MakeRef<Application>(nullptr);
  ContainerEntryPoints entries{};
  KivContainer* container = nullptr;
  WeakPtr<View> root;
  WeakPtr<View> target;
  Listeners listeners;
  // Below zero it never reaches zero by counting down, so steps during construction do not call
  // the null attack.
  int steps_left = -1;
  void (*attack)(World&) = nullptr;
};

TEST(HostileListenerTest, AnythingMayBeDestroyedAtAnyStep) {
  void (*const kAttacks[])(World&) = {
      [](World& world) { world.target->GetParent()->DeleteChild(world.target.get()); },
      [](World& world) { world.target->GetParent()->DeleteChild(world.target->GetNextSibling()); },
      [](World& world) { world.target->SetController(nullptr, nullptr); },
      [](World& world) { world.root->ClearChildren(); },
      [](World& world) { world.application->DestroyRootView(world.root.get()); },
      [](World& world) { world.End(); },
  };
  for (const auto attack : kAttacks) {
    int step = 0;
    for (bool attacked = true; attacked; ++step) {
      World world;
      world.attack = attack;
      world.steps_left = step;
      world.Play();
      // A negative count means that the attack ran. If Play() makes 3 steps, worlds 0 to 2 are
      // attacked, and world 3 ends with a count of 0, which stops the loop. Storing -1 keeps the
      // steps of End() from attacking.
      attacked = std::exchange(world.steps_left, -1) < 0;
      world.End();
      EXPECT_FALSE(world.root || world.target);
    }
    EXPECT_GT(step, 30);
  }
}

using EndlessLoopTest = SceneTest;

TEST_F(EndlessLoopTest, AResizeLoopThatBranchesEndsAndLeavesTheLayoutWorking) {
  View& child = AddView(*root_, {0, 0, 100, 100});
  child.SetAnchors(Anchors::kAll);
  bool looping = true;
  On(child.resize_event, [&] {
    // Each resize asks for two more, so with a limit on depth alone the calls would still double
    // at every level.
    for (int i = 0; i < 2 && looping; ++i) root_->SetSize({root_->GetSize().width + 1, 100});
  });
  root_->SetSize({101, 100});
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("nested too deeply")));

  looping = false;
  root_->SetSize({7, 7});
  EXPECT_EQ(child.GetSize(), (KivSize{7, 7}));
}

TEST_F(EndlessLoopTest, ATreeThatGrowsUnderAPressIsNotFollowedForever) {
  std::function<void(UIObject*, bool)> dig = [&](UIObject* sender, bool gained) {
    if (!gained) return;
    // The sender is used after its parent let it go, so whoever sends the event has to hold it
    // until the listener returns.
    sender->GetParent()->DeleteChild(sender);
    On(AddView(*sender->AsView(), {0, 0, 10, 10}).focus_changed_event, dig);
  };
  On(AddView(*root_, {0, 0, 10, 10}).focus_changed_event, dig);
  surface_.Press({5, 5});
  EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("nested too deeply")));
}

}  // namespace
}  // namespace Kiv::Testing
