#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Kiv {

/// The text forms of a KivData. Any other number reads as null and writes as the empty text.
enum class KivDataFormat { kXml = 0, kJson = 1 };

/// The dynamic value that events, notifications, storage and modules exchange. It owns its payload and copies deeply.
///
/// Like a script's table, a table has an array part (elements, from index 0) and named members at once.
class KivData {
 public:
  enum class Type { kNull, kBool, kInteger, kNumber, kString, kTable };

  /// In ascending byte-wise order of the keys.
  using MemberMap = std::map<std::string, KivData, std::less<>>;

  /// How many tables may lie inside each other in a value that comes from text or from a script.
  static constexpr int kMaxDepth = 256;
  /// How long an array part may grow.
  static constexpr size_t kMaxElements = size_t{1} << 22;

  KivData();
  KivData(bool value);
  KivData(int32_t value);
  KivData(double value);
  /// Null for a null pointer.
  KivData(const char* text);
  KivData(std::string_view text);
  KivData(std::string text);
  KivData(const void*) = delete;  // Would silently become a boolean.

  KivData(const KivData& other);
  KivData(KivData&& other) noexcept;
  /// Safe also when `other` is this value or lies inside it.
  KivData& operator=(KivData other) noexcept;
  ~KivData();

  bool operator==(const KivData& other) const;

  /// Null for text that cannot be parsed or is nested deeper than kMaxDepth.
  static KivData FromText(std::string_view text, KivDataFormat format);
  /// Empty for a value that has no such form.
  std::string ToText(KivDataFormat format) const;

  Type GetType() const { return static_cast<Type>(value_.index()); }
  bool IsNull() const { return GetType() == Type::kNull; }
  bool IsBool() const { return GetType() == Type::kBool; }
  bool IsTable() const { return GetType() == Type::kTable; }
  bool IsStringOrNumber() const { return GetType() == Type::kString || IsNumber(); }
  /// True also for a string that holds a number and nothing else.
  bool IsNumber() const { return AsNumber().has_value(); }

  /// Only a boolean can be true.
  bool GetBool() const;
  /// Whatever IsNumber, converted; else the fallback. Fractions are dropped and integers wrap.
  int32_t GetInt(int32_t fallback = 0) const;
  /// The low 8 bits of GetInt.
  uint8_t GetByte() const { return static_cast<uint8_t>(GetInt()); }
  int8_t GetSignedByte() const { return static_cast<int8_t>(GetInt()); }
  double GetDouble(double fallback = 0) const { return AsNumber().value_or(fallback); }
  float GetFloat() const { return static_cast<float>(GetDouble()); }
  /// A string, or the text of a boolean or number; else the fallback.
  std::string GetString(std::string_view fallback = {}) const;

  void Clear() { *this = KivData(); }
  /// Replaces anything but a table with an empty table.
  void MakeTable();

  /// Makes this a table and grows its array part with nulls until it has the element. From kMaxElements on the answer
  /// is null and nothing changes.
  KivData* Element(size_t index);
  /// Makes this a table and adds the member, as null, if it is missing.
  KivData& Member(std::string_view key);

  /// Null for what is not there. As with Element and Member, asking a table that can be changed for something it lacks
  /// adds a null in that place; a constant table and every other kind of value stay as they are.
  const KivData& GetElement(size_t index) const;
  const KivData& GetElement(size_t index);
  const KivData& GetMember(std::string_view key) const;
  const KivData& GetMember(std::string_view key);

  /// Both are empty for anything but a table.
  std::span<const KivData> Elements() const;
  const MemberMap& Members() const;
  size_t GetElementCount() const { return Elements().size(); }
  size_t GetMemberCount() const { return Members().size(); }

 private:
  struct Table;

  Table& AsTable();
  std::optional<double> AsNumber() const;

  // In the order of Type.
  std::variant<std::monostate, bool, int32_t, double, std::string, std::unique_ptr<Table>> value_;
};

}  // namespace Kiv
