/*
 * Checks how modules are attached to a state and let go, both as in-process function tables and as
 * DLLs. A required module first gets the host functions, then its load call, and an unload call at
 * shutdown or when the state closes. Recorder writes these calls down in order; for DLLs the order
 * shows in the log and in what scripts can see.
 */
#include <kiv/module.h>

#include "ScriptFixture.h"
#include "script/modules/RuntimeLoader.h"

namespace Kiv {
namespace {

using Testing::TakeLog;

class ModuleLoadingTest : public ScriptFixture {
 protected:
  // An in-process module that writes down what happens to it.
  struct Recorder {
    // The table carries a pointer to this recorder, which must therefore outlive the state or an
    // earlier shutdown.
    ModuleFuncs GetFuncs() {
      return {
          .registerHostFuncs =
              [](void* context, const HostFuncs* funcs) {
                // Relies on the function table lying at the start of a RuntimeHost; the tests use
                // this to read the host's L.
                static_cast<Recorder*>(context)->host = reinterpret_cast<const RuntimeHost*>(funcs);
                return Note(context, "register ");
              },
          .load = [](void* context) { return Note(context, "load "); },
          .unload = [](void* context) { return Note(context, "unload "); },
          .context = this,
      };
    }

    static int Note(void* context, const char* call) {
      auto* self = static_cast<Recorder*>(context);
      self->calls += call;
      // One value answers all three calls, so a result of 0 makes the module fail at its first
      // step, registering.
      return self->result;
    }

    int result = 1;
    std::string calls;
    const RuntimeHost* host = nullptr;
  };

  void Require(Recorder& module) {
    const ModuleFuncs funcs = module.GetFuncs();
    EXPECT_TRUE(kivModuleRequire(state->GetHandle(), &funcs));
  }

  void RequireDll(const std::string& name) {
    EXPECT_TRUE(kivModuleRequireDLL(state->GetHandle(), (KIV_TEST_MODULES "/" + name + ".dll").c_str()));
  }
};

TEST_F(ModuleLoadingTest, ChecksItsArguments) {
  // Without a state the call fails. With a state but no module or path, it logs and still returns
  // true.
  EXPECT_FALSE(kivModuleRequire(nullptr, nullptr));
  EXPECT_FALSE(kivModuleRequireDLL(nullptr, "a.dll"));
  EXPECT_TRUE(kivModuleShutdown(nullptr));
  EXPECT_TRUE(kivModuleShutdown(state->GetHandle()));
  EXPECT_TRUE(kivModuleRequire(state->GetHandle(), nullptr));
  EXPECT_TRUE(kivModuleRequireDLL(state->GetHandle(), nullptr));
  EXPECT_THAT(TakeLog(), ElementsAre("RuntimeLoader.Init (moduleFunc||script_context||pHost is null) failed.",
                                     "RuntimeLoader.InitByDll (szDllPath||script_context||pHost is null) failed."));
}

TEST_F(ModuleLoadingTest, UnloadsEveryRecordOnceEvenIfItFailedToLoad) {
  // The recorder that fails to register is never loaded but is unloaded all the same. The one
  // required twice is two records, with two loads and two unloads.
  Recorder twice, failing{.result = 0}, forgotten;
  Require(twice);
  Require(twice);
  Require(failing);
  EXPECT_THAT(TakeLog(), ElementsAre("RuntimeLoader.Init (registerHostFunc||loadFunc) failed."));
  kivModuleShutdown(state->GetHandle());
  // Required after the shutdown, so closing the state has to unload it. The second shutdown then
  // finds nothing left to do.
  Require(forgotten);
  EXPECT_EQ(forgotten.host->L, L);

  state->Close();
  kivModuleShutdown(state->GetHandle());
  EXPECT_EQ(twice.calls, "register load register load unload unload ");
  EXPECT_EQ(failing.calls, "register unload ");
  EXPECT_EQ(forgotten.calls, "register load unload ");
  EXPECT_EQ(forgotten.host->L, nullptr);
}

TEST_F(ModuleLoadingTest, NamesAModuleAfterItsFile) {
  // Both kinds of slash separate, also mixed, and a ".dll" in a directory name does not count.
  for (const char* path : {"C:/mods/geo.dll", "C:\\mods\\geo.dll", "C:/mods\\geo.dll", "geo.dll", "a.dll/geo"}) {
    EXPECT_EQ(Module::GetModuleNameFromPath(path), "geo") << path;
  }
  // The suffix is matched in lower case only. With neither a directory nor that suffix there is no
  // name at all.
  EXPECT_EQ(Module::GetModuleNameFromPath("C:/mods/geo.DLL"), "geo.DLL");
  EXPECT_EQ(Module::GetModuleNameFromPath("geo.DLL"), std::nullopt);
}

TEST_F(ModuleLoadingTest, LoadsAPlainLuaModule) {
  RequireDll("plain");
  EXPECT_EQ(Evaluate("Twice(21), (pcall(Twice))"), "42, false");
}

TEST_F(ModuleLoadingTest, LoadsAModuleWithEntryPointsOnce) {
  RequireDll("counter");
  // Requiring the same file again does nothing; a second load would log that Counter is already
  // registered.
  RequireDll("counter");
  Run("Counter.value = -10");
  // -10 + 3 = -7. The callback receives 3.0 because the argument went through the module as a
  // double.
  EXPECT_EQ(Evaluate("Counter:Add(3, function(n) return 'added ' .. n end), Counter.value"), "added 3.0, -7");

  // The object outlives the shutdown, and its class still uses the host functions when the state closes.
  kivModuleShutdown(state->GetHandle());
  EXPECT_EQ(Evaluate("Counter.value"), "-7");
  state->Close();
  EXPECT_THAT(TakeLog(), ElementsAre("Counter destructed"));
}

TEST_F(ModuleLoadingTest, LogsWhyADllFailedAndTriesAgainLater) {
  // Occupies the global that the counter module wants, so its load fails.
  Run("Counter = 1");
  for (const char* name : {"missing", "incomplete", "counter"}) RequireDll(name);
  EXPECT_THAT(TakeLog(),
              ElementsAre(StartsWith("RuntimeStub.Connect:module load failed:"),
                          "RuntimeStub.Connect:export function not found:kivUnload", "Counter already registered.",
                          "Counter destructed", "RuntimeStub.Load:kivLoad return false"));
  // With the name free, the same file loads: an earlier failure is not remembered.
  Run("Counter = nil");
  RequireDll("counter");
  Run("assert(Counter.value == 0) Counter = nil collectgarbage()");
  EXPECT_THAT(TakeLog(), ElementsAre("Counter destructed"));
}

}  // namespace
}  // namespace Kiv
