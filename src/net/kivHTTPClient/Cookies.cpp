/*
 * Turns Set-Cookie values into stored cookies, and stored cookies into the text for a URL.
 * SetFromHeader splits a value, settles one domain and path for it, and passes each named cookie
 * to Set, which files it under its domain. Get walks from the URL's host up through its parent
 * domains and gathers what matches. The store's map is shared between threads: Set locks it
 * exclusively and Get shares the lock. The text merging at the end uses the same splitter but
 * touches no store.
 */
#include "net/kivHTTPClient/Cookies.h"

#include <algorithm>
#include <mutex>

#include "foundation/Strings.h"
#include "net/kivHTTPClient/HttpUtil.h"

namespace Kiv::Http {
namespace {

constexpr std::string_view kBlanks = " \t";

// Splits at each ';' and then at the first '=' of a piece, so "a=b=c" gives the name "a" and the
// value "b=c". A piece without '=', such as "Secure" or the empty one after a final ';', is
// dropped.
std::vector<std::pair<std::string, std::string>> SplitPairs(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find(';', at), text.size());
    const std::string_view piece = text.substr(at, end - at);
    if (const size_t equals = piece.find('='); equals != std::string_view::npos)
      pairs.emplace_back(trim_string(piece.substr(0, equals), kBlanks), trim_string(piece.substr(equals + 1), kBlanks));
    // After the last piece this is size + 1, which ends the loop: for "a=1; b=2", 8 long, it goes
    // 0, 4, 9.
    at = end + 1;
  }
  return pairs;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

bool CookieStore::CaseLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return ToLower(x) < ToLower(y); });
}

void CookieStore::SetFromHeader(std::string_view url, std::string_view value) {
  UrlParts parts;
  if (!split_url(url, &parts)) return;
  const std::string host(parts.host);
  std::string domain, path;
  std::vector<std::pair<std::string, std::string>> cookies;
  // Domain and path are collected before anything is stored, so they apply to the value's cookies
  // wherever they stand in it.
  for (auto& [name, text] : SplitPairs(value)) {
    if (EqualsIgnoringCase(name, "domain")) {
      domain = text.starts_with('.') ? text.substr(1) : text;
    } else if (EqualsIgnoringCase(name, "path")) {
      if (text.starts_with('/')) {
        path = text;
      } else if (!parts.path.empty()) {
        path = std::string(parts.path) + text;
      } else {
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "set_cookie_by_http_header, invalid set-cookie field, field=%s", text.c_str());
        path = text;
      }
    } else if (!EqualsIgnoringCase(name, "expires")) {
      cookies.emplace_back(std::move(name), std::move(text));
    }
  }
  // A server may set cookies for itself or for a domain that it belongs to, but not for a whole top-level domain.
  if (!domain.empty() && !EqualsIgnoringCase(domain, host) &&
      (domain.find('.') == std::string::npos || !EndsWithIgnoringCase(host, "." + domain)))
    return;
  if (domain.empty()) domain = host;
  if (path.empty()) path = parts.path.empty() ? "/" : std::string(parts.path);
  // Set locks for one cookie at a time, so a reader may see some cookies of a value before the
  // others.
  for (const auto& [name, text] : cookies)
    if (!name.empty()) Set(domain, path, name, text);
}

bool CookieStore::Set(const std::string& domain, const std::string& path, const std::string& name,
                      const std::string& value) {
  if (domain.empty() || path.empty() || name.empty()) return false;
  std::unique_lock lock(mutex_);
  std::vector<Cookie>& list = domains_[domain];
  // Path and name identify a cookie within its domain, and both are compared with case.
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const Cookie& c) { return c.path == path && c.name == name; });
  if (found == list.end()) {
    list.push_back({name, value, path});
  } else if (value.empty()) {
    list.erase(found);
  } else {
    found->value = value;
  }
  return true;
}

std::optional<std::string> CookieStore::Get(std::string_view url) const {
  UrlParts parts;
  if (!split_url(url, &parts)) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "get_cookie, analyze_url failed, url=%s", MaskedUrl(url).c_str());
    return std::nullopt;
  }
  const std::string_view path = parts.path.empty() ? std::string_view("/") : parts.path;
  std::string_view domain = parts.host;
  if (domain.starts_with('.')) domain.remove_prefix(1);
  std::string text;
  std::shared_lock lock(mutex_);
  // For "a.b.com" this looks up "a.b.com", "b.com" and "com", so cookies of the closest domain
  // come first, and one name may appear more than once.
  for (;;) {
    if (const auto found = domains_.find(std::string(domain)); found != domains_.end()) {
      for (const Cookie& cookie : found->second)
        if (!cookie.path.empty() && path.starts_with(cookie.path)) text += cookie.name + "=" + cookie.value + ";";
    }
    const size_t dot = domain.find('.');
    if (dot == std::string_view::npos) break;
    domain.remove_prefix(dot + 1);
  }
  if (text.empty()) return std::nullopt;
  return text;
}

// With both texts present, the first use of a name wins, even within one text: "a=1;b=2" and
// "b=3;c=4" give "a=1; b=2; c=4". A lone text is returned unchanged, repeated names included.
std::string merge_cookie_text(const std::string* first, const std::string* second) {
  if (!first && !second) return {};
  if (!first) return *second;
  if (!second) return *first;
  std::vector<std::pair<std::string, std::string>> merged;
  for (const std::string* text : {first, second}) {
    for (auto& pair : SplitPairs(*text)) {
      if (pair.first.empty()) continue;
      if (std::none_of(merged.begin(), merged.end(), [&](const auto& taken) { return taken.first == pair.first; }))
        merged.push_back(std::move(pair));
    }
  }
  std::string joined;
  for (const auto& [name, value] : merged) joined += (joined.empty() ? "" : "; ") + name + "=" + value;
  return joined;
}

}  // namespace Kiv::Http
