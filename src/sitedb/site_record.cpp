/*
 * Answers a site record's lookups: script slots by a linear search of filled pairs, blocks with a
 * shared empty fallback, and values cut to a byte width.
 */
#include "sitedb/site_record.h"

#include "platform/text/encoding.h"

namespace sitedb {

// A slot never filled reads as a shared empty string, so reading adds no slot.
const std::string& ScriptSlots::operator[](std::size_t slot) const {
    static const std::string none;
    for (const auto& [at, script] : filled_) {
        if (at == slot)
            return script;
    }
    return none;
}

// An unmatched slot is appended empty and returned for writing.
std::string& ScriptSlots::Slot(std::size_t slot) {
    for (auto& [at, script] : filled_) {
        if (at == slot)
            return script;
    }
    return filled_.emplace_back(slot, std::string()).second;
}

const SiteBlocks& SitesR::Blocks() const {
    static const SiteBlocks kEmpty;
    return Archive ? *Archive : kEmpty;
}

// A value at or under the width is copied whole.
std::string FixedField(std::string_view value, std::size_t width) {
    if (value.size() <= width)
        return std::string(value);
    return platform::text::Utf8CutBytes(value, width);
}

}  // namespace sitedb
