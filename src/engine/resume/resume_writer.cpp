#include "engine/resume/resume_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/stat.h>

#include "platform/files/atomic_file.h"
#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "platform/numbers.h"

namespace engine {

namespace {

// Opens the work state in "resume2.dat"; a later layout would take another word.
constexpr const char* kWorkStateMark = "1";

void AddSiteRows(platform::Lines& lines, const std::vector<SiteRow>& rows) {
    for (const SiteRow& row : rows) {
        lines.push_back(row.Time);
        lines.push_back(row.Site);
        lines.push_back(row.Result);
    }
}

void AddStepRows(platform::Lines& lines, const std::vector<StepRow>& rows) {
    for (const StepRow& row : rows) {
        lines.push_back(row.Time);
        lines.push_back(row.Site);
        lines.push_back(row.Action);
        lines.push_back(row.Result);
    }
}

void AddTotals(platform::Lines& lines, const SubmissionTotals& totals) {
    for (std::int64_t value :
         {totals.SitesProcessed, totals.SuccessfulCount, totals.ElapsedSeconds, totals.EmailsSent,
          totals.HTTPRequests, totals.HTTPBytesSent, totals.HTTPBytesReceived})
        lines.push_back(std::to_string(value));
}

// A line break (CR LF, CR or LF) becomes one space: the files' lines end at CR LF, and an LF
// at the start of a line would end one too when read back.
std::string AsOneLine(std::string text) {
    if (text.find_first_of("\r\n") == std::string::npos)
        return text;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        line += ' ';
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return line;
}

platform::Lines ResumeLines(const ResumeStateInput& input) {
    platform::Lines lines;
    if (const auto page = PageOfJobKind(input.JobKind)) {
        const RunPageState& state = *page == RunPage::Step1 ? input.Step1 : input.Step3;
        lines.push_back(std::to_string(input.JobKind));
        lines.push_back(std::to_string(state.Counters.Left));
        lines.push_back(std::to_string(state.Counters.Processed));
        lines.push_back(std::to_string(state.Counters.Successful));
        lines.push_back(std::to_string(state.Progress));
    } else if (input.JobKind == 2) {
        lines.push_back("2");
    }
    AddTotals(lines, input.Totals);
    return lines;
}

platform::Lines Resume2Lines(const ResumeStateInput& input) {
    platform::Lines lines;
    lines.push_back(std::to_string(input.Step1.SiteRows.size()));
    // "details.dat" holds the step 1 step rows only while step 1 runs.
    if (input.JobKind == 1) {
        lines.push_back("0");
    } else {
        lines.push_back(std::to_string(input.Step1.StepRows.size()));
        AddStepRows(lines, input.Step1.StepRows);
    }
    lines.push_back(std::to_string(input.LastPages.size()));
    for (const SiteLastPage& page : input.LastPages) {
        lines.push_back(page.Site);
        lines.push_back(page.PageName);
    }
    return lines;
}

void AddCounted(platform::Lines& lines, const platform::Lines& part) {
    lines.push_back(std::to_string(part.size()));
    lines.insert(lines.end(), part.begin(), part.end());
}

void BuildFiles(const ResumeStateInput& input, std::vector<ResumeFile>& files) {
    ResumeFile sites{"sites.dat", {}};
    if (input.WorkPosition < input.WorkSites.size())
        sites.Lines.assign(
            input.WorkSites.begin() + static_cast<std::ptrdiff_t>(input.WorkPosition),
            input.WorkSites.end());

    ResumeFile pending{"pending.dat", {}};
    if (input.JobKind < 3)
        pending.Lines = input.PendingSites;

    ResumeFile resume{"resume.dat", ResumeLines(input)};
    ResumeFile httpErrors{"httperrs.dat", input.HttpErrors};

    ResumeFile& extra = files.emplace_back(ResumeFile{"resume2.dat", Resume2Lines(input)});
    extra.Lines.push_back(kWorkStateMark);
    AddCounted(extra.Lines, sites.Lines);
    AddCounted(extra.Lines, pending.Lines);
    AddCounted(extra.Lines, resume.Lines);
    AddCounted(extra.Lines, httpErrors.Lines);
    AddCounted(extra.Lines, {std::to_string(input.ErrorCount)});
    AddCounted(extra.Lines, input.RetrySites);
    if (!input.RunId.empty())
        AddCounted(extra.Lines, {input.RunId});

    files.push_back(std::move(sites));
    files.push_back(std::move(pending));
    files.push_back(std::move(resume));

    ResumeFile& log = files.emplace_back(ResumeFile{"log.dat", {}});
    AddSiteRows(log.Lines, input.Step1.SiteRows);
    AddSiteRows(log.Lines, input.Step3.SiteRows);

    ResumeFile& details = files.emplace_back(ResumeFile{"details.dat", {}});
    AddStepRows(details.Lines, input.JobKind == 1 ? input.Step1.StepRows : input.Step3.StepRows);

    files.push_back(std::move(httpErrors));
}

}  // namespace

std::optional<ResumeExtra> ParseResumeExtra(const platform::Lines& lines) {
    std::size_t at = 0;
    // A count line, followed by that many groups of `width` lines (width 0: a plain number).
    const auto count = [&](std::size_t width) -> std::optional<std::size_t> {
        if (at >= lines.size())
            return std::nullopt;
        const auto value = platform::ParseWholeNumber(lines[at]);
        if (!value || *value < 0)
            return std::nullopt;
        if (width > 0 && static_cast<std::uint64_t>(*value) > (lines.size() - at - 1) / width)
            return std::nullopt;
        ++at;
        return static_cast<std::size_t>(*value);
    };
    ResumeExtra extra;
    const auto siteRows = count(0);
    if (!siteRows)
        return std::nullopt;
    extra.Step1SiteRows = *siteRows;
    const auto stepRows = count(4);
    if (!stepRows)
        return std::nullopt;
    for (std::size_t i = 0; i < *stepRows; ++i, at += 4)
        extra.Step1StepRows.push_back({lines[at], lines[at + 1], lines[at + 2], lines[at + 3]});
    const auto pages = count(2);
    if (!pages)
        return std::nullopt;
    for (std::size_t i = 0; i < *pages; ++i, at += 2)
        extra.LastPages.push_back({lines[at], lines[at + 1]});
    if (at < lines.size() && lines[at] == kWorkStateMark) {
        ++at;
        ResumeWorkState work;
        bool whole = true;
        for (platform::Lines* part : {&work.Sites, &work.Pending, &work.Resume, &work.HttpErrors}) {
            const auto n = count(1);
            if (!n) {
                whole = false;
                break;
            }
            part->assign(lines.begin() + static_cast<std::ptrdiff_t>(at),
                         lines.begin() + static_cast<std::ptrdiff_t>(at + *n));
            at += *n;
        }
        // The failed sites' count and the re-queued sites came later.
        platform::Lines errorCount;
        platform::Lines runId;
        for (platform::Lines* part : {&errorCount, &work.RetrySites, &runId}) {
            const auto n = whole && at < lines.size() ? count(1) : std::nullopt;
            if (!n)
                break;
            part->assign(lines.begin() + static_cast<std::ptrdiff_t>(at),
                         lines.begin() + static_cast<std::ptrdiff_t>(at + *n));
            at += *n;
        }
        if (!errorCount.empty()) {
            const auto value = platform::ParseWholeNumber(errorCount.front());
            work.ErrorCount =
                value && *value > 0 && *value <= INT32_MAX ? static_cast<int>(*value) : 0;
        }
        if (runId.size() == 1)
            work.RunId = runId.front();
        if (whole)
            extra.Work = std::move(work);
    }
    return extra;
}

void FillResumePages(const RunPageModel& model, ResumeStateInput& input) {
    input.Step1 = model.Page(RunPage::Step1);
    input.Step3 = model.Page(RunPage::Step3);
}

namespace {

template <class T>
std::vector<T> OldestFirst(const RowStack<T>& rows) {
    std::vector<T> list = rows.ToVector();
    std::reverse(list.begin(), list.end());
    return list;
}

}  // namespace

ResumeStateInput Unshare(SharedResumeState shared) {
    ResumeStateInput input = std::move(shared.Input);
    input.Step1 = shared.Step1.Unshare();
    input.Step3 = shared.Step3.Unshare();
    if (shared.WorkSites)
        input.WorkSites = *shared.WorkSites;
    input.PendingSites = OldestFirst(shared.PendingSites);
    input.HttpErrors = OldestFirst(shared.HttpErrors);
    input.LastPages = OldestFirst(shared.LastPages);
    return input;
}

std::filesystem::path ResumeFolderOf(const std::filesystem::path& productFolder) {
    return platform::FindPathIgnoringCase(productFolder / kResumeFolderName);
}

std::vector<ResumeFile> BuildResumeFiles(const ResumeStateInput& input) {
    std::vector<ResumeFile> files;
    BuildFiles(input, files);
    // A row's text may hold a line break (a server's reply in an error, say); written as it
    // stands it would shift every row after it when the files are read back.
    for (ResumeFile& file : files)
        for (std::string& line : file.Lines)
            line = AsOneLine(std::move(line));
    return files;
}

platform::Lines ResumeFilesAsLines(const std::vector<ResumeFile>& files) {
    platform::Lines lines;
    for (const ResumeFile& file : files) {
        lines.push_back(file.Name);
        AddCounted(lines, file.Lines);
    }
    return lines;
}

std::optional<std::vector<ResumeFile>> ResumeFilesFromLines(const platform::Lines& lines) {
    std::vector<ResumeFile> files;
    for (std::size_t at = 0; at < lines.size();) {
        if (at + 1 >= lines.size())
            return std::nullopt;
        const auto n = platform::ParseWholeNumber(lines[at + 1]);
        if (!n || *n < 0 || static_cast<std::uint64_t>(*n) > lines.size() - at - 2)
            return std::nullopt;
        ResumeFile& file = files.emplace_back(ResumeFile{lines[at], {}});
        file.Lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(at + 2),
                          lines.begin() + static_cast<std::ptrdiff_t>(at + 2 + *n));
        at += 2 + static_cast<std::size_t>(*n);
    }
    return files;
}

std::filesystem::path MakeResumeFolder(const std::filesystem::path& productFolder) {
    const std::filesystem::path folder = ResumeFolderOf(productFolder);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw platform::IoError(folder, std::strerror(errno));
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        throw platform::IoError(folder, "not a folder");
    return folder;
}

void SaveResumeState(const ResumeStateInput& input) {
    const std::filesystem::path folder = MakeResumeFolder(input.ProductFolder);
    // The run saves as every site begins, and every flush to disk costs: a file that already
    // holds its new text is left alone, and the rest share one flush of the folder.
    std::vector<platform::AtomicWrite> writes;
    for (const ResumeFile& file : BuildResumeFiles(input)) {
        const std::filesystem::path path = platform::FindPathIgnoringCase(folder / file.Name);
        std::string bytes = platform::JoinLines(file.Lines);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec) && platform::LoadFileToString(path) == bytes)
            continue;
        writes.push_back({path, std::move(bytes)});
    }
    platform::WriteFilesAtomic(writes);
    if (!input.KeepJournal)
        DropJournal(folder);
}

void DropJournal(const std::filesystem::path& resumeFolder) {
    std::error_code ec;
    std::filesystem::remove(platform::FindPathIgnoringCase(resumeFolder / kJournalName), ec);
}

ResumeSaver::ResumeSaver() : thread_([this] { Loop(); }) {}

ResumeSaver::~ResumeSaver() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

std::optional<std::string> ResumeSaver::Save(ResumeStateInput input) {
    std::lock_guard lock(mutex_);
    next_ = std::move(input);
    wake_.notify_one();
    return TakeError();
}

std::optional<std::string> ResumeSaver::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !next_ && !writing_; });
    return TakeError();
}

std::optional<std::string> ResumeSaver::TakeError() {
    std::optional<std::string> error;
    error.swap(error_);
    return error;
}

void ResumeSaver::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return next_ || stop_; });
        if (!next_)
            return;  // stopped with nothing left to write
        ResumeStateInput input = std::move(*next_);
        next_.reset();
        writing_ = true;
        lock.unlock();
        std::optional<std::string> error;
        try {
            SaveResumeState(input);
        } catch (const std::exception& e) {
            error = e.what();
        }
        lock.lock();
        writing_ = false;
        if (error)
            error_ = std::move(error);
        idle_.notify_all();
    }
}

}  // namespace engine
