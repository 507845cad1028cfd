#include <gtest/gtest.h>

#include <chrono>

#include "mail/MailDate.h"

namespace pelwick {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(SmtpMailDateTest, DatesAreWrittenInUtcWithDayAndMonthNames) {
    EXPECT_EQ(FormatMailDate(system_clock::time_point{}), "Thu, 01 Jan 1970 00:00:00 +0000");
    EXPECT_EQ(FormatMailDate(sys_days{2026y / 3 / 3} + 14h + 5min + 9s),
              "Tue, 03 Mar 2026 14:05:09 +0000");
    // Parts of a second are dropped, never rounded up into the next day.
    EXPECT_EQ(FormatMailDate(sys_days{2024y / 2 / 29} + 23h + 59min + 59s + 999ms),
              "Thu, 29 Feb 2024 23:59:59 +0000");
    EXPECT_EQ(FormatMailDate(sys_days{1999y / 12 / 31} + 12h), "Fri, 31 Dec 1999 12:00:00 +0000");
}

}  // namespace
}  // namespace pelwick
