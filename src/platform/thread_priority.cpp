#include "platform/thread_priority.h"

#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// On Linux the nice value belongs to each thread, named by its thread id.
id_t ThisThreadId() {
    return static_cast<id_t>(::syscall(SYS_gettid));
}

// Below normal, not idle: the work still goes on at a fair pace beside other programs.
constexpr int kBelowNormal = 5;

}  // namespace

int ThisThreadNice() {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, ThisThreadId());
    return errno == 0 ? nice : 0;
}

void LowerThisThreadPriority() {
    const int now = ThisThreadNice();
    const int wanted = now + kBelowNormal > 19 ? 19 : now + kBelowNormal;
    (void)::setpriority(PRIO_PROCESS, ThisThreadId(), wanted);
}

}  // namespace platform
