#pragma once

#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "kiv/http.h"

// The small pieces that every part of the client shares. None of them has state of its own, except the log callback.
namespace Kiv::Http {

/// The client's growable byte buffer. The formatting appends keep a NUL after the text, outside the length; the byte
/// appends write none. Growth that would pass 2^31 - 1 bytes, or that the heap refuses, fails and changes nothing.
struct HttpBuf {
  char* data = nullptr;
  int32_t length = 0;
  int32_t capacity = 0;

  HttpBuf() = default;
  HttpBuf(const HttpBuf&) = delete;
  HttpBuf& operator=(const HttpBuf&) = delete;
  ~HttpBuf();

  std::string_view View() const { return {data ? data : "", static_cast<size_t>(length)}; }
};

bool http_buf_init(HttpBuf* buffer, int32_t reserve);
void http_buf_free(HttpBuf* buffer);
bool http_buf_reserve(HttpBuf* buffer, int32_t capacity);
bool http_buf_resize(HttpBuf* buffer, int32_t length);
bool http_buf_append(HttpBuf* buffer, const void* bytes, int32_t count);
bool http_buf_assign(HttpBuf* buffer, const void* bytes, int32_t count);
bool http_buf_append_u8(HttpBuf* buffer, uint8_t value);
bool http_buf_append_u16(HttpBuf* buffer, uint16_t value);
bool http_buf_append_u32(HttpBuf* buffer, uint32_t value);
bool http_buf_append_u64(HttpBuf* buffer, uint64_t value);
[[gnu::format(printf, 2, 3)]] bool http_buf_printf(HttpBuf* buffer, const char* format, ...);
[[gnu::format(printf, 2, 0)]] bool http_buf_vprintf(HttpBuf* buffer, const char* format, va_list arguments);

/// Copies of `text` without leading and trailing characters of `set`, over its first `count` bytes (all when below 1).
std::string trim_string(std::string_view text, std::string_view set);
/// The text after the last '/', '\' or ':'.
std::string get_base_name(std::string_view path);

/// (start, length) pairs into the analysed text; an absent part is empty.
struct UrlParts {
  std::string_view scheme, user, password, host, port, path, query, fragment;
};

/// Splits a URL. The authority ends at the first '/', '?' or '#', so that nothing after those can name the host.
bool split_url(std::string_view text, UrlParts* parts);

struct AnalyzedUrl {
  std::string scheme;
  std::string host;
  uint16_t port = 0;
  std::string path;
  /// The path with the query; "/?query" when the URL has a query and no path.
  std::string path_with_query;
};

/// False for a URL that does not split, has no host or has no scheme.
bool analyze_url(std::string_view url, AnalyzedUrl* out);
bool is_absolute_url(std::string_view text);
/// `reference` against `base`. One that starts with "//" keeps the scheme of the base only.
std::string make_absolute_url(std::string_view base, std::string_view reference);
/// Letters, digits and "-._~" as they are, every other byte as "%XX".
std::string url_char_escape(std::string_view text);
std::string base64_encode(std::string_view bytes);

bool parse_http_date(std::string_view text, int64_t* time);
/// Empty when the time cannot be expressed.
std::string format_http_date(int64_t time);
std::string tm_struct_to_http_gmt_time(const std::tm& time);
constexpr bool is_redirect_status(uint32_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307;
}
std::string random_boundary();

/// A URL as it may be shown in a log line: without its password.
std::string MaskedUrl(std::string_view url);
/// Whether a text may go into a header: it holds no CR and no LF.
constexpr bool IsHeaderSafe(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

bool create_directories(const std::string& path);

/// RFC 1321.
struct Md5 {
  uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  uint64_t count = 0;
  uint8_t block[64] = {};
};
void md5_init(Md5* context);
void md5_update(Md5* context, const void* bytes, size_t count);
void md5_final(uint8_t digest[16], Md5* context);

const char* error_code_name(uint32_t code);

/// Milliseconds of a clock that never goes back, for ticks, time-outs and the statistics.
uint64_t Now();

// Logging. Nothing is formatted while no callback is set.
void SetLogCallback(KivHttpLogCallback callback);
bool LogEnabled();
[[gnu::format(printf, 2, 3)]] void kivhttp_log(int32_t level, const char* format, ...);
void LogAssert(const char* file, const char* function, int line);

#define KIV_HTTP_LOG(level, ...)                                                 \
  do {                                                                           \
    if (::Kiv::Http::LogEnabled()) ::Kiv::Http::kivhttp_log(level, __VA_ARGS__); \
  } while (false)
#define KIV_HTTP_ASSERT(condition) ((condition) ? true : (::Kiv::Http::LogAssert(__FILE__, __func__, __LINE__), false))

/// The transfer statistics of the running client. Loop thread only.
class Stats {
 public:
  void AddSent(uint64_t bytes) { Add(sent_, send_window_, bytes); }
  void AddReceived(uint64_t bytes) { Add(received_, receive_window_, bytes); }
  float UpRate() const { return Rate(send_window_); }
  float DownRate() const { return Rate(receive_window_); }
  int32_t SessionStarted();
  void SessionEnded() { --alive_; }
  int32_t Alive() const { return alive_; }
  int32_t MaxAlive() const { return max_alive_; }
  uint64_t Started() const { return started_; }
  uint64_t Sent() const { return sent_; }
  uint64_t Received() const { return received_; }

  struct Slot {
    uint64_t second = 0;
    uint64_t bytes = 0;
  };
  /// At second `second`, for tests.
  static void AddAt(Slot (&window)[5], uint64_t second, uint64_t bytes);
  static float RateAt(const Slot (&window)[5], uint64_t second);

 private:
  static void Add(uint64_t& total, Slot (&window)[5], uint64_t bytes) {
    total += bytes;
    AddAt(window, Now() / 1000, bytes);
  }
  static float Rate(const Slot (&window)[5]) { return RateAt(window, Now() / 1000); }

  uint64_t sent_ = 0;
  uint64_t received_ = 0;
  Slot send_window_[5];
  Slot receive_window_[5];
  int32_t alive_ = 0;
  int32_t max_alive_ = 0;
  uint64_t started_ = 0;
};

}  // namespace Kiv::Http
