#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/steps/page_commands.h"
#include "platform/date_time.h"
#include "platform/files/tag_line_file.h"
#include "platform/run_control.h"

namespace sitedb {
struct SitesR;
}

namespace engine {

// The outcome a listing search ends with when it could not decide.
inline constexpr std::int32_t kNoListingDecision = -5;

// Where a site goes on after its listing search: when the listing is not found, and when it
// shows another version.
struct ListingSteps {
    std::int32_t NotFound = 0;
    std::int32_t Update = 0;
};

// The steps of a ".sss" block: exactly four lines, the second and the fourth whole numbers.
// Anything else gives none, and the site is then submitted without a search.
std::optional<ListingSteps> ParseListingSteps(const platform::Lines& sss);

// A ".zam" pair applied to one value: every occurrence of the search text, ignoring case, is
// replaced and the search starts again from the beginning; the value is then trimmed. An empty
// search text changes nothing but the trimming. A replacement that holds the search text is
// applied in one pass from left to right, and no value takes more than its length + 1
// replacements or grows past kMaxReplacedValueBytes, since other pairs can grow without end.
inline constexpr std::size_t kMaxReplacedValueBytes = 64 * 1024;
std::string ReplaceListingText(std::string value, std::string_view search,
                               std::string_view replacement);
// Every pair of the table, from the first, over each of the ten values; a last line without
// a replacement is ignored.
void ApplyReplacementPairs(const platform::Lines& zam, ExtractedValuesRef values);

// A value taken from a listing page as the status file may hold it: no CR, LF, "<" or ">".
std::string CleanListingValue(std::string_view value);

// Whether the listed version is the product's: equal after NormalizeFloatText and upper-casing
// ASCII letters ("2.10" and "2.1" are the same version).
bool SameListedVersion(std::string_view listed, std::string_view productVersion);

// What the listing check reads and changes of the run.
struct ListingCheckContext {
    bool& ListingSearch;
    std::int32_t& StepState;
    // The run's own status word; the check sets only "Exists".
    platform::SiteStatus& SiteStatus;
    ExtractedValuesRef Custom;
    sitedb::SitesR& Site;
    ListingSteps Steps;
    std::string ProgramVersion;
    platform::DateTime SessionDate = 0;
    // The site's ".zam" lines in clear; read only when the listing was found.
    std::function<platform::Lines()> ReadReplacements;
    // The product's site status file is written.
    std::function<void()> SaveSites;
};

// After an HTTP step: when the listing search has just ended (-1 found, -2 not found, -5 no
// decision), stores what the listing shows in the site record and sends the run on. The
// caller applies the site's special rules afterwards, in every case.
void CheckListing(ListingCheckContext& context);

}  // namespace engine
