#pragma once

#include <string>

// Stand-ins for the shared text helpers until they are available to this library; each
// forwards to the shared routine of the same rule once it exists.
namespace product {

// Blanks (byte 32 only) removed at the end / start; a text of blanks only stays unchanged.
std::string TrimTrailingBlanks(const std::string& text);
std::string TrimLeadingBlanks(const std::string& text);
// The first `limit` comma-separated items of a keyword text.
std::string FirstKeywords(const std::string& text, int limit);

}  // namespace product
