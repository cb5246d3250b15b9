#pragma once

#include <string>
#include <vector>

#include "engine/reports/error_report.h"
#include "engine/reports/html_reports.h"
#include "engine/wizard/wizard_results.h"

namespace app {

struct MainState;

// The product editor's "Program Name:" and "Version:" texts, as the reports print them.
struct EditorNames {
    std::string ProgramName;
    std::string Version;
};

// What the step 5 page shows, as the submission report reads it.
engine::SubmissionReportInput SubmissionReportFrom(const engine::SubmissionHistory& history,
                                                   const MainState& state,
                                                   const EditorNames& editor);

// The step 4 list with each site's address, as the error report page reads it.
engine::ErrorReportHtmlInput ErrorReportHtmlFrom(const std::vector<engine::ErrorListRow>& rows,
                                                 const MainState& state, const EditorNames& editor);

// What the error report sender packs and posts; sessionDate is the run's date (its folder).
// Every password the settings and the open accounts hold goes into the secrets.
engine::ErrorReportInput ErrorReportFrom(const std::vector<engine::ErrorListRow>& rows,
                                         const MainState& state, platform::DateTime sessionDate);

}  // namespace app
