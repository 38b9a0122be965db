#include "controls/TextBox.h"

#include <windows.h>

#include <memory>

#include "app/view/Container.h"
#include "app/view/PixelScale.h"
#include "controls/ControlTest.h"
#include "controls/Edit.h"
#include "controls/ScrollBar.h"
#include "controls/win/RichEditHost.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "support/win32/GdiObjects.h"

namespace Kiv::Testing {
namespace {

constexpr Graphic::Pixel kWhite = 0xFFFFFFFF;

class TextBoxTest : public ControlTest {
 protected:
  TextBoxTest() : ControlTest({{"main.lua", "function changed(sender) note('changed') end"}}) {}

  // A window whose text box has the focus.
  View& ShowWindow(const std::string& text_box_attributes) {
    View& view = app_.Describe(R"(<View id="form" size="200,100"><Texture color="FFFFFFFF"/>
        <View id="field" size="200,60"><TextBox id="Edit" size="180,60" )" +
                               text_box_attributes + R"(/>
          <View template="VBar" id="VertScrollBar"/>
          <Event><OnCustomEvent value="changed"/></Event><Controller type="Edit"/></View>
        <Controller type="Window"/></View>)");
    window_ = static_cast<HWND>(app_->GetContainer(&view)->GetHandle());
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(window_, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    text_box_ = ObjectCast<TextBox>(view.GetUIObject("Edit"));
    return view;
  }
  // A paste by Ctrl+V (0), by WM_PASTE, or by EM_PASTESPECIAL with any other format.
  void Paste(UINT how) const {
    if (how == WM_PASTE) {
      text_box_->ForwardMessage({WM_PASTE, 0, 0});
      return;
    }
    if (how != 0) {
      text_box_->ForwardMessage({EM_PASTESPECIAL, how, 0});
      return;
    }
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    SendMessageW(window_, WM_KEYDOWN, 'V', 1);
    SendMessageW(window_, WM_KEYUP, 'V', 1);
    state[VK_CONTROL] = 0;
    SetKeyboardState(state);
  }
  void Type(std::wstring_view text) const {
    for (const wchar_t unit : text) SendMessageW(window_, WM_CHAR, unit, 1);
  }

  HWND window_ = nullptr;
  TextBox* text_box_ = nullptr;
};

TEST_F(TextBoxTest, TakesWhatIsTypedWholeAndSaysSoOnlyThen) {
  View& form = ShowWindow("");
  ASSERT_TRUE(text_box_->IsFocused());
  Type(L"ab\u00E9\u20AC\U0001F600");
  EXPECT_EQ(text_box_->GetValue(), KivData("ab\u00E9\u20AC\U0001F600"));
  // A form's value holds what was typed.
  EXPECT_EQ(form.GetValue().GetMember("field").GetMember("Edit"), KivData("ab\u00E9\u20AC\U0001F600"));
  EXPECT_THAT(TakeNotes(), Each("changed"));

  ObjectCast<Edit>(form.GetUIObject("field")->AsView()->GetController())->SetText("set by the program");
  EXPECT_THAT(TakeNotes(), IsEmpty());
  EXPECT_EQ(text_box_->GetValue(), KivData("set by the program"));

  // The focus has to be there for typing to land.
  text_box_->SetFocus(false);
  Type(L"x");
  EXPECT_EQ(text_box_->GetValue(), KivData("set by the program"));
}

TEST_F(TextBoxTest, KeepsItsTextWithinTheMaximumLengthAndWithoutParagraphMarks) {
  ShowWindow(R"(value="abcdef")");
  text_box_->SetMaxLength(3);
  EXPECT_EQ(text_box_->GetValue(), KivData("abc"));
  EXPECT_EQ(text_box_->GetMaxLength(), 3u);
  Type(L"xyz");
  EXPECT_EQ(text_box_->GetValue(), KivData("abc"));

  text_box_->SetMaxLength(100);
  text_box_->SetValue("line\r");
  EXPECT_EQ(text_box_->GetValue(), KivData("line"));
  text_box_->SetSel(1, 3);
  EXPECT_EQ(text_box_->GetSel(), std::tuple(1, 3));
}

// Lengths count UTF-16 units, and a character of two units is kept or cut whole.
TEST_F(TextBoxTest, CutsItsTextToTheMaximumLengthBetweenCharacters) {
  ShowWindow(R"(maxlength="3" value="ab&#x1F600;")");
  EXPECT_EQ(text_box_->GetValue(), KivData("ab"));
  text_box_->SetMaxLength(4);
  text_box_->SetValue("a\U0001F600b");
  EXPECT_EQ(text_box_->GetValue(), KivData("a\U0001F600b"));
  text_box_->SetMaxLength(2);
  EXPECT_EQ(text_box_->GetValue(), KivData("a"));

  text_box_->SetMaxLength(3);
  text_box_->SetValue("ab");
  Type(L"\U0001F600");
  EXPECT_EQ(text_box_->GetValue(), KivData("ab"));
  text_box_->SetValue("a");
  text_box_->SetSel(1, 1);
  Type(L"\U0001F600");
  EXPECT_EQ(text_box_->GetValue(), KivData("a\U0001F600"));
  // What a selection holds makes room.
  text_box_->SetValue("abc");
  text_box_->SetSel(1, 3);
  Type(L"\U0001F600");
  EXPECT_EQ(text_box_->GetValue(), KivData("a\U0001F600"));
}

// What the program sets and what the user types meet the same limit, the default one too. A limit of 0 admits nothing.
TEST_F(TextBoxTest, ItsTextServicesKeepItsLimit) {
  ShowWindow("");
  EXPECT_EQ(text_box_->GetMaxLength(), 65535u);
  // Lines, which the services lay out much faster than one long word.
  std::string text;
  while (text.size() + 50 <= 65534) text += std::string(49, 'a') + '\n';
  text.resize(65534, 'a');
  text_box_->SetValue(text);
  text_box_->SetSel(65534, 65534);
  Type(L"xy");
  const std::string typed = text_box_->GetValue().GetString();
  EXPECT_EQ(typed.size(), 65535u);
  EXPECT_TRUE(typed.ends_with("ax"));

  ShowWindow(R"(maxlength="0")");
  EXPECT_EQ(text_box_->GetMaxLength(), 0u);
  text_box_->SetValue("abc");
  Type(L"xyz");
  EXPECT_EQ(text_box_->GetValue(), KivData(""));
  text_box_->SetMaxLength(5);
  EXPECT_EQ(text_box_->GetMaxLength(), 5u);
  Type(L"xyz");
  EXPECT_EQ(text_box_->GetValue(), KivData("xyz"));
}

void PutOnClipboard(std::wstring_view text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  auto* const units = static_cast<wchar_t*>(GlobalLock(memory));
  std::wmemcpy(units, text.data(), text.size());
  units[text.size()] = 0;
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

// A paste, from the message or from the keys, fills what room the limit leaves, cut between characters, and the
// limit stays where the box has it.
TEST_F(TextBoxTest, APasteKeepsToTheMaximumLength) {
  struct Case {
    const char* limit;
    const char* before;
    std::wstring_view pasted;
    const char* after;
    const char* typed;  // After a "q" typed at the end.
  };
  // The keys, the message, and the message that names the format: both text formats give the same text.
  for (const UINT how : {UINT{0}, UINT{WM_PASTE}, UINT{CF_UNICODETEXT}, UINT{CF_TEXT}}) {
    for (const Case& paste :
         {Case{"3", "a", L"x\U0001F600", "ax", "axq"}, Case{"4", "ab", L"\r\ncd", "ab\nc", "ab\nc"},
          Case{"3", "a", L"wxyz", "awx", "awx"}, Case{"4", "a", L"\U0001F600b", "a\U0001F600b", "a\U0001F600b"}}) {
      SCOPED_TRACE(testing::Message() << "by " << how << ", " << paste.limit << " " << paste.after);
      ShowWindow(std::string("maxlength=\"") + paste.limit + "\"");
      text_box_->SetValue(paste.before);
      text_box_->SetSel(100, 100);
      TakeNotes();
      PutOnClipboard(paste.pasted);
      Paste(how);
      EXPECT_EQ(text_box_->GetValue(), KivData(paste.after));
      EXPECT_THAT(TakeNotes(), Contains("changed"));
      EXPECT_EQ(text_box_->GetMaxLength(), static_cast<uint32_t>(std::stoi(paste.limit)));
      Type(L"q");
      EXPECT_EQ(text_box_->GetValue(), KivData(paste.typed));
    }
  }
}

// A paste that has no room for a character, or a format that the box does not take, leaves the text and the selection
// as they were and is not reported as a change.
TEST_F(TextBoxTest, APasteThatPutsNothingInChangesNothing) {
  struct Case {
    const char* limit;
    std::wstring_view pasted;
    int32_t start;
    int32_t end;
    UINT how;
  };
  for (const Case& paste :
       {Case{"6", L"x", 6, 6, WM_PASTE}, Case{"6", L"x", 6, 6, 0}, Case{"6", L"x", 6, 6, CF_UNICODETEXT},
        Case{"5", L"\U0001F600", 2, 3, WM_PASTE}, Case{"5", L"\U0001F600", 2, 3, CF_TEXT},
        Case{"8", L"x", 2, 3, CF_BITMAP}, Case{"8", L"", 2, 3, WM_PASTE}}) {
    SCOPED_TRACE(testing::Message() << "by " << paste.how << ", limit " << paste.limit << ", " << paste.start);
    ShowWindow(std::string("maxlength=\"") + paste.limit + "\"");
    text_box_->SetValue("abcdef");
    const KivData before = text_box_->GetValue();
    text_box_->SetSel(paste.start, paste.end);
    TakeNotes();
    PutOnClipboard(paste.pasted);
    Paste(paste.how);
    EXPECT_EQ(text_box_->GetValue(), before);
    EXPECT_THAT(TakeNotes(), IsEmpty());
    EXPECT_EQ(text_box_->GetSel(), std::make_tuple(paste.start, paste.end));
    EXPECT_EQ(text_box_->GetMaxLength(), static_cast<uint32_t>(std::stoi(paste.limit)));
  }
}

// Scripts write line ends as "\n", and read them so, whichever form they wrote and however the user made them.
TEST_F(TextBoxTest, GivesItsLineEndsAsNewLines) {
  View& form = ShowWindow("");
  text_box_->SetValue("a\r\nb\nc\rd\n");
  EXPECT_EQ(text_box_->GetValue(), KivData("a\nb\nc\nd"));
  text_box_->SetSel(1, 1);
  SendMessageW(window_, WM_KEYDOWN, VK_RETURN, 1);
  Type(L"\r");
  SendMessageW(window_, WM_KEYUP, VK_RETURN, 1);
  EXPECT_EQ(text_box_->GetValue(), KivData("a\n\nb\nc\nd"));
  EXPECT_EQ(ObjectCast<Edit>(form.GetUIObject("field")->AsView()->GetController())->GetText(), "a\n\nb\nc\nd");
  // A line end is one unit of the length, whatever its form.
  text_box_->SetMaxLength(3);
  text_box_->SetValue("a\r\nb");
  EXPECT_EQ(text_box_->GetValue(), KivData("a\nb"));
}

TEST_F(TextBoxTest, ShowsTheBarOnlyWhileTheTextDoesNotFit) {
  View& form = ShowWindow("");
  View& bar = *form.GetUIObject("VertScrollBar")->AsView();
  EXPECT_FALSE(bar.GetVisible());
  text_box_->SetValue("1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12\r13\r14\r15");
  EXPECT_GT(text_box_->GetLineCount(), 10);
  EXPECT_TRUE(bar.GetVisible());
  const ScrollModel& info = text_box_->GetScrollInfo();
  EXPECT_LT(info.page + info.min, info.max);
  ObjectCast<VScrollBar>(bar.GetController())->SetPosition(info.max);
  bar.FireCustomEvent(ScrollEvent::kThumbPosition);
  const int32_t bottom = text_box_->GetScrollInfo().position;
  EXPECT_GT(bottom, 0);

  // A turn of the wheel scrolls the lines of the box under the mouse, once, and goes no further.
  int32_t turns_passed_on = 0;
  On(form.mouse_wheel_event, [&](UIObject*, KivPoint, uint32_t, int32_t) { ++turns_passed_on; });
  RECT window{};
  GetWindowRect(window_, &window);
  const auto turn = [&](int delta) {
    SendMessageW(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(window.left + 50, window.top + 20));
  };
  turn(WHEEL_DELTA);
  EXPECT_LT(text_box_->GetScrollInfo().position, bottom);
  EXPECT_GT(text_box_->GetScrollInfo().position, 0);
  EXPECT_EQ(turns_passed_on, 0);

  text_box_->SetValue("1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12\r13\r14\r15");
  EXPECT_TRUE(bar.GetVisible());
  // The bar goes with the lines, and a single line passes the wheel on.
  text_box_->SetMultiline(false);
  EXPECT_EQ(text_box_->GetScrollInfo().max, 0);
  EXPECT_FALSE(bar.GetVisible());
  turn(-WHEEL_DELTA);
  EXPECT_EQ(turns_passed_on, 1);
  text_box_->SetMultiline(true);
  text_box_->SetValue("short");
  EXPECT_FALSE(bar.GetVisible());
}

// Lines of text, as a description writes them.
std::string Lines(int count, const char* separator) {
  std::string lines;
  for (int line = 1; line <= count; ++line) lines += (line > 1 ? separator : "") + std::to_string(line);
  return lines;
}

TEST_F(TextBoxTest, AnEditShowsItsBarForTheTextThatItsBoxStartsWith) {
  Show(R"(<View size="200,100"><View id="field" size="200,60">
            <TextBox id="Edit" size="180,60" value=")" +
       Lines(15, "&#13;") + R"("/><View template="VBar" id="VertScrollBar"/><Controller type="Edit"/></View></View>)");
  const ScrollModel& info = Find<TextBox>("Edit").GetScrollInfo();
  ASSERT_LT(info.page + info.min, info.max);
  EXPECT_TRUE(Find("VertScrollBar").GetVisible());
  const ScrollBar& bar = ControllerOf<VScrollBar>("VertScrollBar");
  EXPECT_EQ(bar.GetRange(), std::tuple(info.min, info.max));
  EXPECT_EQ(bar.GetPageSize(), info.page);
}

// The thumb's place is a whole number, and the bar's messages have room for 16 bits of it.
TEST_F(TextBoxTest, ItsBarScrollsATextOfMoreThan65535Pixels) {
  View& form = ShowWindow("");
  text_box_->SetValue(Lines(8000, "\r"));
  const ScrollModel& info = text_box_->GetScrollInfo();
  ASSERT_GT(info.max - info.page, 70000);
  View& bar = *form.GetUIObject("VertScrollBar")->AsView();
  for (const std::string_view event : {ScrollEvent::kThumbTrack, ScrollEvent::kThumbPosition}) {
    for (const int32_t wanted : {info.max - info.page - 100, 66000, 100}) {
      ObjectCast<VScrollBar>(bar.GetController())->SetPosition(wanted);
      bar.FireCustomEvent(event);
      // The text box may stop at the start of a line.
      EXPECT_NEAR(text_box_->GetScrollInfo().position, wanted, 40) << event;
    }
  }
}

// An empty text box shows nothing but its caret, and that only while it has the focus and may be edited.
TEST_F(TextBoxTest, ShowsACaretOnlyWhileFocusedAndEditable) {
  Show(R"(<View size="200,100"><Texture color="FFFFFFFF"/>
            <TextBox id="t" margin="10,10,0,0" size="150,40" textcolor="FF000000"/></View>)");
  TextBox& text_box = Find<TextBox>("t");
  EXPECT_TRUE(InkBounds(surface_->PaintAll(), kWhite).IsEmpty());
  text_box.SetFocus(true);
  text_box.SetValue("Ab");
  text_box.SetSel(1, 1);
  SavePicture(surface_->PaintAll(), "textbox-caret");
  text_box.SetValue("");
  const KivRect caret = InkBounds(surface_->PaintAll(), kWhite);
  EXPECT_FALSE(caret.IsEmpty());
  EXPECT_GE(caret.left, 10);
  EXPECT_GE(caret.top, 10);
  EXPECT_LE(caret.bottom, 50);
  EXPECT_LE(caret.Width(), 4);
  text_box.SetReadOnly(true);
  EXPECT_TRUE(InkBounds(surface_->PaintAll(), kWhite).IsEmpty());
  text_box.SetReadOnly(false);
  EXPECT_FALSE(InkBounds(surface_->PaintAll(), kWhite).IsEmpty());
  text_box.SetFocus(false);
  EXPECT_TRUE(InkBounds(surface_->PaintAll(), kWhite).IsEmpty());
}

// The tree forgets its focus when a child leaves it, and the text box that had the focus hears so, wherever it goes.
TEST_F(TextBoxTest, ShowsNoCaretOnceItsTreeHasForgottenItsFocus) {
  for (const bool clear : {false, true}) {
    SCOPED_TRACE(clear ? "cleared" : "deleted");
    Show(R"(<View size="200,100"><Texture color="FFFFFFFF"/><View id="panel" size="200,100">
              <TextBox id="t" margin="10,10,0,0" size="150,40" textcolor="FF000000"/></View></View>)");
    const RefPtr text_box = &Find<TextBox>("t");
    View& panel = Find("panel");
    text_box->SetFocus(true);
    text_box->SetValue("");
    ASSERT_FALSE(InkBounds(surface_->PaintAll(), kWhite).IsEmpty());
    SavePicture(surface_->PaintAll(), "textbox-focused");
    clear ? panel.ClearChildren() : panel.DeleteChild(text_box.get());
    panel.AddChild(text_box.get());
    EXPECT_FALSE(text_box->IsFocused());
    // The caret would blink on.
    for (int half = 0; half < 4; ++half) {
      RunFor(std::chrono::milliseconds(GetCaretBlinkTime() / 2 + 10));
      EXPECT_TRUE(InkBounds(surface_->PaintAll(), kWhite).IsEmpty()) << half;
    }
    SavePicture(surface_->PaintAll(), std::string("textbox-back-after-") + (clear ? "clear" : "delete"));

    // A listener that puts it back with the focus keeps its caret.
    On(text_box->parent_changed_event, [box = text_box.get(), to = &panel, once = std::make_shared<bool>(true)] {
      if (box->GetParent() || !std::exchange(*once, false)) return;
      to->AddChild(box);
      box->SetFocus(true);
    });
    text_box->SetFocus(true);
    clear ? panel.ClearChildren() : panel.DeleteChild(text_box.get());
    EXPECT_TRUE(text_box->IsFocused());
    EXPECT_FALSE(InkBounds(surface_->PaintAll(), kWhite).IsEmpty());
  }
}

// A focus that a tree drops without an event still reaches the object that had it, so that a text box taken on
// elsewhere shows no caret there: a view that is a top of its own loses its focus when a tree adopts it, and a root
// view that is destroyed loses its own.
TEST_F(TextBoxTest, ShowsNoCaretOnceAdoptedOrTornDownWithTheFocus) {
  const std::string description = R"(<View size="200,100"><Texture color="FFFFFFFF"/><View id="panel" size="200,100">
            <TextBox id="t" margin="10,10,0,0" size="150,40" textcolor="FFFFFFFF"/></View></View>)";
  for (const bool torn_down : {false, true}) {
    SCOPED_TRACE(torn_down ? "torn down" : "adopted");
    Show(description);
    const RefPtr text_box = &Find<TextBox>("t");
    const RefPtr panel = &Find("panel");
    if (torn_down) {
      text_box->SetFocus(true);
      surface_.reset();
      app_->DestroyRootView(root_);
      Show(description);
      root_->DeleteChild(&Find("panel"));
    } else {
      root_->DeleteChild(panel.get());
      text_box->SetFocus(true);
    }
    root_->AddChild(panel.get());
    EXPECT_FALSE(text_box->IsFocused());
    for (int half = 0; half < 4; ++half) {
      RunFor(std::chrono::milliseconds(GetCaretBlinkTime() / 2 + 10));
      EXPECT_TRUE(InkBounds(surface_->PaintAll(), kWhite).IsEmpty()) << half;
    }
  }
}

class CaretTest : public TextBoxTest {
 protected:
  // A focused, empty text box at (10, 10) on white.
  RichEditHost& ShowFocused() {
    Show(R"(<View size="200,100"><Texture color="FFFFFFFF"/>
              <TextBox id="t" margin="10,10,0,0" size="150,40" textcolor="FF000000"/></View>)");
    TextBox& text_box = Find<TextBox>("t");
    text_box.SetFocus(true);
    text_box.SetValue("");
    return dynamic_cast<RichEditHost&>(*text_box.GetHost());
  }

  void Close() {
    surface_.reset();
    app_->DestroyRootView(root_);
  }

  // A white shape, which turns the white under it black.
  static HBITMAP MakeShape(KivSize size) {
    const std::vector<uint32_t> white(static_cast<size_t>(size.width) * size.height, 0xFFFFFFFF);
    return CreateBitmap(size.width, size.height, 1, 32, white.data());
  }
};

// Whoever makes a caret keeps its bitmap, as with the system's own carets, and may free it once the caret is made.
TEST_F(CaretTest, KeepsTheShapeThatItWasGivenAfterItsMakerHasFreedIt) {
  RichEditHost& host = ShowFocused();
  const HBITMAP shape = MakeShape({3, 20});
  host.TxCreateCaret(shape, 0, 0);
  DeleteObject(shape);
  host.TxSetCaretPos(20, 5);
  host.TxShowCaret(TRUE);
  EXPECT_EQ(InkBounds(surface_->PaintAll(), kWhite), (KivRect{30, 15, 33, 35}));
}

// Each caret's copy of its shape ends with it, or with the next caret, or with the text box.
TEST_F(CaretTest, AThousandCaretsLeaveTheGdiObjectsAsTheyWere) {
  // The first text box of the process makes what the system's text services keep for all.
  ShowFocused();
  Close();
  const int64_t before_text_box = CountGdiObjects();
  ASSERT_GT(before_text_box, 0) << "no count of GDI objects";
  RichEditHost& host = ShowFocused();
  TextBox& text_box = Find<TextBox>("t");
  const HBITMAP shape = MakeShape({2, 16});
  const int64_t before = CountGdiObjects();
  for (int i = 0; i < 1000; ++i) {
    host.TxCreateCaret(shape, 0, 0);
    host.TxShowCaret(TRUE);
    if (i % 2 == 0) host.TxCreateCaret(i % 4 == 0 ? shape : nullptr, 2, 16);
    if (i % 3 == 0) {
      text_box.SetFocus(false);
      text_box.SetFocus(true);
    }
  }
  text_box.SetFocus(false);
  EXPECT_EQ(CountGdiObjects(), before);
  text_box.SetFocus(true);
  host.TxCreateCaret(shape, 0, 0);
  Close();
  DeleteObject(shape);
  EXPECT_EQ(CountGdiObjects(), before_text_box);
}

// The text is drawn on an opaque copy of what lies under the box and is as transparent as that, so only its ink may
// differ from the white.
TEST_F(TextBoxTest, DrawsInItsPlaceThroughAnyMatrix) {
  for (const bool layered : {false, true}) {
    for (const float scale : {1.0f, 2.0f}) {
      SCOPED_TRACE(testing::Message() << "layered " << layered << ", scale " << scale);
      PixelScale::Set(scale);
      Show(
          std::string(R"(<View size="300,200"><Texture color="FFFFFFFF"/>
                            <View margin="50,40,0,0" size="200,100" alpha="254" layered=")") +
          (layered ? "true" : "false") +
          R"("><Texture color="FFFFFFFF"/><TextBox id="t" margin="10,10,0,0" size="150,40" value="WWWW" textcolor="FF000000"/>
                            </View></View>)");
      const Graphic::Bitmap& picture = surface_->PaintAll();
      const KivRect ink = InkBounds(picture, kWhite);
      const auto scaled = [scale](int32_t value) { return static_cast<int32_t>(value * scale); };
      EXPECT_FALSE(ink.IsEmpty());
      EXPECT_GE(ink.left, scaled(60));
      EXPECT_GE(ink.top, scaled(50));
      EXPECT_LE(ink.right, scaled(210));
      EXPECT_LE(ink.bottom, scaled(90));
      SavePicture(picture, std::string("textbox-") + (layered ? "layered-" : "") + std::to_string(scale).substr(0, 1));
    }
  }
  PixelScale::Set(1);
}

}  // namespace
}  // namespace Kiv::Testing
