#include "engine/resume/site_status_fields.h"

namespace engine {

SiteStatusFields StatusFieldsOf(const sitedb::SitesR& s) {
    return {s.Category, s.Submitted,     s.SubmittedVersion, s.ListedVersion,
            s.Listed,   s.Downloads,     s.SiteRating,       s.UserRating,
            s.Votes,    s.MustBeChecked, s.Skipped};
}

}  // namespace engine
