/*
 * Trims, compares, parses and prints text, keeping no state between calls. The trimming functions
 * return views into the caller's text, and ReadDouble relies on that to count the characters it
 * used. It strips white space, sign and hexadecimal prefix itself, leaves the digits to
 * from_chars, and asks IsTooLarge what a number outside the range of a double becomes. ForLogLine
 * steps through its text with CharacterLength and escapes what is broken or what IsControl
 * reports.
 */
#include "foundation/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace Kiv {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, ToLower, ToLower);
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  // substr stops at the end of a shorter text, and the lengths then differ: "ab" does not start
  // with "abc".
  return EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string_view TrimLeft(std::string_view text, std::string_view characters) {
  // Text made up of `characters` alone gives npos, which min turns into the empty end of the text.
  return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

std::string_view TrimRight(std::string_view text, std::string_view characters) {
  // Without a match, npos + 1 wraps to 0 and leaves an empty view.
  return text.substr(0, text.find_last_not_of(characters) + 1);
}

std::string_view Trim(std::string_view text, std::string_view characters) {
  return TrimRight(TrimLeft(text, characters), characters);
}

std::string WithForwardSlashes(std::string_view path) {
  std::string result(path);
  std::ranges::replace(result, '\\', '/');
  return result;
}

int32_t ReadInt32(const std::string& text) {
  // strtoll saturates at 64 bits before the clamp narrows to 32, so "3000000000" gives 2147483647
  // and not a wrapped value.
  return static_cast<int32_t>(std::clamp<long long>(std::strtoll(text.c_str(), nullptr, 10), INT32_MIN, INT32_MAX));
}

uint32_t ReadUInt32(const std::string& text, int base) {
  constexpr long long kLimit = UINT32_MAX;
  const long long value = std::strtoll(text.c_str(), nullptr, base);
  // A negative value within the limit wraps as in strtoul: "-1" gives 4294967295. Beyond the limit
  // on either side the result is 4294967295 too.
  return static_cast<uint32_t>(value < -kLimit || value > kLimit ? kLimit : value);
}

namespace {

// Whether a number that a double cannot hold lies beyond its largest value rather than below its smallest: the
// position of its first significant digit, plus its exponent.
bool IsTooLarge(std::string_view number, bool hexadecimal) {
  const size_t exponent_at = std::min(number.find_first_of(hexadecimal ? "pP" : "eE"), number.size());
  long long exponent = 0;
  if (exponent_at < number.size()) {
    const std::string_view digits = number.substr(exponent_at + 1 + (number.substr(exponent_at + 1).starts_with('+')));
    if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc()) {
      // An exponent too long for 64 bits outweighs the mantissa, so its sign decides.
      return !digits.starts_with('-');
    }
  }
  // Beyond this no text that memory holds can bring the value back, and the sum below cannot overflow.
  exponent = std::clamp(exponent, -(1LL << 48), 1LL << 48);
  const std::string_view mantissa = number.substr(0, exponent_at);
  const long long point = static_cast<long long>(std::min(mantissa.find('.'), mantissa.size()));
  const long long first = static_cast<long long>(std::min(mantissa.find_first_not_of("0."), mantissa.size()));
  // "50" gives 2, "0.5" gives 0 and "0.05" gives -1; the + 1 takes the point itself out of the
  // count.
  const long long position = first < point ? point - first : point - first + 1;
  // A hexadecimal digit is worth four binary places, which is what the exponent after "p" counts.
  // "1e400" comes to 1 + 400 and is too large, "0.01e-400" to -1 - 400 and is too small.
  return (hexadecimal ? position * 4 : position) + exponent > 0;
}

[[gnu::format(printf, 1, 0)]] std::string FormatV(const char* format, va_list arguments) {
  va_list copy;
  // Measuring uses up a va_list, so the first pass gets a copy and the second the original.
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(std::max(length, 0), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

}  // namespace

double ReadDouble(std::string_view text, size_t* used) {
  const std::string_view signed_number = TrimLeft(text);
  const bool negative = signed_number.starts_with('-');
  const std::string_view number = signed_number.substr(negative || signed_number.starts_with('+'));
  // "0x" without a hexadecimal digit after it is the number 0 followed by an "x": "0xg" gives 0
  // with 1 character used.
  const bool hexadecimal = StartsWithIgnoringCase(number, "0x") && number.size() > 2 &&
                           (IsHexDigit(number[2]) || (number[2] == '.' && number.size() > 3 && IsHexDigit(number[3])));
  const std::string_view digits = number.substr(hexadecimal ? 2 : 0);
  double value = 0;
  // The sign was taken above: a second one is no number.
  const auto [end, error] = digits.starts_with('-')
                                ? std::from_chars_result{digits.data(), std::errc::invalid_argument}
                                : std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                                  hexadecimal ? std::chars_format::hex : std::chars_format::general);
  if (error == std::errc::invalid_argument) {
    if (used) *used = 0;
    return 0;
  }
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves `value` alone when the number is out of range, but still sets `end` behind
    // it.
    value = IsTooLarge({digits.data(), end}, hexadecimal) ? HUGE_VAL : 0.0;
  }
  // Counted from the untrimmed text, so "-0x1p4" after two spaces gives -16 with 8 characters
  // used.
  if (used) *used = static_cast<size_t>(end - text.data());
  return negative ? -value : value;
}

std::string FormatGeneral(double number, int precision) {
  char text[512];
  return {text, std::to_chars(text, std::end(text), number, std::chars_format::general, precision).ptr};
}

std::string FormatFixed(double number, int precision) {
  // Fixed notation writes every digit of the integer part, up to 309 of them.
  char text[512];
  return {text, std::to_chars(text, std::end(text), number, std::chars_format::fixed, precision).ptr};
}

std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = FormatV(format, arguments);
  va_end(arguments);
  return text;
}

namespace {

// The length of the UTF-8 character at the start of `text`, or 0 when it does not start with one.
size_t CharacterLength(std::string_view text) {
  // Reading 0 past the end makes a character that is cut short fail the range checks below.
  const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const auto between = [](unsigned value, unsigned low, unsigned high) { return value >= low && value <= high; };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  if (between(lead, 0xC2, 0xDF)) return between(byte(1), 0x80, 0xBF) ? 2 : 0;
  if (between(lead, 0xE0, 0xEF)) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;  // Not overlong, no surrogate.
    return between(byte(1), low, high) && between(byte(2), 0x80, 0xBF) ? 3 : 0;
  }
  if (between(lead, 0xF0, 0xF4)) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;  // Not overlong, to U+10FFFF.
    return between(byte(1), low, high) && between(byte(2), 0x80, 0xBF) && between(byte(3), 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// Whether a log reader could take the character for a control or the end of a line: C0, DEL, C1, U+2028 and U+2029.
bool IsControl(std::string_view character) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(character[i]); };
  if (character.size() == 1) return byte(0) < 0x20 || byte(0) == 0x7F;
  if (character.size() == 2) return byte(0) == 0xC2 && byte(1) < 0xA0;
  return character.size() == 3 && byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9);
}

}  // namespace

std::string ForLogLine(std::string_view text, size_t max_bytes) {
  std::string line;
  while (!text.empty()) {
    // A byte that starts no character is taken alone, so the loop moves on and can pick up the
    // next valid character.
    const size_t length = std::max<size_t>(CharacterLength(text), 1);
    const std::string_view character = text.substr(0, length);
    std::string written;
    if (CharacterLength(text) == 0 || IsControl(character)) {
      // Without the cast a negative char would be sign-extended and print as "\xffffffff".
      for (const char c : character) written += Format("\\x%02x", static_cast<unsigned char>(c));
    } else {
      written = character;
    }
    // The limit counts the escaped form, where a line feed takes 4 bytes, and an escape is never
    // split. The dots come on top: "abcdef" with a limit of 4 gives "abcd...".
    if (line.size() + written.size() > max_bytes) return line + "...";
    line += written;
    text.remove_prefix(length);
  }
  return line;
}

}  // namespace Kiv
