/*
 * Maps archive member extensions to SiteBlocks fields. A fixed table gives each named block's
 * extension, its pointer to member and how it is stored. A parser turns step extensions into
 * script slot numbers, and the archive reader and GetSiteBlock use both.
 */
#include "sitedb/site_blocks.h"

#include <array>

#include "platform/text/ascii_case.h"

namespace sitedb {

namespace {

using E = BlockStorage;

const std::array<NamedBlock, 24> kNamedBlocks = {{
    {"zam", &SiteBlocks::Zam, E::Enciphered}, {"sss", &SiteBlocks::Sss, E::Enciphered},
    {"cod", &SiteBlocks::Cod, E::Raw},        {"aff", &SiteBlocks::Aff, E::Enciphered},
    {"ref", &SiteBlocks::Ref, E::Enciphered}, {"cat", &SiteBlocks::Cat, E::Plain},
    {"ca0", &SiteBlocks::Ca0, E::Plain},      {"caa", &SiteBlocks::Caa, E::Plain},
    {"exb", &SiteBlocks::Exb, E::Enciphered}, {"are", &SiteBlocks::Are, E::Enciphered},
    {"scr", &SiteBlocks::Scr, E::Enciphered}, {"os", &SiteBlocks::Os, E::Enciphered},
    {"typ", &SiteBlocks::Typ, E::Enciphered}, {"ins", &SiteBlocks::Ins, E::Enciphered},
    {"cou", &SiteBlocks::Cou, E::Enciphered}, {"rel", &SiteBlocks::Rel, E::Enciphered},
    {"sta", &SiteBlocks::Sta, E::Enciphered}, {"err", &SiteBlocks::Err, E::Enciphered},
    {"lng", &SiteBlocks::Lng, E::Enciphered}, {"exp", &SiteBlocks::Exp, E::Enciphered},
    {"siz", &SiteBlocks::Siz, E::Enciphered}, {"mon", &SiteBlocks::Mon, E::Enciphered},
    {"lan", &SiteBlocks::Lan, E::Enciphered}, {"bet", &SiteBlocks::Bet, E::Enciphered},
}};

}  // namespace

std::span<const NamedBlock> NamedBlocks() {
    return kNamedBlocks;
}

const NamedBlock* FindNamedBlock(std::string_view extension) {
    for (const NamedBlock& block : kNamedBlocks) {
        // The comparison counts case, so "ZAM" finds nothing.
        if (block.Extension == extension)
            return &block;
    }
    return nullptr;
}

std::optional<std::size_t> StepSlotOfExtension(std::string_view extension) {
    if (platform::EqualsNoCase(extension, "sub"))
        return 0;
    // A leading zero is refused, so "05" is no step, and three digits at most keep n within 999.
    if (extension.empty() || extension.size() > 3 || extension[0] == '0')
        return std::nullopt;
    std::size_t n = 0;
    for (const char c : extension) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    // Example: "31" gives no slot, while "155" gives slot 155.
    if ((n >= 1 && n <= 30) || n == 98 || n == 99 || (n >= 150 && n <= 159))
        return n;
    return std::nullopt;
}

}  // namespace sitedb
