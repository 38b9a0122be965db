#pragma once

#include <kiv/application.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Application.h"
#include "app/view/View.h"
#include "support/TempDir.h"

// Small packages, run through the C interface. Link kiv_test_package.
//
//     TestApp app({{"main.lua", "function clicked(sender, x) note('click', x) end"}});
//     View& root = app.Describe(R"(<View size="50,50"><Event><OnClick value="clicked"/></Event></View>)");
//     root.FireClick({3, 4}, 1, 0);
//     EXPECT_THAT(TakeNotes(), ElementsAre("click 3"));
//     EXPECT_EQ(app.Eval("view:GetType()"), "View");
namespace Kiv::Testing {

/// Runs an expression or statements, and answers the results as tostring gives them, with a space between each two.
/// An error fails the test.
std::string Eval(KivScriptEngine* engine, std::string_view code);

/// Runs code that is meant to fail, and answers the message. Success fails the test.
std::string ErrorOf(KivScriptEngine* engine, std::string_view code);

/// Gives scripts the function note(...), which writes its arguments down as one line, in the form that Eval answers.
void InstallNote(KivScriptEngine* engine);
/// Writes a line down from native code, in order with those of scripts.
void Note(std::string line);
/// The lines since the last call, or since the TestApp was made.
std::vector<std::string> TakeNotes();

/// Gives scripts watch(object), after which CountWatched counts the objects watched since the TestApp was made that are
/// still alive, whoever holds them.
void InstallWatch(KivScriptEngine* engine);
size_t CountWatched();

/// Gives scripts a global function that calls `action`, which stands for the host being called under a running script.
void Define(KivScriptEngine* engine, const char* name, std::function<void()> action);

enum class PackageForm { kFolder, kZip };

/// A package on disk for the length of a scope. Unless `files` has an "app.xml" it gets one, with the ID "test", that
/// runs "main.lua" if there is such a file.
class Package {
 public:
  explicit Package(Files files, PackageForm form = PackageForm::kFolder);
  // With const, GCC would find a list of one file ambiguous.
  Package(Package&) = delete;

  const std::string& Path() const { return path_; }
  /// The folder that the package lies in, as "package" or "package.zip".
  const TempDir& Dir() const { return dir_; }

 private:
  const TempDir dir_;
  std::string path_;
};

/// A package that is running, with "app:", "storage:" and "cache:" mounted and with note(...) from its first script on.
/// It does not start the HTTP client, and sets nothing for the process.
class TestApp {
 public:
  explicit TestApp(Files files = {}, PackageForm form = PackageForm::kFolder);
  TestApp(TestApp&) = delete;
  ~TestApp() { End(); }

  /// Destroys the application, as a host does. The root views stay readable until the end of the scope.
  void End();

  /// Null after End.
  KivApplication* Handle() const { return handle_; }
  Application& operator*() const { return *FromHandle(handle_); }
  Application* operator->() const { return FromHandle(handle_); }
  KivScriptEngine* Engine() const { return kivGetScriptEngine(handle_); }
  /// The folder that holds the package and the folders "storage" and "cache".
  const TempDir& Dir() const { return package_.Dir(); }

  std::string Eval(std::string_view code) const { return Testing::Eval(Engine(), code); }
  std::string ErrorOf(std::string_view code) const { return Testing::ErrorOf(Engine(), code); }
  void Define(const char* name, std::function<void()> action) const {
    Testing::Define(Engine(), name, std::move(action));
  }
  /// Makes `object` a global of the scripts.
  void SetGlobal(const char* name, KivObject* object) const;

  /// A root view from a template or a file, which this fixture owns; null on failure.
  View* CreateRootView(const char* name);
  /// A root view from the text of a description. Scripts know the latest one as the global "view".
  View& Describe(std::string_view description);

 private:
  const Package package_;
  KivApplication* handle_ = nullptr;
  std::vector<RefPtr<View>> root_views_;
};

}  // namespace Kiv::Testing
