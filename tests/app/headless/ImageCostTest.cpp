#include "app/resources/ImageLoader.h"
#include "graphics/Canvas.h"
#include "support/FakeSurface.h"
#include "support/HostLog.h"
#include "support/Package.h"
#include "support/Pixels.h"
#include "support/Png.h"
#include "support/Test.h"
#include "support/headless/Allocations.h"

#include <zlib.h>

namespace Kiv {
namespace {

using namespace std::string_literals;

// A GIF of 11000 by 11000 pixels whose one frame is a white pixel at (5, 7).
const std::string kLargeScreen =
    "GIF89a\xF8\x2A\xF8\x2A\x80\0\0"s
    "\0\0\0\xFF\xFF\xFF"s
    "\x2C\x05\0\x07\0\x01\0\x01\0\0"s
    "\x02\x02\x4C\x01\0\x3B"s;

// What a file of a few bytes costs stays within reach of a 32-bit process.
TEST(ImageCostTest, AFrameSmallerThanItsScreenGetsPixelsForItselfAlone) {
  Testing::TestApp app({{"large.gif", kLargeScreen}});
  ImageLoader loader;
  loader.SetApplication(&*app);
  EXPECT_LT(Testing::LargestAllocation([&] { loader.Load("large.gif"); }), 64 * 1024u);
  const BitmapRef& picture = *loader.GetBitmapRef();
  EXPECT_EQ(picture.GetSize(), (KivSize{11000, 11000}));
  EXPECT_FALSE(picture.IsOpaque());

  // Drawn whole and in part, at its own size and scaled, it shows one white pixel where the frame put it.
  const RefPtr bitmap = Graphic::Bitmap::Create({20, 20});
  Graphic::Canvas canvas(bitmap);
  picture.Draw(canvas, {0, 0, 20, 20}, {0, 0, 20, 20});
  picture.Draw(canvas, {5, 7, 11000, 11000}, {10, 10, 10 + 10995, 10 + 10993});
  EXPECT_EQ(Testing::InkBounds(*bitmap), (KivRect{5, 7, 11, 11}));
  EXPECT_EQ(Testing::PixelAt(*bitmap, 5, 7), 0xFFFFFFFFu);
  EXPECT_EQ(Testing::PixelAt(*bitmap, 10, 10), 0xFFFFFFFFu);
  picture.Draw(canvas, {0, 0, 11000, 11000}, {0, 0, 20, 20});

  // An image that takes the picture's size draws it with no surface as large.
  app.Describe(R"(<View size="40,40"><Image value="large.gif" autosize="true"/></View>)");
  Testing::FakeSurface surface(*app->GetRootView(""));
  EXPECT_LT(Testing::LargestAllocation([&] { surface.Paint(); }), 64 * 1024u);
  EXPECT_EQ(Testing::InkBounds(surface.Paint()), (KivRect{5, 7, 6, 8}));
}

// A GIF whose one frame fills a screen of 1000 by 30000 pixels, with data for its first row alone.
const std::string kTallFrame =
    "\x47\x49\x46\x38\x39\x61\xE8\x03\x30\x75\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF\x2C\x00\x00\x00\x00\xE8\x03"
    "\x30\x75\x00\x02\x1E\x8C\x8F\xA9\xCB\xED\x0F\xA3\x9C\xB4\xDA\x8B\xB3\xDE\xBC\xFB\x0F\x86\xE2\x48\x96\xE6"
    "\x89\xA6\xEA\xCA\xB6\xEE\x0B\x3B\x05\x00\x3B"s;

TEST(ImageCostTest, AFrameGetsPixelsForWhatItsDataCanFill) {
  Testing::TestApp app({{"tall.gif", kTallFrame}});
  ImageLoader loader;
  loader.SetApplication(&*app);
  EXPECT_LT(Testing::LargestAllocation([&] { loader.Load("tall.gif"); }), 1024 * 1024u);
  const BitmapRef& picture = *loader.GetBitmapRef();
  EXPECT_EQ(picture.GetSize(), (KivSize{1000, 30000}));
  EXPECT_FALSE(picture.IsOpaque());

  const RefPtr bitmap = Graphic::Bitmap::Create({20, 20});
  Graphic::Canvas canvas(bitmap);
  picture.Draw(canvas, {0, 0, 20, 20}, {0, 0, 20, 20});
  EXPECT_EQ(Testing::InkBounds(*bitmap), (KivRect{0, 0, 20, 1}));
  EXPECT_EQ(Testing::PixelAt(*bitmap, 0, 0), 0xFFFFFFFFu);
}

// A PNG whose header says 11000 by 11000 pixels, followed by the data of a picture of 16 by 16.
std::string ClaimLargePng() {
  std::string png = Testing::SolidPng({16, 16}, 0xFF000000);
  const std::string side = "\0\0\x2A\xF8"s;
  png.replace(16, 4, side).replace(20, 4, side);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  return png.replace(29, 4, {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)});
}

TEST(ImageCostTest, APngGetsPixelsForTheRowsThatItsDataCanMake) {
  Testing::TestApp app({{"large.png", ClaimLargePng()}});
  ImageLoader loader;
  loader.SetApplication(&*app);
  EXPECT_LT(Testing::LargestAllocation([&] { loader.Load("large.png"); }), 4 * 1024 * 1024u);
  ASSERT_TRUE(loader.GetBitmapRef());
  EXPECT_EQ(loader.GetBitmapRef()->GetSize(), (KivSize{11000, 11000}));
  EXPECT_FALSE(loader.GetBitmapRef()->IsOpaque());
}

// A PNG of 8-bit B, G, R, A whose one IDAT chunk holds `filtered`, compressed as far as it goes.
std::string MakeRgbaPng(KivSize size, bool interlaced, const std::string& filtered) {
  const auto chunk = [](const std::string& type, const std::string& data) {
    std::string bytes = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    const auto be = [](uLong n) { return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)}; };
    return be(data.size()) + bytes + be(crc);
  };
  std::string deflated(compressBound(filtered.size()), '\0');
  uLongf length = deflated.size();
  compress2(reinterpret_cast<Bytef*>(deflated.data()), &length, reinterpret_cast<const Bytef*>(filtered.data()),
            filtered.size(), Z_BEST_COMPRESSION);
  deflated.resize(length);
  const auto side = [](int32_t n) { return std::string{'\0', '\0', char(n >> 8), char(n)}; };
  return "\x89PNG\r\n\x1A\n"s +
         chunk("IHDR", side(size.width) + side(size.height) + "\x08\x06\0\0"s + char(interlaced)) +
         chunk("IDAT", deflated) + chunk("IEND", "");
}

// Each pass of an interlaced image reaches rows all the way down, but all of them together take as many bytes as the
// image does without interlacing.
TEST(ImageCostTest, AnInterlacedPngGetsPixelsForTheRowsThatItsDataCanMake) {
  Testing::TestApp app({{"large.png", MakeRgbaPng({11000, 11000}, true, std::string(64, '\0'))}});
  ImageLoader loader;
  loader.SetApplication(&*app);
  EXPECT_LT(Testing::LargestAllocation([&] { loader.Load("large.png"); }), 4 * 1024 * 1024u);
  ASSERT_TRUE(loader.GetBitmapRef());
  EXPECT_EQ(loader.GetBitmapRef()->GetSize(), (KivSize{11000, 11000}));
  EXPECT_FALSE(loader.GetBitmapRef()->IsOpaque());
}

// A row of 4096 opaque red pixels takes 16 KB before it is compressed, and only 16 of them are in the file.
TEST(ImageCostTest, APngGetsRowsForWhatItsDataCanMakeAtItsOwnDepth) {
  std::string filtered;
  for (int row = 0; row < 16; ++row) {
    filtered += '\0';
    for (int x = 0; x < 4096; ++x) filtered += "\xFF\0\0\xFF"s;
  }
  Testing::TestApp app({{"red.png", MakeRgbaPng({4096, 16383}, false, filtered)}});
  ImageLoader loader;
  loader.SetApplication(&*app);
  EXPECT_LT(Testing::LargestAllocation([&] { loader.Load("red.png"); }), 1024 * 1024u);
  const BitmapRef& picture = *loader.GetBitmapRef();
  EXPECT_EQ(picture.GetSize(), (KivSize{4096, 16383}));

  const RefPtr bitmap = Graphic::Bitmap::Create({20, 20});
  Graphic::Canvas canvas(bitmap);
  picture.Draw(canvas, {0, 0, 20, 20}, {0, 0, 20, 20});
  EXPECT_EQ(Testing::InkBounds(*bitmap), (KivRect{0, 0, 20, 16}));
  EXPECT_EQ(Testing::PixelAt(*bitmap, 19, 15), 0xFFFF0000u);
}

// A code of LZW data takes at least as many bits as its table has entries so far, and stands for at most one pixel
// more than the one before it.
TEST(ImageCostTest, AGifGetsRowsForWhatItsCodesCanMake) {
  std::string gif =
      "GIF89a\xFF\x3F\xFF\x3F\x80\0\0\0\0\0\xFF\xFF\xFF"s
      "\x2C\0\0\0\0\xFF\x3F\xFF\x3F\0\x02"s;
  for (int block = 0; block < 12; ++block) gif += "\xFF"s + std::string(255, '\xFF');
  Testing::TestApp app({{"wide.gif", gif + "\0\x3B"s}});
  ImageLoader loader;
  loader.SetApplication(&*app);
  EXPECT_LT(Testing::LargestAllocation([&] { loader.Load("wide.gif"); }), 16 * 1024 * 1024u);
  ASSERT_TRUE(loader.GetBitmapRef());
  EXPECT_EQ(loader.GetBitmapRef()->GetSize(), (KivSize{16383, 16383}));
}

// A baseline JPEG of 11000 by 11000 grey pixels whose data ends where it begins. Its tables give each block a code of
// one bit, the least there is.
const std::string kShortJpeg =
    "\xFF\xD8"s
    "\xFF\xDB\0\x43\0"s +
    std::string(64, '\x01') +
    "\xFF\xC0\0\x0B\x08\x2A\xF8\x2A\xF8\x01\x01\x11\0"s
    "\xFF\xC4\0\x14\x00\x01"s +
    std::string(15, '\0') +
    "\0"s
    "\xFF\xC4\0\x14\x10\x01"s +
    std::string(15, '\0') +
    "\0"s
    "\xFF\xDA\0\x08\x01\x01\x00\x00\x3F\x00"s
    "\0\xFF\xD9"s;

TEST(ImageCostTest, AJpegThatLacksTheDataForItsSizeIsRefused) {
  Testing::TestApp app({{"short.jpg", kShortJpeg}});
  ImageLoader loader;
  loader.SetApplication(&*app);
  EXPECT_LT(Testing::LargestAllocation([&] { loader.Load("short.jpg"); }), 1024 * 1024u);
  EXPECT_FALSE(loader.GetBitmapRef());
  EXPECT_EQ(Testing::TakeLog().size(), 1u);
}

}  // namespace
}  // namespace Kiv
