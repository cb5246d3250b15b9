#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "sitedb/site_record.h"

namespace sitedb {

// The fields of a site record that the product's status file keeps.
struct SiteStatusFields {
    std::string Category;
    std::string Submitted;
    std::string SubmittedVersion;
    std::string ListedVersion;
    std::string Listed;
    std::string Downloads;
    std::string SiteRating;
    std::string UserRating;
    std::string Votes;
    std::string MustBeChecked;
    bool Skipped = false;
    bool operator==(const SiteStatusFields&) const = default;
};
SiteStatusFields StatusFieldsOf(const SitesR& site);

// Whether the fields hold anything beyond what ClearSites leaves.
bool HoldsStatus(const SiteStatusFields& fields);

// One site's lines of the status file, joined by CR LF, with none before or after: the
// file is these records joined by CR LF.
void AppendStatusRecord(std::string& text, std::string_view siteName,
                        const SiteStatusFields& fields);

// Writes the status file's text into productFolder, unless the file exists already and no
// record holds any status.
void SaveSiteStatusText(std::string_view text, bool anyStatus,
                        const std::filesystem::path& productFolder);

}  // namespace sitedb
