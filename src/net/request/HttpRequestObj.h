#pragma once

#include <string_view>
#include <vector>

#include "net/request/HttpRequest.h"
#include "script/LuaRef.h"

namespace Kiv {

/// The request that scripts hold. Its one event is "OnComplete", whose listeners receive the request.
class HttpRequestObj final : public HttpRequest {
 public:
  HttpRequestObj();

  /// Adds a listener after those that the event has, even one that it has already.
  void AttachEvent(std::string_view name, const LuaRef& function);
  /// Removes all listeners of the event. If it is being raised, they still run this once.
  void DetachEvent(std::string_view name);

 private:
  void OnRequestComplete();

  std::vector<LuaRef> listeners_;
};

}  // namespace Kiv
