#include "engine/resume/run_journal.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "engine/steps/run_variables.h"
#include "platform/files/atomic_file.h"
#include "platform/files/path_case.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecordEnd = ".";

fs::path JournalPath(const fs::path& resumeFolder) {
    return platform::FindPathIgnoringCase(resumeFolder / kJournalName);
}

// A line break inside a line would end it when read back.
void AddLine(std::string& text, const std::string& line) {
    for (char c : line)
        text += c == '\r' || c == '\n' ? ' ' : c;
    text += "\r\n";
}

}  // namespace

std::string JournalRecordText(const JournalRecord& record) {
    std::string text;
    AddLine(text, record.Kind + " " + std::to_string(record.Lines.size()));
    for (const std::string& line : record.Lines)
        AddLine(text, line);
    AddLine(text, kRecordEnd);
    return text;
}

RunJournal::~RunJournal() {
    Close();
}

void RunJournal::Begin(const fs::path& resumeFolder, const platform::Lines& base) {
    Close();
    path_ = JournalPath(resumeFolder);
    const std::string text = JournalRecordText({kJournalBase, base});
    try {
        platform::WriteFileAtomic(path_, text);
    } catch (const platform::IoError& e) {
        throw ResumeSaveError(kCannotSaveResume + std::string(e.what()));
    }
    flushes_ = 1;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0)
        throw ResumeSaveError(kCannotSaveResume + path_.string() + ": " + std::strerror(errno));
    size_ = static_cast<long long>(text.size());
}

void RunJournal::Append(const JournalRecord& record, bool durable) {
    if (fd_ < 0)
        return;
    const std::string text = JournalRecordText(record);
    std::string reason = platform::WriteSaveBytes(fd_, text.data(), text.size());
    if (reason.empty() && durable) {
        if (::fdatasync(fd_) != 0)
            reason = std::string("cannot flush the file: ") + std::strerror(errno);
        else
            ++flushes_;
    }
    if (!reason.empty()) {
        // Half a record would hide every record after it.
        if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
            // The reader stops at the cut-off record: what came before it still counts.
        }
        throw ResumeSaveError(kCannotSaveResume + path_.string() + ": " + reason);
    }
    size_ += static_cast<long long>(text.size());
}

void RunJournal::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::optional<std::vector<JournalRecord>> ReadJournal(const fs::path& resumeFolder) {
    const fs::path path = JournalPath(resumeFolder);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    const platform::Lines lines = platform::LoadFileToList(path);
    std::vector<JournalRecord> records;
    for (std::size_t at = 0; at < lines.size();) {
        const std::string& header = lines[at];
        const std::size_t blank = header.rfind(' ');
        if (blank == std::string::npos)
            break;
        const auto count = ParseWholeNumber(header.substr(blank + 1));
        if (!count || *count < 0 ||
            static_cast<std::uint64_t>(*count) + 1 > lines.size() - at - 1)
            break;
        const std::size_t n = static_cast<std::size_t>(*count);
        if (lines[at + 1 + n] != kRecordEnd)
            break;
        JournalRecord record{header.substr(0, blank), {}};
        record.Lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(at + 1),
                            lines.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
        if (records.empty() && record.Kind != kJournalBase)
            break;
        records.push_back(std::move(record));
        at += n + 2;
    }
    if (records.empty())
        return std::nullopt;
    return records;
}

void AddJournalCounts(platform::Lines& lines, const JournalCounts& c) {
    const SubmissionTotals& t = c.Totals;
    for (long long value : {static_cast<long long>(c.Counters.Left),
                            static_cast<long long>(c.Counters.Processed),
                            static_cast<long long>(c.Counters.Successful),
                            static_cast<long long>(c.Progress), static_cast<long long>(t.SitesProcessed),
                            static_cast<long long>(t.SuccessfulCount),
                            static_cast<long long>(t.ElapsedSeconds),
                            static_cast<long long>(t.EmailsSent),
                            static_cast<long long>(t.HTTPRequests),
                            static_cast<long long>(t.HTTPBytesSent),
                            static_cast<long long>(t.HTTPBytesReceived),
                            static_cast<long long>(c.ErrorCount)})
        lines.push_back(std::to_string(value));
    for (const auto* list : {&c.RetrySites, &c.PendingSites, &c.HttpErrors}) {
        lines.push_back(std::to_string(list->size()));
        lines.insert(lines.end(), list->begin(), list->end());
    }
    lines.push_back(std::to_string(c.LastPages.size()));
    for (const SiteLastPage& page : c.LastPages) {
        lines.push_back(page.Site);
        lines.push_back(page.PageName);
    }
}

std::optional<JournalCounts> ReadJournalCounts(const platform::Lines& lines, std::size_t& at) {
    const auto number = [&]() -> std::optional<std::int64_t> {
        if (at >= lines.size())
            return std::nullopt;
        return ParseWholeNumber(lines[at++]);
    };
    // A count of groups of `width` lines that the lines still hold.
    const auto count = [&](std::size_t width) -> std::optional<std::size_t> {
        const auto n = number();
        if (!n || *n < 0 || static_cast<std::uint64_t>(*n) > (lines.size() - at) / width)
            return std::nullopt;
        return static_cast<std::size_t>(*n);
    };
    JournalCounts c;
    std::int64_t values[12];
    for (std::int64_t& value : values) {
        const auto n = number();
        if (!n)
            return std::nullopt;
        value = *n;
    }
    const auto asInt = [](std::int64_t v) {
        return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int>(v);
    };
    c.Counters = {asInt(values[0]), asInt(values[1]), asInt(values[2])};
    c.Progress = asInt(values[3]);
    c.Totals = {values[4], values[5], values[6], values[7], values[8], values[9], values[10]};
    c.ErrorCount = asInt(values[11]);
    for (auto* list : {&c.RetrySites, &c.PendingSites, &c.HttpErrors}) {
        const auto n = count(1);
        if (!n)
            return std::nullopt;
        list->assign(lines.begin() + static_cast<std::ptrdiff_t>(at),
                     lines.begin() + static_cast<std::ptrdiff_t>(at + *n));
        at += *n;
    }
    const auto pages = count(2);
    if (!pages)
        return std::nullopt;
    for (std::size_t i = 0; i < *pages; ++i, at += 2)
        c.LastPages.push_back({lines[at], lines[at + 1]});
    return c;
}

}  // namespace engine
