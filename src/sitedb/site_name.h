#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sitedb {

// The longest site name that is used: every file named after a site ("<site>.dat" and its
// "<site>.<ext>" members, "<site>.htm<N>" reply pages, "Request/" pages) must still fit the
// file system's 255-byte limit on a name.
inline constexpr std::size_t kMaxSiteNameBytes = 200;

// Site names come from a downloaded index and become file names (archives, status entries,
// reply pages, Request/). This decides whether a name can be one: not empty, at most
// kMaxSiteNameBytes bytes, not "." or "..", and no "/", "\", ":", NUL or other control byte.
// Dotted names such as "a.b.c" are fine.
bool IsSafeSiteName(std::string_view name);

// The one way site names are compared where case does not count: the index keeps one site
// of a name, and the accounts, the statistics, the update and the status file find it by
// it. Two names are the same site when they match but for ASCII and Cyrillic case (а to я,
// ё); any other difference (accented Latin letters, composed or decomposed forms, blanks)
// keeps them apart.
std::string SiteNameKey(std::string_view name);
bool SameSiteName(std::string_view a, std::string_view b);

}  // namespace sitedb
