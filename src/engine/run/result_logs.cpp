#include "engine/run/result_logs.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "engine/run/result_words.h"
#include "platform/files/path_case.h"

namespace engine {

namespace {

// Appends the bytes with one write per chunk; the error text when something failed.
std::string WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::strerror(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace

std::string LogWriteFailedText(const std::filesystem::path& file, const std::string& reason) {
    return "Cannot write the result log " + file.string() + ": " + reason;
}

ResultLogs::ResultLogs(std::filesystem::path runFolder, Report report)
    : runFolder_(std::move(runFolder)), report_(std::move(report)) {}

ResultLogs::~ResultLogs() {
    CloseFiles();
}

void ResultLogs::CloseFiles() {
    std::lock_guard lock(mutex_);
    for (const auto& [name, fd] : open_)
        ::close(fd);
    open_.clear();
}

bool ResultLogs::AppendResult(const ResultRows& rows) {
    const auto row = rows.TopSiteRow();
    if (!row)
        return false;
    return AppendLine(kResultLogName, ResultLine(row->Site, row->Result));
}

bool ResultLogs::AppendDetailResult(const ResultRows& rows) {
    const auto row = rows.TopStepRow();
    if (!row)
        return false;
    return AppendLine(kDetailResultLogName, DetailResultLine(row->Site, row->Action, row->Result));
}

bool ResultLogs::AppendLine(std::string_view fileName, std::string_view line) {
    std::string bytes(line);
    bytes += "\r\n";
    std::string error;
    std::filesystem::path path;
    {
        std::lock_guard lock(mutex_);
        auto open = open_.find(fileName);
        if (open == open_.end()) {
            path = platform::FindPathIgnoringCase(runFolder_ / std::string(fileName));
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd >= 0)
                open = open_.emplace(std::string(fileName), fd).first;
            else
                error = std::strerror(errno);
        }
        if (open != open_.end()) {
            error = WriteAll(open->second, bytes);
            if (error.empty())
                return true;
            // The next line opens the file again.
            ::close(open->second);
            open_.erase(open);
            path = platform::FindPathIgnoringCase(runFolder_ / std::string(fileName));
        }
        // Once per file: the status line would otherwise say nothing else for the rest of
        // the run.
        if (!reported_.insert(std::string(fileName)).second)
            return false;
    }
    if (report_)
        report_(LogWriteFailedText(path, error));
    return false;
}

}  // namespace engine
