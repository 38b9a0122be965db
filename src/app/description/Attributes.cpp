#include "app/description/Attributes.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace Kiv {

size_t ScanIntegers(const std::string& text, char separator, std::span<int32_t> numbers) {
  using Limits = std::numeric_limits<int32_t>;
  size_t count = 0;
  for (const char* next = text.c_str(); count < numbers.size();) {
    char* end = nullptr;
    const long long number = std::strtoll(next, &end, 10);
    if (end == next) break;
    numbers[count++] = static_cast<int32_t>(std::clamp<long long>(number, Limits::min(), Limits::max()));
    if (*end != separator) break;
    next = end + 1;
  }
  return count;
}

std::optional<KivSize> ParseSize(const std::string& text) {
  int32_t numbers[2];
  if (ScanIntegers(text, ',', numbers) < std::size(numbers)) return std::nullopt;
  return KivSize{numbers[0], numbers[1]};
}

std::optional<KivRect> ParseRect(const std::string& text) {
  int32_t numbers[4];
  if (ScanIntegers(text, ',', numbers) < std::size(numbers)) return std::nullopt;
  return KivRect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

const std::string& GetAttrText(const XmlNode& element, std::string_view name) {
  static const std::string kAbsent;
  const std::string* const value = element.GetAttribute(name);
  return value ? *value : kAbsent;
}

}  // namespace Kiv
