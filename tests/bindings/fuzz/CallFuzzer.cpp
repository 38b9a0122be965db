#include <kiv/application.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/Application.h"
#include "bindings/Hostile.h"
#include "script/ScriptState.h"
#include "support/FakeSurface.h"
#include "support/MessageLoop.h"
#include "support/Package.h"

// Any bytes as a sequence of operations on one running application: calls of the functions of the script interface
// with values from a small pool, input events from the host and on views, time for timers and animations, handlers
// that change the tree, collections and paints. A call must succeed or raise a script error, and nothing may crash,
// hang or leak.
namespace {

using namespace Kiv;

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Done() const { return position_ >= size_; }
  uint8_t Next() { return position_ < size_ ? data_[position_++] : 0; }
  size_t Wide() { return Next() << 8 | Next(); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

const Testing::Package& ThePackage() {
  static const auto* package = [] {
    auto* made = new Testing::Package(Testing::kHostilePackage);
    made->Dir().MakeFolder("storage");
    made->Dir().MakeFolder("cache");
    return made;
  }();
  return *package;
}

void FireOnView(View& view, Bytes& bytes) {
  const KivPoint point{bytes.Next() - 16, bytes.Next() - 16};
  const uint32_t button = 1u << (bytes.Next() % 7);
  switch (bytes.Next() % 10) {
    case 0:
      view.FireClick(point, button, 0);
      break;
    case 1:
      view.FireDblClick(point, button, 0);
      break;
    case 2:
      view.FireMouseDown(point, button, button);
      break;
    case 3:
      view.FireMouseUp(point, button, 0);
      break;
    case 4:
      view.FireMouseMove(point, 0);
      break;
    case 5:
      view.FireMouseWheel(point, 0, (bytes.Next() - 128) * 30);
      break;
    case 6:
      view.FireMouseEnter();
      break;
    case 7:
      view.FireMouseLeave();
      break;
    case 8:
      view.FireKeyDown(bytes.Next(), 1, 0);
      break;
    default:
      view.FireKeyUp(bytes.Next(), 1, 0);
      break;
  }
}

void FireOnSurface(Testing::FakeSurface& surface, Bytes& bytes) {
  const KivPoint point{bytes.Next(), bytes.Next()};
  switch (bytes.Next() % 8) {
    case 0:
      surface.Move(point);
      break;
    case 1:
      surface.Press(point);
      break;
    case 2:
      surface.Release(point);
      break;
    case 3:
      surface.Click(point);
      break;
    case 4:
      surface.Wheel(point, (bytes.Next() - 128) * 30);
      break;
    case 5:
      surface.Leave();
      break;
    case 6:
      surface.Key(bytes.Next());
      break;
    default:
      surface.Paint();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Testing::Package& package = ThePackage();
  const auto file_system = MakeRef<FileSystemManager>();
  file_system->Mount("app:", package.Path());
  file_system->Mount("storage:", package.Dir().Path() + "/storage");
  file_system->Mount("cache:", package.Dir().Path() + "/cache");
  KivApplication* const handle = kivCreateApplication(ToHandle(file_system.get()));
  kivRunApplication(handle, "app.xml");
  Application& application = *FromHandle(handle);
  ScriptState& state = *application.GetScriptEngine();

  std::optional<Testing::HostileCalls> calls;
  state.Run([&](lua_State* L) {
    calls.emplace(L);
    calls->Renew();
  });
  std::unique_ptr<Testing::FakeSurface> surface;
  if (View* root = application.GetRootView("form")) surface = std::make_unique<Testing::FakeSurface>(*root);

  // Whatever ran a script, from a call, an event or a timer, leaves the main thread's stack as it found it.
  lua_State* const main_thread = state.GetLuaState();
  const int main_top = lua_gettop(main_thread);
  Bytes bytes(data, size);
  for (int step = 0; step < 256 && !bytes.Done(); ++step) {
    switch (bytes.Next() % 8) {
      case 0:
      case 1: {
        // Either any values, or the arguments that the function accepts with one of them replaced.
        const bool planned = bytes.Next() & 1;
        Testing::HostileCalls::Call call{bytes.Wide() % calls->TargetCount(), {}};
        const size_t position = bytes.Next(), value = bytes.Next();
        for (size_t count = planned ? 0 : position % 5; count > 0; --count) {
          call.arguments.push_back(bytes.Next() % calls->ValueCount() + 1);
        }
        state.Run([&](lua_State*) {
          if (planned) call = calls->Planned(call.target, position, value);
          const Testing::HostileOutcome outcome = calls->Make(call);
          // Its handlers leave finalisers that change the tree.
          if (outcome.Acceptable(true)) return;
          std::fprintf(stderr, "%s%s\n", calls->Describe(call).c_str(), outcome.Explain().c_str());
          std::abort();
        });
        break;
      }
      case 2: {
        const size_t value = bytes.Next(), event = bytes.Next(), handler = bytes.Next();
        state.Run([&](lua_State*) { calls->Attach(value, event, handler); });
        break;
      }
      case 3:
        if (surface) FireOnSurface(*surface, bytes);
        break;
      case 4: {
        std::vector<View*> views;
        state.Run([&](lua_State*) { views = calls->Views(); });
        if (views.empty()) break;
        const RefPtr<View> view(views[bytes.Next() % views.size()]);
        FireOnView(*view, bytes);
        break;
      }
      case 5:
        Testing::RunFor(std::chrono::milliseconds(bytes.Next() * 4));
        break;
      case 6:
        state.Run([](lua_State* L) { lua_gc(L, LUA_GCCOLLECT, 0); });
        break;
      default:
        // New objects beside the old, now and then: making them is slow.
        if (bytes.Next() < 16) state.Run([&](lua_State*) { calls->Renew(); });
        break;
    }
    if (lua_gettop(main_thread) != main_top) {
      std::fprintf(stderr, "The main thread's stack went from %d to %d\n", main_top, lua_gettop(main_thread));
      std::abort();
    }
  }

  surface.reset();
  state.Run([&](lua_State*) { calls.reset(); });
  kivDestroyApplication(handle);
  return 0;
}
