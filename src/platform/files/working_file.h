#pragma once

#include <cstddef>
#include <string>

#include "platform/files/atomic_file.h"

namespace platform {

// The writer of the run's working files (reply pages, result logs), for the whole process:
// tests put one in place that fails as a full disk does. An empty function gives ::write
// back.
void SetWorkingFileWriter(WriteFunction write);

// Writes all n bytes to fd through that writer, again after EINTR; the reason text of a
// failed write (the system's, "No space left on device" for a full disk), empty when every
// byte was written.
std::string WriteWorkingBytes(int fd, const void* data, std::size_t n);

}  // namespace platform
