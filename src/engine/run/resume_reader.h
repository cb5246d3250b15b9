#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/run/resume_writer.h"
#include "engine/run/run_view.h"

namespace engine {

// An unfinished submission as its "Resume" folder keeps it.
struct ResumeInfo {
    int JobKind = 1;  // 1, 2 or 3: the step to show
    std::vector<std::string> PendingSites;
    std::vector<std::string> Sites;  // "sites.dat": the ticks and the work list
    // The counters and progress of the saved step (kinds 1 and 3; zero for 2).
    RunCounters Counters;
    int Progress = 0;
    SubmissionTotals Totals;
    // The rows of both run pages, newest first.
    std::vector<SiteRow> Step1SiteRows;
    std::vector<StepRow> Step1StepRows;
    std::vector<SiteRow> Step3SiteRows;
    std::vector<StepRow> Step3StepRows;
    std::vector<std::string> HttpErrors;
    std::vector<SiteLastPage> LastPages;
};

// Whether the folder holds a submission that can be resumed: "sites.dat" and "resume.dat"
// whose first line is 1, 2 or 3.
bool ResumeOffered(const std::filesystem::path& folder);

// Reads the folder; none when it is not offered. A total or counter that is no whole number
// reads as 0. With "resume2.dat" the step 1 rows of a later step come back into step 1's
// lists; without it the rows go to the saved step's lists as before.
std::optional<ResumeInfo> ReadResumeInfo(const std::filesystem::path& folder);

// Deletes every file in the folder, then the folder; nothing when it does not exist. A
// failure to delete is not reported.
void DeleteResumeInfo(const std::filesystem::path& folder);

}  // namespace engine
