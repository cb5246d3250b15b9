#pragma once

#include <string_view>

namespace sitedb {

// Site names come from a downloaded index and become file names (archives, status entries,
// reply pages, Request/). This decides whether a name can be one: not empty, not "." or "..",
// and no "/", "\", ":", NUL or other control byte. Dotted names such as "a.b.c" are fine.
bool IsSafeSiteName(std::string_view name);

}  // namespace sitedb
