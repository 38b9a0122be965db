#include "app/Application.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/animation/AnimationScheduler.h"
#include "app/description/ApplicationSerializer.h"
#include "app/description/ViewSerializer.h"
#include "app/view/CustomContainer.h"
#include "foundation/HostCallbackSlot.h"
#include "foundation/Strings.h"
#include "foundation/XmlParser.h"
#include "script/LuaBinder.h"
#include "script/LuaCaller.h"

namespace Kiv {
namespace {

constexpr std::string_view kOnStartup = "OnStartup";
constexpr std::string_view kOnExit = "OnExit";
constexpr std::string_view kOnCreateView = "OnCreateView";
constexpr std::string_view kOnDestroyView = "OnDestroyView";
constexpr std::string_view kOnActivate = "OnActivate";
constexpr std::string_view kEventNames[] = {kOnStartup, kOnExit, kOnCreateView, kOnDestroyView, kOnActivate};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A file that a description or a script names and that is not there is the first mistake a package makes.
void ReportMissing(std::string_view path) {
  if (path.empty()) return;  // It names no file.
  InvokeHostCallback(Format("Cannot open \"%.*s\".", static_cast<int>(path.size()), path.data()));
}

}  // namespace

template <class... Args>
void Application::Raise(std::string_view event_name, const Args&... args) const {
  if (LuaRef handler = listeners_.Get(event_name)) LuaCaller(std::move(handler)).Call(args...);
}

template <class Callback, class... Args>
void Application::CallHost(Callback callback, Args*... args) const {
  if (callbacks_.user && callback) callback(callbacks_.user, ToHandle(args)...);
}

Application::Application(RefPtr<FileSystemManager> file_system)
    : Object(kTypeName),
      file_system_(std::move(file_system)),
      script_state_(MakeRef<ScriptState>(this)),
      animations_(std::make_unique<AnimationScheduler>()) {}

Application::~Application() {
  animations_->Clear();
  listeners_.Clear();
  script_state_->Close();
  // A script can still have opened a window after Exit.
  root_views_.Clear();
}

Application* Application::From(lua_State* state) {
  const ScriptState* const script_state = ScriptState::From(state);
  return script_state ? ObjectCast<Application>(script_state->GetOwner()) : nullptr;
}

bool Application::Run(std::string_view path) {
  if (ended_) return false;
  const RefPtr self(this);
  const SharedXmlNode document = LoadDocument(path);
  if (!document) return false;
  if (document->name != kTypeName) {
    InvokeHostCallback(Format("\"%.*s\" describes no application: its root element is \"%s\".",
                              static_cast<int>(path.size()), path.data(), document->name.c_str()));
  }
  ApplicationSerializer::Read(document, *this);
  if (!ended_) Raise(kOnStartup);
  return true;
}

void Application::Exit() {
  if (std::exchange(ended_, true)) return;
  const RefPtr self(this);
  root_views_.Clear();
  Raise(kOnExit);
  // Only the script that called Exit, if one did, goes on, to its end.
  script_state_->RefuseCalls();
  CallHost(callbacks_.onExit);
}

bool Application::End() {
  if (std::exchange(given_back_, true)) return false;
  const RefPtr self(this);
  Exit();
  callbacks_ = {};
  return true;
}

SharedXmlNode Application::LoadDocument(std::string_view path) const {
  const std::optional<std::string> text = file_system_ ? file_system_->ReadFile(path) : std::nullopt;
  if (!text) {
    ReportMissing(path);
    return nullptr;
  }
  XmlParseError error;
  std::optional<XmlNode> document = XmlParseString(*text, &error);
  if (!document) {
    InvokeHostCallback(Format("Cannot read \"%.*s\": %s at line %llu, column %llu.", static_cast<int>(path.size()),
                              path.data(), error.message.c_str(), static_cast<unsigned long long>(error.line),
                              static_cast<unsigned long long>(error.column)));
    return nullptr;
  }
  return std::make_shared<const XmlNode>(std::move(*document));
}

bool Application::RunScriptFile(std::string_view name_space, std::string_view path) {
  const std::optional<std::string> content = file_system_ ? file_system_->ReadFile(path) : std::nullopt;
  if (!content) ReportMissing(path);
  if (!content || content->empty()) return false;
  std::string_view chunk = *content;
  if (chunk.starts_with(kByteOrderMark)) chunk.remove_prefix(kByteOrderMark.size());
  LuaBinder::LuaNamespace(script_state_->GetLuaState(), name_space)[{LuaBinder::DefScript(chunk, path)}];
  return true;
}

void Application::AddEventBinding(std::string_view event_name, const LuaRef& function) {
  const auto known = std::ranges::find(kEventNames, event_name);
  if (known != std::end(kEventNames)) listeners_.Set(*known, function);
}

// Building a view and announcing it run scripts, any of which may end the application. A view of an application that
// has ended is given to no one, and its end took it out of the table.
RefPtr<View> Application::CreateRootView(std::string_view name, bool as_root) {
  if (ended_) return nullptr;
  const RefPtr self(this);
  const RefPtr<View> view = ViewSerializer::CreateNamed(*this, name);
  if (!view || ended_) return nullptr;
  if (as_root) {
    // A view with a window is in the table already.
    root_views_.Add(view.get(), nullptr);
    Raise(kOnCreateView, view, name);
    if (ended_) return nullptr;
    CallHost(callbacks_.onCreateView, view.get());
    if (ended_) return nullptr;
  }
  return view;
}

bool Application::AddRootView(View* view, Container* container) { return !ended_ && root_views_.Add(view, container); }

bool Application::DestroyRootView(View* view) {
  const RefPtr self(this);
  const RefPtr held(view);
  const RefPtr container(root_views_.GetContainer(view));
  if (!root_views_.Remove(view)) return false;
  if (container) container->Destroy();
  view->TearDown();
  Raise(kOnDestroyView, view);
  CallHost(callbacks_.onDestroyView, view, container.get());
  return true;
}

bool Application::BindRootView(View* view, Container* container) {
  const RefPtr self(this);
  return root_views_.Bind(view, container);
}

void Application::ClampRootViewRects(const KivRect& bounds) {
  const RefPtr self(this);
  root_views_.ClampRects(bounds);
}

void Application::Activate(View* view) { Raise(kOnActivate, RefPtr(view), true); }

void Application::Deactivate(View* view) { Raise(kOnActivate, RefPtr(view), false); }

void Application::SetVisible(bool visible) {
  if (std::exchange(shown_, visible) == visible) return;
  const RefPtr self(this);
  visible ? root_views_.ShowAll() : root_views_.HideAll();
}

bool Application::LockUpdate() {
  if (update_locks_ == std::numeric_limits<uint8_t>::max()) return false;
  ++update_locks_;
  return true;
}

bool Application::UnlockUpdate() {
  if (update_locks_ == 0) return false;
  if (--update_locks_ == 0) {
    const RefPtr self(this);
    root_views_.FlushAll();
  }
  return true;
}

void Application::AddAnimation(Animation* animation) { animations_->Add(animation); }

void Application::RemoveAnimation(Animation* animation) { animations_->Remove(animation); }

}  // namespace Kiv
