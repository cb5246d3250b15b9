#include "sitedb/site_name.h"

#include "platform/text/text_helpers.h"
#include "platform/zip/zip_archive.h"

namespace sitedb {

// The same rule the archive layer applies to member names it writes as files, with the
// length a site's own file names need.
bool IsSafeSiteName(std::string_view name) {
    return name.size() <= kMaxSiteNameBytes && platform::zip::IsPlainMemberName(name);
}

std::string SiteNameKey(std::string_view name) {
    return platform::UpperCaseCyr(name);
}

bool SameSiteName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && SiteNameKey(a) == SiteNameKey(b);
}

}  // namespace sitedb
