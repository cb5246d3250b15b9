#include "sitedb/site_name.h"

#include "platform/zip/zip_archive.h"

namespace sitedb {

// The same rule the archive layer applies to member names it writes as files, with the
// length a site's own file names need.
bool IsSafeSiteName(std::string_view name) {
    return name.size() <= kMaxSiteNameBytes && platform::zip::IsPlainMemberName(name);
}

}  // namespace sitedb
