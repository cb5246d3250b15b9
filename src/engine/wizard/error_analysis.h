#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace sitedb {
class SiteDatabase;
}

namespace engine {

// The run folder of a product and date: "Submits/" + the folder-safe product name + "_" +
// the date as "dd-mm-yyyy".
std::string RunFolderName(const std::string& programName, platform::DateTime date);
std::filesystem::path RunFolderPath(const std::filesystem::path& appFolder,
                                    const std::string& programName, platform::DateTime date);

// The problem, reason and solution of a failed site, from the failed step's title and the
// site's account kind. Texts no row sets keep their values; empty ones become "Unknown".
void GetErrorDetails(std::string_view accountKind, std::string_view stepTitle, std::string& problem,
                     std::string& reason, std::string& solution);

// The account kind the error details read for a site: its record's password type (the site
// index's "PASSWORD" value); empty for a site the table does not hold.
std::string SiteAccountKind(const sitedb::SiteDatabase& sites, const std::string& site);

// The date of the product's newest run folder among today and the 30 days before, else
// today (a date without time of day).
platform::DateTime GetNowDate(const std::filesystem::path& appFolder,
                              const std::string& programName, const platform::IClock& clock);

// What GetErrorFromFile reads besides the site database.
struct ErrorFileInputs {
    std::filesystem::path AppFolder;
    std::string ProgramName;
    const platform::IClock* Clock = nullptr;
    // The reply page each site ended on (file name in the run folder), kept by the run and
    // the resume state. A site without one is looked up among its pages 30 down to 0.
    std::map<std::string, std::string, std::less<>> LastPages;
};

// Matches the site's ".err" patterns against the last reply page it got; on a match the
// reason and the solution are replaced and the result is true. sessionDate 0 is set to the
// product's latest run date first. The site's archive must be loaded (a site not loaded has
// no patterns). Raises platform::IoError when the page cannot be read.
bool GetErrorFromFile(const sitedb::SiteDatabase& sites, const ErrorFileInputs& inputs,
                      platform::DateTime& sessionDate, const std::string& site, std::string& reason,
                      std::string& solution);

}  // namespace engine
