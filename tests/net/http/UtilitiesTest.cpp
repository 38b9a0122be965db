#include <zlib.h>

#include "net/kivHTTPClient/Cookies.h"
#include "net/kivHTTPClient/HttpUtil.h"
#include "support/Test.h"

namespace Kiv::Http {
namespace {

struct UrlCase {
  std::string url;
  bool valid;
  std::string host, path, path_with_query;
  uint16_t port;
};

TEST(HttpUrl, AnalyzesUrls) {
  const UrlCase cases[] = {
      {"  http://host:8080/a/b?x=1#f", true, "host", "/a/b", "/a/b?x=1", 8080},
      {"http://user:pw@host/p", true, "host", "/p", "/p", 80},
      {"https://host/", true, "host", "/", "/", 443},
      {"http://host", true, "host", "/", "/", 80},
      {"http://host:0/", true, "host", "/", "/", 80},
      {"http://host:70000/", true, "host", "/", "/", 4464},
      {"abcde://host/", true, "host", "/", "/", 443},
      // The query of a URL without a path still reaches the request line.
      {"http://host?x=1", true, "host", "/", "/?x=1", 80},
      {"http://host?x=1/y", true, "host", "/", "/?x=1/y", 80},
      // Nothing after the authority can name another host.
      {"http://good#@evil/", true, "good", "/", "/", 80},
      {"http://good?@evil/", true, "good", "/", "/?@evil/", 80},
      {"http://:80/", false},
      {"http:///x", false},
      {"://host", false},
      {"host/path", false},
      {"http://@host/", false},
      {"http://a\r\nb/", false},
      {"http://host/a\nb", false},
  };
  for (const UrlCase& c : cases) {
    AnalyzedUrl url;
    ASSERT_EQ(analyze_url(c.url, &url), c.valid) << c.url;
    if (!c.valid) continue;
    EXPECT_EQ(url.host, c.host) << c.url;
    EXPECT_EQ(url.path, c.path) << c.url;
    EXPECT_EQ(url.path_with_query, c.path_with_query) << c.url;
    EXPECT_EQ(url.port, c.port) << c.url;
  }
}

TEST(HttpUrl, TellsAbsoluteUrls) {
  EXPECT_TRUE(is_absolute_url("HTTP://x"));
  EXPECT_FALSE(is_absolute_url("/path"));
  EXPECT_FALSE(is_absolute_url("http://"));
  EXPECT_FALSE(is_absolute_url("abcdefghijklmnop://x"));
  EXPECT_TRUE(is_absolute_url("abcdefghijklmno://x"));
  EXPECT_FALSE(is_absolute_url(""));
}

TEST(HttpUrl, ResolvesReferences) {
  const std::pair<std::string, std::string> cases[] = {
      {"/d", "http://h/d"},
      {"d", "http://h/a/b/d"},
      {"./d", "http://h/a/b/d"},
      {"../d", "http://h/a/d"},
      {"../../d", "http://h/d"},
      {"../../../d", "http://h/d"},
      {"?y", "http://h/a/b/c?y"},
      {"//other/x",
       "http:/"
       "/other/x"},
  };
  for (const auto& [reference, expected] : cases)
    EXPECT_EQ(make_absolute_url("http://h/a/b/c?x", reference), expected) << reference;
  EXPECT_EQ(make_absolute_url("http://h", "d"), "http://h/d");
  EXPECT_EQ(make_absolute_url("abc://h/x", "//o/p"), "abc://o/p");
}

TEST(HttpUrl, EscapesAndMasks) {
  EXPECT_EQ(url_char_escape("a b/\xC3\xBC-._~"), "a%20b%2F%C3%BC-._~");
  EXPECT_EQ(MaskedUrl("http://user:secret@host/x"), "http://user:***@host/x");
  EXPECT_EQ(MaskedUrl("http://host/x"), "http://host/x");
}

TEST(HttpDates, ParseAndFormatAsInverses) {
  int64_t time = -1;
  ASSERT_TRUE(parse_http_date("Sun, 06 Nov 1994 08:49:37 GMT", &time));
  EXPECT_EQ(time, 784111777);
  EXPECT_EQ(format_http_date(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  for (const int64_t t : {int64_t{0}, int64_t{951782400}, int64_t{4102444799}, int64_t{1709164800}}) {
    ASSERT_TRUE(parse_http_date(format_http_date(t), &time)) << t;
    EXPECT_EQ(time, t);
  }
  // White space before a field is skipped, and a field's leading zeros may be missing; nothing after the seconds
  // counts.
  for (const char* loose :
       {"Sun,6 Nov 1994 8:49:37 GMT", " Sun, 06 Nov\t1994 08:49:37", "Sun, 06 Nov 1994 08:49:37 UTC"}) {
    ASSERT_TRUE(parse_http_date(loose, &time)) << loose;
    EXPECT_EQ(time, 784111777) << loose;
  }
  for (const char* bad :
       {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994", "sun, 06 Nov 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 24:49:37 GMT", "Sun, 06 Nov 1899 08:49:37 GMT", "Sun, 06 Nov 1994 08:49 GMT",
        "Sun, 06 Nov 1994 08:49:xx GMT", "Sun , 06 Nov 1994 08:49:37 GMT", ""}) {
    EXPECT_FALSE(parse_http_date(bad, &time)) << bad;
    EXPECT_EQ(time, 0);
  }
  // The calendar normalises: 31 April is 1 May, and day 0 the last day of the month before.
  ASSERT_TRUE(parse_http_date("Mon, 31 Apr 2000 00:00:00 GMT", &time));
  EXPECT_EQ(format_http_date(time), "Mon, 01 May 2000 00:00:00 GMT");
  ASSERT_TRUE(parse_http_date("Mon, 00 Mar 2000 00:00:00 GMT", &time));
  EXPECT_EQ(format_http_date(time), "Tue, 29 Feb 2000 00:00:00 GMT");
}

TEST(HttpBuffer, GrowsAndFormats) {
  HttpBuf buffer;
  ASSERT_TRUE(http_buf_append(&buffer, "0123456789", 10));
  EXPECT_EQ(buffer.capacity, 20);
  EXPECT_EQ(buffer.View(), "0123456789");
  HttpBuf text;
  ASSERT_TRUE(http_buf_printf(&text, "%s=%d", "a", 1));
  EXPECT_EQ(text.capacity, 1024);
  EXPECT_STREQ(text.data, "a=1");
  const std::string big(5000, 'x');
  ASSERT_TRUE(http_buf_printf(&text, "%s", big.c_str()));
  EXPECT_EQ(text.length, 5003);
  EXPECT_EQ(text.data[text.length], 0);
  ASSERT_TRUE(http_buf_append_u32(&buffer, 0x04030201));
  EXPECT_EQ(buffer.View().substr(10), std::string_view("\1\2\3\4", 4));
  // Growth that a 32-bit length cannot count fails and leaves the buffer as it was.
  EXPECT_FALSE(http_buf_append(&buffer, big.data(), INT32_MAX - 5));
  EXPECT_EQ(buffer.length, 14);
}

TEST(HttpTexts, TrimEncodeAndName) {
  EXPECT_EQ(trim_string("  a b\t", " \t"), "a b");
  EXPECT_EQ(trim_string("   ", " "), "");
  EXPECT_EQ(get_base_name("C:\\dir/sub\\file.txt"), "file.txt");
  EXPECT_EQ(base64_encode("user:"), "dXNlcjo=");
  EXPECT_EQ(base64_encode("Aladdin:open sesame"), "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  EXPECT_STREQ(error_code_name(KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY),
               "KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY");
  EXPECT_STREQ(error_code_name(KIV_HTTP_ERROR_CODE_NETWORK_FLAG), "KIV_HTTP_ERROR_CODE_NETWORK_FLAG");
  EXPECT_STREQ(error_code_name(0x8000a), "KIV_HTTP_ERROR_CODE_UNKNOWN");
  const std::string boundary = random_boundary();
  EXPECT_EQ(boundary.size(), 23u);
  EXPECT_THAT(boundary, StartsWith("kiv"));
}

TEST(HttpMd5, MatchesTheReferenceDigests) {
  const auto hex = [](std::string_view text) {
    Md5 context;
    md5_init(&context);
    md5_update(&context, text.data(), text.size());
    uint8_t digest[16];
    md5_final(digest, &context);
    std::string out;
    char pair[3];
    for (const uint8_t byte : digest) {
      std::snprintf(pair, sizeof pair, "%02x", byte);
      out += pair;
    }
    return out;
  };
  EXPECT_EQ(hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(HttpStats, AveragesTheLastSeconds) {
  Stats::Slot window[5];
  for (const uint64_t second : {10, 11, 12}) Stats::AddAt(window, second, 1000);
  EXPECT_FLOAT_EQ(Stats::RateAt(window, 13), 1000.0f);
  EXPECT_FLOAT_EQ(Stats::RateAt(window, 12), 1000.0f);
}

TEST(HttpCookies, MatchDomainsAndPaths) {
  CookieStore store;
  store.SetFromHeader("http://www.example.test/a/page", "sid=1; path=/; domain=.example.test");
  EXPECT_EQ(store.Get("http://other.example.test/x"), "sid=1;");
  EXPECT_EQ(store.Get("http://example.test/"), "sid=1;");
  store.SetFromHeader("http://www.example.test/a/page", "local=2");
  EXPECT_EQ(store.Get("http://www.example.test/a/page/more"), "local=2;sid=1;");
  EXPECT_EQ(store.Get("http://www.example.test/b"), "sid=1;");
  store.SetFromHeader("http://www.example.test/",
                      "sid=3; Path=/; Domain=example.test; Expires=Thu, 01 Jan 1970 "
                      "00:00:00 GMT");
  EXPECT_EQ(store.Get("http://x.example.test/"), "sid=3;");
  store.SetFromHeader("http://www.example.test/", "sid=; path=/; domain=example.test");
  EXPECT_EQ(store.Get("http://x.example.test/"), std::nullopt);
  // A server sets no cookies for a whole top-level domain, nor for a domain that it does not belong to.
  store.SetFromHeader("http://www.example.test/", "wide=1; domain=.test");
  store.SetFromHeader("http://www.example.test/", "foreign=1; domain=other.test");
  EXPECT_EQ(store.Get("http://a.test/"), std::nullopt);
  EXPECT_EQ(store.Get("http://other.test/"), std::nullopt);
  EXPECT_EQ(store.Get("not a url"), std::nullopt);
}

TEST(HttpCookies, MergeWithTheFirstTextWinning) {
  const std::string given = "a=1", stored = "a=9;b=2;";
  EXPECT_EQ(merge_cookie_text(&given, &stored), "a=1; b=2");
  EXPECT_EQ(merge_cookie_text(nullptr, &stored), stored);
  EXPECT_EQ(merge_cookie_text(nullptr, nullptr), "");
}

}  // namespace
}  // namespace Kiv::Http
