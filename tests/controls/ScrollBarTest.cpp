/*
 * Checks one scroll bar along both axes, with places given as distances along the bar. The tests
 * set the range, page and position directly or act with the mouse, then read the thumb's rectangle
 * and the notes that the fixture takes of custom events. Changes made by the program leave no
 * notes, while those made by the mouse do.
 */
#include "controls/ScrollBarTest.h"

#include <climits>

namespace Kiv::Testing {
namespace {

INSTANTIATE_TEST_SUITE_P(Axes, ScrollBarTest, testing::ValuesIn(kAxes));

TEST_P(ScrollBarTest, ClampsThePositionAndPlacesTheThumb) {
  EXPECT_EQ(described_thumb_, (KivRect{10, 0, 22, 10}));

  const struct {
    int32_t min, max, page, wanted, position, left, right;
  } cases[] = {
      {0, 100, 20, 40, 40, 50, 82},
      {0, 100, 20, 95, 80, 90, 122},
      {0, 100, 20, -5, 0, 10, 42},
      {0, 100, 500, 7, 0, 10, 122},
      {0, 0, 20, 7, 0, 66, 66},
      {10, 5, 0, 7, 10, 66, 66},
      {0, INT_MAX, 1000, INT_MAX, INT_MAX - 1000, 110, 122},
      {INT_MIN, INT_MAX, 0, 0, 0, 61, 73},
      {INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MAX, 60, 72},
  };
  for (const auto& c : cases) {
    bar_->SetRange(c.min, c.max);
    bar_->SetPageSize(c.page);
    bar_->SetPosition(c.wanted);
    EXPECT_EQ(bar_->GetPosition(), c.position) << &c - cases;
    EXPECT_EQ(Thumb(), (KivRect{c.left, 0, c.right, 10})) << &c - cases;
  }
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_P(ScrollBarTest, IsDisabledWhileTheThumbDoesNotFit) {
  bar_->SetPosition(50);
  // The page is larger than the whole range. The bar stays disabled until a position is set again,
  // so the order of the calls matters.
  bar_->SetPageSize(200);
  EXPECT_FALSE(Find("bar").GetEnable());
  EXPECT_EQ(Thumb().Width(), 0);
  bar_->SetPosition(0);
  EXPECT_TRUE(Find("bar").GetEnable());
}

TEST_P(ScrollBarTest, RepaintsAllOfItselfForEachChange) {
  std::vector<KivRect> repainted;
  On(Find("bar").invalidated_event, [&](UIObject*, KivRect rect) { repainted.push_back(rect); });
  const std::function<void()> changes[] = {
      [&] { bar_->SetMin(-10); },
      [&] { bar_->SetMax(50); },
      [&] { bar_->SetPageSize(5); },
      [&] { bar_->SetPosition(7); },
      [&] {
        Find("bar").SetRect(Along(GetParam(), KivRect{0, 0, 140, 10}), true);
      },
  };
  for (const auto& change : changes) {
    repainted.clear();
    change();
    // The bounds are read after the change, so the last case expects the new length of 140.
    EXPECT_THAT(repainted, Contains(Find("bar").GetBounds())) << &change - changes;
  }
}

TEST_P(ScrollBarTest, ButtonsAndTrackStepAndSaySo) {
  // The first click is on the button towards the start, and leaves no note as the bar is at 0
  // already. The clicks on the track also move by 10, not by the page of 20.
  for (const int32_t along : {5, 127, 100, 12}) surface_->Click(At(along));
  EXPECT_THAT(Take(), ElementsAre("OnInc 10", "OnEndScroll 10", "OnIncPage 20", "OnEndScroll 20", "OnDecPage 10",
                                  "OnEndScroll 10"));

  // Adding this step to the position would overflow, yet the bar must stop at 80 and at 0.
  bar_->SetScrollStep(INT_MAX);
  for (const int32_t along : {127, 5}) surface_->Click(At(along));
  EXPECT_THAT(Take(), ElementsAre("OnInc 80", "OnEndScroll 80", "OnDec 0", "OnEndScroll 0"));
}

TEST_P(ScrollBarTest, TheThumbFollowsADragAnywhere) {
  MoveAndPress(20);
  // One pixel is one unit here, as 80 pixels of travel cover 80 positions. At(2000) adds no note
  // because the bar is at its end already.
  for (const KivPoint point : {At(30), At(45, 150), At(1000), At(2000), At(50)}) surface_->Move(point);
  surface_->Release(At(50));
  surface_->Move(At(60));
  EXPECT_THAT(Take(), ElementsAre("OnThumbTrack 10", "OnThumbTrack 25", "OnThumbTrack 80", "OnThumbTrack 30",
                                  "OnThumbPosition 30", "OnEndScroll 30"));

  bar_->SetRange(0, 2'000'000'000);
  MoveAndPress(15);
  // The thumb is back to its 12, so it travels 100 pixels, and 50 of them are half the range.
  surface_->Move(At(65));
  EXPECT_EQ(bar_->GetPosition(), 1'000'000'000);

  // No room is left for the thumb to travel in.
  Find("bar").SetRect(Along(GetParam(), KivRect{0, 0, 32, 10}), true);
  surface_->Move(At(20));
  EXPECT_EQ(bar_->GetPosition(), 1'000'000'000);
}

}  // namespace
}  // namespace Kiv::Testing
