#include "engine/resume/resume_reader.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <system_error>

#include "engine/resume/run_journal.h"
#include "engine/run/result_words.h"
#include "engine/run/work_list.h"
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

// Where the files of a save are read from: the folder, or the base record of a journal.
using FileSource = std::function<std::optional<platform::Lines>(const char* name)>;

FileSource FolderFiles(const fs::path& folder) {
    return [folder](const char* name) -> std::optional<platform::Lines> {
        const fs::path path = FileIn(folder, name);
        if (!IsFile(path))
            return std::nullopt;
        return platform::LoadFileToList(path);
    };
}

platform::Lines LinesOr(const FileSource& files, const char* name) {
    return files(name).value_or(platform::Lines{});
}

// "resume2.dat" read back, and the work state it keeps when that names a step.
struct SavedExtra {
    std::optional<ResumeExtra> extra;
    std::optional<ResumeWorkState> work;
};

SavedExtra ReadExtra(const FileSource& files) {
    SavedExtra saved;
    if (const auto lines = files("resume2.dat"))
        saved.extra = ParseResumeExtra(*lines);
    if (saved.extra && saved.extra->Work && SavedKind(saved.extra->Work->Resume))
        saved.work = std::move(saved.extra->Work);
    return saved;
}

bool Offered(const FileSource& files) {
    const auto resume = files("resume.dat");
    if (!files("sites.dat") || !resume)
        return false;
    return ReadExtra(files).work || SavedKind(*resume).has_value();
}

std::optional<ResumeInfo> ReadInfo(const FileSource& files) {
    if (!Offered(files))
        return std::nullopt;
    SavedExtra saved = ReadExtra(files);
    std::optional<ResumeExtra>& extra = saved.extra;
    // A save cut off between its files: the work list, counters and waiting sites of the
    // save "resume2.dat" comes from, which belong together.
    std::optional<ResumeWorkState>& work = saved.work;
    const platform::Lines resume = work ? work->Resume : LinesOr(files, "resume.dat");
    const std::optional<int> kind = SavedKind(resume);
    if (!kind)
        return std::nullopt;

    ResumeInfo info;
    info.JobKind = *kind;
    info.PendingSites = work ? work->Pending : LinesOr(files, "pending.dat");
    info.Sites = work ? work->Sites : LinesOr(files, "sites.dat");
    if (work) {
        info.ErrorCount = work->ErrorCount;
        info.RetrySites = work->RetrySites;
    }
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

    const platform::Lines log = LinesOr(files, "log.dat");
    std::vector<StepRow> details = StepRowsOf(LinesOr(files, "details.dat"));
    info.HttpErrors = work ? work->HttpErrors : LinesOr(files, "httperrs.dat");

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

// ---- the journal over the state its run began with ----------------------------------------

// The running page's rows of the saved step.
struct RunningRows {
    std::vector<SiteRow>& Sites;
    std::vector<StepRow>& Steps;
};

RunningRows RowsOf(ResumeInfo& info) {
    if (info.JobKind == 3)
        return {info.Step3SiteRows, info.Step3StepRows};
    return {info.Step1SiteRows, info.Step1StepRows};
}

void TakeCounts(ResumeInfo& info, const JournalCounts& c) {
    info.Counters = c.Counters;
    info.Progress = c.Progress >= 0 && c.Progress <= 100 ? c.Progress : 0;
    info.Totals = c.Totals;
    info.ErrorCount = c.ErrorCount;
    info.RetrySites.insert(info.RetrySites.end(), c.RetrySites.begin(), c.RetrySites.end());
    info.PendingSites.insert(info.PendingSites.end(), c.PendingSites.begin(),
                             c.PendingSites.end());
    info.HttpErrors.insert(info.HttpErrors.end(), c.HttpErrors.begin(), c.HttpErrors.end());
    info.LastPages.insert(info.LastPages.end(), c.LastPages.begin(), c.LastPages.end());
}

// The site leaves the work list (its first entry: the sites before it have ended).
void DropSite(ResumeInfo& info, const std::string& site) {
    const auto it = std::find(info.Sites.begin(), info.Sites.end(), site);
    if (it != info.Sites.end())
        info.Sites.erase(it);
}

// The rows put on top of the running page, oldest of them first.
template <class Row>
void PushRows(std::vector<Row>& rowsNewestFirst, const std::vector<Row>& newestFirst) {
    rowsNewestFirst.insert(rowsNewestFirst.begin(), newestFirst.begin(), newestFirst.end());
}

// A site the run was in when it stopped or died.
struct InFlight {
    std::string Site;
    std::string Time;
    std::string StepTitle;
};

// One record; false when it is not of its form (the journal is read no further).
bool ApplyRecord(ResumeInfo& info, const JournalRecord& record, std::optional<InFlight>& sent) {
    const platform::Lines& lines = record.Lines;
    std::size_t at = 0;
    if (record.Kind == kJournalSend) {
        if (lines.size() < 3)
            return false;
        sent = InFlight{lines[0], lines[1], lines[2]};
        return true;
    }
    if (record.Kind == kJournalEnd) {
        // The site, its site row, its step rows (newest first), the counts.
        if (lines.size() < 5)
            return false;
        const std::string& site = lines[0];
        const SiteRow siteRow{lines[1], lines[2], lines[3]};
        const auto steps = ParseWholeNumber(lines[4]);
        at = 5;
        if (!steps || *steps < 0 || static_cast<std::uint64_t>(*steps) > (lines.size() - at) / 4)
            return false;
        std::vector<StepRow> stepRows;
        for (std::int64_t i = 0; i < *steps; ++i, at += 4)
            stepRows.push_back({lines[at], lines[at + 1], lines[at + 2], lines[at + 3]});
        const auto counts = ReadJournalCounts(lines, at);
        if (!counts)
            return false;
        RunningRows rows = RowsOf(info);
        rows.Sites.insert(rows.Sites.begin(), siteRow);
        PushRows(rows.Steps, stepRows);
        TakeCounts(info, *counts);
        DropSite(info, site);
        sent.reset();
        return true;
    }
    if (record.Kind == kJournalRequeue) {
        if (lines.empty())
            return false;
        at = 1;
        const auto counts = ReadJournalCounts(lines, at);
        if (!counts)
            return false;
        TakeCounts(info, *counts);
        const auto it = std::find(info.Sites.begin(), info.Sites.end(), lines[0]);
        if (it != info.Sites.end())
            RequeueSite(info.Sites, static_cast<std::size_t>(it - info.Sites.begin()));
        sent.reset();
        return true;
    }
    if (record.Kind == kJournalTotals) {
        const auto counts = ReadJournalCounts(lines, at);
        if (!counts)
            return false;
        TakeCounts(info, *counts);
        return true;
    }
    return false;
}

// The site in flight had data sent: it ends without its verdict, under "Check".
void EndUncertain(ResumeInfo& info, const InFlight& sent) {
    RunningRows rows = RowsOf(info);
    const std::string word(kCheckWord);
    rows.Steps.insert(rows.Steps.begin(), StepRow{sent.Time, sent.Site, sent.StepTitle, word});
    rows.Sites.insert(rows.Sites.begin(), SiteRow{sent.Time, sent.Site, word});
    DropSite(info, sent.Site);
    if (info.Counters.Left > 0)
        --info.Counters.Left;
    ++info.Counters.Processed;
    info.Progress =
        PercentComplete(info.Counters.Processed, info.Counters.Left + info.Counters.Processed);
    ++info.Totals.SitesProcessed;
    info.UncertainSites.push_back(sent.Site);
}

std::optional<ResumeInfo> ReadJournaled(const fs::path& folder) {
    const std::optional<std::vector<JournalRecord>> records = ReadJournal(folder);
    if (!records)
        return std::nullopt;
    const std::optional<std::vector<ResumeFile>> base =
        ResumeFilesFromLines(records->front().Lines);
    if (!base)
        return std::nullopt;
    const FileSource files = [&base](const char* name) -> std::optional<platform::Lines> {
        for (const ResumeFile& file : *base)
            if (file.Name == name)
                return file.Lines;
        return std::nullopt;
    };
    std::optional<ResumeInfo> info = ReadInfo(files);
    if (!info || info->JobKind == 2)
        return info;
    std::optional<InFlight> sent;
    for (std::size_t i = 1; i < records->size(); ++i)
        if (!ApplyRecord(*info, (*records)[i], sent))
            break;
    if (sent)
        EndUncertain(*info, *sent);
    return info;
}

}  // namespace

bool ResumeOffered(const fs::path& folder) {
    if (ReadJournaled(folder))
        return true;
    return Offered(FolderFiles(folder));
}

std::optional<ResumeInfo> ReadResumeInfo(const fs::path& folder) {
    if (std::optional<ResumeInfo> info = ReadJournaled(folder))
        return info;
    return ReadInfo(FolderFiles(folder));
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
    // A save at step 2 leads to a step 3 of its own; any other goes on with its step's counts.
    state.ErrorCount = info.JobKind == 2 ? 0 : info.ErrorCount;
    state.RetrySites = info.JobKind == 2 ? std::vector<std::string>{} : info.RetrySites;
    state.UncertainSites = info.UncertainSites;
    state.ContinuesSavedStep = info.JobKind != 2;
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
