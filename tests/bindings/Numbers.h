#pragma once

#include <string>

namespace Kiv::Testing {

/// A number on its way to a script: as a peer's JSON has it, as a script writes it, what the script then reads and
/// the kind of number that is (math.type).
struct NumberCase {
  const char* json;
  const char* script;
  const char* read;
  const char* type;
};

/// Whatever its way, each number arrives whole: an integer that fits 32 bits as an integer, any other as a float that
/// is exact up to 2^53.
inline constexpr NumberCase kNumberCases[] = {
    {"2147483647", "2147483647", "2147483647", "integer"},
    {"-2147483648", "-2147483648", "-2147483648", "integer"},
    {"3000000000", "3000000000", "3e9", "float"},
    {"-5000000000", "-5000000000", "-5e9", "float"},
    {"9007199254740992", "1 << 53", "2^53", "float"},
    {"9007199254740993", "(1 << 53) + 1", "2^53", "float"},
    {"1e-7", "1e-7", "1e-7", "float"},
    {"2.0000001", "2.0000001", "2.0000001", "float"},
    {"0.1", "0.1", "0.1", "float"},
    {"-0.0", "-0.0", "-0.0", "float"},
    {"1e308", "1e308", "1e308", "float"},
};

/// A script function Same(a, b): a and b are the same number, also in the sign of a zero.
inline const std::string kSameNumber = "function Same(a, b) return a == b and 1 / a == 1 / b end";

}  // namespace Kiv::Testing
