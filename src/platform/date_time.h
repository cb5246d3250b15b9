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
