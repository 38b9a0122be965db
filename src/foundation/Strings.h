#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text is UTF-8. Letter case and white space are ASCII's, whatever the locale.
namespace Kiv {

inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

constexpr bool IsSpace(char c) { return kWhiteSpace.find(c) != std::string_view::npos; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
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

/// printf into a string.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

}  // namespace Kiv
