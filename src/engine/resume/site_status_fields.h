#pragma once

#include <string>

#include "sitedb/site_record.h"

namespace engine {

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
SiteStatusFields StatusFieldsOf(const sitedb::SitesR& site);

}  // namespace engine
