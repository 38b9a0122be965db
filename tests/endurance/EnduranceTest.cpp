#include <kiv/application.h>
#include <kiv/container.h>
#include <kiv/http.h>
#include <kiv/launcher.h>
#include <kiv/module.h>
#include <kiv/view_manager.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/view/Container.h"
#include "endurance/Resources.h"
#include "support/HostLog.h"
#include "support/MessageLoop.h"
#include "support/Package.h"
#include "support/Png.h"
#include "support/Test.h"

// A thousand runs of one package by each of the three ways to start it. Each run shows a view, clicks it and types
// into it, and its script makes a text, a timer, an image and a stored value. What the process holds after the first
// runs has to stay as it is until the last.
namespace Kiv::Testing {
namespace {

constexpr int kCycles = 1000;
// Caches, pools and the allocator's own lists fill up in these, and are only counted after them.
constexpr int kWarmUp = 100;
constexpr int kWindow = 100;
constexpr int kSampleEvery = 10;

constexpr const char* kScript = R"(
function clicked(sender)
  local root = sender:GetRoot()
  root:GetUIObject('keys'):SetFocus(true)
  ticker = Timer()
  ticker:SetInterval(20)
  ticker:AttachEvent('OnTimer', function(timer)
    timer:Stop()
    local image = UI.Image()
    image:SetValue('picture.png')
    image:SetSize(8, 8)
    root:AddChild(image)
    Storage.Save('runs', (Storage.Load('runs') or 0) + 1)
    note('tick', Storage.Load('runs'))
  end)
  ticker:Start()
end

function pressed(sender, code)
  local label = sender:GetRoot():GetUIObject('label')
  label:SetValue('key ' .. code)
  note('key', label:GetValue())
end

function started()
  if windowed then
    local window = CreateRootView('window.xml')
    window:ShowWindow()
  end
end
)";

std::string Scene(const std::string& extra) {
  return R"(<View id="main" size="160,100"><Texture color="FFFFFFFF"/>
    <View id="button" size="60,20" margin="10,10,0,0">
      <Texture id="Normal" color="FF4488DD"/><Texture id="MouseDown" color="FF224488"/>
      <Controller type="Button"/><Event><OnClick value="clicked"/></Event>
    </View>
    <View id="keys" size="60,20" margin="80,10,0,0"><Event><OnKeyDown value="pressed"/></Event></View>
    <Text id="label" size="140,20" margin="10,40,0,0" value="none"/>
    <TextBox id="field" size="140,20" margin="10,70,0,0" value="text"/>)" +
         extra + "</View>";
}

Files PackageFiles(bool windowed) {
  return {
      {"app.xml", R"(<Application id="endure"><Script value="main.lua"/>
                     <Event><OnStartup value="started"/></Event></Application>)"},
      {"main.lua", std::string(windowed ? "windowed = true\n" : "") + kScript},
      {"main.xml", Scene("")},
      {"window.xml", Scene(R"(<Controller type="Window"/>)")},
      {"picture.png", SolidPng({8, 8}, 0xFF00AA00)},
  };
}

constexpr KivPoint kButton = {20, 15};
constexpr uint32_t kKeyA = 0x41;

// Clicks the button and presses a key, through whatever shows the view, and waits for what the script makes. The
// stored count goes up by one each time: it is the process's storage, which earlier tests may have counted in too.
void Interact(const std::function<void(KivPoint)>& click, const std::function<void(uint32_t)>& key, int& stored) {
  click(kButton);
  key(kKeyA);
  std::vector<std::string> notes;
  ASSERT_TRUE(RunUntil([&] {
    for (std::string& note : TakeNotes()) notes.push_back(std::move(note));
    return notes.size() >= 2;
  }));
  ASSERT_THAT(notes, ElementsAre("key key 65", StartsWith("tick ")));
  const int now = std::stoi(notes[1].substr(5));
  if (stored >= 0) {
    EXPECT_EQ(now, stored + 1);
  }
  stored = now;
}

// A host's surface, through the container interface alone.
class HostSurface {
 public:
  HostSurface() : handle_(kivCreateContainer(&entries_, &host_)) {}
  ~HostSurface() { kivDestroyContainer(handle_); }
  HostSurface(const HostSurface&) = delete;
  HostSurface& operator=(const HostSurface&) = delete;

  KivContainer* Handle() const { return handle_; }

  void Paint() const {
    const CanvasHandle canvas = kivCreateContainerCanvas(160, 100);
    entries_.paint(handle_, canvas, 0, 0, 160, 100);
    kivCanvasDestroy(canvas);
  }
  void Click(KivPoint point) const {
    entries_.mouseEnter(handle_);
    entries_.mouseMove(handle_, point.x, point.y, 0);
    entries_.mouseDown(handle_, point.x, point.y, KIV_MOUSE_LEFT, KIV_MOUSE_LEFT);
    entries_.mouseUp(handle_, point.x, point.y, KIV_MOUSE_LEFT, 0);
    entries_.click(handle_, point.x, point.y, KIV_MOUSE_LEFT, 0);
    entries_.mouseLeave(handle_);
  }
  void Key(uint32_t code) const {
    entries_.keyDown(handle_, code, 1, 0);
    entries_.keyUp(handle_, code, 1, 0xC000);
  }

 private:
  ContainerEntryPoints entries_{};
  const ContainerHostCallbacks host_{};
  KivContainer* handle_;
};

// Runs the cycles, and compares the most that the process held in the first counted ones with the most in the last.
// `kept_bytes` is the memory that each cycle is known to keep for good.
void ExpectFlat(const char* way, const std::function<void()>& cycle, int64_t kept_bytes = 0) {
  std::vector<Resource> first;
  std::vector<Resource> last;
  const auto keep_most = [](std::vector<Resource>& most, std::vector<Resource> now) {
    if (most.empty()) {
      most = std::move(now);
      return;
    }
    for (size_t i = 0; i < most.size(); ++i) most[i].amount = std::max(most[i].amount, now[i].amount);
  };
  for (int run = 0; run < kCycles; ++run) {
    cycle();
    if (testing::Test::HasFailure()) return;
    if (run < kWarmUp || (run + 1) % kSampleEvery != 0) continue;
    if (run < kWarmUp + kWindow) keep_most(first, CountResources());
    if (run >= kCycles - kWindow) keep_most(last, CountResources());
  }
  for (size_t i = 0; i < first.size(); ++i) {
    const int64_t growth = last[i].amount - first[i].amount;
    const bool bytes = first[i].name.ends_with("bytes");
    const int64_t allowed = first[i].allowed_growth + (bytes ? kept_bytes * (kCycles - kWarmUp) : 0);
    std::printf("%s: %s %lld, then %lld\n", way, first[i].name.c_str(), static_cast<long long>(first[i].amount),
                static_cast<long long>(last[i].amount));
    EXPECT_LE(growth, allowed) << way << ": " << first[i].name << " grew from " << first[i].amount << " to "
                               << last[i].amount;
  }
}

// -1 where the platform has no such count.
int64_t Amount(const std::vector<Resource>& resources, std::string_view name) {
  const auto found = std::ranges::find(resources, name, &Resource::name);
  return found == resources.end() ? -1 : found->amount;
}

// A count that cannot see a leak would let every cycle pass.
TEST(ResourcesTest, SeeAnOpenFileAndAllocatedMemory) {
  const TempDir folder(Files{{"file", "x"}});
  const char* const open_files = Amount(CountResources(), "handles") >= 0 ? "handles" : "file descriptors";
  const char* const memory = Amount(CountResources(), "heap bytes") >= 0 ? "heap bytes" : "allocated bytes";

  const std::vector<Resource> before = CountResources();
  const std::string path = folder.Path("file");
  auto file = std::make_unique<std::ifstream>(std::filesystem::path(std::u8string(path.begin(), path.end())));
  ASSERT_TRUE(file->is_open());
  auto block = std::make_unique<char[]>(1 << 20);
  block[0] = 1;
  const std::vector<Resource> during = CountResources();
  file.reset();
  block.reset();
  EXPECT_EQ(Amount(during, open_files), Amount(before, open_files) + 1);
  EXPECT_GE(Amount(during, memory), Amount(before, memory) + (1 << 20));
  EXPECT_LT(Amount(CountResources(), memory), Amount(before, memory) + (1 << 20));
}

class EnduranceTest : public testing::Test {
 protected:
  EnduranceTest() { TakeNotes(); }
  ~EnduranceTest() override { CaptureLog(); }

  // The storage database stays open where it was first opened, so all tests keep it in one folder.
  static const TempDir& Data() {
    static const TempDir data;
    return data;
  }
};

TEST_F(EnduranceTest, StressTheLauncherStartsAWindowAThousandTimes) {
  const Package package(PackageFiles(true));
  const std::string line = "app=\"" + package.Path() + "\" storage=\"" + Data().Path() + "\" scale=\"1\"";
  int stored = -1;
  bool first = true;
  ExpectFlat("launcher", [&] {
    KivApplication* const app =
        kivStartApp(line.c_str(), [](KivApplication* started) { InstallNote(kivGetScriptEngine(started)); });
    ASSERT_NE(app, nullptr);
    KivView* const window = kivGetRootView(app, "main");
    ASSERT_NE(window, nullptr);
    const RefPtr<Container> container = FromHandle(app)->GetContainer(FromHandle(window));
    ASSERT_TRUE(container);
    RunPending();
    Interact(
        [&](KivPoint point) {
          container->OnMouseEnter();
          container->OnMouseMove(point, 0);
          container->OnMouseDown(point, KIV_MOUSE_LEFT, KIV_MOUSE_LEFT);
          container->OnMouseUp(point, KIV_MOUSE_LEFT, 0);
          container->OnClick(point, KIV_MOUSE_LEFT, 0);
          container->OnMouseLeave();
        },
        [&](uint32_t code) {
          container->OnKeyDown(code, 1, 0);
          container->OnKeyUp(code, 1, 0xC000);
        },
        stored);
    RunPending();
    // Where windows can be counted, the package's is a real one.
    const int64_t windows = first ? Amount(CountResources(), "top-level windows") : -1;
    EXPECT_EQ(kivEndApp(app), 1);
    if (std::exchange(first, false) && windows >= 0) {
      // The system may have windows of its own for the thread, which end with the thread's last.
      EXPECT_LT(Amount(CountResources(), "top-level windows"), windows);
    }
    // Each start starts the HTTP client once more.
    kivHTTPShutdown();
  });
}

TEST_F(EnduranceTest, StressAHostStartsAnApplicationAndShowsItsViewAThousandTimes) {
  const Package package(PackageFiles(false));
  kivSetStoragePath(Data().Path().c_str(), nullptr);
  int stored = -1;
  ExpectFlat("application", [&] {
    const auto file_system = MakeRef<FileSystemManager>();
    file_system->Mount("app:", package.Path());
    KivApplication* const app = kivCreateApplication(ToHandle(file_system.get()));
    InstallNote(kivGetScriptEngine(app));
    ASSERT_TRUE(kivRunApplication(app, "app.xml"));
    KivView* const view = kivCreateRootView(app, "main.xml");
    ASSERT_NE(view, nullptr);
    const HostSurface surface;
    ASSERT_TRUE(kivBindRootView(app, view, surface.Handle()));
    kivActivateView(app, view);
    surface.Paint();
    Interact([&](KivPoint point) { surface.Click(point); }, [&](uint32_t code) { surface.Key(code); }, stored);
    surface.Paint();
    kivDeactivateView(app, view);
    kivDestroyRootView(app, view);
    EXPECT_TRUE(kivDestroyApplication(app));
  });
}

TEST_F(EnduranceTest, StressTheViewManagerStartsAZippedPackageAThousandTimes) {
  const Package package(PackageFiles(false), PackageForm::kZip);
  const std::string storage = Data().MakeFolder("storage");
  const std::string cache = Data().MakeFolder("cache");
  kivSetStoragePath(Data().Path().c_str(), nullptr);
  const AppLifeCallbacks app_callbacks = {
      .onCreated = [](void*, const char*, KivApplication* app) { InstallNote(kivGetScriptEngine(app)); },
      .onDestroy = nullptr,
      .user = nullptr,
  };
  // Each application that loads a module, as each of the view manager's does, gets a table of host functions, which
  // modules may keep for as long as the library is loaded.
  constexpr int64_t kHostTableBytes = sizeof(RuntimeHost) + sizeof(void*);
  int stored = -1;
  ExpectFlat(
      "view manager",
      [&] {
        KivViewHandle* const handle = kivCreateView(package.Path().c_str(), "main.xml", storage.c_str(), nullptr,
                                                    cache.c_str(), ModuleLifeCallbacks{}, app_callbacks);
        ASSERT_NE(handle, nullptr);
        const HostSurface surface;
        ASSERT_TRUE(kivBindContainer(handle, surface.Handle()));
        kivActivateUIView(handle);
        surface.Paint();
        Interact([&](KivPoint point) { surface.Click(point); }, [&](uint32_t code) { surface.Key(code); }, stored);
        surface.Paint();
        kivDeactivateUIView(handle);
        kivDestroyView(handle);
        EXPECT_EQ(kivCheckApplicationExisted(package.Path().c_str()), 0);
      },
      kHostTableBytes);
}

}  // namespace
}  // namespace Kiv::Testing
