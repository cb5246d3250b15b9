#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sitedb/site_record.h"

namespace sitedb {

// How a block is stored in the archive.
enum class BlockStorage {
    Enciphered,  // read through GetSiteBlock with the site data key
    Plain,       // read through GetSiteBlock as it is
    Raw,         // taken straight from the record (.cod), never through GetSiteBlock
};

struct NamedBlock {
    std::string_view Extension;
    std::string SiteBlocks::*Field;
    BlockStorage Storage;
};

// The named blocks of a site archive in the order they are read (.prb, a presence flag, and
// the step slots are not among them).
std::span<const NamedBlock> NamedBlocks();
const NamedBlock* FindNamedBlock(std::string_view extension);

// The script slot of a step extension: "sub" (any case) is 0, "1".."30", "98", "99",
// "150".."159" are their numbers; anything else is no step.
std::optional<std::size_t> StepSlotOfExtension(std::string_view extension);

inline constexpr std::string_view kPrbExtension = "prb";

}  // namespace sitedb
