/*
 * Runs a date parser over pairs of format and text and compares the filled-in fields, together
 * with the unread rest, as one string.
 */
#include "foundation/Strptime.h"

#include "foundation/Strings.h"
#include "support/Test.h"

namespace Kiv {
namespace {

TEST(Strptime, ReadsTheFieldsThatTheFormatNames) {
  const struct {
    const char* format;
    const char* text;
    // tm_year counts from 1900 and tm_mon from 0, so 2015-03 shows as 115-2. In "231" a month of
    // 23 is impossible, so %m takes the 2 and leaves 31 to %d. Two-digit years from 69 belong to
    // the 1900s and 68 to the 2000s, hence 69 and 168.
    const char* expected;  // The fields of a record that was all zeros, then what is left of the text.
  } cases[] = {
      {"%Y-%m-%d %T", "2015-03-07  08:05:09 UTC", "115-2-7 8:5:9 w0 y0| UTC"},
      {"%H%M%%%Ej", "1230%366", "0-0-0 12:30:0 w0 y365|"},
      {"%m%d", "231", "0-1-31 0:0:0 w0 y0|"},
      {"%a %b %d", "tue DECEMBER 01", "0-11-1 0:0:0 w2 y0|"},
      {"%I:%M %p", "12:30 am", "0-0-0 0:30:0 w0 y0|"},
      {"%r%n%U", "11:00:61 PM 53", "0-0-0 23:0:61 w0 y0|"},
      {"%c", "12/31/68 23:59:00", "168-11-31 23:59:0 w0 y0|"},
      {"%y", "69", "69-0-0 0:0:0 w0 y0|"},
      {"%C%y", "1901", "1-0-0 0:0:0 w0 y0|"},
      {"%y %C", "99 20", "199-0-0 0:0:0 w0 y0|"},
      {"%C%y%y", "000507", "-1793-0-0 0:0:0 w0 y0|"},  // Years before 1900 divide toward zero.
      {"%d", "32", "no match"},
      {"%d", "", "no match"},
      {"%H %p", "13 PM", "no match"},
      {"%Q", "1", "no match"},
      {"%", "%", "no match"},
  };
  for (const auto& [format, text, expected] : cases) {
    // Zeroed for each row, because fields that the format does not name keep their old content.
    std::tm time{};
    const std::optional<std::string_view> rest = Strptime(text, format, time);
    // The rest is the tail of a NUL-terminated literal, which is why its data can be printed with
    // %s.
    EXPECT_EQ(rest ? Format("%d-%d-%d %d:%d:%d w%d y%d|%s", time.tm_year, time.tm_mon, time.tm_mday, time.tm_hour,
                            time.tm_min, time.tm_sec, time.tm_wday, time.tm_yday, rest->data())
                   : "no match",
              expected)
        << format << " on " << text;
  }
}

}  // namespace
}  // namespace Kiv
