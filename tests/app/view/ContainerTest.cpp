/*
 * Checks how a container passes repaints, sizes and input between a view tree and its host,
 * through FakeSurface or the exported functions themselves. Changed areas are joined until the
 * next paint, and TakeInvalidations hands over the rectangles that the host was sent since it was
 * last asked. The fixture settles both before a test begins, and a test that prepares more has to
 * call Settle again or expect the rectangles of its own setup.
 */
#include "app/view/CustomContainer.h"
#include "app/view/PixelScale.h"
#include "app/view/Scene.h"
#include "graphics/Canvas.h"
#include "graphics/Handles.h"

namespace Kiv::Testing {
namespace {

class ContainerTest : public SceneTest {
 protected:
  ContainerTest() { Settle(); }
  // The scale is global and would carry over into the next test.
  ~ContainerTest() override { PixelScale::Set(1); }

  void Settle() {
    // Painting clears the area that the container still has pending, while the record of what was
    // sent stays until it is taken, so both steps are needed.
    surface_.Paint();
    surface_.TakeInvalidations();
  }

  View& a_ = AddView(*root_, {10, 10, 20, 20});
  View& b_ = AddView(*root_, {30, 30, 40, 40});
};

TEST_F(ContainerTest, TheHostIsToldOfAllThatItHasNotPainted) {
  a_.Update();
  b_.Update();
  // Without this paint the third rectangle would still include the first two. The change after it
  // is shifted by b_'s position to y 35 and cut at the root's edges, x 0 and 100, but not at b_'s
  // own.
  surface_.Paint();
  b_.Invalidate({-100, 5, 100, 6});
  EXPECT_THAT(surface_.TakeInvalidations(),
              ElementsAre(KivRect{10, 10, 20, 20}, KivRect{10, 10, 40, 40}, KivRect{0, 35, 100, 36}));
}

TEST_F(ContainerTest, LocksBatchesAndInputEachSendOneRectangle) {
  const auto change_both = [&] {
    a_.Update();
    b_.Update();
    EXPECT_THAT(surface_.TakeInvalidations(), IsEmpty());
  };
  const auto expect_one = [&] {
    EXPECT_THAT(surface_.TakeInvalidations(), ElementsAre(KivRect{10, 10, 40, 40}));
    Settle();
  };

  root_->LockUpdate();
  root_->LockUpdate();
  // Locks are counted, so the root stays locked until the second unlock.
  root_->UnlockUpdate(true);
  change_both();
  root_->UnlockUpdate(true);
  expect_one();

  app_->LockUpdate();
  change_both();
  app_->UnlockUpdate();
  expect_one();

  On(a_.click_event, change_both);
  surface_.Click({15, 15});
  expect_one();

  root_->LockUpdate();
  change_both();
  // False drops the collected area, and the unlocks with true further down must not bring it back.
  root_->UnlockUpdate(false);
  // The count goes up to 255: one more lock is refused, and so is an unlock without a lock.
  for (int i = 0; i < 255; ++i) EXPECT_TRUE(root_->LockUpdate());
  EXPECT_FALSE(root_->LockUpdate());
  for (int i = 0; i < 255; ++i) EXPECT_TRUE(root_->UnlockUpdate(true));
  EXPECT_FALSE(root_->UnlockUpdate(true));
  EXPECT_THAT(surface_.TakeInvalidations(), IsEmpty());
}

TEST_F(ContainerTest, AChildIsInvalidatedWhereItIsDrawn) {
  root_->SetRelativePos({5, 10});
  Settle();
  // b_ is a plain reference, so something has to own the view between its removal and its return.
  const RefPtr held(&b_);
  root_->DeleteChild(&b_);
  // Keeps the removal and the return from being joined. Both are reported at 30 - 5 and 30 - 10,
  // where the scrolled root draws the child.
  surface_.Paint();
  root_->AddChild(&b_);
  EXPECT_THAT(surface_.TakeInvalidations(), ElementsAre(KivRect{25, 20, 35, 30}, KivRect{25, 20, 35, 30}));
}

TEST_F(ContainerTest, ResizingTellsTheHostWhereTheViewIsAndRepaintsAllOfIt) {
  root_->SetPos({200, 300});
  surface_.Entries().setSize(surface_.Handle(), 50, 60);
  // The first entry is the size that the surface began with. SetPos adds none of its own; the new
  // position arrives with the resize.
  EXPECT_THAT(surface_.TakeWantedRects(), ElementsAre(KivRect{0, 0, 100, 100}, KivRect{200, 300, 250, 360}));
  EXPECT_THAT(surface_.TakeInvalidations(), ElementsAre(KivRect{0, 0, 50, 60}));

  surface_.Entries().setID(surface_.Handle(), "renamed");
  EXPECT_EQ(app_->GetRootView("renamed"), root_.get());
}

TEST_F(ContainerTest, AContainerCanvasHasScaledPixelsOfItsOwn) {
  // Only 1.5 takes effect, and the values after it are ignored.
  for (const float scale : {1.5f, 0.0f, -1.0f, NAN, INFINITY}) PixelScale::Set(scale);
  Fill(a_, kRed);
  const CanvasHandle canvas = kivCreateContainerCanvas(101, 51);
  surface_.Entries().paint(surface_.Handle(), canvas, 0, 0, 101, 51);

  const Graphic::PixelView pixels = Graphic::FromHandle(canvas)->GetPixels();
  // 101 * 1.5 = 151.5 and 51 * 1.5 = 76.5 are cut to whole pixels. The red view spans 10 to 20,
  // which makes pixels 15 to 29.
  ASSERT_EQ((KivSize{pixels.width, pixels.height}), (KivSize{151, 76}));
  EXPECT_EQ(pixels.Row(15)[15], kRed);
  EXPECT_EQ(pixels.Row(29)[29], kRed);
  EXPECT_EQ(pixels.Row(30)[30], 0u);
  kivCanvasDestroy(canvas);

  EXPECT_EQ(kivCreateContainerCanvas(INT32_MAX, INT32_MAX), nullptr);
  // Rounds inwards: 1 / 1.5 = 0.67 goes up to 1, and 10 / 1.5 = 6.67 goes down to 6.
  EXPECT_EQ(PixelScale::ToLogicalRect({1, 1, 10, 10}), (KivRect{1, 1, 6, 6}));
}

TEST(ContainerExportsTest, AHostHearsNothingOnceItHasDestroyedItsContainer) {
  int calls = 0;
  const ContainerHostCallbacks host = {&calls, [](void* user, int, int, int, int) { ++*static_cast<int*>(user); },
                                       [](void* user, int, int, int, int) { ++*static_cast<int*>(user); }};
  ContainerEntryPoints entries{};
  KivContainer* const container = kivCreateContainer(&entries, &host);
  const auto root = MakeRef<View>();
  root->SetSize({10, 10});
  // Whatever else holds the container, such as an application that bound a root view to it, keeps it alive.
  const RefPtr held(FromHandle(container));
  held->SetRootView(root.get());
  root->Update();
  EXPECT_GT(calls, 0);

  calls = 0;
  // Cuts the host off while held keeps the container alive with its root view still set.
  kivDestroyContainer(container);
  root->Update();
  root->SetSize({20, 20});
  EXPECT_EQ(calls, 0);
  held->SetRootView(nullptr);
}

TEST(ContainerExportsTest, NullAndUnboundContainersDoNothing) {
  ContainerEntryPoints entries{};
  const ContainerHostCallbacks host{};
  EXPECT_EQ(kivCreateContainer(nullptr, &host), nullptr);
  EXPECT_EQ(kivCreateContainer(&entries, nullptr), nullptr);
  // The refused calls left the table as it was.
  EXPECT_EQ(entries.click, nullptr);
  EXPECT_EQ(kivCreateContainerCanvasFromBitmap(nullptr), nullptr);

  const CanvasHandle canvas = kivCreateContainerCanvas(0, 0);
  // The list is built before the first pass, so the table is already filled when container is
  // null. The second container has no root view, and its host has no callbacks.
  for (KivContainer* container : {static_cast<KivContainer*>(nullptr), kivCreateContainer(&entries, &host)}) {
    entries.mouseEnter(container);
    entries.mouseDown(container, 0, 0, KIV_MOUSE_LEFT, 0);
    entries.mouseLeave(container);
    entries.keyDown(container, 0, 0, 0);
    entries.paint(container, canvas, 0, 0, 1, 1);
    entries.paint(container, nullptr, 0, 0, 1, 1);
    entries.setSize(container, 1, 1);
    entries.setID(container, nullptr);
    entries.setData(container, "{}", "json");
    kivDestroyContainer(container);
  }
  kivCanvasDestroy(canvas);
}

}  // namespace
}  // namespace Kiv::Testing
