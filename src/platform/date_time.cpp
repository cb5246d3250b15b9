#include "platform/date_time.h"

#include <cmath>

namespace platform {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long DaysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

constexpr long kDaysTo1970 = 25569;  // 1899-12-30 to 1970-01-01

}  // namespace

bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int max = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= max;
}

DateTime EncodeDate(int year, int month, int day) {
    return static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        kDaysTo1970);
}

CivilDate DecodeDate(DateTime value) {
    return DecodeDateTime(value).date;
}

namespace {

CivilDate CivilFromDayNumber(long dayNumber) {
    long z = dayNumber - kDaysTo1970 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

}  // namespace

CivilDateTime DecodeDateTime(DateTime value) {
    constexpr long long kDayMs = 86400000;
    double day = std::trunc(value);
    long long ms = std::llround(std::fabs(value - day) * static_cast<double>(kDayMs));
    if (ms >= kDayMs) {
        // Within half a millisecond of the next midnight: that midnight, never "24:00". The
        // time of day counts forward before 1899 too, so the next day is always one on.
        ms = 0;
        day += 1;
    }
    CivilDateTime out{};
    out.date = CivilFromDayNumber(static_cast<long>(day));
    out.hour = static_cast<int>(ms / 3600000);
    out.minute = static_cast<int>(ms / 60000 % 60);
    out.second = static_cast<int>(ms / 1000 % 60);
    out.millisecond = static_cast<int>(ms % 1000);
    return out;
}

DateTime LocalDateTime(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    const double days = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    return days + seconds / 86400.0;
}

DateTime SystemClock::Now() const {
    return LocalDateTime(std::time(nullptr));
}

}  // namespace platform
