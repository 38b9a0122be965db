/*
 * Shows a bar along the axis of the test's parameter and notes its custom events with the position
 * at that moment. Along() swaps the coordinates for the vertical bar, so one test body serves both
 * axes.
 */
#pragma once

#include "controls/ControlTest.h"
#include "controls/ScrollBar.h"

namespace Kiv::Testing {

/// A bar along either axis, with a track from 10 to 122, the range 0 to 100 and a page of 20.
class ScrollBarTest : public ControlTest, public testing::WithParamInterface<Axis> {
 protected:
  ScrollBarTest() {
    const bool horizontal = GetParam() == Axis::kHorizontal;
    Show(Format("<View size='200,200'><View id='bar' template='Bar' size='%s'><Controller type='%s'/></View></View>",
                horizontal ? "132,10" : "10,132", horizontal ? "HScrollBar" : "VScrollBar"));
    bar_ = static_cast<ScrollBar*>(Find("bar").GetController());
    On(Find("bar").custom_event, [this](UIObject*, std::string_view name, const KivData&, KivData&) {
      Note(std::string(name) + ' ' + std::to_string(bar_->GetPosition()));
    });
    // Taken before the page is set, which lengthens the thumb from 12 to 32.
    described_thumb_ = Thumb();
    bar_->SetPageSize(20);
  }

  static KivPoint At(int32_t along, int32_t across = 5) { return Along(GetParam(), KivPoint{along, across}); }
  KivRect Thumb() const { return Along(GetParam(), Find("Thumb").GetRect()); }

  void MoveAndPress(int32_t along) {
    surface_->Move(At(along));
    surface_->Press(At(along));
  }

  // Holds the bar also after a test has taken the controller off its view.
  RefPtr<ScrollBar> bar_;
  KivRect described_thumb_;
};

}  // namespace Kiv::Testing
