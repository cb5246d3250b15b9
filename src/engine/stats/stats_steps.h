#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/steps/page_commands.h"
#include "engine/steps/placeholders.h"
#include "engine/steps/step_request.h"
#include "engine/steps/step_script.h"
#include "platform/date_time.h"

namespace sitedb {
class SiteDatabase;
struct SitesR;
}  // namespace sitedb

namespace engine {

// The placeholders of a statistics step: a smaller vocabulary than a submission's, the
// statistics values as "|Custom1|" to "|Custom10|", and a few names of its own. Engine is the
// submission context the shared names are read from (its Custom values stay the run's own).
struct StatsPlaceholders {
    PlaceholderContext& Engine;
    ExtractedValuesRef Values;
    std::string ProgramNameSlug;  // the product's slug, as the product page made it
};

// The value of one whole token in the statistics vocabulary; unknown names stay as written.
ResolvedToken StatsPlaceholderValue(std::string_view token, StatsPlaceholders& context);
// One expansion of the text. With keepData, values taken from pages stay marked as data so a
// later expansion passes over them; without, the result is plain text.
std::string ExpandStatsPlaceholders(std::string_view text, StatsPlaceholders& context,
                                    bool keepData = false);

// The page-command options of the statistics run: its expansion, LF, bell and backspace read
// as blanks, and no version after "os/2".
PageCommandOptions StatsPageCommandOptions(StatsPlaceholders& context);

// The method word of a form found on a page: "post" in any case is a form post.
std::string StatsFormMethod(const std::string& method);

// The Referer of the step from the site's ".ref" table, expanded; empty when none.
std::string StatsReferer(const sitedb::SiteDatabase& sites, const sitedb::SitesR& site,
                         std::int32_t stepState, StatsPlaceholders& context);

// The result test: the page holds the success text (expanded), ignoring case. An empty
// success text passes any page with text; an empty or missing page fails. The page as read
// goes into lastPage.
bool CheckStatsPage(const std::filesystem::path& page, std::string_view successText,
                    std::string_view failureText, StatsPlaceholders& context,
                    std::string& lastPage);

// AppFolder + "Submits/" + the product name made fit for a file name + "_" + the date as
// "dd-mm-yyyy" + "_STAT".
std::filesystem::path StatsFolderPath(const std::filesystem::path& appFolder,
                                      const std::string& programName, platform::DateTime date);

// The product name as a slug: blanks as "-", ASCII letters kept, everything else dropped.
std::string MakeSiteSlug(std::string_view programName);

}  // namespace engine
