#include "foundation/KivData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "foundation/KivDataTextCodec.h"
#include "foundation/Strings.h"

namespace Kiv {

struct KivData::Table {
  std::vector<KivData> elements;
  MemberMap members;
};

namespace {

const KivData& SharedNull() {
  static const KivData null;
  return null;
}

// After "0x" come hexadecimal digits, read as strtoul reads them where a long has 32 bits: never a fraction, never
// negative (a minus sign wraps around), and at most 2^32 - 1. C libraries differ there (some strtod read hexadecimal
// fractions), so the prefix is looked for here and every build reads the same number.
std::optional<double> ParseNumber(const std::string& text) {
  const std::string_view number_text = TrimLeft(text.c_str());  // As C reads it, up to a NUL.
  const std::string_view digits = number_text.substr(number_text.starts_with('-') || number_text.starts_with('+'));
  if (StartsWithIgnoringCase(digits, "0x")) {
    const size_t end = std::min(digits.find_first_not_of("0123456789abcdefABCDEF", 2), digits.size());
    if (end == 2 || !TrimLeft(digits.substr(end)).empty()) return std::nullopt;
    return ReadUInt32(text, 16);
  }
  const std::string_view c_text = text.c_str();
  size_t used = 0;
  const double number = ReadDouble(c_text, &used);
  if (used == 0) return std::nullopt;
  return TrimLeft(c_text.substr(used)).empty() ? std::optional(number) : std::nullopt;
}

// As "%.14g", except for a whole number that fourteen digits would round: below 2^53, where a double holds every
// integer, it is written with all of its digits, as script integers are. 1e15 is still 1e+15. From 2^53 on a double
// may stand for a neighbour as well (2^53 + 1 arrives as 2^53), and all of its digits would look exact.
std::string FormatNumber(double number) {
  char text[32];
  char* end = std::to_chars(text, std::end(text), number, std::chars_format::general, 14).ptr;
  if (std::fabs(number) < 0x1p53 && number == std::trunc(number) && ReadDouble({text, end}) != number) {
    end = std::to_chars(text, std::end(text), static_cast<int64_t>(number)).ptr;
  }
  return {text, end};
}

}  // namespace

KivData::KivData() = default;
KivData::KivData(bool value) : value_(value) {}
KivData::KivData(int32_t value) : value_(value) {}
KivData::KivData(double value) : value_(value) {}
KivData::KivData(const char* text) {
  if (text) value_ = std::string(text);
}
KivData::KivData(std::string_view text) : value_(std::string(text)) {}
KivData::KivData(std::string text) : value_(std::move(text)) {}

KivData::KivData(const KivData& other) {
  std::visit(
      [this]<class Payload>(const Payload& payload) {
        if constexpr (std::is_same_v<Payload, std::unique_ptr<Table>>) {
          value_ = std::make_unique<Table>(*payload);
        } else {
          value_ = payload;
        }
      },
      other.value_);
}

KivData::KivData(KivData&& other) noexcept : value_(std::move(other.value_)) { other.value_ = std::monostate(); }

KivData& KivData::operator=(KivData other) noexcept {
  value_ = std::move(other.value_);
  return *this;
}

KivData::~KivData() = default;

bool KivData::operator==(const KivData& other) const {
  if (!IsTable() || !other.IsTable()) return value_ == other.value_;
  return std::ranges::equal(Elements(), other.Elements()) && Members() == other.Members();
}

KivData KivData::FromText(std::string_view text, KivDataFormat format) {
  switch (format) {
    case KivDataFormat::kXml:
      return KivXmlCodec::Read(text);
    case KivDataFormat::kJson:
      return KivJsonCodec::Read(text);
  }
  return {};
}

std::string KivData::ToText(KivDataFormat format) const {
  switch (format) {
    case KivDataFormat::kXml:
      return KivXmlCodec::Write(*this);
    case KivDataFormat::kJson:
      return KivJsonCodec::Write(*this);
  }
  return {};
}

bool KivData::GetBool() const { return IsBool() && std::get<bool>(value_); }

int32_t KivData::GetInt(int32_t fallback) const {
  const std::optional<double> number = AsNumber();
  if (!number) return fallback;
  // What lies beyond 64 bits, and NaN, has no low bits to keep.
  return std::fabs(*number) < 0x1p63 ? static_cast<int32_t>(static_cast<int64_t>(*number)) : 0;
}

std::string KivData::GetString(std::string_view fallback) const {
  if (const auto* text = std::get_if<std::string>(&value_)) return *text;
  if (IsBool()) return GetBool() ? "true" : "false";
  return IsNumber() ? FormatNumber(GetDouble()) : std::string(fallback);
}

void KivData::MakeTable() {
  if (!IsTable()) value_ = std::make_unique<Table>();
}

KivData* KivData::Element(size_t index) {
  if (index >= kMaxElements) return nullptr;
  std::vector<KivData>& elements = AsTable().elements;
  if (index >= elements.size()) elements.resize(index + 1);
  return &elements[index];
}

KivData& KivData::Member(std::string_view key) {
  std::string own_key(key);  // `key` may lie in the string that becoming a table discards.
  return AsTable().members[std::move(own_key)];
}

const KivData& KivData::GetElement(size_t index) const {
  return index < GetElementCount() ? Elements()[index] : SharedNull();
}

const KivData& KivData::GetElement(size_t index) {
  if (IsTable()) Element(index);
  return std::as_const(*this).GetElement(index);
}

const KivData& KivData::GetMember(std::string_view key) const {
  const auto found = Members().find(key);
  return found != Members().end() ? found->second : SharedNull();
}

const KivData& KivData::GetMember(std::string_view key) { return IsTable() ? Member(key) : SharedNull(); }

std::span<const KivData> KivData::Elements() const {
  if (!IsTable()) return {};
  return std::get<std::unique_ptr<Table>>(value_)->elements;
}

const KivData::MemberMap& KivData::Members() const {
  static const MemberMap none;
  return IsTable() ? std::get<std::unique_ptr<Table>>(value_)->members : none;
}

KivData::Table& KivData::AsTable() {
  MakeTable();
  return *std::get<std::unique_ptr<Table>>(value_);
}

std::optional<double> KivData::AsNumber() const {
  if (const auto* integer = std::get_if<int32_t>(&value_)) return *integer;
  if (const auto* number = std::get_if<double>(&value_)) return *number;
  if (const auto* text = std::get_if<std::string>(&value_)) return ParseNumber(*text);
  return std::nullopt;
}

}  // namespace Kiv
