/*
 * Supplies the building blocks of the HTTP client: a growable byte buffer, URL splitting and
 * joining, text encodings, HTTP dates, folder creation, MD5, the log and transfer statistics. The
 * buffer functions keep the length within the capacity and report failure through their result.
 * analyze_url and MaskedUrl both build on split_url, whose parts are views into the caller's text.
 * Parsing and formatting a date go opposite ways through the same name tables and day count. Log
 * messages are formatted in the same buffer type and handed to one callback held in an atomic.
 */
#include "net/kivHTTPClient/HttpUtil.h"

#include <uv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "foundation/Strings.h"

namespace Kiv::Http {

// --- HttpBuf ---------------------------------------------------------------------------------------------------------

HttpBuf::~HttpBuf() { http_buf_free(this); }

// Releases what the buffer holds before starting over, so it must have been constructed properly:
// a stray data pointer would be passed to free.
bool http_buf_init(HttpBuf* buffer, int32_t reserve) {
  if (!buffer) return false;
  http_buf_free(buffer);
  return reserve <= 0 || http_buf_reserve(buffer, reserve);
}

// Leaves an empty buffer that can be used again. A second call is harmless, because data is null
// by then.
void http_buf_free(HttpBuf* buffer) {
  if (!buffer) return;
  std::free(buffer->data);
  buffer->data = nullptr;
  buffer->length = buffer->capacity = 0;
}

// Grows to exactly `capacity` and does not shrink. When realloc fails the old block stays valid
// and the buffer still points at it, so the content survives.
bool http_buf_reserve(HttpBuf* buffer, int32_t capacity) {
  if (!buffer) return false;
  if (capacity <= buffer->capacity) return true;
  void* grown = std::realloc(buffer->data, static_cast<size_t>(capacity));
  if (!grown) return false;
  buffer->data = static_cast<char*>(grown);
  buffer->capacity = capacity;
  return true;
}

namespace {

// Room for `needed` bytes, doubling as the buffer grows, without passing what a 32-bit length can count.
bool Grow(HttpBuf* buffer, int64_t needed) {
  // `needed` is 64 bits wide so that adding a count to the length cannot overflow before this
  // test.
  if (needed > std::numeric_limits<int32_t>::max()) return false;
  if (needed <= buffer->capacity) return true;
  // A need of 100 asks for 200. From 2^30 upwards twice the need would pass the limit, so the
  // limit itself is asked for.
  const int64_t doubled = std::min<int64_t>(needed * 2, std::numeric_limits<int32_t>::max());
  return http_buf_reserve(buffer, static_cast<int32_t>(doubled));
}

}  // namespace

// Bytes gained by a longer length are not initialised, so the caller has to fill them. Growth is
// to the exact length, without the doubling that appending uses.
bool http_buf_resize(HttpBuf* buffer, int32_t length) {
  if (!buffer || length < 0) return false;
  if (length > buffer->capacity && !http_buf_reserve(buffer, length)) return false;
  buffer->length = length;
  return true;
}

// Null bytes or a count of zero or less succeed without a change. `bytes` must not point into this
// buffer, since growing may move the block.
bool http_buf_append(HttpBuf* buffer, const void* bytes, int32_t count) {
  if (!buffer) return false;
  if (!bytes || count <= 0) return true;
  if (!Grow(buffer, int64_t{buffer->length} + count)) return false;
  std::memcpy(buffer->data + buffer->length, bytes, static_cast<size_t>(count));
  buffer->length += count;
  return true;
}

// Keeps the block for reuse. If growing fails the buffer is left empty, not with its old content.
bool http_buf_assign(HttpBuf* buffer, const void* bytes, int32_t count) {
  if (!buffer) return false;
  buffer->length = 0;
  return http_buf_append(buffer, bytes, count);
}

bool http_buf_append_u8(HttpBuf* buffer, uint8_t value) { return http_buf_append(buffer, &value, 1); }
// The numbers are copied as they lie in memory, so the byte order is the machine's: on a
// little-endian one 0x0102 is appended as 02 01.
bool http_buf_append_u16(HttpBuf* buffer, uint16_t value) { return http_buf_append(buffer, &value, 2); }
bool http_buf_append_u32(HttpBuf* buffer, uint32_t value) { return http_buf_append(buffer, &value, 4); }
bool http_buf_append_u64(HttpBuf* buffer, uint64_t value) { return http_buf_append(buffer, &value, 8); }

namespace {

// Appends formatted text behind the current length, growing the buffer and trying again until it
// fits. `doubling` affects just the growth: twice the capacity, or twice the sum of text and
// capacity. A NUL follows the text but is not counted in the length.
bool FormatInto(HttpBuf* buffer, bool doubling, const char* format, va_list arguments) {
  if (!buffer || !format) return false;
  if (!buffer->data || buffer->capacity == 0) {
    if (!http_buf_reserve(buffer, 1024)) return false;
  }
  for (;;) {
    const int32_t free = buffer->capacity - buffer->length;
    va_list copy;
    // vsnprintf uses up the list it is given, so each round needs a fresh copy.
    va_copy(copy, arguments);
    const int written = std::vsnprintf(buffer->data + buffer->length, static_cast<size_t>(free), format, copy);
    va_end(copy);
    // `written` leaves out the NUL, so a value equal to `free` means the last character was cut:
    // 10 characters need 11 free bytes.
    if (written >= 0 && written < free) {
      buffer->length += written;
      return true;
    }
    if (written < 0) return false;
    const int64_t wanted = doubling ? int64_t{buffer->capacity} * 2 : 2 * (int64_t{written} + buffer->capacity);
    // Guarantees room where doubling is not enough. With a capacity of 1024, a length of 1000 and
    // 3000 characters to add, doubling offers 2048 but 4001 are needed.
    const int64_t fits = int64_t{buffer->length} + written + 1;
    if (fits > std::numeric_limits<int32_t>::max()) return false;
    if (!http_buf_reserve(buffer, static_cast<int32_t>(
                                      std::min<int64_t>(std::max(wanted, fits), std::numeric_limits<int32_t>::max()))))
      return false;
  }
}

}  // namespace

bool http_buf_printf(HttpBuf* buffer, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const bool done = FormatInto(buffer, true, format, arguments);
  va_end(arguments);
  return done;
}

// The caller still has to end `arguments`; this reads copies of it.
bool http_buf_vprintf(HttpBuf* buffer, const char* format, va_list arguments) {
  return FormatInto(buffer, false, format, arguments);
}

// --- Texts -----------------------------------------------------------------------------------------------------------

std::string trim_string(std::string_view text, std::string_view set) {
  if (set.empty()) return std::string(text);
  const size_t start = text.find_first_not_of(set);
  // Text made up entirely of characters from the set becomes empty. Past this point the search
  // from the end must find something, so the length below is well defined.
  if (start == std::string_view::npos) return {};
  return std::string(text.substr(start, text.find_last_not_of(set) - start + 1));
}

std::string get_base_name(std::string_view path) {
  // The colon counts as a separator as well, so C:a.txt gives a.txt. A path that ends in a
  // separator gives an empty name.
  const size_t last = path.find_last_of("/\\:");
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

// --- URLs ------------------------------------------------------------------------------------------------------------

bool split_url(std::string_view text, UrlParts* parts) {
  *parts = {};
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  // The parts are views into `text`, so the string behind it must outlive them. When the result is
  // false some may already be filled and mean nothing.
  const size_t separator = text.find("://");
  if (text.empty() || separator == std::string_view::npos) return false;
  const std::string_view scheme = text.substr(0, separator);
  const std::string_view rest = text.substr(separator + 3);
  const size_t end = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, end);
  if (authority.empty()) return false;
  const std::string_view region = end == std::string_view::npos ? std::string_view() : rest.substr(end);

  std::string_view host_and_port = authority;
  std::optional<std::string_view> user_info;
  // With u:p@h:81 this leaves u:p as user information and h:81 as host and port, which are then
  // split at their own colons.
  if (const size_t at = authority.find('@'); at != std::string_view::npos && at + 1 < authority.size()) {
    user_info = authority.substr(0, at);
    host_and_port = authority.substr(at + 1);
  }
  const size_t colon = host_and_port.find(':');
  parts->host = host_and_port.substr(0, colon);
  if (colon != std::string_view::npos) parts->port = host_and_port.substr(colon + 1);
  if (parts->host.empty()) return false;
  if (user_info) {
    const size_t split = user_info->find(':');
    parts->user = user_info->substr(0, split);
    if (split != std::string_view::npos) parts->password = user_info->substr(split + 1);
    if (parts->user.empty()) return false;
  }
  // The fragment is cut off before the query is looked for, because a '?' behind '#' belongs to
  // the fragment: /a#b?c has no query.
  const size_t hash = region.find('#');
  if (hash != std::string_view::npos) parts->fragment = region.substr(hash + 1);
  const std::string_view before = region.substr(0, hash);
  const size_t question = before.find('?');
  parts->path = before.substr(0, question);
  if (question != std::string_view::npos) parts->query = before.substr(question + 1);
  parts->scheme = scheme;
  return true;
}

// Turns a URL into owned strings and a numeric port. *out is written after the checks have passed,
// so it keeps its old content when the result is false.
bool analyze_url(std::string_view url, AnalyzedUrl* out) {
  UrlParts parts;
  if (!IsHeaderSafe(url) || !split_url(url, &parts) || parts.host.empty() || parts.scheme.empty()) return false;
  out->scheme = std::string(parts.scheme);
  out->host = std::string(parts.host);
  uint32_t port = 0;
  for (const char c : parts.port) {
    if (!IsDigit(c)) break;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  out->port = static_cast<uint16_t>(port);
  // Without a port the default follows from the length of the scheme: the five letters of https
  // give 443, the four of http give 80.
  if (out->port == 0) out->port = parts.scheme.size() == 5 ? 443 : 80;
  out->path = parts.path.empty() ? "/" : std::string(parts.path);
  out->path_with_query = out->path;
  if (!parts.query.empty()) out->path_with_query.append("?").append(parts.query);
  return true;
}

bool is_absolute_url(std::string_view text) {
  size_t length = 0;
  while (length < text.size() && length < 16 && std::string_view("?&/:").find(text[length]) == std::string_view::npos)
    ++length;
  if (length == 0 || length > 15) return false;
  return text.substr(length, 3) == "://" && text.size() > length + 3;
}

// Resolves a reference against a base: one starting with "//" keeps the scheme, "/" the authority,
// "?" the path, and the others are taken relative to the base's folder. A reference that is itself
// a full URL is not recognised here, so test it with is_absolute_url first.
std::string make_absolute_url(std::string_view base, std::string_view reference) {
  std::string copy(base);
  const size_t slashes = copy.find("//");
  const size_t authority = slashes == std::string::npos ? 0 : slashes + 2;
  if (reference.starts_with("//")) {
    const size_t colon = copy.find(':');
    return (colon == std::string::npos || colon >= authority ? std::string("http:") : copy.substr(0, colon + 1))
        .append(reference);
  }
  std::optional<size_t> base_path;
  if (reference.starts_with("/")) {
    const size_t cut = copy.find_first_of("/?", authority);
    if (cut != std::string::npos) copy.resize(cut);
  } else {
    if (const size_t cut = copy.find('?', authority); cut != std::string::npos) copy.resize(cut);
    if (!reference.starts_with("?")) {
      // Drops the last segment together with its slash, which is put back at the end. The
      // comparison with `authority` protects the slashes of "://" when the base has no path.
      if (const size_t cut = copy.rfind('/'); cut != std::string::npos && cut >= authority) copy.resize(cut);
    }
    // Marks the place just behind the path's first slash, the floor that "../" cannot climb below.
    // If no path is left it stays unset, and leading "../" parts are simply dropped.
    if (const size_t first = copy.find('/', authority); first != std::string::npos) base_path = first + 1;
    if (reference.starts_with(".")) {
      if (reference.starts_with("./")) reference.remove_prefix(2);
      int ups = 0;
      while (reference.starts_with("../")) {
        reference.remove_prefix(3);
        ++ups;
      }
      for (; ups > 0 && base_path; --ups) {
        const size_t last = copy.rfind('/');
        if (last != std::string::npos && last >= *base_path) {
          copy.resize(last);
        } else {
          copy.resize(*base_path);
          break;
        }
      }
    }
  }
  // A climb that ended at the root leaves the slash in place, and adding another would double it.
  const bool base_path_empty = base_path && copy.size() == *base_path;
  if (!reference.starts_with("/") && !reference.starts_with("?") && !base_path_empty) copy += '/';
  return copy.append(reference);
}

// Escapes byte by byte, so a space becomes %20 and a UTF-8 character becomes one escape for each
// of its bytes. '/' and ':' are escaped as well, so pass single components and not a whole URL.
// The reservation covers the worst case of three characters for a byte.
std::string url_char_escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size() * 3);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || IsDigit(c) || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      escaped += c;
    } else {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    }
  }
  return escaped;
}

// Packs three bytes into 24 bits and writes them as four characters of 6 bits, with '=' for
// missing bytes: "M" gives TQ== and "Ma" gives TWE=.
std::string base64_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (size_t at = 0; at < bytes.size(); at += 3) {
    // The cast comes first because a char above 127 may be negative and would set the bits above
    // its own.
    uint32_t group = static_cast<uint8_t>(bytes[at]) << 16;
    if (at + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[at + 1]) << 8;
    if (at + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[at + 2]);
    encoded += kAlphabet[(group >> 18) & 63];
    encoded += kAlphabet[(group >> 12) & 63];
    encoded += at + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
    encoded += at + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
  }
  return encoded;
}

// Meant for text that is shown or logged. A URL that cannot be split, or that has no password,
// comes back unchanged.
std::string MaskedUrl(std::string_view url) {
  UrlParts parts;
  if (!split_url(url, &parts) || parts.password.empty()) return std::string(url);
  const size_t at = static_cast<size_t>(parts.password.data() - url.data());
  return std::string(url.substr(0, at)) + "***" + std::string(url.substr(at + parts.password.size()));
}

// --- Dates -----------------------------------------------------------------------------------------------------------

namespace {

// The order matches tm_wday and tm_mon, which index these two tables directly.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days since 1970-01-01 of a proleptic Gregorian date, month 1 to 12.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  // (153 * m + 2) / 5 is the number of days before month m when March is 0: April, m = 1, gives
  // 31.
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + day_of_era - 719468;
}

// The inverse of DaysFromCivil, again with years that start in March: day 0 gives 1970-01-01.
void CivilFromDays(int64_t days, int64_t* year, int* month, int* day) {
  days += 719468;
  // Integer division rounds toward zero, so negative days are shifted first to make it round down.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  // Taking the leap days out before dividing by 365 keeps the last day of a long year from
  // spilling into the next one.
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted = (5 * day_of_year + 2) / 153;
  *day = static_cast<int>(day_of_year - (153 * shifted + 2) / 5 + 1);
  *month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  *year = year_of_era + era * 400 + (*month <= 2);
}

// The comparison is case-sensitive, so "jan" is not found and gives -1.
int IndexOf(const char* const* names, int count, const char* name) {
  for (int i = 0; i < count; ++i)
    if (std::strcmp(names[i], name) == 0) return i;
  return -1;
}

/// Reads a date's fields as "%3s,%d%3s%d%d:%d:%d" does: a word of up to three characters and a number each skip the
/// white space before them, a comma or colon matches only itself. Without the copy and the format's interpretation,
/// which took longer than the rest of an answer's head.
class DateFields {
 public:
  // Text behind a NUL is ignored, as it would be in a C string.
  explicit DateFields(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

  // Stops after three characters, so "Sun," leaves the comma for Literal to match.
  bool Word(char (&out)[4]) {
    SkipSpace();
    size_t length = 0;
    while (length < 3 && at_ < text_.size() && !IsSpace(text_[at_])) out[length++] = text_[at_++];
    out[length] = 0;
    return length > 0;
  }
  // Does not skip white space: in "Sun , 06" the comma is not matched and parsing ends.
  bool Literal(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  /// A number too large for an int is held at the int's bounds.
  bool Number(int* out) {
    SkipSpace();
    bool negative = false;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) negative = text_[at_++] == '-';
    const size_t first = at_;
    int64_t value = 0;
    // Holding the value at 2^32 in each step keeps a long run of digits from overflowing, and is
    // still large enough to end at the int's bound below.
    for (; at_ < text_.size() && IsDigit(text_[at_]); ++at_)
      value = std::min<int64_t>(value * 10 + (text_[at_] - '0'), int64_t{1} << 32);
    // A sign without digits is not a number.
    if (at_ == first) return false;
    value = negative ? -value : value;
    *out =
        static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return true;
  }

 private:
  void SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }

  std::string_view text_;
  // Index of the next unread character. The methods move it forward and do not put it back on
  // failure, so fields are read in the order of the text and a failed read ends the parse.
  size_t at_ = 0;
};

}  // namespace

// Reads a date such as "Sun, 06 Nov 1994 08:49:37 GMT" into seconds since 1970. Text behind the
// seconds is not looked at, so the time is taken as GMT. The weekday must be a known name but is
// not compared with the date. On failure *time is 0.
bool parse_http_date(std::string_view text, int64_t* time) {
  *time = 0;
  char weekday[4] = {}, month[4] = {};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  DateFields fields(text);
  if (!fields.Word(weekday) || !fields.Literal(',') || !fields.Number(&day) || !fields.Word(month) ||
      !fields.Number(&year) || !fields.Number(&hour) || !fields.Literal(':') || !fields.Number(&minute) ||
      !fields.Literal(':') || !fields.Number(&second))
    return false;
  const int month_index = IndexOf(kMonths, 12, month);
  if (IndexOf(kWeekdays, 7, weekday) < 0 || month_index < 0) return false;
  if (year < 1900 || day < 0 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59)
    return false;
  // The example above is day 9075, which makes 784080000 seconds; 08:49:37 adds 31777, for
  // 784111777.
  const int64_t days = DaysFromCivil(year, month_index + 1, 1) + day - 1;
  *time = days * 86400 + hour * 3600 + minute * 60 + second;
  return true;
}

// The weekday and month are checked because they index the name tables; out of range they give an
// empty string. The other fields are printed as they are.
std::string tm_struct_to_http_gmt_time(const std::tm& time) {
  if (time.tm_wday < 0 || time.tm_wday > 6 || time.tm_mon < 0 || time.tm_mon > 11) return {};
  char text[32];
  std::snprintf(text, 31, "%s, %02d %s %04d %02d:%02d:%02d GMT", kWeekdays[time.tm_wday], time.tm_mday,
                kMonths[time.tm_mon], time.tm_year + 1900, time.tm_hour, time.tm_min, time.tm_sec);
  return text;
}

std::string format_http_date(int64_t time) {
  int64_t days = time / 86400;
  int64_t seconds = time % 86400;
  // Division rounds toward zero, so a time before 1970 leaves a negative remainder: -1 becomes day
  // -1, second 86399.
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  int64_t year = 0;
  int month = 0, day = 0;
  CivilFromDays(days, &year, &month, &day);
  // The format has four digits for the year. The test also keeps the narrowing to int below in
  // range.
  if (year < 0 || year > 9999) return {};
  std::tm broken{};
  broken.tm_year = static_cast<int>(year - 1900);
  broken.tm_mon = month - 1;
  broken.tm_mday = day;
  broken.tm_hour = static_cast<int>(seconds / 3600);
  broken.tm_min = static_cast<int>(seconds / 60 % 60);
  broken.tm_sec = static_cast<int>(seconds % 60);
  // Day 0 was a Thursday, index 4. Adding 11, which is 7 + 4, keeps the sum positive for days
  // before it: day -1 gives 10 % 7 = 3, a Wednesday.
  broken.tm_wday = static_cast<int>(((days % 7) + 11) % 7);
  return tm_struct_to_http_gmt_time(broken);
}

std::string random_boundary() {
  static constexpr char kTable[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0";
  // One generator for each thread needs no lock, and it is seeded once, on the thread's first
  // call.
  thread_local std::mt19937 random{std::random_device{}()};
  std::string boundary = "kiv";
  for (int i = 0; i < 20; ++i) boundary += kTable[random() % 63];
  return boundary;
}

// --- Files -----------------------------------------------------------------------------------------------------------

namespace {

// Without a callback libuv makes the call synchronously on this thread. The request is cleaned up
// after a failure as well, and its result is read before that.
bool IsDirectory(const std::string& path) {
  uv_fs_t request;
  const bool found = uv_fs_stat(nullptr, &request, path.c_str(), nullptr) == 0 && (request.statbuf.st_mode & S_IFDIR);
  uv_fs_req_cleanup(&request);
  return found;
}

}  // namespace

bool create_directories(const std::string& path) {
  if (path.empty()) return false;
  // Keeps an absolute path absolute, because the empty part ahead of its first slash is skipped
  // below.
  std::string prefix = path.front() == '/' ? "/" : "";
  size_t at = 0;
  while (at < path.size()) {
    const size_t end = std::min(path.find_first_of("/\\", at), path.size());
    if (end > at) {
      // Parts are joined with forward slashes and empty ones are skipped: a//b/c tries a/, a/b/
      // and a/b/c/ in turn.
      prefix.append(path, at, end - at).append("/");
      uv_fs_t request;
      // The result is not looked at, since mkdir also fails for a folder that already exists. The
      // check at the end decides.
      uv_fs_mkdir(nullptr, &request, prefix.c_str(), 0777, nullptr);
      uv_fs_req_cleanup(&request);
    }
    at = end + 1;
  }
  // The second form matters where a backslash is not a separator: there the folders were made from
  // the split path, and the path as given would not be found.
  return IsDirectory(path) || IsDirectory(WithForwardSlashes(path));
}

// --- MD5 -------------------------------------------------------------------------------------------------------------

namespace {

// Left rotations of the 64 steps, a pattern of four for each round of 16.
constexpr int kShifts[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                             14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                             4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

// The MD5 constants, the whole part of |sin(i + 1)| * 2^32. They are computed on first use, and
// the static initialisation makes that happen once even when threads race.
const std::array<uint32_t, 64>& Sines() {
  static const std::array<uint32_t, 64> sines = [] {
    std::array<uint32_t, 64> table{};
    for (int i = 0; i < 64; ++i)
      table[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    return table;
  }();
  return sines;
}

void Md5Block(uint32_t state[4], const uint8_t block[64]) {
  uint32_t words[16];
  // Words are assembled low byte first, whatever the machine's byte order. The top byte is widened
  // beforehand, because shifting it by 24 as an int could reach the sign bit.
  for (int i = 0; i < 16; ++i)
    words[i] = block[i * 4] | block[i * 4 + 1] << 8 | block[i * 4 + 2] << 16 | uint32_t{block[i * 4 + 3]} << 24;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  const auto& sines = Sines();
  for (int i = 0; i < 64; ++i) {
    uint32_t mixed;
    int index;
    if (i < 16) {
      mixed = (b & c) | (~b & d);
      index = i;
    } else if (i < 32) {
      mixed = (d & b) | (~d & c);
      // Each round visits the words in another order. Here step 16 takes word 81 % 16 = 1 and step
      // 17 takes word 86 % 16 = 6.
      index = (5 * i + 1) % 16;
    } else if (i < 48) {
      mixed = b ^ c ^ d;
      index = (3 * i + 5) % 16;
    } else {
      mixed = c ^ (b | ~d);
      index = (7 * i) % 16;
    }
    mixed += a + sines[i] + words[index];
    // The order of these assignments matters: each variable is read before it is overwritten, and
    // the old `a` is already part of `mixed`.
    a = d;
    d = c;
    c = b;
    // A left rotation. The shifts lie between 4 and 23, so neither side shifts by 32, which would
    // be undefined.
    b += (mixed << kShifts[i]) | (mixed >> (32 - kShifts[i]));
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void md5_init(Md5* context) { *context = Md5{}; }

// Collects input in the context's block and transforms it whenever 64 bytes are there. How the
// input is divided makes no difference: 100 bytes and then 28 give the same state as 128 at once.
void md5_update(Md5* context, const void* bytes, size_t count) {
  const auto* in = static_cast<const uint8_t*>(bytes);
  // `count` is the total so far, so its remainder tells how much of the block is filled.
  size_t used = context->count % 64;
  context->count += count;
  while (count > 0) {
    const size_t take = std::min(count, 64 - used);
    std::memcpy(context->block + used, in, take);
    used += take;
    in += take;
    count -= take;
    if (used == 64) {
      Md5Block(context->state, context->block);
      used = 0;
    }
  }
}

// Leaves the context holding the padded state, so it needs md5_init before it can take another
// message.
void md5_final(uint8_t digest[16], Md5* context) {
  // Taken before the padding, which md5_update adds to the count.
  const uint64_t bits = context->count * 8;
  static const uint8_t kPadding[64] = {0x80};
  const size_t used = context->count % 64;
  // Fills up to byte 56, leaving 8 for the length. At least the 0x80 has to go in: 10 used bytes
  // take 46 more, while 56 take 64 and run on into another block.
  md5_update(context, kPadding, used < 56 ? 56 - used : 120 - used);
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (8 * i));
  md5_update(context, length, 8);
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(context->state[i / 4] >> (8 * (i % 4)));
}

// --- Result names ----------------------------------------------------------------------------------------------------

const char* error_code_name(uint32_t code) {
// One name makes both the case label and the string, so the two cannot drift apart. A code missing
// from the list is reported as unknown, and two codes of equal value would not compile.
#define KIV_HTTP_NAME(name)        \
  case KIV_HTTP_ERROR_CODE_##name: \
    return "KIV_HTTP_ERROR_CODE_" #name;
  switch (code) {
    KIV_HTTP_NAME(OK)
    KIV_HTTP_NAME(NOT_MODIFIED)
    KIV_HTTP_NAME(CANCEL)
    KIV_HTTP_NAME(SESSION_TIMEOUT)
    KIV_HTTP_NAME(INTERNAL_ERROR_FLAG)
    KIV_HTTP_NAME(FAIL_RUN_EVENT_LOOP)
    KIV_HTTP_NAME(NOT_INITIALIZED)
    KIV_HTTP_NAME(NULL_EVENT_LOOP)
    KIV_HTTP_NAME(OUT_OF_MEMORY)
    KIV_HTTP_NAME(FAIL_QUEUE_WORK)
    KIV_HTTP_NAME(FAIL_START_ASYNC)
    KIV_HTTP_NAME(TIMER_ERROR)
    KIV_HTTP_NAME(FAIL_OTHER)
    KIV_HTTP_NAME(MISC_FLAG)
    KIV_HTTP_NAME(INVALID_URL)
    KIV_HTTP_NAME(INVALID_ARG)
    KIV_HTTP_NAME(INVALID_PROXY)
    KIV_HTTP_NAME(INVALID_FORM_DATA)
    KIV_HTTP_NAME(INVALID_REQUEST_HEADER)
    KIV_HTTP_NAME(QUERY_INFO_NOT_AVAILABLE)
    KIV_HTTP_NAME(PROTOCOL_FLAG)
    KIV_HTTP_NAME(INVALID_CONTENT_LENGTH)
    KIV_HTTP_NAME(TOO_MANY_REDIRECT)
    KIV_HTTP_NAME(SVR_RETURN_ERROR)
    KIV_HTTP_NAME(NOT_SUPPORT_HTTPS)
    KIV_HTTP_NAME(METHOD_NOT_SUPPORT)
    KIV_HTTP_NAME(PROXY_TYPE_NOT_SUPPORT)
    KIV_HTTP_NAME(CONTENT_ENCODING_NOT_SUPPORT)
    KIV_HTTP_NAME(FAIL_DECODE_CONTENT)
    KIV_HTTP_NAME(FAIL_PARSE_RESPONSE)
    KIV_HTTP_NAME(NETWORK_FLAG)
    KIV_HTTP_NAME(FAIL_CREATE_SOCKET)
    KIV_HTTP_NAME(FAIL_START_DNS)
    KIV_HTTP_NAME(HOST_NOT_FOUND)
    KIV_HTTP_NAME(DNS_TIMEOUT)
    KIV_HTTP_NAME(RECV_TIMEOUT)
    KIV_HTTP_NAME(SEND_TIMEOUT)
    KIV_HTTP_NAME(FAIL_CONNECT)
    KIV_HTTP_NAME(FAIL_SEND)
    KIV_HTTP_NAME(FAIL_RECV)
    KIV_HTTP_NAME(CONNECT_PROXY_FAIL_CONNECT)
    KIV_HTTP_NAME(CONNECT_PROXY_FAIL_SEND)
    KIV_HTTP_NAME(CONNECT_PROXY_FAIL_RECV)
    KIV_HTTP_NAME(CONNECT_PROXY_HOST_NOT_FOUND)
    KIV_HTTP_NAME(CONNECT_PROXY_SVR_DENY)
    KIV_HTTP_NAME(FILE_SYSTEM_FLAG)
    KIV_HTTP_NAME(FAIL_CREATE_DIRECTORY)
    KIV_HTTP_NAME(FAIL_OPEN_RESPONSE_FILE)
    KIV_HTTP_NAME(FAIL_WRITE_RESPONSE_FILE)
    KIV_HTTP_NAME(FAIL_OPEN_UPLOAD_FILE)
    KIV_HTTP_NAME(FAIL_GET_UPLOAD_FILE_STAT)
    KIV_HTTP_NAME(FAIL_READ_UPLOAD_FILE)
    default:
      return "KIV_HTTP_ERROR_CODE_UNKNOWN";
  }
#undef KIV_HTTP_NAME
}

// --- Clock and log ---------------------------------------------------------------------------------------------------

uint64_t Now() { return uv_hrtime() / 1'000'000; }

namespace {

// Atomic because the callback may be replaced while other threads are logging.
std::atomic<KivHttpLogCallback> log_callback = nullptr;

}  // namespace

void SetLogCallback(KivHttpLogCallback callback) { log_callback = callback; }

// A relaxed load is enough for a hint, because kivhttp_log loads the callback again and checks it
// itself.
bool LogEnabled() { return log_callback.load(std::memory_order_relaxed) != nullptr; }

void kivhttp_log(int32_t level, const char* format, ...) {
  // Loaded once, so the pointer that was checked is the one that gets called. A callback that has
  // just been replaced can therefore still receive a message.
  const KivHttpLogCallback callback = log_callback;
  if (!callback) return;
  HttpBuf message;
  http_buf_init(&message, 128);
  va_list arguments;
  va_start(arguments, format);
  const bool formatted = format && http_buf_vprintf(&message, format, arguments);
  va_end(arguments);
  // Runs on the thread that logs. The text belongs to `message` and is freed on return, so the
  // callback must copy what it wants to keep. A failed formatting is passed on as an empty text.
  callback(level, "kivhttp", formatted ? message.data : "");
}

// Writes a log entry and returns; it does not stop the program itself.
void LogAssert(const char* file, const char* function, int line) {
  KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "assert fail, file=%s, function=%s, line=%d", file, function, line);
}

// --- Statistics ------------------------------------------------------------------------------------------------------

int32_t Stats::SessionStarted() {
  // Raised first, so that the peak and the result include the new session.
  ++alive_;
  max_alive_ = std::max(max_alive_, alive_);
  ++started_;
  return alive_;
}

// The window is a ring of five slots, each for one second and stamped with it. The stamp lets
// RateAt tell recent slots from old ones.
void Stats::AddAt(Slot (&window)[5], uint64_t second, uint64_t bytes) {
  // Clears the slot of the coming second: bytes for second 12 go into slot 2, and slot 3, which
  // may still hold second 8, is emptied.
  window[(second + 1) % 5] = {};
  Slot& slot = window[second % 5];
  slot.second = second;
  slot.bytes += bytes;
}

// Averages the three seconds before the current one, which is left out because it is still
// filling. When none of them is recent, the bytes of the current second's slot are the answer.
float Stats::RateAt(const Slot (&window)[5], uint64_t second) {
  uint64_t sum = 0;
  int counted = 0;
  // Adding 4, 3 and 2 steps back by 1, 2 and 3 in the ring without an unsigned underflow.
  for (const uint64_t index : {(second + 4) % 5, (second + 3) % 5, (second + 2) % 5}) {
    // At second 12 slot 1 counts if it is stamped 11 but not if it still says 6. Seconds without
    // data are left out of the divisor too: 300 bytes in one of the three give 300, not 100.
    if (second - window[index].second < 4) {
      sum += window[index].bytes;
      ++counted;
    }
  }
  return counted ? static_cast<float>(sum) / static_cast<float>(counted) : static_cast<float>(window[second % 5].bytes);
}

}  // namespace Kiv::Http
