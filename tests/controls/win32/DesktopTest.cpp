#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/view/Container.h"
#include "controls/ControlTest.h"
#include "controls/TextBox.h"
#include "controls/Window.h"
#include "support/MessageLoop.h"
#include "support/Package.h"
#include "support/Test.h"

// A person's view of a window: the X server's own input, from outside the process, and a screenshot of the desktop.
namespace Kiv::Testing {
namespace {

constexpr const char* kScript = R"(
function clicked() note('clicked') end
function pressed() end
function entered() note('entered') end
function custom(sender, name) if name == 'OnClose' then note('closing'); return true end end
)";

// Runs a program of the machine under the display, and answers whether it could be started. Wine does not always wait
// for it, so a caller waits for its effect. One that is not waited for leaves the message loop to this process
// meanwhile, as a modal loop that its input starts needs.
bool RunOnDesktop(const std::string& command, bool wait = true) {
  const std::wstring line =
      std::wstring(wait ? L"start /wait /unix " : L"start /unix ") + std::wstring(command.begin(), command.end());
  return _wsystem(line.c_str()) == 0;
}

struct Screenshot {
  static constexpr KivSize kSize{1280, 1024};

  // 0xRRGGBB
  uint32_t At(KivPoint point) const {
    const size_t at = (static_cast<size_t>(point.y) * kSize.width + point.x) * 3;
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(rgb[at + i])); };
    return byte(0) << 16 | byte(1) << 8 | byte(2);
  }

  std::string rgb;
};

Screenshot TakeScreenshot() {
  // Every run has a Wine of its own, which numbers its processes as the others do, so the name of the file is one that
  // the system has found free and made, not the process's number.
  char made[MAX_PATH];
  if (GetTempFileNameA("Z:\\tmp", "kiv", 0, made) == 0) return {};
  const std::string file = made;
  std::string unix_file = file.substr(2);
  std::ranges::replace(unix_file, '\\', '/');
  RunOnDesktop("/usr/bin/import -window root -depth 8 rgb:" + unix_file);
  if (const char* const pictures = getenv("KIV_PICTURES")) {
    RunOnDesktop("/usr/bin/import -window root " + std::string(pictures) + "/desktop.png");
  }
  const size_t expected = size_t{Screenshot::kSize.width} * Screenshot::kSize.height * 3;
  Screenshot shot;
  (void)RunUntil([&] {
    std::ifstream in(file, std::ios::binary);
    shot.rgb.assign(std::istreambuf_iterator<char>(in), {});
    return shot.rgb.size() == expected;
  });
  DeleteFileA(file.c_str());
  return shot;
}

bool SameColour(uint32_t actual, uint32_t expected, int tolerance) {
  for (const int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>(actual >> shift & 0xFF) - static_cast<int>(expected >> shift & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

class DesktopTest : public ControlTest {
 protected:
  DesktopTest() : ControlTest({{"main.lua", kScript}}) {}
};

TEST_F(DesktopTest, APersonClicksTypesScrollsSeesThroughAndCloses) {
  TestApp& app = app_;
  View& view = app.Describe(R"(<View size="300,200" margin="100,100,0,0"><Texture color="80FF0000"/>
      <View id="button" margin="10,10,0,0" size="40,30"><Texture color="FF00FF00"/>
        <Event><OnClick value="clicked"/><OnMouseDown value="pressed"/><OnMouseEnter value="entered"/></Event></View>
      <View id="header" margin="60,0,0,0" size="240,8"/>
      <View margin="10,60,0,0" size="200,80"><Texture color="FFFFFFFF"/>
        <TextBox id="Edit" size="190,80" textcolor="FF000000"/><View template="VBar" id="VertScrollBar"/>
        <Controller type="Edit"/></View>
      <Event><OnCustomEvent value="custom"/></Event>
      <Controller type="Window"/></View>)");
  const HWND window = static_cast<HWND>(app->GetContainer(&view)->GetHandle());
  ObjectCast<Window>(view.GetController())->ShowWindow();
  RunFor(std::chrono::milliseconds(300));
  RECT rect;
  GetWindowRect(window, &rect);
  const auto at = [&](int x, int y) { return std::to_string(rect.left + x) + ' ' + std::to_string(rect.top + y); };

  ASSERT_TRUE(RunOnDesktop("/usr/bin/xdotool mousemove " + at(25, 25) + " click 1"));
  EXPECT_TRUE(RunUntil([] { return !TakeNotes().empty(); }));

  const Screenshot shot = TakeScreenshot();
  const uint32_t desktop = shot.At({rect.left - 10, rect.top - 10});
  ASSERT_EQ(shot.rgb.size(), size_t{Screenshot::kSize.width} * Screenshot::kSize.height * 3);
  EXPECT_TRUE(SameColour(shot.At({rect.left + 20, rect.top + 20}), 0x00FF00, 8));
  // Half red over the desktop.
  const uint32_t half_red = (0xFF + (desktop >> 16)) / 2 << 16 | (desktop >> 8 & 0xFF) / 2 << 8 | (desktop & 0xFF) / 2;
  EXPECT_TRUE(SameColour(shot.At({rect.left + 250, rect.top + 150}), half_red, 12))
      << std::hex << shot.At({rect.left + 250, rect.top + 150}) << " over " << desktop;
  EXPECT_TRUE(SameColour(shot.At({rect.left + 150, rect.top + 90}), 0xFFFFFF, 8));

  auto* const text_box = ObjectCast<TextBox>(view.GetUIObject("Edit"));
  ASSERT_TRUE(RunOnDesktop("/usr/bin/xdotool mousemove " + at(50, 80) + " click 1"));
  ASSERT_TRUE(RunUntil([&] { return text_box->IsFocused(); }));
  ASSERT_TRUE(RunOnDesktop("/usr/bin/xdotool type --delay 20 kiv"));
  EXPECT_TRUE(RunUntil([&] { return text_box->GetValue() == KivData("kiv"); })) << text_box->GetValue().GetString();

  // Dragging the bar's thumb scrolls the text.
  text_box->SetValue("1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12\r13\r14\r15\r16\r17\r18\r19\r20");
  const UIObject* const bar = view.GetUIObject("VertScrollBar");
  ASSERT_TRUE(bar && bar->IsVisible());
  ASSERT_TRUE(bar->AsView()->GetUIObject("Thumb"));
  const UIObject& thumb = *bar->AsView()->GetUIObject("Thumb");
  RunFor(std::chrono::milliseconds(100));
  ASSERT_EQ(text_box->GetScrollInfo().position, 0);
  const KivRect thumb_rect = thumb.GetRootRect();
  const int thumb_x = thumb_rect.left + thumb_rect.Width() / 2, thumb_y = thumb_rect.top + thumb_rect.Height() / 2;
  ASSERT_TRUE(RunOnDesktop("/usr/bin/xdotool mousemove " + at(thumb_x, thumb_y) + " mousedown 1 sleep 0.2 mousemove " +
                               at(thumb_x, thumb_y + 10) + " sleep 0.1 mousemove " + at(thumb_x, thumb_y + 30) +
                               " sleep 0.2 mouseup 1",
                           false));
  EXPECT_TRUE(RunUntil([&] {
    return text_box->GetScrollInfo().position > 0 && thumb.GetRootRect().top > thumb_rect.top;
  })) << text_box->GetScrollInfo().position;
  RunFor(std::chrono::milliseconds(300));

  // The background moves the window, and so does a view that leaves the press to it.
  ASSERT_TRUE(RunOnDesktop("/usr/bin/xdotool mousemove " + at(250, 150) + " mousedown 1 sleep 0.3 mousemove " +
                               at(275, 160) + " sleep 0.1 mousemove " + at(300, 170) + " sleep 0.3 mouseup 1",
                           false));
  EXPECT_TRUE(RunUntil([&] {
    return view.GetPos() == KivPoint{rect.left + 50, rect.top + 20};
  })) << view.GetPos().x
      << ',' << view.GetPos().y;
  GetWindowRect(window, &rect);
  TakeNotes();
  ASSERT_TRUE(RunOnDesktop("/usr/bin/xdotool mousemove " + at(150, 4) + " mousedown 1 sleep 0.3 mousemove " +
                               at(160, 14) + " sleep 0.1 mousemove " + at(170, 24) + " sleep 0.3 mouseup 1",
                           false));
  EXPECT_TRUE(RunUntil([&] {
    return view.GetPos() == KivPoint{rect.left + 20, rect.top + 20};
  })) << view.GetPos().x
      << ',' << view.GetPos().y;
  GetWindowRect(window, &rect);
  // The press has ended with the move, so the mouse reaches every view again.
  RunFor(std::chrono::milliseconds(300));
  ASSERT_TRUE(RunOnDesktop("/usr/bin/xdotool mousemove " + at(100, 100) + " sleep 0.1 mousemove " + at(25, 25)));
  EXPECT_TRUE(RunUntil([] { return !TakeNotes().empty(); }));

  // With the focus elsewhere, the system's close key reaches the window.
  ASSERT_TRUE(RunOnDesktop("/usr/bin/xdotool mousemove " + at(25, 25) + " click 1"));
  RunFor(std::chrono::milliseconds(100));
  ASSERT_TRUE(RunOnDesktop("/usr/bin/xdotool key alt+F4"));
  EXPECT_TRUE(RunUntil([&] { return !IsWindow(window); }));
  EXPECT_THAT(TakeNotes(), Contains("closing"));
}

}  // namespace
}  // namespace Kiv::Testing
