#include <json-c/json.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string_view>

#include "foundation/KivDataTextCodec.h"
#include "foundation/Strings.h"
#include "platform/CPtr.h"

namespace Kiv {
namespace {

using JsonPtr = CPtr<json_object, json_object_put>;

// An integer is one only if it fits; a wider one is a number, which is exact up to 2^53.
KivData ReadInteger(json_object* json) {
  const int64_t integer = json_object_get_int64(json);
  // json-c keeps what lies beyond the signed range as unsigned, and answers that with the largest signed integer.
  if (integer == std::numeric_limits<int64_t>::max()) return static_cast<double>(json_object_get_uint64(json));
  if (integer < std::numeric_limits<int32_t>::min() || integer > std::numeric_limits<int32_t>::max()) {
    return static_cast<double>(integer);
  }
  return static_cast<int32_t>(integer);
}

// A number must read back as the same number, which json-c's own form ("%.17g") does, but in more digits than it
// needs: 0.1 would be 0.10000000000000001. A whole number is written as an integer, which reads back as the same
// value, unless it is too large for one or a zero with a sign.
json_object* WriteNumber(double number) {
  if (!std::isfinite(number)) return json_object_new_double(number);  // json-c's NaN and Infinity, which it reads.
  if (number == std::trunc(number) && std::fabs(number) < 0x1p63 && !(number == 0 && std::signbit(number))) {
    const auto integer = static_cast<int64_t>(number);
    return integer == static_cast<int32_t>(integer) ? json_object_new_int(static_cast<int32_t>(integer))
                                                    : json_object_new_int64(integer);
  }
  // The shortest text that reads back as the same double. Without a point or an exponent json-c would read it as an
  // integer, which it cuts to 64 bits.
  char text[32];
  char* end = std::to_chars(text, std::end(text) - 3, number).ptr;
  if (std::string_view(text, end).find_first_of(".e") == std::string_view::npos) end = std::copy_n(".0", 2, end);
  *end = '\0';
  return json_object_new_double_s(number, text);
}

// `depth` counts the objects and arrays around `json`. False when it is too deep or too long for a value.
bool FromJson(json_object* json, int depth, KivData& value) {
  switch (json_object_get_type(json)) {
    case json_type_null:
      return true;
    case json_type_boolean:
      value = json_object_get_boolean(json) != 0;
      return true;
    case json_type_double:
      value = json_object_get_double(json);
      return true;
    case json_type_int:
      value = ReadInteger(json);
      return true;
    case json_type_string:
      value = std::string_view(json_object_get_string(json), json_object_get_string_len(json));
      return true;
    case json_type_object: {
      json_object_iter member;
      json_object_object_foreachC(json, member) {
        if (!FromJson(member.val, depth + 1, value.Member(member.key))) return false;
      }
      break;
    }
    case json_type_array:
      for (size_t i = 0; i < json_object_array_length(json); ++i) {
        KivData* const element = value.Element(i);
        if (!element || !FromJson(json_object_array_get_idx(json, i), depth + 1, *element)) return false;
      }
      break;
  }
  return depth < KivData::kMaxDepth;
}

// To json-c a null object is JSON's null, so a failed allocation must not pass for one.
JsonPtr Own(json_object* created) {
  if (!created) throw std::bad_alloc();
  return JsonPtr(created);
}

JsonPtr ToJson(const KivData& value);

// `add` passes the converted child to its parent, which owns it only if that succeeds.
void AddChild(const KivData& child, auto add) {
  JsonPtr json = ToJson(child);
  if (add(json.get()) != 0) throw std::bad_alloc();
  json.release();
}

JsonPtr ToJsonArray(const KivData& table) {
  JsonPtr array = Own(json_object_new_array());
  for (const KivData& element : table.Elements()) {
    AddChild(element, [&](json_object* json) { return json_object_array_add(array.get(), json); });
  }
  return array;
}

JsonPtr ToJsonObject(const KivData& table) {
  JsonPtr object = Own(json_object_new_object());
  const auto add_member = [&](const std::string& key, const KivData& member) {
    AddChild(member, [&](json_object* json) { return json_object_object_add(object.get(), key.c_str(), json); });
  };
  for (const auto& [key, member] : table.Members()) add_member(key, member);
  for (size_t i = 0; i < table.GetElementCount(); ++i) add_member(std::to_string(i), table.GetElement(i));
  return object;
}

JsonPtr ToJson(const KivData& value) {
  switch (value.GetType()) {
    case KivData::Type::kNull:
      break;
    case KivData::Type::kBool:
      return Own(json_object_new_boolean(value.GetBool()));
    case KivData::Type::kInteger:
      return Own(json_object_new_int(value.GetInt()));
    case KivData::Type::kNumber:
      return Own(WriteNumber(value.GetDouble()));
    case KivData::Type::kString: {
      const std::string text = value.GetString();
      return Own(json_object_new_string_len(text.data(), static_cast<int>(text.size())));
    }
    case KivData::Type::kTable:
      return value.GetMemberCount() == 0 && value.GetElementCount() > 0 ? ToJsonArray(value) : ToJsonObject(value);
  }
  return nullptr;
}

// json-c reads an integer beyond 64 bits as the nearest of its limits, whereas one with an exponent is read as the
// nearest double. Such integers get one here ("e0"); strings and comments are passed over.
bool FitsJsonC(std::string_view integer) {
  const char* const end = integer.data() + integer.size();
  int64_t signed_value;
  uint64_t unsigned_value;
  const std::from_chars_result read = integer.starts_with('-') ? std::from_chars(integer.data(), end, signed_value)
                                                               : std::from_chars(integer.data(), end, unsigned_value);
  return read.ec != std::errc::result_out_of_range;
}

std::string WithHugeIntegersAsDoubles(std::string_view text) {
  // The shortest integer that can lie beyond json-c's limits has 19 digits; most texts have none.
  constexpr size_t kShortestHuge = 19;
  std::string result;
  size_t copied = 0;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    const std::string_view rest = text.substr(at);
    if (c == '"' || c == '\'') {
      for (++at; at < text.size() && text[at] != c; ++at) at += text[at] == '\\';
      ++at;
    } else if (rest.starts_with("/*")) {
      at = std::min(text.find("*/", at + 2), text.size() - 2) + 2;
    } else if (rest.starts_with("//")) {
      at = std::min(text.find('\n', at), text.size());
    } else if (c == '-' || IsDigit(c)) {
      const size_t end = std::min(text.find_first_not_of("0123456789.eE+-", at + 1), text.size());
      const std::string_view number = text.substr(at, end - at);
      if (number.size() >= kShortestHuge && number.find_first_of(".eE") == std::string_view::npos &&
          !FitsJsonC(number)) {
        result.append(text.substr(copied, end - copied)).append("e0");
        copied = end;
      }
      at = end;
    } else {
      ++at;
    }
  }
  result.append(text.substr(copied));
  return result;
}

}  // namespace

KivData KivJsonCodec::Read(std::string_view text) {
  // The tokener counts the innermost value as a level too.
  const CPtr<json_tokener, json_tokener_free> tokener(json_tokener_new_ex(KivData::kMaxDepth + 1));
  if (!tokener) return {};
  // Without a terminator it would wait for more of a bare number or word.
  const JsonPtr json(json_tokener_parse_ex(tokener.get(), WithHugeIntegersAsDoubles(text).c_str(), -1));
  KivData value;
  return FromJson(json.get(), 0, value) ? std::move(value) : KivData();
}

std::string KivJsonCodec::Write(const KivData& value) {
  const JsonPtr json = ToJson(value);
  if (!json) return {};
  const char* const text = json_object_to_json_string(json.get());
  if (!text) throw std::bad_alloc();
  return text;
}

}  // namespace Kiv
