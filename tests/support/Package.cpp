/*
 * Runs an application from a package written to a temporary folder, and lets a test exchange code,
 * values and notes with its scripts. TestApp mounts the folders, creates the application and
 * installs note and watch before it runs app.xml, so that the first script can already call them.
 * What scripts give to those two goes to lists shared by the whole process, which each new TestApp
 * empties. Eval and ErrorOf both go through Run and differ in which outcome fails the test.
 */
#include "support/Package.h"

#include <kiv/storage.h>

#include <algorithm>
#include <lua.hpp>
#include <stdexcept>
#include <utility>

#include "script/LuaObject.h"
#include "support/Script.h"
#include "support/Test.h"

namespace Kiv::Testing {
namespace {

std::vector<std::string> notes;

std::string JoinValues(lua_State* state) {
  std::string text;
  for (int index = 1; index <= lua_gettop(state); ++index) {
    if (index > 1) text += ' ';
    size_t size = 0;
    // This pushes the text that it makes. It has to be copied before the pop, and popped before
    // the loop asks for the top again, or the loop would take it for one more value.
    const char* const value = luaL_tolstring(state, index, &size);
    text.append(value, size);
    lua_pop(state, 1);
  }
  return text;
}

// The text holds the results with spaces between them, or the error message when the code failed.
struct Outcome {
  bool succeeded = false;
  std::string text;
};

Outcome Run(KivScriptEngine* engine, std::string_view code) {
  Outcome outcome;
  ScriptState::FromHandle(engine)->Run([&](lua_State* state) {
    const auto load = [state](const std::string& chunk) {
      // Drops the message of a failed first attempt, so that what JoinValues finds from index 1 on
      // belongs to the last one.
      lua_settop(state, 0);
      return luaL_loadbuffer(state, chunk.data(), chunk.size(), "=test") == LUA_OK;
    };
    // Tried as an expression first: "1 + 1" loads as "return 1 + 1" and gives "2". A statement
    // such as "x = 1" does not compile that way and is loaded as it stands. Loading runs nothing,
    // so the code runs once at most.
    outcome.succeeded = (load("return " + std::string(code)) || load(std::string(code))) &&
                        lua_pcall(state, 0, LUA_MULTRET, 0) == LUA_OK;
    // The results may have filled the stack, and JoinValues needs room to push.
    luaL_checkstack(state, LUA_MINSTACK, nullptr);
    outcome.text = JoinValues(state);
  });
  return outcome;
}

}  // namespace

std::string Eval(KivScriptEngine* engine, std::string_view code) {
  const Outcome outcome = Run(engine, code);
  if (!outcome.succeeded) ADD_FAILURE() << outcome.text << "\nin: " << code;
  return outcome.text;
}

std::string ErrorOf(KivScriptEngine* engine, std::string_view code) {
  const Outcome outcome = Run(engine, code);
  if (outcome.succeeded) ADD_FAILURE() << "No error in: " << code;
  return outcome.text;
}

void InstallNote(KivScriptEngine* engine) {
  const lua_CFunction note = [](lua_State* state) {
    Note(JoinValues(state));
    return 0;
  };
  lua_register(engine->L, "note", note);
}

void Note(std::string line) { notes.push_back(std::move(line)); }

namespace {
// Weak, so that watching keeps no object alive and CountWatched counts just those that still
// exist.
std::vector<WeakPtr<KivObject>> watched;
}  // namespace

void InstallWatch(KivScriptEngine* engine) {
  const lua_CFunction watch = [](lua_State* state) {
    watched.emplace_back(ToObject(state, 1));
    return 0;
  };
  lua_register(engine->L, "watch", watch);
}

size_t CountWatched() {
  return std::ranges::count_if(watched, [](const auto& object) { return bool(object); });
}

std::vector<std::string> TakeNotes() { return std::exchange(notes, {}); }

void Define(KivScriptEngine* engine, const char* name, std::function<void()> action) {
  using Action = std::function<void()>;
  const lua_CFunction call = [](lua_State* state) {
    (*static_cast<Action*>(lua_touserdata(state, lua_upvalueindex(1))))();
    return 0;
  };
  // Lua frees the block without running a C++ destructor, so the collector's call empties the
  // function, which lets go of what it captured.
  const lua_CFunction destroy = [](lua_State* state) {
    *static_cast<Action*>(lua_touserdata(state, 1)) = nullptr;
    return 0;
  };

  lua_State* const state = engine->L;
  // The action is built inside memory that Lua owns. Setting the metatable pops the table and
  // leaves this block on top, where lua_pushcclosure takes it as the upvalue that keeps it alive
  // as long as the function.
  new (lua_newuserdata(state, sizeof(Action))) Action(std::move(action));
  lua_newtable(state);
  lua_pushcfunction(state, destroy);
  lua_setfield(state, -2, "__gc");
  lua_setmetatable(state, -2);
  lua_pushcclosure(state, call, 1);
  lua_setglobal(state, name);
}

Package::Package(Files files, PackageForm form) {
  // An app.xml that the test supplied is kept; otherwise the default names main.lua only if there
  // is one.
  files.try_emplace("app.xml", files.contains("main.lua")
                                   ? R"(<Application id="test"><Script value="main.lua"/></Application>)"
                                   : R"(<Application id="test"/>)");
  if (form == PackageForm::kZip) {
    path_ = dir_.WriteZip("package.zip", files);
    return;
  }
  path_ = dir_.MakeFolder("package");
  for (const auto& [name, content] : files) dir_.Write("package/" + name, content);
}

TestApp::TestApp(Files files, PackageForm form) : package_(std::move(files), form) {
  // Storage opens its database at the first run and keeps it for the process; without a folder given first, the file
  // would be made at the root of the drive.
  static const TempDir storage_folder;
  // A static's initialiser runs once in the process, so later apps leave the path alone. The
  // folder is static too and declared first, so it outlives each TestApp that is a local.
  [[maybe_unused]] static const bool storage_given = (SetStoragePath(storage_folder.Path().c_str(), nullptr), true);
  notes.clear();
  const auto file_system = MakeRef<FileSystemManager>();
  file_system->Mount("app:", package_.Path());
  file_system->Mount("storage:", Dir().MakeFolder("storage"));
  file_system->Mount("cache:", Dir().MakeFolder("cache"));
  handle_ = kivCreateApplication(ToHandle(file_system.get()));
  InstallNote(Engine());
  InstallWatch(Engine());
  watched.clear();
  EXPECT_TRUE(kivRunApplication(handle_, "app.xml"));
}

// The handle is cleared before the application goes; Describe tests it and then sets no global.
void TestApp::End() { kivDestroyApplication(std::exchange(handle_, nullptr)); }

void TestApp::SetGlobal(const char* name, KivObject* object) const { Testing::SetGlobal(Engine()->L, name, object); }

View* TestApp::CreateRootView(const char* name) {
  // The list holds the reference, so the plain pointer is good as long as its entry. A view that
  // could not be created comes back as null.
  return root_views_.emplace_back(RefPtr<View>::Adopt(FromHandle(kivCreateRootView(handle_, name)))).get();
}

View& TestApp::Describe(std::string_view description) {
  // Written to the folder mounted as "storage:", which is how the next line finds it. Each call
  // overwrites the last description.
  Dir().Write("storage/described.xml", description);
  View* const view = CreateRootView("storage:described.xml");
  // The method answers a reference and has none to give here, so it throws.
  if (!view) throw std::invalid_argument("No view comes of: " + std::string(description));
  if (handle_) SetGlobal("view", view);
  return *view;
}

}  // namespace Kiv::Testing
