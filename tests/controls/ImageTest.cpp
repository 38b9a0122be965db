/*
 * Tests how an image places, scales and loads its picture, and what it reports while doing so. The
 * pictures are made in memory with known sizes and colours, so a pixel tells which part of the
 * source it came from. The scripts attached by ShowImage turn load and error events into notes,
 * while failed loads also appear in the host's log.
 */
#include "controls/Image.h"

#include "controls/ControlTest.h"
#include "support/HostLog.h"
#include "support/Png.h"

namespace Kiv::Testing {
namespace {

// 200 by 100, with a red left half and a green right half.
std::string WidePng() {
  std::vector<uint32_t> pixels(200 * 100);
  // i % 200 is the column, so columns 0 to 99 of every row are red.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 200 < 100 ? kRed : kGreen;
  return EncodePng({200, 100}, pixels);
}

class ImageTest : public ControlTest {
 protected:
  ImageTest()
      : ControlTest({{"wide.png", WidePng()},
                     {"small.png", SolidPng({50, 50}, kBlue)},
                     {"tall.png", SolidPng({30, 160}, kBlue)},
                     {"main.lua", "function loaded() note('load') end  function failed() note('error') end"}}) {}

  Image& ShowImage(const std::string& attributes) {
    Show("<View size='300,300'><Image id='i' " + attributes +
         "><Event><OnLoad value='loaded'/><OnError value='failed'/></Event></Image></View>");
    return Find<Image>("i");
  }
  KivRect Ink() { return InkBounds(surface_->Paint()); }
};

TEST_F(ImageTest, PlacesThePictureByItsStretch) {
  // With stretch 1 the 200 by 100 picture shrinks to 100 by 50 and is centred from y 25 to 75, and
  // the 30 by 160 one shrinks to 15 by 80. Small.png is not enlarged and stays 50 by 50. With
  // stretch 0 a picture that is too wide starts at the left edge: the last visible column is 99,
  // still red. The last two cases must draw nothing.
  const struct {
    const char* attributes;
    KivRect ink;
    Graphic::Pixel last_pixel;
  } cases[] = {
      {"value='wide.png' size='100,120'", {0, 0, 100, 120}, kGreen},
      {"value='wide.png' size='100,100' stretch='1'", {0, 25, 100, 75}, kGreen},
      {"value='wide.png' size='100,120' stretch='0'", {0, 10, 100, 110}, kRed},
      {"value='tall.png' size='100,80' stretch='1'", {42, 0, 57, 80}, kBlue},
      {"value='small.png' size='100,80' stretch='0'", {25, 15, 75, 65}, kBlue},
      {"value='small.png' size='100,80' stretch='1'", {25, 15, 75, 65}, kBlue},
      {"value='small.png' size='100,80' stretch='3'", {}},
      {"value='small.png' size='2000000000,2000000000'", {}},
  };
  for (const auto& c : cases) {
    ShowImage(c.attributes);
    ASSERT_EQ(Ink(), c.ink) << c.attributes;
    if (c.ink.IsEmpty()) continue;
    EXPECT_EQ(PixelAt({c.ink.right - 1, c.ink.bottom - 1}), c.last_pixel) << c.attributes;
  }
}

TEST_F(ImageTest, ScalesAgainAfterAChangeOfSizeStretchOrSource) {
  // The first paint scales the picture to 2 by 2, and that result must not be reused. At 100 wide,
  // x 45 shows column 90, red. Unscaled, x 95 shows column 95, also red, where the stretched
  // picture would be green.
  Image& image = ShowImage("value='wide.png' size='2,2'");
  surface_->Paint();
  image.SetSize({100, 100});
  EXPECT_EQ(PixelAt({45, 5}), kRed);
  image.SetStretch(Image::Stretch::kNone);
  EXPECT_EQ(PixelAt({95, 5}), kRed);
  image.SetValue("small.png");
  EXPECT_EQ(PixelAt({50, 50}), kBlue);
}

TEST_F(ImageTest, ReportsEveryLoadAfterTakingItsSize) {
  Image& image = ShowImage("value='small.png' autosize='true'");
  EXPECT_EQ(image.GetSize(), (KivSize{50, 50}));
  On(image.load_event, [&] { EXPECT_EQ(image.GetSize(), (KivSize{200, 100})); });
  // The first "load" note comes from ShowImage. Loading wide.png twice reports twice, the value
  // true reports nothing, and the missing file gives the error.
  for (const KivData& value : {KivData("wide.png"), KivData("wide.png"), KivData(true), KivData("missing.png")}) {
    image.SetValue(value);
  }
  EXPECT_THAT(TakeNotes(), ElementsAre("load", "load", "load", "error"));
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "missing.png".)"));
  EXPECT_EQ(image.GetValue(), KivData("missing.png"));
  EXPECT_EQ(Ink(), KivRect{});

  // Without its listener a failed reload leaves no note but is still logged. An image without a
  // value reports nothing at all.
  image.RemoveEventListener("OnError");
  image.Reload();
  ShowImage("size='10,10'");
  EXPECT_THAT(TakeNotes(), IsEmpty());
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "missing.png".)"));
}

TEST_F(ImageTest, AListenerMayLoadAnotherPictureOrDeleteTheImage) {
  Image& image = ShowImage("size='10,10'");
  On(image.error_event, [&] { image.SetValue("small.png"); });
  image.SetValue("missing.png");
  EXPECT_EQ(PixelAt({5, 5}), kBlue);
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "missing.png".)"));

  // The error listener above is still attached, so this SetValue fails, loads small.png from
  // within, and the load then deletes the image while both calls are running. The reference must
  // not be used after that.
  On(image.load_event, [&] { root_->ClearChildren(); });
  image.SetValue("missing.png");
  EXPECT_EQ(Ink(), KivRect{});
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "missing.png".)"));
}

}  // namespace
}  // namespace Kiv::Testing
