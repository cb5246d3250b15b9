#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/date_time.h"
#include "platform/files/tag_line_file.h"
#include "sitedb/site_record.h"

namespace sitedb {

// The site filter: show flags, the "not submitted after" date and the languages.
struct FilterR {
    // "ALL", or the chosen languages, each quoted and followed by ", " (files written before
    // the quotes hold the bare languages).
    std::string Language;
    bool ShowShareware = false;
    bool ShowFreeware = false;
    bool ShowGames = false;
    bool ShowSubmitted = false;
    bool ShowNotSubmitted = false;
    bool ShowLatestListed = false;
    bool ShowOlderListed = false;
    bool ShowNotListed = false;
    bool ShowRegNowAff = false;
    bool ShowShareItAff = false;
    bool ShowRegSoftAff = false;
    bool ShowESellerateAff = false;
    bool ShowLatestSubmitted = false;
    bool ShowPAD = false;
    bool ShowReqAuth = false;
    bool ShowNotReqAuth = false;
    bool SubmittedBefore = false;  // hides sites submitted after the date
    platform::DateTime SubmittedBeforeDate = 0;
    bool ShowAffiliate = false;
};

// The flags of the filter with their "filter.ini" tags, in file order.
struct FilterFlag {
    const char* Tag;
    bool FilterR::*Field;
};
const std::vector<FilterFlag>& FilterFlags();

// "filter.ini" as the dialog writes it: 20 lines.
platform::Lines FilterLines(const FilterR& filter);
// Reads a "filter.ini" into the filter: a missing file only clears ShowShareware; otherwise
// the defaults are set (now is the date's default) and the lines applied.
void LoadFilter(const std::filesystem::path& file, FilterR& filter, platform::DateTime now);
void ApplyFilterLines(const platform::Lines& lines, FilterR& filter, platform::DateTime now);
// Raises IoError.
void SavefILTER(const std::filesystem::path& appFolder, const FilterR& filter);

// What the filter compares the sites with besides their records.
struct FilterInputs {
    std::string ProgramVersion;  // the product's version field
    // Sites that have a row in the Accounts list (exact names).
    const std::unordered_set<std::string>* AccountSites = nullptr;
};

// Per site its own index when shown, -1 when hidden.
std::vector<int> UseFilter(const SiteTable& table, const FilterR& filter,
                           const FilterInputs& inputs);
// Whether one site passes (the criteria in their order; the first that applies hides it).
bool FilterShows(const SitesR& site, const FilterR& filter, const FilterInputs& inputs);

// The languages a filter text names ("ALL" names none): quoted entries as they are, bare
// ones split at commas.
std::vector<std::string> FilterLanguages(const std::string& language);
// Whether the filter's languages take a site language: "ALL" takes every one; otherwise the
// whole site language must equal one entry, ignoring ASCII case.
bool LanguageShown(const std::string& filterLanguage, std::string_view siteLanguage);
// The dialog's language list: every distinct Language of the table, in table order.
std::vector<std::string> DistinctLanguages(const SiteTable& table);
// The filter text of the ticked entries, each quoted; "ALL" when every entry is ticked.
std::string LanguageText(const std::vector<std::string>& entries, const std::vector<bool>& ticked);

}  // namespace sitedb
