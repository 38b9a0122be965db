#include "net/request/HttpRequestObj.h"

#include "net/request/HttpListenerOwner.h"
#include "script/LuaCaller.h"
#include "script/ScriptState.h"

namespace Kiv {
namespace {

// A function of a state that has closed, or whose owner has ended, is not called any more.
bool CanBeCalled(const LuaRef& function) {
  const ScriptState* const state = function.GetState();
  if (!state) return false;
  const auto* const owner = dynamic_cast<const IHttpListenerOwner*>(state->GetOwner());
  return !owner || !owner->HasEnded();
}

}  // namespace

HttpRequestObj::HttpRequestObj() : KivObject(kTypeName), request_(MakeRef<HttpRequest>()) {
  request_->completed.Connect<&HttpRequestObj::OnRequestComplete>(this);
}

HttpRequestObj::~HttpRequestObj() {
  HttpEventListener::GetInstance().RemoveAll(this);
  request_->completed.Disconnect<&HttpRequestObj::OnRequestComplete>(this);
  request_->Reset();
}

void HttpRequestObj::AttachEvent(std::string_view name, const LuaRef& function) {
  HttpEventListener::GetInstance().AttachEvent(this, name, function);
}

void HttpRequestObj::DetachEvent(std::string_view name) { HttpEventListener::GetInstance().DetachEvent(this, name); }

void HttpRequestObj::OnRequestComplete() { HttpEventListener::GetInstance().Fire(this, "OnComplete"); }

HttpEventListener& HttpEventListener::GetInstance() {
  static HttpEventListener instance;
  return instance;
}

void HttpEventListener::AttachEvent(const HttpRequestObj* owner, std::string_view name, const LuaRef& function) {
  if (!owner || name.empty()) return;
  events_[owner].push_back(std::make_shared<const Event>(Event{owner, std::string(name), function}));
}

void HttpEventListener::DetachEvent(const HttpRequestObj* owner, std::string_view name) {
  if (name.empty()) return;
  const auto found = events_.find(owner);
  if (found == events_.end()) return;
  std::erase_if(found->second, [&](const auto& event) { return event->name == name; });
  if (found->second.empty()) events_.erase(found);
}

void HttpEventListener::RemoveAll(const HttpRequestObj* owner) { events_.erase(owner); }

void HttpEventListener::Fire(HttpRequestObj* owner, std::string_view name) {
  if (!owner || name.empty()) return;
  const auto found = events_.find(owner);
  if (found == events_.end()) return;
  // A listener may drop the owner, and with its userdata the functions that it keeps: the owner is pushed to the
  // others, and each function held, for as long as one of them runs.
  std::vector<LuaRef> due;
  for (const auto& event : found->second) {
    if (event->name == name) due.push_back(event->function.Held());
  }
  const RefPtr<HttpRequestObj> held(owner);
  for (const LuaRef& function : due) {
    if (CanBeCalled(function)) LuaCaller(function).Call(owner);
  }
}

}  // namespace Kiv
