#include "sitedb/site_name.h"

#include "platform/zip/zip_archive.h"

namespace sitedb {

// The same rule the archive layer applies to member names it writes as files.
bool IsSafeSiteName(std::string_view name) {
    return platform::zip::IsPlainMemberName(name);
}

}  // namespace sitedb
