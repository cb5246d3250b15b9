#include "engine/resume/resume_reader.h"

#include <cstdint>
#include <iterator>
#include <system_error>

#include "engine/run/result_words.h"
#include "engine/steps/run_variables.h"
#include "platform/files/path_case.h"
#include "platform/files/tag_line_file.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

fs::path FileIn(const fs::path& folder, const char* name) {
    return platform::FindPathIgnoringCase(folder / name);
}

bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::int64_t NumberOr0(const platform::Lines& lines, std::size_t index) {
    if (index >= lines.size())
        return 0;
    return ParseWholeNumber(lines[index]).value_or(0);
}

int IntOr0(const platform::Lines& lines, std::size_t index) {
    const std::int64_t value = NumberOr0(lines, index);
    if (value < INT32_MIN || value > INT32_MAX)
        return 0;
    return static_cast<int>(value);
}

std::optional<int> SavedKind(const platform::Lines& resume) {
    if (resume.empty())
        return std::nullopt;
    const auto kind = ParseWholeNumber(resume.front());
    if (!kind || *kind < 1 || *kind > 3)
        return std::nullopt;
    return static_cast<int>(*kind);
}

std::vector<SiteRow> SiteRowsOf(const platform::Lines& lines, std::size_t from, std::size_t to) {
    std::vector<SiteRow> rows;
    for (std::size_t i = from; i + 3 <= to; i += 3)
        rows.push_back({lines[i], lines[i + 1], lines[i + 2]});
    return rows;
}

std::vector<StepRow> StepRowsOf(const platform::Lines& lines) {
    std::vector<StepRow> rows;
    for (std::size_t i = 0; i + 4 <= lines.size(); i += 4)
        rows.push_back({lines[i], lines[i + 1], lines[i + 2], lines[i + 3]});
    return rows;
}

// "resume2.dat" read back, and the work state it keeps when that names a step.
struct SavedExtra {
    std::optional<ResumeExtra> extra;
    std::optional<ResumeWorkState> work;
};

SavedExtra ReadExtra(const fs::path& folder) {
    SavedExtra saved;
    if (const fs::path path = FileIn(folder, "resume2.dat"); IsFile(path))
        saved.extra = ParseResumeExtra(platform::LoadFileToList(path));
    if (saved.extra && saved.extra->Work && SavedKind(saved.extra->Work->Resume))
        saved.work = std::move(saved.extra->Work);
    return saved;
}

}  // namespace

bool ResumeOffered(const fs::path& folder) {
    const fs::path resume = FileIn(folder, "resume.dat");
    if (!IsFile(FileIn(folder, "sites.dat")) || !IsFile(resume))
        return false;
    return ReadExtra(folder).work || SavedKind(platform::LoadFileToList(resume)).has_value();
}

std::optional<ResumeInfo> ReadResumeInfo(const fs::path& folder) {
    if (!ResumeOffered(folder))
        return std::nullopt;
    SavedExtra saved = ReadExtra(folder);
    std::optional<ResumeExtra>& extra = saved.extra;
    // A save cut off between its files: the work list, counters and waiting sites of the
    // save "resume2.dat" comes from, which belong together.
    std::optional<ResumeWorkState>& work = saved.work;
    const platform::Lines resume =
        work ? work->Resume : platform::LoadFileToList(FileIn(folder, "resume.dat"));
    const std::optional<int> kind = SavedKind(resume);
    if (!kind)
        return std::nullopt;

    ResumeInfo info;
    info.JobKind = *kind;
    info.PendingSites =
        work ? work->Pending : platform::LoadFileToList(FileIn(folder, "pending.dat"));
    info.Sites = work ? work->Sites : platform::LoadFileToList(FileIn(folder, "sites.dat"));
    std::size_t totalsAt = 1;
    if (info.JobKind != 2) {
        info.Counters = {IntOr0(resume, 1), IntOr0(resume, 2), IntOr0(resume, 3)};
        info.Progress = IntOr0(resume, 4);
        if (info.Progress < 0 || info.Progress > 100)
            info.Progress = 0;
        totalsAt = 5;
    }
    SubmissionTotals& t = info.Totals;
    std::int64_t* totals[] = {&t.SitesProcessed,   &t.SuccessfulCount, &t.ElapsedSeconds,
                              &t.EmailsSent,       &t.HTTPRequests,    &t.HTTPBytesSent,
                              &t.HTTPBytesReceived};
    for (std::size_t i = 0; i < std::size(totals); ++i)
        *totals[i] = NumberOr0(resume, totalsAt + i);

    const platform::Lines log = platform::LoadFileToList(FileIn(folder, "log.dat"));
    std::vector<StepRow> details =
        StepRowsOf(platform::LoadFileToList(FileIn(folder, "details.dat")));
    info.HttpErrors =
        work ? work->HttpErrors : platform::LoadFileToList(FileIn(folder, "httperrs.dat"));

    const std::size_t logEnd = log.size() - log.size() % 3;
    if (extra && extra->Step1SiteRows * 3 <= logEnd) {
        // Both pages' rows come back where they were.
        const std::size_t split = extra->Step1SiteRows * 3;
        info.Step1SiteRows = SiteRowsOf(log, 0, split);
        info.Step3SiteRows = SiteRowsOf(log, split, logEnd);
        if (info.JobKind == 1) {
            info.Step1StepRows = std::move(details);
        } else {
            info.Step1StepRows = std::move(extra->Step1StepRows);
            info.Step3StepRows = std::move(details);
        }
        info.LastPages = std::move(extra->LastPages);
    } else if (info.JobKind == 3) {
        info.Step3SiteRows = SiteRowsOf(log, 0, logEnd);
        info.Step3StepRows = std::move(details);
    } else {
        info.Step1SiteRows = SiteRowsOf(log, 0, logEnd);
        info.Step1StepRows = std::move(details);
    }
    return info;
}

RunPageState ResumedPage(const ResumeInfo& info, RunPage page) {
    RunPageState state;
    state.SiteRows = page == RunPage::Step1 ? info.Step1SiteRows : info.Step3SiteRows;
    state.StepRows = page == RunPage::Step1 ? info.Step1StepRows : info.Step3StepRows;
    state.PercentLabel = PercentCompleteLabel(0);
    if (PageOfJobKind(info.JobKind) == page) {
        state.Counters = info.Counters;
        state.Progress = info.Progress;
        state.PercentLabel = PercentCompleteLabel(info.Progress);
    }
    return state;
}

void RestoreResumeState(const ResumeInfo& info, SubmissionState& state) {
    state.ResumeMode = true;
    state.WorkSites = info.Sites;
    state.WorkPosition = 0;
    state.PendingSites = info.PendingSites;
    state.HttpErrors = info.HttpErrors;
    state.LastPages = info.LastPages;
    state.ErrorCount = 0;
}

void LoadRunTotals(const SubmissionTotals& totals, SubmissionState& state, HttpRunState& http) {
    state.SitesProcessed = totals.SitesProcessed;
    state.SuccessfulCount = totals.SuccessfulCount;
    state.ElapsedSeconds.store(totals.ElapsedSeconds);
    state.EmailsSent = totals.EmailsSent;
    http.HTTPRequests.store(totals.HTTPRequests);
    http.HTTPBytesSent.store(totals.HTTPBytesSent);
    http.HTTPBytesReceived.store(totals.HTTPBytesReceived);
}

void DeleteResumeInfo(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) || entry.is_symlink(ignored))
            fs::remove(entry.path(), ignored);
    }
    fs::remove(folder, ec);
}

}  // namespace engine
