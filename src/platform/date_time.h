#pragma once

#include <ctime>

namespace platform {

// The platform date-time value of the stored files: days since 30 December 1899, the time of
// day as the fraction.
using DateTime = double;

// Days since 30 December 1899 for a calendar date; the caller checks that the date is valid.
DateTime EncodeDate(int year, int month, int day);
bool IsValidDate(int year, int month, int day);
// A moment as local date and time.
DateTime LocalDateTime(std::time_t moment);

struct CivilDate {
    int year;
    int month;
    int day;
};
CivilDate DecodeDate(DateTime value);

struct CivilDateTime {
    CivilDate date;
    int hour;
    int minute;
    int second;
    int millisecond;
    bool IsMidnight() const { return hour == 0 && minute == 0 && second == 0 && millisecond == 0; }
};
// The one way from a stored value to a date and a time of day. The value holds the wall
// clock as it was written, with no time zone, so no zone rule may touch it: the day number
// is the calendar day and the fraction the time of day (a value before 1899 keeps its day
// and counts its fraction forward, -1.25 is 29 December 1899 06:00). The time is rounded to
// the millisecond, so a hair short of midnight is the next day's midnight.
CivilDateTime DecodeDateTime(DateTime value);

// The clock the program reads; tests give a fixed one.
class IClock {
  public:
    virtual ~IClock() = default;
    virtual DateTime Now() const = 0;
};

class SystemClock : public IClock {
  public:
    DateTime Now() const override;
};

}  // namespace platform
