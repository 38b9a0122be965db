#include <cstdlib>

#include "net/kivHTTPClient/Cookies.h"
#include "net/kivHTTPClient/HttpUtil.h"

// Any bytes as a URL, a reference against it, a Set-Cookie value and an HTTP date.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Kiv::Http;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view first = text.substr(0, size / 2);
  const std::string_view second = text.substr(size / 2);

  AnalyzedUrl url;
  if (analyze_url(first, &url)) {
    // What the request line and the Host header get never breaks a line.
    if (!IsHeaderSafe(url.host) || !IsHeaderSafe(url.path_with_query) || url.path_with_query.empty()) std::abort();
    if (url.host.find_first_of("/?#") != std::string::npos) std::abort();
  }
  is_absolute_url(text);
  make_absolute_url(first, second);
  url_char_escape(text);
  MaskedUrl(text);

  CookieStore store;
  store.SetFromHeader(first, second);
  store.Get(first);
  const std::string a(first), b(second);
  merge_cookie_text(&a, &b);

  int64_t time = 0;
  if (parse_http_date(text, &time)) {
    const std::string formatted = format_http_date(time);
    int64_t again = 0;
    if (!formatted.empty() && (!parse_http_date(formatted, &again) || again != time)) std::abort();
  }
  return 0;
}
