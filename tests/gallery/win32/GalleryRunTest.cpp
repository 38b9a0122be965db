#include <kiv/application.h>
#include <kiv/http.h>
#include <kiv/launcher.h>
#include <windows.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/HostLog.h"
#include "support/HttpServer.h"
#include "support/MessageLoop.h"
#include "support/Package.h"
#include "support/Test.h"

// The gallery of examples/gallery, from a zip, driven by window messages to its own window: the input that a user gives
// reaches the package through the system as it would from a mouse and a keyboard, and the package's Console lines say
// what it did.
namespace Kiv::Testing {
namespace {

// Where the build puts the package, beside this program.
constexpr const char* kPackageFolder = "gallery";

Files ReadPackage() {
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kPackageFolder)) {
    // The script that draws the images is not part of the package.
    if (!entry.is_regular_file() || entry.path().extension() == ".py") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    files[std::filesystem::relative(entry.path(), kPackageFolder).generic_string()] = content.str();
  }
  return files;
}

// Finds a view of the gallery's window by its ID and answers the middle of it, in the window's coordinates; or the
// middle of an item of that list view, or of a child of that view.
constexpr const char* kCentreOf = R"(
  function centre(id, index)
    local object = GetRootView('window')
    while object and object:GetID() ~= id do object = object:GetNextObject() end
    if type(index) == 'number' then object = object:GetItem(index) elseif index then object = object:GetChild(index) end
    local left, top, right, bottom = object:GetRootRect()
    return (left + right) // 2, (top + bottom) // 2
  end)";

class GalleryRunTest : public testing::Test {
 protected:
  GalleryRunTest() : zip_(dir_.WriteZip("gallery.zip", ReadPackage())) {
    // Away from where the window will be, so that the mouse rests on nothing until the test puts it there.
    SetCursorPos(0, 0);
    server_.On("/hello.txt", Respond(200, "Hello from loopback\nand a second line\n", "Content-Type: text/plain\r\n"));
  }

  ~GalleryRunTest() override {
    if (app_) kivEndApp(app_);
    for (; http_starts_ > 0; --http_starts_) kivHTTPShutdown();
  }

  // Starts the gallery as a host does, and waits for its window. The storage folder of the first start holds for the
  // whole process, so a repeated test finds the presses of the runs before it.
  void Start(std::optional<int> presses = {}) {
    const std::string line = "app=\"" + zip_ + "\" storage=\"" + dir_.Path("data") + "\" scale=\"1\"";
    app_ = kivStartApp(line.c_str(), nullptr);
    ++http_starts_;
    ASSERT_NE(app_, nullptr);
    ASSERT_TRUE(NextLine());
    EXPECT_EQ(lines_.front().rfind("gallery: started ", 0), 0u) << lines_.front();
    const int stored = std::atoi(lines_.front().c_str() + std::strlen("gallery: started "));
    lines_.pop_front();
    EXPECT_EQ(stored, presses.value_or(stored));
    presses_ = stored;
    window_ = FindWindowW(L"KivWin", L"Gallery");
    ASSERT_TRUE(IsWindowVisible(window_));
    Eval(kCentreOf);
    // The window fades in, and a window that cannot be seen cannot be scrolled either.
    ASSERT_TRUE(RunUntil([&] { return Eval("return GetRootView('window'):GetAlpha()") == "255"; }));
  }

  // Ends the gallery as a host does, `more` presses after it started.
  void End(int more) {
    EXPECT_EQ(kivEndApp(std::exchange(app_, nullptr)), 1);
    Expect("ended " + Presses(more));
    EXPECT_FALSE(IsWindow(window_));
  }

  // Waits until the package has written a line that the test has not looked at yet.
  [[nodiscard]] bool NextLine() {
    return RunUntil([&] {
      for (std::string& line : TakeLog()) lines_.push_back(std::move(line));
      return !lines_.empty();
    });
  }

  // Waits for the package's next Console line, and checks it.
  void Expect(const std::string& words) {
    ASSERT_TRUE(NextLine()) << "waiting for " << words;
    EXPECT_EQ(lines_.front(), "gallery: " + words);
    lines_.pop_front();
  }

  // The count of presses that the gallery shows and stores, `more` presses after the last start.
  std::string Presses(int more) const { return std::to_string(presses_ + more); }

  POINT Centre(const std::string& id, int item = -1) {
    return CentreOf("centre('" + id + "'" + (item >= 0 ? ", " + std::to_string(item) : "") + ")");
  }
  POINT Centre(const std::string& id, const std::string& child) {
    return CentreOf("centre('" + id + "', '" + child + "')");
  }
  POINT CentreOf(const std::string& call) {
    const std::string answer = Eval(call);
    POINT point{};
    std::istringstream(answer) >> point.x >> point.y;
    return point;
  }

  static LPARAM At(POINT point) { return MAKELPARAM(point.x, point.y); }

  void Click(const std::string& id, int item = -1) {
    const POINT point = Centre(id, item);
    SendMessageW(window_, WM_MOUSEMOVE, 0, At(point));
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, At(point));
    SendMessageW(window_, WM_LBUTTONUP, 0, At(point));
  }

  void Type(std::string_view text) {
    for (const char c : text) SendMessageW(window_, WM_CHAR, static_cast<unsigned char>(c), 1);
  }

  // The wheel's point is on the screen.
  void Wheel(const std::string& id, int notches) {
    POINT point = Centre(id);
    ClientToScreen(window_, &point);
    SendMessageW(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, -120 * notches), At(point));
  }

  std::string Eval(std::string_view code) const { return Testing::Eval(kivGetScriptEngine(app_), code); }

  const TempDir dir_;
  const std::string zip_;
  HttpServer server_;
  KivApplication* app_ = nullptr;
  HWND window_ = nullptr;
  int http_starts_ = 0;
  int presses_ = 0;
  std::deque<std::string> lines_;
};

TEST_F(GalleryRunTest, EveryControlAnswersAndThePressesOutliveARestart) {
  Start();

  Click("press");
  Expect("pressed " + Presses(1));
  Click("press");
  Expect("pressed " + Presses(2));
  EXPECT_EQ(Eval("return GetRootView('window'):GetNextObject() ~= nil"), "true");

  Click("grid");
  Expect("grid false");
  Click("lines");
  Expect("style lines");
  // The choice that is made already makes no event.
  Click("lines");
  Click("bars");
  Expect("style bars");

  // The combo box opens on a click, and a click on a colour closes it with that colour shown.
  Click("colour");
  Click("DropDownList", 1);
  Expect("colour Teal");
  EXPECT_EQ(Eval("local v = GetRootView('window'); while v:GetID() ~= 'SelectItem' do v = v:GetNextObject() end "
                 "return v:GetChild('label'):GetValue()"),
            "Teal");

  Click("list", 2);
  Expect("place Cape Town");

  const std::string offset =
      "local v = GetRootView('window'); while v:GetID() ~= 'ScrollContent' do "
      "v = v:GetNextObject() end return select(2, v:GetRelativePos())";
  EXPECT_EQ(Eval(offset), "0");
  Wheel("reading", 1);
  EXPECT_EQ(Eval(offset), "10");

  // Without an address the button fetches nothing; with one it fetches it from the loopback server.
  Click("fetch");
  Expect("nothing to fetch");
  Click("address");
  Type(server_.Url("/hello.txt"));
  Click("fetch");
  Expect("fetched 200 38 Hello from loopback");
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].Target(), "/hello.txt");

  // A tooltip shows where the mouse rests, which the system tells from where the cursor really is.
  POINT corner = Centre("press");
  corner.x -= 80;
  POINT on_screen = corner;
  ClientToScreen(window_, &on_screen);
  SetCursorPos(on_screen.x, on_screen.y);
  SendMessageW(window_, WM_MOUSEMOVE, 0, At(corner));
  const std::string tooltip =
      "local v = GetRootView('window'); while v:GetID() ~= 'press' do v = v:GetNextObject() end "
      "local tip = v:GetChild('ToolTips'); return tip:GetVisible(), tip:GetAlpha()";
  EXPECT_EQ(Eval(tooltip), "false 255");
  EXPECT_TRUE(RunUntil([&] { return Eval(tooltip) == "true 255"; }));
  SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, At(corner));
  EXPECT_EQ(Eval(tooltip), "false 255");
  SendMessageW(window_, WM_LBUTTONUP, 0, At(corner));
  Expect("pressed " + Presses(3));

  // Dragging the thumb of the opacity bar to the left makes the window fainter.
  const POINT thumb = Centre("opacity", "Thumb");
  POINT left = thumb;
  left.x -= 60;
  SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, At(thumb));
  SendMessageW(window_, WM_MOUSEMOVE, MK_LBUTTON, At(left));
  SendMessageW(window_, WM_LBUTTONUP, 0, At(left));
  const std::string alpha = Eval("return GetRootView('window'):GetAlpha()");
  EXPECT_LT(std::stoi(alpha), 200) << alpha;
  EXPECT_GE(std::stoi(alpha), 100) << alpha;

  End(3);
  Start(presses_ + 3);
  Click("press");
  Expect("pressed " + Presses(1));
  // The gallery's own button ends it, and its window, and the host then only gives it back: it ends once.
  Click("close");
  Expect("closed");
  Expect("ended " + Presses(1));
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(kivEndApp(std::exchange(app_, nullptr)), 1);
  RunPending();
  EXPECT_THAT(TakeLog(), IsEmpty());
}

}  // namespace
}  // namespace Kiv::Testing
