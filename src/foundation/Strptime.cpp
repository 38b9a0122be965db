/*
 * Matches text against a format from left to right, storing what it reads in a std::tm. DateReader
 * looks each conversion up in two tables, first the composites, which it expands with a nested
 * reader, then the plain numbers, and handles the rest in a switch. Nested readers share the text
 * and the time by reference, so each continues where the other stopped. Fields are written as they
 * are read and not checked against each other, and those stored before a mismatch stay changed.
 */
#include "foundation/Strptime.h"

#include <span>

#include "foundation/Strings.h"

namespace Kiv {
namespace {

// The first three letters of each are its abbreviation.
constexpr std::string_view kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::string_view kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};

// A conversion that stands for a format of its own.
struct Composite {
  std::string_view letters;
  std::string_view format;
};
// "%c" expands twice, to "%x %X" and then to the formats of those rows. The single space for "%n"
// and "%t" matches any amount of white space, also none.
constexpr Composite kComposites[] = {{"c", "%x %X"},       {"Dx", "%m/%d/%y"}, {"R", "%H:%M"},
                                     {"r", "%I:%M:%S %p"}, {"TX", "%H:%M:%S"}, {"nt", " "}};

// A conversion that reads a number and stores it, plus an offset, in at most one field.
struct NumberField {
  std::string_view letters;
  int lower;
  int upper;
  // Null for a number that is only checked and skipped, as for "%U" and "%W".
  int std::tm::*field;
  // std::tm counts months from 0 and years from 1900, so "%m" reading 3 stores 2.
  int offset;
};
constexpr NumberField kNumberFields[] = {
    {"de", 1, 31, &std::tm::tm_mday, 0}, {"Hk", 0, 23, &std::tm::tm_hour, 0},      {"j", 1, 366, &std::tm::tm_yday, -1},
    {"M", 0, 59, &std::tm::tm_min, 0},   {"m", 1, 12, &std::tm::tm_mon, -1},       {"S", 0, 61, &std::tm::tm_sec, 0},
    {"w", 0, 6, &std::tm::tm_wday, 0},   {"Y", 0, 9999, &std::tm::tm_year, -1900}, {"UW", 0, 53, nullptr, 0}};

template <class Row>
const Row* FindRow(std::span<const Row> table, char letter) {
  for (const Row& row : table) {
    if (row.letters.find(letter) != std::string_view::npos) return &row;
  }
  return nullptr;
}

// Walks one format, taking what it reads off the front of the text.
class DateReader {
 public:
  DateReader(std::string_view& text, std::tm& time) : text_(text), time_(time) {}

  bool Read(std::string_view format) {
    for (size_t i = 0; i < format.size(); ++i) {
      if (IsSpace(format[i])) {
        text_ = TrimLeft(text_);
      } else if (format[i] != '%') {
        if (!ReadCharacter(format[i])) return false;
      } else {
        // The modifiers E and O are skipped, so "%Ey" reads as "%y". A format that ends before a
        // conversion letter is a mismatch.
        i = format.find_first_not_of("EO", i + 1);
        if (i == std::string_view::npos || !ReadConversion(format[i])) return false;
      }
    }
    return true;
  }

 private:
  bool ReadConversion(char letter) {
    if (const auto* composite = FindRow<Composite>(kComposites, letter)) {
      return DateReader(text_, time_).Read(composite->format);
    }
    if (const auto* number = FindRow<NumberField>(kNumberFields, letter)) {
      const std::optional<int> value = ReadNumber(number->lower, number->upper);
      if (value && number->field) time_.*number->field = *value + number->offset;
      return value.has_value();
    }
    switch (letter) {
      case '%':
        return ReadCharacter('%');
      case 'a':
      case 'A':
        return ReadName(kDayNames, time_.tm_wday);
      case 'b':
      case 'B':
      case 'h':
        return ReadName(kMonthNames, time_.tm_mon);
      case 'I':
      case 'l':
        return ReadHourOfDayHalf();
      case 'p':
        return ReadDayHalf();
      case 'C':
        return ReadCentury();
      case 'y':
        return ReadYearOfCentury();
      default:
        return false;
    }
  }

  bool ReadCharacter(char expected) {
    if (!text_.starts_with(expected)) return false;
    text_.remove_prefix(1);
    return true;
  }

  bool ReadWord(std::string_view word) {
    if (!StartsWithIgnoringCase(text_, word)) return false;
    text_.remove_prefix(word.size());
    return true;
  }

  bool ReadName(std::span<const std::string_view> names, int& field) {
    for (size_t i = 0; i < names.size(); ++i) {
      // The full name goes first: after "Mon" alone, the "day" of "Monday" would be left in the
      // text. A failed ReadWord takes nothing, so the second attempt starts at the same place.
      if (ReadWord(names[i]) || ReadWord(names[i].substr(0, 3))) {
        field = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }

  // Stops where another digit could not fit, so that numbers need nothing between them.
  std::optional<int> ReadNumber(int lower, int upper) {
    const auto at_digit = [this] { return !text_.empty() && IsDigit(text_.front()); };
    if (!at_digit()) return std::nullopt;
    int value = 0;
    // `room` allows as many digits as `upper` has, and the product stops earlier when a further
    // digit must exceed it. With "%H%M", "0930" splits into 9 and 30. With an upper limit of 31,
    // "45" reads as 4 and leaves "5", while "39" is read whole and then refused.
    for (int room = upper; room > 0 && value * 10 <= upper && at_digit(); room /= 10) {
      value = value * 10 + (text_.front() - '0');
      text_.remove_prefix(1);
    }
    return value >= lower && value <= upper ? std::optional(value) : std::nullopt;
  }

  bool ReadHourOfDayHalf() {
    const std::optional<int> hour = ReadNumber(1, 12);
    // 12 becomes 0, so that "12 AM" is hour 0 and "12 PM" is 0 + 12.
    if (hour) time_.tm_hour = *hour % 12;
    return hour.has_value();
  }

  bool ReadDayHalf() {
    // This works on the hour already in `time_`, so the hour has to be read before AM or PM. An
    // hour of 12 or more is a mismatch.
    if (time_.tm_hour > 11) return false;
    if (!ReadWord("PM")) return ReadWord("AM");
    time_.tm_hour += 12;
    return true;
  }

  bool ReadCentury() {
    const std::optional<int> century = ReadNumber(0, 99);
    if (!century) return false;
    // Both halves work on tm_year as the other one left it, with C's division, also for years before 1900.
    time_.tm_year = (has_half_year_ ? time_.tm_year % 100 : 0) + *century * 100 - 1900;
    has_half_year_ = true;
    return true;
  }

  bool ReadYearOfCentury() {
    const std::optional<int> year = ReadNumber(0, 99);
    if (!year) return false;
    // With the century known, only the last two digits change: "1850" read with "%C%y" goes from
    // -100 to -50. Otherwise 68 means 2068 and 69 means 1969.
    time_.tm_year = has_half_year_ ? time_.tm_year / 100 * 100 + *year : *year < 69 ? *year + 100 : *year;
    has_half_year_ = true;
    return true;
  }

  std::string_view& text_;
  std::tm& time_;
  bool has_half_year_ = false;  // The century or the year within it has been read.
};

}  // namespace

// `text` is this function's own view, which the reader shortens, so after a match it holds the
// rest.
std::optional<std::string_view> Strptime(std::string_view text, std::string_view format, std::tm& time) {
  return DateReader(text, time).Read(format) ? std::optional(text) : std::nullopt;
}

}  // namespace Kiv
