#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/kivHTTPClient/SharedMutex.h"

// The cookies of the running client: in memory only, and they never expire.
namespace Kiv::Http {

class CookieStore {
 public:
  /// Parses one Set-Cookie value received from `url`. A domain that is neither the host nor a parent of it with a dot
  /// in it is refused, with the cookies of that value.
  void SetFromHeader(std::string_view url, std::string_view value);

  /// Inserts, replaces or, with an empty value, removes one cookie. False when domain, path or name is empty.
  bool Set(const std::string& domain, const std::string& path, const std::string& name, const std::string& value);

  /// "name=value;" for every cookie that `url` matches; empty when none does.
  std::optional<std::string> Get(std::string_view url) const;

 private:
  struct Cookie {
    std::string name, value, path;
  };
  struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };

  mutable SharedMutex mutex_;
  std::map<std::string, std::vector<Cookie>, CaseLess> domains_;
};

/// Joins two cookie texts; a name of the first wins over the same name in the second.
std::string merge_cookie_text(const std::string* first, const std::string* second);

}  // namespace Kiv::Http
