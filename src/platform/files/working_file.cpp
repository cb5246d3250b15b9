#include "platform/files/working_file.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include <unistd.h>

namespace platform {

namespace {

std::mutex writerMutex;
WriteFunction workingWriter;
bool writerSet = false;  // the function is copied only when one is set

}  // namespace

void SetWorkingFileWriter(WriteFunction write) {
    const std::lock_guard lock(writerMutex);
    workingWriter = std::move(write);
    writerSet = static_cast<bool>(workingWriter);
}

std::string WriteWorkingBytes(int fd, const void* data, std::size_t n) {
    WriteFunction write;
    {
        const std::lock_guard lock(writerMutex);
        if (writerSet)
            write = workingWriter;
    }
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w =
            write ? write(fd, bytes + done, n - done) : ::write(fd, bytes + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            return std::strerror(errno);
        if (w == 0)
            return "nothing was written";
        done += static_cast<std::size_t>(w);
    }
    return {};
}

}  // namespace platform
