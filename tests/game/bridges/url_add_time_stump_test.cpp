/*
 * Checks that a time is appended to an address as a t parameter of fourteen digits, with given
 * times where the whole result is known, and with the clock where only its shape is.
 */
#include "game/bridges/url_add_time_stump.h"

#include <gtest/gtest.h>

#include <regex>

namespace kaiwa::game {
namespace {

// std::tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
std::tm at(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(URLAddTimeStump, AppendsTheLocalTimeWithTheRightSeparator) {
  // Single digits on purpose: each must be padded to two, giving 0305070809 after the year.
  const std::tm t = at(2026, 3, 5, 7, 8, 9);
  EXPECT_EQ(URLAddTimeStump::urlAddTimeStump("https://a.example/x", t),
            "https://a.example/x?t=20260305070809");
  // The address already has a query, so the separator is & instead of ?.
  EXPECT_EQ(URLAddTimeStump::urlAddTimeStump("https://a.example/x?id=1", t),
            "https://a.example/x?id=1&t=20260305070809");
  EXPECT_EQ(URLAddTimeStump::urlAddTimeStump("", at(1999, 12, 31, 23, 59, 58)),
            "?t=19991231235958");
}

TEST(URLAddTimeStump, TheClockVersionWritesFourteenDigits) {
  EXPECT_TRUE(std::regex_match(URLAddTimeStump::urlAddTimeStump("https://a.example/"),
                               std::regex(R"(https://a\.example/\?t=\d{14})")));
}

}  // namespace
}  // namespace kaiwa::game
