#pragma once

#include <kiv/application.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/NamedTable.h"
#include "app/RootViewTable.h"
#include "app/Template.h"
#include "app/resources/BitmapRef.h"
#include "app/resources/Font.h"
#include "app/view/EventListenerMap.h"
#include "foundation/FileSystemManager.h"
#include "foundation/Object.h"
#include "foundation/TimerService.h"
#include "net/request/HttpListenerOwner.h"

struct lua_State;

namespace Kiv {

class Animation;
class AnimationScheduler;
class ScriptState;

/// Decoded images by the path or URL that they were asked for under. They stay until the application goes.
using BitmapCache = NamedTable<BitmapRef>;

/// One running package: its script state, its root views, and what its descriptions define. Its name is the
/// application ID. UI thread only.
///
/// A script or the host may drop the last outside reference at any time, so every operation that can reach either
/// holds the application until it returns, and so does its script state while a script runs. Views, timers and
/// animations point back with a WeakPtr.
class Application final : public Object, public IUpdateBatch, public IHttpListenerOwner {
 public:
  static constexpr const char* kTypeName = "Application";

  /// Without a file system the application runs, but finds no file.
  explicit Application(RefPtr<FileSystemManager> file_system);
  ~Application() override;

  /// The application that a script runs in. Null for a host's own state, and once the application is being destroyed.
  static Application* From(lua_State* state);

  FileSystemManager* GetFileSystem() const { return file_system_.get(); }
  ScriptState* GetScriptEngine() const { return script_state_.get(); }
  void SetCallbacks(const ApplicationCallbacks& callbacks) { callbacks_ = callbacks; }

  /// Reads the entry description and raises "OnStartup". False when the file cannot be read or parsed, and when the
  /// application has ended. Where it ends meanwhile, the reading stops.
  bool Run(std::string_view path);
  /// Lets go of all root views without announcing them, raises "OnExit" and tells the host. The application lives on,
  /// but has ended: it reads no more of its descriptions, and no event reaches its scripts. Only the first call counts.
  void Exit();
  /// Exit, after which the host is never called again, though a script that is running may go on. False when the host
  /// has ended it already.
  bool End();
  bool HasEnded() const override { return ended_; }
  /// Whether the host has given the application back with End.
  bool IsGivenBack() const { return given_back_; }

  /// A description from the application's files; null when it cannot be read or parsed.
  SharedXmlNode LoadDocument(std::string_view path) const;
  /// Runs a script file in the global table `name_space`, or in the globals when that is empty. False for a file that
  /// is missing or empty; a script's errors only go to the log.
  bool RunScriptFile(std::string_view name_space, std::string_view path);
  /// Makes `function` the handler of one of the application's five events. Any other name is ignored.
  void AddEventBinding(std::string_view event_name, const LuaRef& function);

  /// Builds a view from the template of that name, or else from the description at that path. With `as_root` the view
  /// also becomes a root view and is announced to the script and the host. Null once the application has ended, also
  /// when it ends while the view is built or announced.
  RefPtr<View> CreateRootView(std::string_view name, bool as_root);
  /// Removes a root view, takes its tree apart and announces that. False for any other view.
  bool DestroyRootView(View* view);

  // These change the table of root views and announce nothing. An application that has ended takes no more.
  bool AddRootView(View* view, Container* container);
  bool BindRootView(View* view, Container* container);
  bool RemoveRootView(View* view) { return root_views_.Remove(view); }

  /// The oldest root view of that name, or null.
  View* GetRootView(std::string_view name) const { return root_views_.FindByName(name); }
  size_t GetRootViewCount() const { return root_views_.Count(); }
  Container* GetContainer(const View* root_view) const { return root_views_.GetContainer(root_view); }

  KivRect GetBoundsRect() const { return root_views_.GetBoundsRect(); }
  void ClampRootViewRects(const KivRect& bounds);

  /// Both raise "OnActivate".
  void Activate(View* view);
  void Deactivate(View* view);

  /// Shows or hides all containers. A new application counts as shown.
  void SetVisible(bool visible);
  bool IsShown() const { return shown_; }

  /// While locked, at most 255 deep, the containers collect their repaint requests; the last unlock sends them.
  bool LockUpdate() override;
  bool UnlockUpdate() override;
  bool IsUpdateLocked() const { return update_locks_ > 0; }

  // A name keeps the first template or font that was added under it, and an unknown name gives null.
  bool AddTemplate(Template& added) { return templates_.Insert(added.GetName(), &added); }
  Template* GetTemplate(std::string_view name) const { return templates_.Find(name); }
  bool AddFont(Font& added) { return fonts_.Insert(added.GetName(), &added); }
  Font* FindFont(std::string_view name) const { return fonts_.Find(name); }
  Font& GetDefaultFont() const { return *default_font_; }

  BitmapCache& GetBitmapCache() { return bitmaps_; }

  void AddAnimation(Animation* animation);
  void RemoveAnimation(Animation* animation);

 private:
  template <class... Args>
  void Raise(std::string_view event_name, const Args&... args) const;
  template <class Callback, class... Args>
  void CallHost(Callback callback, Args*... args) const;

  const RefPtr<FileSystemManager> file_system_;
  RootViewTable root_views_;
  NamedTable<Template> templates_;
  NamedTable<Font> fonts_;
  const RefPtr<Font> default_font_ = MakeRef<Font>();
  BitmapCache bitmaps_;
  const RefPtr<ScriptState> script_state_;
  EventListenerMap listeners_;
  const std::unique_ptr<AnimationScheduler> animations_;
  ApplicationCallbacks callbacks_{};
  uint8_t update_locks_ = 0;
  bool shown_ = true;
  bool ended_ = false;
  bool given_back_ = false;
};

// A handle of the C interface is the object's address, and null stays null.
inline KivApplication* ToHandle(Application* application) { return reinterpret_cast<KivApplication*>(application); }
inline Application* FromHandle(KivApplication* handle) { return reinterpret_cast<Application*>(handle); }
inline KivView* ToHandle(View* view) { return reinterpret_cast<KivView*>(view); }
inline View* FromHandle(KivView* handle) { return reinterpret_cast<View*>(handle); }
inline KivFileSystem* ToHandle(FileSystemManager* manager) { return reinterpret_cast<KivFileSystem*>(manager); }
inline FileSystemManager* FromHandle(KivFileSystem* handle) { return reinterpret_cast<FileSystemManager*>(handle); }

}  // namespace Kiv
