/*
 * Checks the images and fonts that descriptions refer to: loading and sharing decoded images,
 * drawing parts of them through textures, and choosing and registering fonts. Images are written
 * as small files into a TestApp's package or its storage folder, and a loader that counts its
 * completions shows how each load ended. The font tests call the choice of a family directly and
 * then read whole font tables from app.xml.
 */
#include "app/resources/FontSelector.h"
#include "app/resources/ImageLoader.h"
#include "graphics/Canvas.h"
#include "support/HostLog.h"
#include "support/Package.h"
#include "support/Png.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::EncodePng;
using Testing::SolidPng;
using Testing::TakeLog;
using Testing::TestApp;

struct CountingLoader : ImageLoader {
  explicit CountingLoader(Application* application) {
    SetApplication(application);
    completed.Connect<&CountingLoader::Count>(this);
  }
  // A signal that comes while the loader still says it is loading is not counted, so the total
  // also proves that the state had changed before listeners were told.
  void Count() { completions += IsLoading() ? 0 : 1; }

  int completions = 0;
};

uint32_t FirstPixel(const BitmapRef& image) { return image.GetBitmap().GetPixels().Row(0)[0]; }

TEST(ImageLoaderTest, DecodesAnImageOnceAndPremultipliesIt) {
  TestApp app({{"glass.png", SolidPng({3, 2}, 0x80ff0000)}});
  app.Dir().Write("storage/solid.png", SolidPng({1, 1}, 0xff102030));
  CountingLoader loader(&*app);
  EXPECT_TRUE(loader.Load("glass.png"));
  EXPECT_EQ(loader.GetBitmapRef()->GetBitmap().GetSize(), (KivSize{3, 2}));
  // Colours are stored multiplied by alpha: red 0xff at alpha 0x80 becomes 0x80.
  EXPECT_EQ(FirstPixel(*loader.GetBitmapRef()), 0x80800000u);
  EXPECT_FALSE(loader.GetBitmapRef()->IsOpaque());

  loader.Load("storage:solid.png");
  // A weak pointer, so that the test does not keep the image alive itself. It can then tell who
  // does.
  const WeakPtr<BitmapRef> solid = loader.GetBitmapRef();
  EXPECT_TRUE(solid->IsOpaque());
  loader.Release();
  app.Dir().Write("storage/solid.png", "changed");
  loader.Load("storage:solid.png");
  // The loader had let go and the file no longer holds an image, so the same bitmap can only come
  // from what the application kept.
  EXPECT_EQ(loader.GetBitmapRef(), solid.get());
  EXPECT_EQ(loader.completions, 3);

  // An image that is on show outlives the application.
  app.End();
  // A load after the end is refused and leaves the loader's present image in place, which the next
  // line reads.
  EXPECT_FALSE(loader.Load("glass.png"));
  EXPECT_EQ(FirstPixel(*solid), 0xff102030u);
  loader.Release();
  // The loader was the last owner. The application's own hold on the image had ended with it.
  EXPECT_FALSE(solid);
}

TEST(ImageLoaderTest, AFailureCompletesWithoutAnImageAndIsNotRemembered) {
  const std::string png = SolidPng({8, 8}, 0xff000000);
  // GIFs that end after the header: of a single pixel, and 65535 pixels wide and high.
  const std::string damaged("GIF89a\1\0\1\0\0\0\0", 13);
  // The length must be given, since a plain literal would end at its first zero byte: 6 bytes of
  // signature, 2 each for width and height, and 3 more make 13.
  const std::string enormous("GIF89a\xff\xff\xff\xff\0\0\0", 13);

  TestApp app({{"good.png", png}});
  for (const std::string& content : {std::string(), std::string("text"), png.substr(0, 20), damaged, enormous}) {
    app.Dir().Write("storage/image", content);
    CountingLoader loader(&*app);
    // Loads a good image first, so that the null further down shows that a failed load also
    // removes the earlier image.
    loader.Load("good.png");
    // True means that the load was taken on, not that there is an image. The failure shows in the
    // null image, the log and a completion like that of any other load.
    EXPECT_TRUE(loader.Load("storage:image"));
    EXPECT_EQ(loader.GetBitmapRef(), nullptr) << content.size();
    EXPECT_EQ(loader.completions, 2);
    EXPECT_THAT(TakeLog(),
                ElementsAre(R"(Cannot read "storage:image": it is no PNG, JPEG or GIF picture that can be shown.)"));
  }

  CountingLoader loader(&*app);
  loader.Load("missing.png");
  EXPECT_EQ(loader.GetBitmapRef(), nullptr);
  EXPECT_THAT(TakeLog(), ElementsAre(R"(Cannot open "missing.png".)"));
  app.Dir().Write("storage/image", png);
  // This path failed five times above in the same application, yet a good file under it is now
  // read afresh.
  loader.Load("storage:image");
  EXPECT_NE(loader.GetBitmapRef(), nullptr);
  EXPECT_EQ(loader.completions, 2);
}

TEST(TextureDescriptionTest, RegionsAndNineGridsPlaceTheirPartsOfTheImage) {
  constexpr uint32_t kRed = 0xffff0000, kBlue = 0xff0000ff;
  TestApp app({{"row.png", EncodePng({3, 1}, {kRed, kBlue, kBlue})}});
  // The nine-grid keeps the two left columns, red and blue, at their width and stretches the
  // third, blue, over the other four. The region takes its source from column 1 on, which is blue
  // only, and its margins 1 and 4 leave just the second of six columns. The rest stays 0, as
  // nothing is drawn there.
  const std::pair<const char*, std::vector<uint32_t>> kCases[] = {
      {R"(<Texture value="row.png" ninegrid="2,0,0,0"/>)", {kRed, kBlue, kBlue, kBlue, kBlue, kBlue}},
      {R"(<Texture value="row.png"><Region anchors="15" source="1,0,2,1" margin="1,0,4,0"/></Texture>)",
       {0, kBlue, 0, 0, 0, 0}},
  };
  for (const auto& [texture, pixels] : kCases) {
    View& view = app.Describe(R"(<View size="6,1">)" + std::string(texture) + "</View>");
    const RefPtr<Graphic::Bitmap> bitmap = Graphic::Bitmap::Create(view.GetSize());
    Graphic::Canvas canvas(bitmap);
    view.Draw(canvas, view.GetBounds(), 255);
    EXPECT_THAT(pixels, ElementsAreArray(bitmap->GetPixels().Row(0))) << texture;
  }
}

TEST(FontTest, TheFirstInstalledFamilyOfAListIsChosen) {
  // Blanks before a name are skipped, but one between the name and its comma spoils the match. A
  // list that starts with a comma, or has an entry of blanks alone, gives no family even if an
  // installed one follows; two commas in a row do not stop the search.
  const std::pair<const char*, const char*> kCases[] = {
      {"Two Words, One", "Two Words"},
      {"None,,  One,Two Words", "One"},
      {"  One,", "One"},
      {"One ,None", ""},
      {",One", ""},
      {"None, ,One", ""},
      {"", ""},
  };
  const auto is_installed = [](std::string_view family) { return family == "One" || family == "Two Words"; };
  for (const auto& [list, family] : kCases) EXPECT_EQ(FontSelector::SelectFamily(list, is_installed), family) << list;

  // Every comma ends a candidate that began with the last name, and so does the end of the list.
  std::vector<std::string> asked;
  // Refuses each name, so the search runs through the whole list. The names are copied because a
  // string_view does not own its text.
  const auto ask = [&asked](std::string_view family) {
    asked.emplace_back(family);
    return false;
  };
  // The first comma ends "A", the second ends "A," and the end of the list ends "B".
  FontSelector::SelectFamily("A,,B", ask);
  FontSelector::SelectFamily("C,", ask);
  EXPECT_THAT(asked, ElementsAre("A", "A,", "B", "C", "C,"));
}

TEST(FontTest, ResourcesFillTheTableAndANameKeepsItsFirstFont) {
  TestApp app({{"app.xml", R"(<Application>
                                <Resource type="font">
                                  <Font id="title" family="No Such Family" bold="true" italic="true" strike="true" size="20"/>
                                  <Font id="light" weight="300" bold="true" underline="true"/>
                                </Resource>
                                <Resource type="font" value="fonts.xml"/>
                                <Resource type="font" value=""><Font id="inline"/></Resource>
                              </Application>)"},
               {"fonts.xml", R"(<Fonts><Font id="title" size="1"/><Font id="heavy" weight="0x320"/></Fonts>)"}});
  // The title in fonts.xml with size 1 comes later and is ignored. The family is not installed, so
  // its name is empty, but the font still gets a handle.
  const Font& title = *app->FindFont("title");
  EXPECT_TRUE(title.IsBold() && title.IsItalic() && title.IsStrike() && !title.IsUnderline() && title.GetHandle());
  EXPECT_EQ(title.GetSize(), 20);
  EXPECT_EQ(title.GetFamily(), "");
  // A weight overrules the bold attribute: 300 is not bold in spite of bold="true", while 0x320,
  // which is 800, is bold without it.
  EXPECT_TRUE(!app->FindFont("light")->IsBold() && app->FindFont("light")->IsUnderline());
  EXPECT_TRUE(app->FindFont("heavy")->IsBold());
  EXPECT_EQ(app->FindFont("heavy")->GetSize(), 9);
  // An empty value names no file, so the fonts inside that resource are read.
  EXPECT_NE(app->FindFont("inline"), nullptr);
  // Font names are case-sensitive.
  EXPECT_EQ(app->FindFont("Title"), nullptr);
  EXPECT_EQ(app->GetDefaultFont().GetHandle(), nullptr);
}

}  // namespace
}  // namespace Kiv
