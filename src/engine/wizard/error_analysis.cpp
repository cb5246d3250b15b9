#include "engine/wizard/error_analysis.h"

#include <cmath>
#include <cstdio>

#include "platform/files/file_helpers.h"
#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "platform/files/tag_line_file.h"
#include "product/ris.h"
#include "sitedb/site_database.h"
#include "sitedb/site_name.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct ProblemRow {
    std::string_view Title;
    std::string_view Problem;
};

// First match wins, so "Submitting new program information" is a new program.
constexpr ProblemRow kProblems[] = {
    {"Creat", "Error creating new account"},
    {"Submitting new", "Error submitting new program"},
    {"Updating", "Error updating program information"},
    {"Submitting program information", "Error submitting program information"},
    {"PAD file", "Error submitting PAD file"},
    {"Login page", "Error loading login page"},
    {"entering login", "Error entering login information"},
    {"E-mail", "Error sending E-Mail submission"},
    {"loading search", "Error loading search page"},
    {"logout", "Error while logging out"},
    {"Deleting old version", "Error deleting old version"},
    {"Loading account page", "Error loading account page"},
    {"Loading submission page", "Error loading submission page"},
    {"looking", "Error while searching for older version"},
};

struct ReasonRow {
    std::string_view Title;
    std::string_view Reason;
    std::string_view Solution;
};

constexpr ReasonRow kReasons[] = {
    {"Creat", "", "Retrieve account login information and resubmit"},
    {"entering", "Login and/or password is incorrect",
     "Enter correct login and password. Request them if login information is lost"},
    {"E-Mail", "SMTP server settings are incorrect or server is down",
     "Reconfigure SMTP server settings"},
    {"PAD file", "PAD file already exists in database or incorrect", "Check PAD file for errors"},
};

constexpr int kPageScanFrom = 30;
constexpr int kDaysBack = 30;

// Lines split at CR LF, CR or LF as a text reader sees them, each followed by one blank.
std::string PageText(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size() + 1);
    std::size_t i = 0;
    bool open = false;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            text.push_back(' ');
            open = false;
            i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        text.push_back(c);
        open = true;
        ++i;
    }
    if (open)
        text.push_back(' ');
    return text;
}

// Whether the name is one of the site's reply pages: the site + ".htm" + a number.
bool IsPageOfSite(const std::string& name, const std::string& site) {
    const std::string prefix = site + ".htm";
    if (name.size() <= prefix.size() || !platform::StartsWithNoCase(name, prefix))
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
    }
    return true;
}

fs::path LastReplyPage(const fs::path& runFolder, const ErrorFileInputs& inputs,
                       const std::string& site) {
    std::error_code ec;
    if (const auto kept = inputs.LastPages.find(site); kept != inputs.LastPages.end()) {
        const std::string name = fs::path(kept->second).filename().string();
        if (IsPageOfSite(name, site)) {
            const fs::path page = platform::FindPathIgnoringCase(runFolder / name);
            if (fs::is_regular_file(page, ec))
                return page;
        }
    }
    // Folders of older runs keep no last page: the highest numbered page is taken.
    for (int n = kPageScanFrom; n >= 0; --n) {
        const fs::path page = runFolder / (site + ".htm" + std::to_string(n));
        if (fs::exists(page, ec))
            return page;
    }
    return {};
}

}  // namespace

std::string RunFolderName(const std::string& programName, platform::DateTime date) {
    const platform::CivilDate day = platform::DecodeDate(date);
    char text[32];
    std::snprintf(text, sizeof text, "_%02d-%02d-%04d", day.day, day.month, day.year);
    return product::RIS(programName) + text;
}

fs::path RunFolderPath(const fs::path& appFolder, const std::string& programName,
                       platform::DateTime date) {
    return platform::FindPathIgnoringCase(appFolder / "Submits" / RunFolderName(programName, date));
}

std::string SiteAccountKind(const sitedb::SiteDatabase& sites, const std::string& site) {
    const int index = sites.FindDBIndex(site);
    return index >= 0 ? sites.Site(index).PasswordType.str() : std::string();
}

void GetErrorDetails(std::string_view accountKind, std::string_view stepTitle, std::string& problem,
                     std::string& reason, std::string& solution) {
    bool problemSet = false;
    for (const ProblemRow& row : kProblems) {
        if (platform::ContainsNoCase(stepTitle, row.Title)) {
            problem = row.Problem;
            problemSet = true;
            break;
        }
    }
    if (!problemSet && problem.empty())
        problem = "Unknown";

    for (const ReasonRow& row : kReasons) {
        if (!platform::ContainsNoCase(stepTitle, row.Title))
            continue;
        if (row.Reason.empty())
            reason = accountKind == "LOGINPASSWORD"
                         ? "Author account with current login already exists."
                         : "Author account with current e-mail already exists.";
        else
            reason = row.Reason;
        solution = row.Solution;
        break;
    }
    if (reason.empty())
        reason = "Unknown";
    if (solution.empty())
        solution = "Unknown";
}

platform::DateTime GetNowDate(const fs::path& appFolder, const std::string& programName,
                              const platform::IClock& clock) {
    const platform::DateTime today = std::floor(clock.Now());
    std::error_code ec;
    for (int i = 0; i <= kDaysBack; ++i) {
        const platform::DateTime day = today - i;
        if (fs::is_directory(RunFolderPath(appFolder, programName, day), ec))
            return day;
    }
    return today;
}

bool GetErrorFromFile(const sitedb::SiteDatabase& sites, const ErrorFileInputs& inputs,
                      platform::DateTime& sessionDate, const std::string& site, std::string& reason,
                      std::string& solution) {
    const int index = sites.FindDBIndex(site);
    if (index < 0 || sites.Site(index).Blocks().Err.empty())
        return false;
    if (sessionDate == 0) {
        const platform::SystemClock systemClock;
        sessionDate = GetNowDate(inputs.AppFolder, inputs.ProgramName,
                                 inputs.Clock ? *inputs.Clock : systemClock);
    }

    // A name that cannot be a file name has no pages.
    if (!sitedb::IsSafeSiteName(site))
        return false;
    const platform::Lines block = sites.GetSiteBlock(site + ".err", sites.SiteDataKey());
    const fs::path page = LastReplyPage(
        RunFolderPath(inputs.AppFolder, inputs.ProgramName, sessionDate), inputs, site);
    if (page.empty())
        return false;
    const std::string text = PageText(platform::ReadFileOrThrow(page));
    if (text.empty())
        return false;

    for (std::size_t i = 0; i + 2 < block.size(); i += 3) {
        if (platform::ContainsNoCase(text, block[i])) {
            reason = block[i + 1];
            solution = block[i + 2];
            return true;
        }
    }
    return false;
}

}  // namespace engine
