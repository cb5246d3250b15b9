#include "sitedb/site_record.h"

#include "platform/text/encoding.h"

namespace sitedb {

const SiteBlocks& SitesR::Blocks() const {
    static const SiteBlocks kEmpty;
    return Archive ? *Archive : kEmpty;
}

std::string FixedField(std::string_view value, std::size_t width) {
    if (value.size() <= width)
        return std::string(value);
    return platform::text::Utf8CutBytes(value, width);
}

}  // namespace sitedb
