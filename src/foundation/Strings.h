#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text is UTF-8. Letter case and white space are ASCII's, whatever the locale.
namespace Kiv {

inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

constexpr bool IsSpace(char c) { return kWhiteSpace.find(c) != std::string_view::npos; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// A C string from outside, which may be null.
constexpr std::string_view OrEmpty(const char* text) { return text ? text : ""; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

/// `text` without any of `characters` at its start, its end or both.
std::string_view TrimLeft(std::string_view text, std::string_view characters = kWhiteSpace);
std::string_view TrimRight(std::string_view text, std::string_view characters = kWhiteSpace);
std::string_view Trim(std::string_view text, std::string_view characters = kWhiteSpace);

/// `path` with '/' for every backslash.
std::string WithForwardSlashes(std::string_view path);

/// The number at the start of `text`, or 0, as atoi and strtoul read it where a long has 32 bits: one that does not fit
/// becomes the nearest limit. Base 0 takes the base from the prefix.
int32_t ReadInt32(const std::string& text);
uint32_t ReadUInt32(const std::string& text, int base);

/// Numbers in text are C's in whatever locale the host has put the process: a point before the fraction, no grouping.
///
/// The number at the start of `text`, or 0, as strtod reads it: white space, a sign, then decimal digits with a point
/// and an exponent, hexadecimal ones after "0x", "inf" or "nan". One too large for a double is infinite, one too
/// small 0. `used` receives the number of characters read, 0 when there is no number.
double ReadDouble(std::string_view text, size_t* used = nullptr);
/// `number` as printf writes it with "%.<precision>g" and "%.<precision>f".
std::string FormatGeneral(double number, int precision);
std::string FormatFixed(double number, int precision);

/// `text` as a part of a log line, which is one line of UTF-8: a control character, a line or paragraph separator and
/// a byte that is no part of a UTF-8 character are written as "\xNN" for each of their bytes, and text that would
/// come to more than `max_bytes` is cut before the character that does not fit, and ends in "...".
std::string ForLogLine(std::string_view text, size_t max_bytes);

/// printf into a string. It writes numbers in the process's locale: FormatGeneral and FormatFixed are for fractions.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

}  // namespace Kiv
