#pragma once

#include "platform/date_time.h"

namespace support {

// A clock that always tells the time it was given.
class FixedClock : public platform::IClock {
  public:
    explicit FixedClock(platform::DateTime now) : now_(now) {}
    platform::DateTime Now() const override { return now_; }

  private:
    platform::DateTime now_;
};

}  // namespace support
