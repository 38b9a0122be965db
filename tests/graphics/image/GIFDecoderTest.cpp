/*
 * Checks the GIF decoder against files built byte by byte and against giflib's reading of real
 * samples. A test joins `Screen`, `Control` and `Frame` records, ends them with ';', opens them as
 * a `TestImage` and compares the letters `Show` gives. A decoded picture is the whole screen as
 * composed so far, so it depends on the frames before it and on how they were disposed of, even
 * when frames are asked for out of order. The frame count stays 0 until decoding or a scan has
 * come to the end.
 */
#include <gif_lib.h>

#include "graphics/image/Decoding.h"

namespace Kiv::Graphic {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Files are put together from the records below. In the global table 0 is red, 1 green, 2 blue and 3 white.

std::string Word(int value) { return {char(value), char(value >> 8)}; }

std::string Screen(int width, int height = 1) {
  // The high bit of 0x81 announces a global table, and its low bits, 1, give it 2 << 1 = 4
  // colours. The `s` suffix keeps the zero bytes, at which a plain literal would end.
  return "GIF89a" + Word(width) + Word(height) + "\x81\0\0\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF"s;
}

// Disposal sits above the two lowest bits and the lowest tells whether an index is transparent:
// `Control(1, 0, 2)` packs 1 << 2 | 1 = 5. Without one, the index byte is 0 and the flag makes it
// void.
std::string Control(int disposal, int centiseconds = 0, std::optional<char> transparent = {}) {
  return "\x21\xF9\4"s + char(disposal << 2 | transparent.has_value()) + Word(centiseconds) + transparent.value_or(0) +
         '\0';
}

/// A pixel for each digit, in rows of equal length. `local_table` is empty or has two colours.
std::string Frame(int left, const std::string& digits, int height = 1, const std::string& local_table = "") {
  // With 7-bit indexes each code is one byte: clear the dictionary, the indexes themselves, and the end.
  std::string codes = "\x80";
  // Each code after the first adds a dictionary entry, and codes grow to 9 bits once 8 no longer
  // suffice, so a frame must stay well below 128 pixels for this to hold.
  for (const char digit : digits) codes += char(digit - '0');
  codes += '\x81';
  // The width follows from the digits: four of them at height 2 are two columns. The codes form a
  // single block, whose length has to fit the one byte before it.
  return ',' + Word(left) + Word(0) + Word(static_cast<int>(digits.size()) / height) + Word(height) +
         (local_table.empty() ? '\0' : '\x80') + local_table + '\7' + char(codes.size()) + codes + '\0';
}

/// A letter for each pixel: the initial of its colour, K for black, or a dot where it is transparent.
std::string Show(const std::optional<Picture>& picture) {
  static const std::map<uint32_t, char> kLetters = {{0xFFFF0000, 'R'}, {0xFF00FF00, 'G'}, {0xFF0000FF, 'B'},
                                                    {0xFFFFFFFF, 'W'}, {0xFF000000, 'K'}, {0, '.'}};
  if (!picture) return "failed";
  std::string letters;
  // Colours must match exactly, alpha included; any other value shows as '?'.
  for (const uint32_t pixel : picture->pixels) letters += kLetters.contains(pixel) ? kLetters.at(pixel) : '?';
  return letters;
}

/// Every frame of a file, from the whole-file reader of giflib.
std::vector<std::vector<uint32_t>> ReadReference(const std::string& name) {
  GifFileType* gif = DGifOpenFileName((KIV_SAMPLE_IMAGES_DIR "/gif/" + name).c_str(), nullptr);
  EXPECT_EQ(DGifSlurp(gif), GIF_OK);
  std::vector<std::vector<uint32_t>> frames;
  // Holds what the next frame starts from, at first all transparent, while `frame` is a copy with
  // the current image drawn over it.
  std::vector<uint32_t> screen(gif->SWidth * gif->SHeight);
  for (int n = 0; n < gif->ImageCount; ++n) {
    GraphicsControlBlock control;
    // Where a frame has no control block, giflib fills in defaults with -1 as the transparent
    // colour, which no index equals.
    DGifSavedExtensionToGCB(gif, n, &control);
    const GifImageDesc& image = gif->SavedImages[n].ImageDesc;
    std::vector<uint32_t>& frame = frames.emplace_back(screen);
    for (int i = 0; i < image.Width * image.Height; ++i) {
      // With a width of 4, `i` = 5 is row 1, column 1 of the image, then moved by its top and
      // left.
      const int at = (image.Top + i / image.Width) * gif->SWidth + image.Left + i % image.Width;
      const int index = gif->SavedImages[n].RasterBits[i];
      const auto [red, green, blue] = (image.ColorMap ? image.ColorMap : gif->SColorMap)->Colors[index];
      if (index != control.TransparentColor) frame[at] = 0xFF000000 | red << 16 | green << 8 | blue;
      // Disposal changes the screen within the image's rectangle alone: restoring leaves it as it
      // was, background clears it, and anything else keeps the drawn frame.
      if (control.DisposalMode != DISPOSE_PREVIOUS)
        screen[at] = control.DisposalMode == DISPOSE_BACKGROUND ? 0 : frame[at];
    }
  }
  DGifCloseFile(gif, nullptr);
  return frames;
}

TEST(GIFDecoder, ReadsEveryFrameOfTheSamples) {
  for (const auto& [name, bytes] : ReadSamples("gif", ".gif")) {
    SCOPED_TRACE(name);
    const auto frames = ReadReference(name);
    TestImage image(bytes);
    for (uint32_t i = 0; i < frames.size(); ++i) EXPECT_EQ(image.Decode(i).value().pixels, frames[i]) << "frame " << i;
    // Checked after the loop, because the count is known once the last frame has been read.
    EXPECT_EQ(image.Info().frame_count, std::ssize(frames));
  }
}

TEST(GIFDecoder, ComposesFrames) {
  // In the case "transparency", the second frame has no control of its own, yet index 2 stays
  // transparent in it: "2211" over "R.R." gives "R.GG". The next `Control(1)` ends that, so the
  // last frame draws blue.
  const std::string clear_blue = Control(1, 0, 2);
  // Disposal takes effect when the next frame is composed. In "restore previous", "RGG." goes back
  // to "RW.." before blue is added. In "restore first", pixels 1 and 2 return to what the first
  // frame had there, red and nothing, while the white at 0 stays: "WR.B". An unknown disposal
  // keeps the frame, and an index that its table lacks is drawn black.
  const struct {
    const char* what;
    std::string records;
    std::vector<std::string> frames;
  } cases[] = {
      {"keep", Control(1) + Frame(0, "00") + Frame(1, "11"), {"RR..", "RGG."}},
      {"unknown disposal", Control(7) + Frame(0, "00") + Frame(1, "11"), {"RR..", "RGG."}},
      {"clear", Control(2) + Frame(0, "00") + Control(1) + Frame(1, "11") + Frame(3, "2"), {"RR..", ".GG.", ".GGB"}},
      {"restore previous",
       Frame(0, "00") + Frame(1, "3") + Control(3) + Frame(1, "11") + Frame(3, "2"),
       {"RR..", "RW..", "RGG.", "RW.B"}},
      {"restore before the first", Control(3) + Frame(0, "00") + Frame(3, "2"), {"RR..", "...B"}},
      {"restore first",
       Frame(0, "00") + Frame(0, "33") + Control(4) + Frame(1, "11") + Frame(3, "2"),
       {"RR..", "WW..", "WGG.", "WR.B"}},
      {"transparency",
       clear_blue + Frame(0, "020") + Frame(0, "2211") + Control(1) + Frame(0, "2"),
       {"R.R.", "R.GG", "B.GG"}},
      {"local table", Frame(0, "01", 1, "\xFF\xFF\xFF\0\0\xFF"s) + Frame(2, "01"), {"WB..", "WBRG"}},
      {"index beyond the table", Frame(0, "0349") + Frame(0, "2", 1, "\xFF\xFF\xFF\0\0\xFF"s), {"RWKK", "KWKK"}},
      {"empty frame", Frame(0, "0") + Frame(4, "") + Frame(1, "1"), {"R...", "R...", "RG.."}},
      {"other extensions", "\x21\xFE\2hi\1!\0\x21\xF9\0\x21\xFF\x0BNETSCAPE2.0\0"s + Frame(0, "0"), {"R..."}},
  };
  for (const auto& [what, records, frames] : cases) {
    SCOPED_TRACE(what);
    TestImage image(Screen(4) + records + ';');
    for (uint32_t i = 0; i < frames.size(); ++i) EXPECT_EQ(Show(image.Decode(i)), frames[i]);
    EXPECT_EQ(image.Info().frame_count, std::ssize(frames));
  }
}

TEST(GIFDecoder, ShowsGreyLevelsWithoutAColourTable) {
  // The screen flags are 0, so there is no table and an index is its own grey level: 9 becomes
  // 0x090909.
  EXPECT_THAT(Decode("GIF87a\2\0\1\0\0\0\0"s + Frame(0, "09") + ';').pixels, ElementsAre(0xFF000000, 0xFF090909));
}

TEST(GIFDecoder, SelectsFramesInAnyOrder) {
  const std::string frames[] = {"R...", "RG..", "RGB.", "RGBW"};
  TestImage image(Screen(4) + Frame(0, "0") + Frame(1, "1") + Frame(2, "2") + Frame(3, "3") + ';');
  // Covers repeats, steps back and indexes past the end, which wrap around the four frames: 6
  // shows frame 2, 4 shows frame 0 and UINT32_MAX frame 3. A step back must give the same picture
  // as decoding in order.
  for (const uint32_t index : {1u, 1u, 0u, 0u, 2u, 1u, 6u, 3u, 4u, UINT32_MAX}) {
    EXPECT_EQ(Show(image.Decode(index)), frames[index % 4]) << index;
  }
}

TEST(GIFDecoder, DescribesEachFrameByItsOwnControl) {
  // The delay is in hundredths of a second, so 5 is 50ms and 300 is 3000ms. A delay of 0 counts as
  // 100ms, as does a missing control: the second frame does not take over the 5 before it.
  TestImage image(Screen(4) + Control(1, 5) + Frame(1, "00") + Frame(0, "0") + Control(1, 0, 3) + Frame(0, "0") +
                  Control(1, 300) + Frame(0, "0") + ';');
  // The last pixel stays transparent throughout.
  const FrameInfo expected[] = {{{1, 0, 3, 1}, 50ms, AlphaKind::kTransparentColour},
                                {{0, 0, 1, 1}, 100ms, AlphaKind::kTransparentColour},
                                {{0, 0, 1, 1}, 100ms, AlphaKind::kTransparentColour},
                                {{0, 0, 1, 1}, 3000ms, AlphaKind::kTransparentColour}};
  for (uint32_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const FrameInfo frame = image.Decode(i).value().frame;
    EXPECT_EQ(frame.rect, expected[i].rect);
    EXPECT_EQ(frame.delay.count(), expected[i].delay.count());
    EXPECT_EQ(frame.alpha_kind, expected[i].alpha_kind);
  }
  // The first frame draws nothing but its transparent index and the second covers the screen, so
  // describing the first by what follows would call it opaque.
  const std::string opaque_next = Screen(1) + Control(1, 0, 3) + Frame(0, "3") + Control(1) + Frame(0, "0") + ';';
  EXPECT_EQ(Decode(opaque_next).frame.alpha_kind, AlphaKind::kTransparentColour);
}

TEST(GIFDecoder, CallsAPictureTransparentWhenAPixelIsOrMayBe) {
  constexpr AlphaKind kOpaque = AlphaKind::kOpaque;
  constexpr AlphaKind kTransparent = AlphaKind::kTransparentColour;
  std::string cut_short = Frame(0, "01");
  // Bytes 7 and 8 of a frame record hold its height, after the comma, left, top and width. The
  // frame now claims two rows but brings pixels for one, so the lower row stays transparent.
  cut_short.replace(7, 2, Word(2));
  const struct {
    const char* what;
    std::string screen_and_records;
    std::vector<AlphaKind> kinds;
  } cases[] = {
      {"covered", Screen(2) + Frame(0, "00") + Frame(1, "1"), {kOpaque, kOpaque}},
      {"covered in turn", Screen(2) + Frame(1, "0") + Frame(0, "1"), {kTransparent, kOpaque}},
      {"cleared", Screen(2) + Control(2) + Frame(0, "00") + Control(1) + Frame(0, "1"), {kOpaque, kTransparent}},
      {"cut short", Screen(2, 2) + cut_short, {kTransparent}},
      {"declared, though no pixel is", Screen(2) + Control(1, 0, 3) + Frame(0, "00"), {kTransparent}},
  };
  for (const auto& [what, screen_and_records, kinds] : cases) {
    SCOPED_TRACE(what);
    TestImage image(screen_and_records + ';');
    // The kind follows the composed screen, not the frame alone: a frame that covers one pixel is
    // opaque if the earlier ones filled the rest. A declared transparent index is enough for the
    // transparent kind, even if no pixel uses it.
    for (uint32_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(image.Decode(i).value().frame.alpha_kind, kinds[i]) << i;
  }
}

TEST(GIFDecoder, ScansForTheCounts) {
  // The loop count is stored low byte first, so 0 and 1 make 256. A file without the extension, or
  // with one of an unknown name, plays once. The octal \013 is needed before ANIMEXTS, because a
  // hex escape would swallow the A as another digit.
  for (const auto& [extension, loop_count] : {std::pair{""s, 1},
                                              {"\x21\xFF\x0BNETSCAPE2.0\3\1\0\1\0"s, 256},
                                              {"\x21\xFF\013ANIMEXTS1.0\3\1\0\0\0"s, 0},
                                              {"\x21\xFF\x0BSOMETHING..\3\1\5\0\0"s, 1}}) {
    TestImage image(Screen(3) + Frame(0, "0") + Frame(1, "1") + Frame(2, "2") + extension + ';');
    EXPECT_EQ(Show(image.Decode(1)), "RG.");
    EXPECT_EQ(image.Info().frame_count, 0);
    EXPECT_TRUE(image.handle->ScanFrames());
    EXPECT_EQ(image.Info().frame_count, 3);
    // The scan reads to the end of the file, but must not disturb the picture: frames after and
    // before the current one still compose correctly.
    EXPECT_EQ(Show(image.Decode(2)), "RGB");
    EXPECT_EQ(Show(image.Decode(0)), "R..");
    EXPECT_EQ(image.Info().loop_count, loop_count);
  }
}

TEST(GIFDecoder, KeepsWhatComesBeforeTheDamage) {
  // From nothing at all, a bare end and an unknown byte to records cut off early, and last two
  // frames that reach beyond the 2 by 1 screen, one to the right and one below.
  for (const std::string& damage : {""s, ";"s, "?"s, "\x21\xF9\4"s, ",\0"s, Frame(1, "11"), Frame(0, "11", 2)}) {
    SCOPED_TRACE(testing::PrintToString(damage));
    EXPECT_EQ(Show(TestImage(Screen(2) + damage).Decode()), "failed");
    TestImage image(Screen(2) + Frame(0, "00") + damage);
    // Asks for a second frame that cannot be read, so the end is found there and the index wraps
    // to the one good frame.
    EXPECT_EQ(Show(image.Decode(1)), "RR");
    EXPECT_EQ(image.Info().frame_count, 1);
  }

  std::string short_frame = Frame(0, "01");
  short_frame.replace(7, 2, Word(2));
  TestImage image(Screen(2, 2) + short_frame + Frame(0, "22") + ';');
  // The pixels that did arrive are kept, but reading ends with the short frame, so the intact one
  // after it is not counted.
  EXPECT_EQ(Show(image.Decode()), "RG..");
  EXPECT_EQ(image.Info().frame_count, 1);
}

}  // namespace
}  // namespace Kiv::Graphic
