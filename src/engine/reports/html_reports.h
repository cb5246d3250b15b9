#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "platform/files/tag_line_file.h"

namespace engine {

// One site of a step 5 list, with what its record says.
struct ReportSite {
    std::string Site;
    std::string Url;
    std::string Category = "-";
    std::string Text;  // the list's second column: history, error or reason
};

// What the step 5 page shows, as its labels read.
struct SubmissionReportInput {
    std::string Program_Name;
    std::string Program_Version;
    // The product editor's "Program Name:" and "Version:" fields.
    std::string EditorProgramName;
    std::string EditorVersion;

    std::string SitesSubmitted;
    std::string Percentage;
    std::string SuccessfulSubmissions;
    std::string FailedSubmissions;
    std::string SubmissionTime;
    std::string EmailsSent;
    std::string HttpRequests;
    std::string FtpRequests;
    std::string HTTPBytesSent;
    std::string HTTPBytesReceived;

    std::vector<ReportSite> Successful;
    std::vector<ReportSite> Failed;
    std::vector<ReportSite> Skipped;

    platform::DateTime Now = 0;
};

// One row of the step 4 list, with the site's address from its record.
struct ErrorReportRow {
    std::string Site;
    std::string Url;
    std::string Problem;
    std::string Reason;
    std::string Solution;
};

struct ErrorReportHtmlInput {
    std::string Program_Name;
    std::string Program_Version;
    std::string EditorProgramName;
    std::string EditorVersion;
    std::vector<ErrorReportRow> Rows;
    platform::DateTime Now = 0;
};

// The file's lines in UTF-8, values escaped.
platform::Lines SubmissionReportLines(const SubmissionReportInput& input);
platform::Lines ErrorReportLines(const ErrorReportHtmlInput& input);

// The names the save dialogs propose: product, version and today as "dd-mmm-yyyy", with no
// folder separators left in them.
std::string SubmissionReportFileName(const std::string& programName, const std::string& version,
                                     platform::DateTime today);
std::string ErrorReportFileName(const std::string& programName, const std::string& version,
                                platform::DateTime today);

// The page as it goes to disk: Windows-1252 with numeric character references for the rest
// (what its iso-8859-1 declaration lets a browser read), CR LF after every line, the last too.
std::string ReportBytes(const platform::Lines& lines);
// Writes it atomically; raises platform::IoError.
void SaveReport(const std::filesystem::path& path, const platform::Lines& lines);

}  // namespace engine
