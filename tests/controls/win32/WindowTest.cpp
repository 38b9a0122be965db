/*
 * Drives real top-level windows with Win32 messages and checks that the Window controller, its
 * view, the application and the script agree on the result. Tests describe a view as XML, fetch
 * the window handle from the application's container for it, send or post messages, and then read
 * back window state, view state or the notes that the script took. The fixture's helpers work on
 * the view described last. Some tests replace the window procedure for a while through file-wide
 * globals, and put the old one back before they end. Other tests run modal loops whose closing
 * message must be queued before the loop starts.
 */
#include "controls/Window.h"

#include <kiv/application.h>
#include <windows.h>

#include <cwchar>
#include <functional>
#include <vector>

#include "app/view/Scene.h"
#include "controls/TextBox.h"
#include "controls/win/RichEditHost.h"
#include "support/MessageLoop.h"
#include "support/Package.h"
#include "support/RefusedMemory.h"
#include "support/Test.h"
#include "support/win32/GdiObjects.h"

namespace Kiv::Testing {
namespace {

// A custom event is noted with its name and input and answered with the global answer, which tests
// change through Eval. destroy is no part of the script: a test has to define it before a click
// can reach clicked.
constexpr const char* kScript = R"(
answer = nil
function custom(sender, name, input)
  note(name, input)
  return answer
end
function clicked() destroy() end
)";

// Holds one application and the view under test. The helpers look everything up again through
// view_, so a test that closes and reopens a window gets the new handle from Handle().
class WindowTest : public testing::Test, protected Listeners {
 protected:
  // dialog.xml is the template for the test of replaced controllers. Its border, caption and main
  // flag differ from what a plain window has, so anything left over from it shows.
  WindowTest()
      : app_({{"main.lua", kScript},
              {"dialog.xml", R"(<View size="200,150"><Texture color="FF00FF00"/><View id="CloseButton" size="20,20"/>
                                  <Controller type="Window" caption="Dialog" border="5,5,5,5" main="true"/></View>)"}}) {
  }

  // Describes the view and its controller but leaves the window hidden; Controller().ShowWindow()
  // makes it visible. Both arguments are pasted into the XML as they are: attributes into the
  // Controller element, children between the texture and the event.
  View& ShowWindow(const std::string& attributes, const std::string& children = "") {
    View& view = app_.Describe(R"(<View id="win" size="200,150"><Texture color="FF00FF00"/>)" + children +
                               R"(<Event><OnCustomEvent value="custom"/></Event>
                                 <Controller type="Window" )" +
                               attributes + "/></View>");
    // Controller(), Handle() and WindowRect() refer to this view from here on. A view described
    // earlier is not closed by this.
    view_ = &view;
    return view;
  }
  Window& Controller() const { return *ObjectCast<Window>(view_->GetController()); }
  // Null once the view has no container, as after its window has closed. Tests that go on to use a
  // window after its end keep the handle in a variable first.
  HWND Handle() const {
    const Container* const container = app_->GetContainer(view_);
    return container ? static_cast<HWND>(container->GetHandle()) : nullptr;
  }
  // In screen coordinates, as mouse wheel messages and SetCursorPos want them, unlike the client
  // coordinates of button and move messages.
  KivRect WindowRect() const {
    RECT rect{};
    GetWindowRect(Handle(), &rect);
    return {rect.left, rect.top, rect.right, rect.bottom};
  }

  TestApp app_;
  View* view_ = nullptr;
};

TEST_F(WindowTest, MakesAHiddenLayeredPopupThatFollowsTheView) {
  ShowWindow(R"(caption="Grüße")");
  const HWND window = Handle();
  ASSERT_TRUE(IsWindow(window));
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  EXPECT_STREQ(name, L"KivWin");
  // WS_VISIBLE is masked out because visibility has its own checks below.
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & ~WS_VISIBLE, 0x860A0000);
  // Wine drops WS_EX_WINDOWEDGE from a window without a frame.
  EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & 0x80280, 0x80280);
  wchar_t title[16] = {};
  GetWindowTextW(window, title, 16);
  EXPECT_STREQ(title, L"Grüße");
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(WindowRect().Size(), (KivSize{200, 150}));

  Controller().ShowWindow();
  EXPECT_TRUE(IsWindowVisible(window));
  // Hiding the window leaves it as the view and the application want it.
  Controller().HideWindow();
  EXPECT_TRUE(IsWindowVisible(window));
  view_->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(window));
  view_->SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(window));

  // Position and size are tested in both directions: the view moves the window here, and the
  // window moves and resizes the view in the calls after it. The SWP_NOSIZE and SWP_NOMOVE flags
  // make the zeros in those calls count for nothing.
  view_->SetPos({30, 40});
  EXPECT_EQ(WindowRect().Origin(), (KivPoint{30, 40}));
  SetWindowPos(window, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(view_->GetPos(), (KivPoint{50, 60}));
  SetWindowPos(window, nullptr, 0, 0, 210, 160, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(view_->GetSize(), (KivSize{210, 160}));
}

TEST_F(WindowTest, KeepsTheViewWithinItsLimits) {
  // The least width is larger than the greatest on purpose of the cases below, which fix the order
  // of the two limits.
  ShowWindow(R"(maxsize="300,200" minsize="400,100")");
  // For each axis, a value above the maximum becomes the maximum, and otherwise one below the
  // minimum becomes the minimum. A width of 250 is below 400 and becomes 400, though that is over
  // the maximum of 300. A width of 350 is over 300 and becomes 300, and is not raised to 400
  // again.
  const struct {
    KivSize wanted, granted;
  } cases[] = {{{250, 150}, {400, 150}}, {{350, 250}, {300, 200}}, {{500, 50}, {300, 100}}};
  for (const auto& [wanted, granted] : cases) {
    view_->SetSize(wanted);
    // The sizes are compared after the queued messages have run, when window and view have settled
    // on the same one.
    RunPending();
    EXPECT_EQ(WindowRect().Size(), granted);
    EXPECT_EQ(view_->GetSize(), granted);
  }

  MINMAXINFO info{};
  // A starting value that no limit matches, so that 300 can only come from the window's answer.
  info.ptMaxTrackSize = {9999, 9999};
  SendMessageW(Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxTrackSize.x, 300);
  EXPECT_EQ(info.ptMaxSize.y, 200);
  EXPECT_EQ(info.ptMinTrackSize.x, 400);
  // Only the height gets a new limit. info still holds 300 from the first message, so the width
  // check shows that the -1 is not written over it.
  Controller().SetMaxSize({-1, 80});
  SendMessageW(Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxTrackSize.y, 80);
  EXPECT_EQ(info.ptMaxTrackSize.x, 300);
}

TEST_F(WindowTest, AsksBeforeTheUserClosesIt) {
  ShowWindow("");
  const HWND window = Handle();
  // Drops what was noted while the window was made, since the list below has to match exactly.
  TakeNotes();
  app_.Eval("answer = false");
  SendMessageW(window, WM_CLOSE, 0, 0);
  app_.Eval("answer = nil");
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window));
  app_.Eval("answer = true");
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  // Each WM_CLOSE asks once, whatever the answer, and the question carries no input.
  EXPECT_THAT(TakeNotes(), ElementsAre("OnClose nil", "OnClose nil", "OnClose nil"));
  EXPECT_EQ(app_->GetRootViewCount(), 0u);

  // Showing it again makes a new window, which closes without asking.
  Controller().ShowWindow();
  ASSERT_TRUE(IsWindow(Handle()));
  EXPECT_NE(Handle(), window);
  TakeNotes();
  // A close by the program raises no OnClose, so the answer that the script would give plays no
  // part.
  Controller().CloseWindow();
  EXPECT_EQ(Handle(), nullptr);
  EXPECT_THAT(TakeNotes(), Not(Contains(StartsWith("OnClose"))));
}

TEST_F(WindowTest, EndsWithItsRootViewWithTheApplicationAndFromInsideItsOwnMessages) {
  ShowWindow("");
  HWND window = Handle();
  app_->DestroyRootView(view_);
  EXPECT_FALSE(IsWindow(window));

  ShowWindow("", R"(<View id="CloseButton" size="20,20"/>)");
  Controller().ShowWindow();
  window = Handle();
  // The point lies in the 20 by 20 child named CloseButton. The release closes the window while
  // SendMessageW is still inside that window's procedure.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(IsWindow(window));

  View& inner = app_.Describe(R"(<View size="50,50"><Event><OnClick value="clicked"/></Event>
                                  <Controller type="Window"/></View>)");
  view_ = &inner;
  window = Handle();
  // Defined after the view is described but before the click, which is when the script looks the
  // name up. The root view is thus destroyed from within its own click event.
  app_.Define("destroy", [&] { app_->DestroyRootView(&inner); });
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(IsWindow(window));

  ShowWindow("");
  window = Handle();
  app_.End();
  EXPECT_FALSE(IsWindow(window));
}

// Counts hidden windows as well as visible ones. count is a pointer to an int, and TRUE keeps the
// enumeration going to the last window.
BOOL CALLBACK CountKivWindow(HWND window, LPARAM count) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (wcscmp(name, L"KivWin") == 0) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// A script may end the application while the window opens, where the view is placed in the work area: that window
// closes again, and the ended application opens no other.
TEST_F(WindowTest, AnApplicationThatEndsWhileItsWindowOpensLeavesNoWindow) {
  const auto count_windows = [] {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountKivWindow, reinterpret_cast<LPARAM>(&count));
    return count;
  };
  // The test compares with this count rather than with zero, so other windows of the thread do not
  // disturb it.
  const int before = count_windows();
  app_.Dir().Write("storage/ending.xml", R"(<View anchors="15" margin="10,10,10,10">
                                              <Event><OnResize value="destroy"/></Event>
                                              <Controller type="Window"/></View>)");
  // Here the resize event calls destroy directly, and it ends the application rather than one
  // view. CreateRootView is still running at that moment and has to return null.
  app_.Define("destroy", [&] { app_->Exit(); });
  EXPECT_EQ(app_.CreateRootView("storage:ending.xml"), nullptr);
  EXPECT_EQ(count_windows(), before);
  EXPECT_EQ(kivGetRootViewCount(app_.Handle()), 0);
}

// Nothing unwinds into the system, and a paint that failed is not asked for again and again.
TEST_F(WindowTest, APaintThatRunsOutOfMemoryLeavesTheWindowWorking) {
  ShowWindow("", R"(<Text id="label" size="200,40" value="Some words to draw"/>)");
  Controller().ShowWindow();
  const HWND window = Handle();
  RECT left{};
  {
    // Memory is refused only until the end of this block; the second paint below runs without the
    // refusal.
    const RefuseSkiaAllocations refused(1);
    view_->Update();
    // Paints at once, without waiting for the message loop, if some part of the window is due for
    // painting.
    UpdateWindow(window);
    // FALSE means that nothing is left to paint. Windows would send WM_PAINT again for as long as
    // an update region remained.
    EXPECT_FALSE(GetUpdateRect(window, &left, FALSE));
  }
  view_->Update();
  UpdateWindow(window);
  EXPECT_FALSE(GetUpdateRect(window, &left, FALSE));
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(WindowTest, TheEndOfTheMainWindowEndsTheMessageLoop) {
  // PM_REMOVE takes the quit message out of the queue, so each check sees only what was posted
  // since the one before. The exit code has to be 0.
  const auto quit_posted = [] {
    MSG message;
    const bool found = PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    return found && message.wParam == 0;
  };
  ShowWindow("");
  Controller().CloseWindow();
  EXPECT_FALSE(quit_posted());
  ShowWindow(R"(main="true")");
  Controller().CloseWindow();
  EXPECT_TRUE(quit_posted());
}

// The view's own controller replaces the one that its template gave, and that one's window goes with it.
TEST_F(WindowTest, TheControllerThatTheViewEndsUpWithDrivesItsWindow) {
  const auto quit_posted = [] {
    MSG message;
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
  };
  view_ = &app_.Describe(R"(<View id="win" template="dialog.xml"><Event><OnCustomEvent value="custom"/></Event>
                              <Controller type="Window" caption="Settings" main="true"/></View>)");
  const HWND window = Handle();
  ASSERT_TRUE(IsWindow(window));
  // The search begins after this window and finds none, and the next one, from the top, finds this
  // window first. Together they show that it is the only one of its class. Both searches cover the
  // whole desktop, so a window of this class from another process would fail them.
  EXPECT_EQ(FindWindowExW(nullptr, window, L"KivWin", nullptr), nullptr);
  EXPECT_EQ(FindWindowW(L"KivWin", nullptr), window);
  // The template's controller is a main one too, and the end of its window must not end the
  // message loop.
  EXPECT_FALSE(quit_posted());
  wchar_t title[16] = {};
  GetWindowTextW(window, title, 16);
  EXPECT_STREQ(title, L"Settings");
  Controller().ShowWindow();
  EXPECT_TRUE(IsWindowVisible(window));
  // No border of the template's is left: the whole window drags.
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(100, 2));
  // The point is 2 pixels from the top, which the template's border of 5 would have covered. FALSE
  // means that the window sets no resize cursor there.
  EXPECT_EQ(SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), HTCLIENT), FALSE);

  // answer is still nil. This main window is expected to close on that answer, while the window
  // without main in AsksBeforeTheUserClosesIt is expected to stay.
  TakeNotes();
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_THAT(TakeNotes(), Contains("OnClose nil"));
  EXPECT_EQ(app_->GetRootViewCount(), 0u);
  EXPECT_TRUE(quit_posted());

  // The template's close button closes the window of the view's controller.
  Controller().ShowWindow();
  // The closed view opens a window again, and its end posts a second quit message, the first
  // having been removed by the check above.
  const HWND second = Handle();
  ASSERT_TRUE(IsWindow(second));
  SendMessageW(second, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(second, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(IsWindow(second));
  EXPECT_TRUE(quit_posted());
}

TEST_F(WindowTest, RaisesActivationAndDragsAndRestoresTheFocus) {
  ShowWindow("", R"(<View id="field" size="20,20"/>)");
  UIObject& field = *view_->GetUIObject("field");
  field.SetFocus(true);
  SendMessageW(Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(field.IsFocused());
  SendMessageW(Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_TRUE(field.IsFocused());
  // A focus that has left the tree meanwhile does not come back.
  SendMessageW(Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
  view_->DeleteChild(&field);
  SendMessageW(Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  // Asks the tree and not the child, which may be gone once it has been deleted; field must not be
  // used from here on.
  EXPECT_EQ(view_->GetFocusedObject(), nullptr);
  SendMessageW(Handle(), WM_ENTERSIZEMOVE, 0, 0);
  SendMessageW(Handle(), WM_EXITSIZEMOVE, 0, 0);
  // The match is exact and no notes were dropped earlier, so making the window must raise no
  // custom event either. A focus that cannot come back does not keep OnActivate from being raised.
  EXPECT_THAT(TakeNotes(), ElementsAre("OnActivate false", "OnActivate true", "OnActivate false", "OnActivate true",
                                       "OnDragStart nil", "OnDragEnd nil"));
}

TEST_F(WindowTest, ComesBackWhenTheWorkAreaLeavesItOutside) {
  ShowWindow("");
  RECT area;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  // The window is 200 by 150. A window wholly outside is moved just far enough to lie inside: from
  // right + 40 to right - 200, for instance. At left - 200 its right edge only touches the area,
  // which counts as outside. At right - 1 one column still shows, and it stays.
  const struct {
    KivPoint from, to;
  } cases[] = {
      {{area.right + 40, area.top + 10}, {area.right - 200, area.top + 10}},
      {{area.left + 10, area.bottom + 5}, {area.left + 10, area.bottom - 150}},
      {{area.left - 200, area.top + 20}, {area.left, area.top + 20}},
      {{area.right - 1, area.top + 30}, {area.right - 1, area.top + 30}},
  };
  for (const auto& [from, to] : cases) {
    SetWindowPos(Handle(), nullptr, from.x, from.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_EQ(WindowRect().Origin(), to) << from.x << ',' << from.y;
  }
  // A change of any other setting leaves the window where it is, even outside the work area.
  SetWindowPos(Handle(), nullptr, area.right + 40, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(Handle(), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
  EXPECT_EQ(WindowRect().left, area.right + 40);
}

TEST_F(WindowTest, ShowsWhereItsBordersResizeItAndTurnsTheWheelInNotches) {
  ShowWindow(R"(border="5,5,5,5")");
  // The move comes first because the cursor is chosen by the mouse position that the window last
  // heard of. (2,2) lies in both the left and the top border, hence the diagonal arrows.
  SendMessageW(Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(SendMessageW(Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Handle()), HTCLIENT), 1);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZENWSE));
  SendMessageW(Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 2));
  SendMessageW(Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Handle()), HTCLIENT);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZENS));

  std::vector<int32_t> turns;
  On(view_->mouse_wheel_event, [&](UIObject*, KivPoint, uint32_t, int32_t delta) { turns.push_back(delta); });
  // Wheel messages carry screen coordinates, so the window's origin is added.
  const KivPoint inside = WindowRect().Origin() + KivPoint{50, 50};
  // Listeners get the delta divided by 120 and cut to a whole number: -240 gives -2 and 120 gives
  // 1. A half notch of 60 is still reported, as 0.
  for (const int delta : {-240, 60, 120}) {
    SendMessageW(Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(inside.x, inside.y));
  }
  EXPECT_THAT(turns, ElementsAre(-2, 0, 1));

  Controller().SetTopMost(true);
  EXPECT_TRUE(Controller().IsTopMost());
  Controller().SetTopMost(false);
  EXPECT_FALSE(Controller().IsTopMost());
}

// The system's move and size loops are kept out: only the command that would start them is noted.
std::vector<WPARAM>* g_commands = nullptr;
// The procedure that a test has replaced. NoteCommands and RunMoveLoop both pass their other
// messages on to it, so only one of them can be in place at a time.
WNDPROC g_window_procedure = nullptr;

// Needs g_commands to point to a live vector for as long as it is installed. Returning 0 without
// calling the old procedure keeps the system's loop from starting, which would wait for a real
// mouse.
LRESULT CALLBACK NoteCommands(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SYSCOMMAND) {
    g_commands->push_back(wparam);
    return 0;
  }
  return CallWindowProcW(g_window_procedure, window, message, wparam, lparam);
}

TEST_F(WindowTest, MovesOrResizesFromItsBackgroundAndBordersButNotFromATextBox) {
  ShowWindow(R"(border="5,5,5,5")", R"(<TextBox id="field" margin="20,100,0,0" size="100,20"/>)");
  std::vector<WPARAM> commands;
  g_commands = &commands;
  g_window_procedure =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NoteCommands)));
  // With borders of 5 the points are the top left corner, the top edge, the bottom right corner
  // (197 and 147 are within 5 of 200 and 150) and the background. Other buttons start nothing,
  // even on a border. keys is given only for the X buttons, whose message names the button in its
  // high word.
  const struct {
    UINT down, up;
    KivPoint point;
    std::vector<WPARAM> expected;
    WPARAM keys = 0;
  } cases[] = {
      {WM_LBUTTONDOWN, WM_LBUTTONUP, {2, 2}, {0xF004}},
      {WM_LBUTTONDOWN, WM_LBUTTONUP, {100, 2}, {0xF003}},
      {WM_LBUTTONDOWN, WM_LBUTTONUP, {197, 147}, {0xF008}},
      {WM_LBUTTONDOWN, WM_LBUTTONUP, {100, 60}, {0xF012}},
      {WM_RBUTTONDOWN, WM_RBUTTONUP, {100, 2}, {}},
      {WM_MBUTTONDOWN, WM_MBUTTONUP, {100, 60}, {}},
      {WM_XBUTTONDOWN, WM_XBUTTONUP, {100, 60}, {}, MAKEWPARAM(0, XBUTTON1)},
      // A press in a text box selects text there.
      {WM_LBUTTONDOWN, WM_LBUTTONUP, {30, 110}, {}},
  };
  for (const auto& [down, up, point, expected, keys] : cases) {
    commands.clear();
    SendMessageW(Handle(), down, keys, MAKELPARAM(point.x, point.y));
    SendMessageW(Handle(), up, keys, MAKELPARAM(point.x, point.y));
    EXPECT_EQ(commands, expected) << point.x << ',' << point.y;
  }
  // The last case pressed inside the text box, which covers 20 to 120 across and 100 to 120 down,
  // and that press has to reach it.
  EXPECT_TRUE(view_->GetUIObject("field")->IsFocused());
  // Has to happen before commands goes out of scope, because the window lives on and its later
  // messages would reach NoteCommands.
  SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_window_procedure));
}

// The thread's key state, which the system's input sets as the thread reads it, and which posted messages leave alone.
void SetLeftButton(bool down) {
  // The whole table is read first so that only the one key changes. The high bit, 0x80, marks a
  // key as down.
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_LBUTTON] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

// What the system's move and size loops do with the mouse, whatever the window manager under Wine does instead: they
// take it, and the release that ends them.
LRESULT CALLBACK RunMoveLoop(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The system uses the low four bits of these commands itself, so they are masked out: 0xF012
  // counts as SC_MOVE and 0xF008 as SC_SIZE.
  if (message == WM_SYSCOMMAND && ((wparam & 0xFFF0) == SC_MOVE || (wparam & 0xFFF0) == SC_SIZE)) {
    // The loop below swallows the release without dispatching it, so the window never hears of it.
    // The release must already be in the queue, or GetMessageW would wait without end.
    SetCapture(window);
    MSG taken;
    while (GetMessageW(&taken, nullptr, 0, 0) && taken.message != WM_LBUTTONUP) DispatchMessageW(&taken);
    SetLeftButton(false);
    ReleaseCapture();
    return 0;
  }
  return CallWindowProcW(g_window_procedure, window, message, wparam, lparam);
}

// A modal loop that a press starts takes the release that the window would have had. The press ends when the loop
// returns, and the other views hear the mouse again.
TEST_F(WindowTest, APressEndsWithTheModalLoopThatItStarted) {
  ShowWindow("", R"(<View id="header" size="200,20"/><View id="grip" margin="0,20,0,0" size="200,20"/>
                   <View id="target" margin="0,100,0,0" size="50,50"/>)");
  Controller().ShowWindow();
  const HWND window = Handle();
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, L"item");
  // Posted, not sent: the modal loops read their messages from the queue.
  const auto post = [&](UINT message, WPARAM wparam, KivPoint point = {}) {
    PostMessageW(window, message, wparam, MAKELPARAM(point.x, point.y));
  };
  // The listener on grip calls whatever the current case has put here. The move case leaves it
  // empty, which is sound only because its press lands on header; calling an empty std::function
  // throws.
  std::function<void()> loop;
  On(view_->GetUIObject("grip")->mouse_down_event, [&] { loop(); });
  int entered = 0, released = 0, clicked = 0;
  On(view_->GetUIObject("target")->mouse_enter_event, [&] { ++entered; });
  for (const char* id : {"header", "grip"}) {
    On(view_->GetUIObject(id)->mouse_up_event, [&] { ++released; });
    On(view_->GetUIObject(id)->click_event, [&] { ++clicked; });
  }

  const struct {
    const char* name;
    KivPoint press;
    std::function<void()> loop;
  } cases[] = {
      // The background of the window, which the Window controller moves in the system's loop.
      {"move", {100, 10}, nullptr},
      {"drag",
       {100, 30},
       [&] {
         DragDetect(window, {100, 30});
         SetLeftButton(false);
       }},
      {"popup menu",
       {100, 30},
       [&] {
         // Queued ahead of the menu, which would otherwise wait for a choice. TPM_RETURNCMD keeps
         // the menu from posting a command to the window.
         post(WM_KEYDOWN, VK_ESCAPE);
         TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, window, nullptr);
         SetLeftButton(false);
       }},
  };
  g_window_procedure =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RunMoveLoop)));
  for (const auto& [name, press, case_loop] : cases) {
    loop = case_loop;
    // The loops ask whether the button is down, and read the release that is waiting.
    post(WM_LBUTTONUP, 0, press);
    SetLeftButton(true);
    // Returns only after the modal loop that the press starts has ended, which is why the release
    // had to be posted before it.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    SetLeftButton(false);
    MSG message;
    // Shows that the loop took the release, so the mouse_up counted below comes from the window
    // ending the press and not from this message.
    EXPECT_FALSE(PeekMessageW(&message, window, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) << name;
    RunPending();
    EXPECT_EQ(released, 1) << name;
    // A release that comes after all is no click.
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
    EXPECT_EQ(clicked, 0) << name;
    // clicked is left out, as it has to stay 0 through all cases.
    entered = released = 0;
    // The first point is inside target and the second outside it, so each case enters it anew. A
    // press still held by header or grip would keep target from hearing the move.
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(25, 125));
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(100, 70));
    EXPECT_EQ(entered, 1) << name;
  }
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_window_procedure));
  // The menu was never attached to a window, so no window frees it.
  DestroyMenu(menu);
}

// A loop that a click starts, here a menu, may end with the mouse outside the window, which then has left the button.
TEST_F(WindowTest, TheMouseHasLeftWhenALoopThatAClickStartedEndsOutside) {
  ShowWindow("", R"(<View id="button" size="50,50"><Texture id="Normal"/><Texture id="MouseHover"/>
                      <Controller type="Button"/></View>)");
  Controller().ShowWindow();
  const HWND window = Handle();
  const KivRect rect = WindowRect();
  View& button = *view_->GetUIObject("button")->AsView();
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, L"item");
  // Runs inside the button's click. The cursor is put 100 pixels beyond the window's corner, and
  // the queued Escape then ends the menu, so the window gets no move message that would tell it of
  // the change.
  On(button.custom_event, [&] {
    SetCursorPos(rect.right + 100, rect.bottom + 100);
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    TrackPopupMenu(menu, TPM_RETURNCMD, rect.right + 100, rect.bottom + 100, 0, window, nullptr);
  });
  int left = 0;
  On(button.mouse_leave_event, [&] { ++left; });
  // The second round shows that the button can be hovered and left again after the first.
  for (int round = 0; round < 2; ++round) {
    SetCursorPos(rect.left + 10, rect.top + 10);
    // The system's own move, if it makes one.
    RunPending();
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(button.GetTexture("MouseHover")->GetVisible());
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    RunPending();
    EXPECT_TRUE(button.GetTexture("Normal")->GetVisible()) << round;
    // Exactly one leave for each round, neither missed nor repeated.
    EXPECT_EQ(left, round + 1);
  }
  DestroyMenu(menu);
}

// The references to a text box's services besides the one that its host holds, which it gives back when it ends.
int OtherServicesReferences(TextBox& text_box) {
  constexpr IID kTextServicesId = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
  auto* const host = dynamic_cast<RichEditHost*>(text_box.GetHost());
  void* services = nullptr;
  // -1 stands for a host or services that could not be had, so that this is not taken for a count
  // of zero.
  if (!host || FAILED(host->QueryInterface(kTextServicesId, &services))) return -1;
  // Release returns the count that remains after the reference from QueryInterface is given back.
  // With the host as the only holder it goes from 1 to 2 and back to 1, and the result is 0.
  return static_cast<int>(static_cast<IUnknown*>(services)->Release()) - 1;
}

// Each window has a text box, whose services and surface end with it.
TEST_F(WindowTest, StressManyWindowsLeaveNoWindowOrGdiObjectBehind) {
  const std::string kTextBox = R"(<TextBox id="text" size="100,20" value="text"/>)";
  const auto gdi_objects = [] { return CountGdiObjects(); };
  // One window is made and destroyed before counting, so that what the first one leaves for the
  // process is part of the starting count.
  ShowWindow("", kTextBox);
  Controller().ShowWindow();
  app_->DestroyRootView(view_);
  const int64_t before = gdi_objects();
  ASSERT_GT(before, 0) << "no count of GDI objects";
  int extra_references = 0;
  int kept_gdi_objects = 0;
  for (int i = 0; i < 1000; ++i) {
    ShowWindow("", kTextBox);
    Controller().ShowWindow();
    TextBox& text_box = *ObjectCast<TextBox>(view_->GetUIObject("text"));
    // Asked while the window is open, since the host ends with it.
    extra_references += OtherServicesReferences(text_box);
    // The host's own objects are seen to end too, each of them.
    const HDC dc = dynamic_cast<RichEditHost*>(text_box.GetHost())->TxGetDC();
    // Only the handle values are kept past the end of the view. GetObjectType gives 0 for a handle
    // that no longer names an object, so each survivor adds 1 below.
    const HGDIOBJ section = GetCurrentObject(dc, OBJ_BITMAP);
    // The types are checked once while the objects live; without that, a 0 after the end could
    // come from handles that were never good.
    if (i == 0) {
      EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
      EXPECT_EQ(GetObjectType(section), static_cast<DWORD>(OBJ_BITMAP));
    }
    app_->DestroyRootView(view_);
    kept_gdi_objects += (GetObjectType(dc) != 0) + (GetObjectType(section) != 0);
  }
  EXPECT_EQ(extra_references, 0);
  EXPECT_EQ(kept_gdi_objects, 0);
  // Two objects of leeway are small beside 1000 rounds, in which a single object kept by each
  // window would add 1000.
  EXPECT_LE(gdi_objects(), before + 2);
  EXPECT_EQ(FindWindowW(L"KivWin", nullptr), nullptr);
}

}  // namespace
}  // namespace Kiv::Testing
