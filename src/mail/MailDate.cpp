/*
 * Splits the time point once into a whole UTC day, which gives the calendar fields, and the
 * remainder, which gives the clock fields.
 */
#include "mail/MailDate.h"

#include <cstdio>

namespace pelwick {

std::string FormatMailDate(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Floor rounds down even before 1970, so the remainder is never negative: one second before
    // the epoch gives 31 Dec 1969, 23:59:59.
    const auto dayStart = floor<days>(now);
    const year_month_day date{dayStart};
    const hh_mm_ss time{floor<seconds>(now - dayStart)};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s, %02u %s %04d %02d:%02d:%02d +0000",
                  kDays[weekday{dayStart}.c_encoding()], static_cast<unsigned>(date.day()),
                  kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buffer;
}

}  // namespace pelwick
