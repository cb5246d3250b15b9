/*
 * Resolves the placeholder tokens of a statistics step and supplies the step's page helpers.
 * StatsPlaceholderValue answers one token at a time. A few names are read directly from the
 * StatsPlaceholders context and the run variables. Names in the shared set go to the engine's
 * exact lookup, and "|Limiting(" tokens go to the engine's limited lookup. Anything else comes
 * back as written. ExpandStatsPlaceholders runs that resolver over a whole text, and the
 * page-command options, the Referer and the result check all expand through it, so each of them
 * reads the same context at the moment it runs.
 */
#include "engine/stats/stats_steps.h"

#include <array>
#include <exception>
#include <unordered_set>

#include "engine/wizard/error_analysis.h"
#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"
#include "product/product_values.h"
#include "sitedb/site_database.h"

namespace engine {

namespace {

// The submission names a statistics step knows; every other one stays as written.
const std::unordered_set<std::string_view>& SharedNames() {
    // Built once on first use; the views refer to string literals, which live for the whole
    // program. Lookup is exact and case-sensitive, so "|programname|" is not in the set.
    static const std::unordered_set<std::string_view> names = {"|EULA|",
                                                               "|Permissions|",
                                                               "|RequestEmail|",
                                                               "|RequestLogin|",
                                                               "|LocalIP|",
                                                               "|KeyWordsSpace|",
                                                               "|ProgramNameSpecial|",
                                                               "|ProgramNameDefis|",
                                                               "|ProgramNameExact|",
                                                               "|ProgramName10|",
                                                               "|ProgramName20|",
                                                               "|ProgramName30|",
                                                               "|TopDownloadsCat|",
                                                               "|ReceivedAwards|",
                                                               "|ASPNumber|",
                                                               "|TPAMemberYesNo|",
                                                               "|ASPMemberYesNo|",
                                                               "|ASPMemberYN|",
                                                               "|ProgramName|",
                                                               "|ProgramNameFirstLetter|",
                                                               "|Download1|",
                                                               "|Download2|",
                                                               "|Download3|",
                                                               "|Download4|",
                                                               "|ProgramVersion|",
                                                               "|SizeK|",
                                                               "|SizeM|",
                                                               "|SizeB|",
                                                               "|Category|",
                                                               "|SubCategory|",
                                                               "|SoftwareType|",
                                                               "|ProgramType|",
                                                               "|PriceDollars|",
                                                               "|PriceCents|",
                                                               "|#Uses|",
                                                               "|#Days|",
                                                               "|InfoURL|",
                                                               "|ShotURL|",
                                                               "|IconURL|",
                                                               "|OrderURL|",
                                                               "|CompanyWebSite|",
                                                               "|Company|",
                                                               "|ContactFirstName|",
                                                               "|ContactLastName|",
                                                               "|GeneralEmail|",
                                                               "|ContactPhone|",
                                                               "|GeneralPhone|",
                                                               "|PADURL|",
                                                               "|OSSupport|",
                                                               "|ProgramLimitations|",
                                                               "|SysReq|",
                                                               "|KeyWords|",
                                                               "|ProgramChangeInfo|",
                                                               "|IsNew|",
                                                               "|IsUpdate|",
                                                               "|IsBeta|",
                                                               "|TodayDD|",
                                                               "|TodayMM|",
                                                               "|TodayD|",
                                                               "|TodayM|",
                                                               "|TodayY|",
                                                               "|TodayYear|",
                                                               "|TodayYY|",
                                                               "|ReleaseDD|",
                                                               "|ReleaseD|",
                                                               "|ReleaseM|",
                                                               "|ReleaseMM|",
                                                               "|ReleaseYY|",
                                                               "|ExpireDD|",
                                                               "|ExpireMM|",
                                                               "|ExpireY|",
                                                               "|RegNowID|",
                                                               "|RegSoftID|",
                                                               "|eSellerateID|",
                                                               "|RegNowOrRegSoftID|",
                                                               "|UpdateBool|",
                                                               "|RMonth|",
                                                               "|RYear|",
                                                               "|ExpiresAfterAndBasedOn|",
                                                               "|GeneralFileName|",
                                                               "|Add-Update-StuffAll|",
                                                               "|Add-Update-ABCdatos|",
                                                               "|Add-Update-Slaughter|",
                                                               "|Add-Update-GrassHeap|",
                                                               "|Add-Update-Rad|",
                                                               "|Address1|",
                                                               "|Address2|",
                                                               "|City|",
                                                               "|Province|",
                                                               "|PostalZip|",
                                                               "|Country|",
                                                               "|ContactFax|",
                                                               "|WebAtPrice|",
                                                               "|InstallSupport|",
                                                               "|PADPath|",
                                                               "|SiteLogin|",
                                                               "|SitePassword|",
                                                               "|ExpireCount|",
                                                               "|ExpireBasedOn|",
                                                               "|ReleaseStatus|",
                                                               "|ExpireOtherInfo|",
                                                               "|RegKey|",
                                                               "|RegKeyWinPicks|",
                                                               "|ASPMemberWinSite|",
                                                               "|TPAMemberWinSite|",
                                                               "|ExtraLanguagesWinSite|",
                                                               "|ProgramLanguages|",
                                                               "|ExpireMonthWinSite|",
                                                               "|FunctionLimitWinSite|",
                                                               "|TimeLimitWinSite|"};
    return names;
}

// Only A to Z are changed; other bytes, including any of 0x80 and above, pass through untouched,
// so the result does not depend on the locale. For example, "My-App" becomes "my-app".
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Every value made in this file is flagged false here; only the Custom page data at the Custom
// branch is returned flagged true.
ResolvedToken Plain(std::string text) {
    return {std::move(text), false};
}

}  // namespace

ResolvedToken StatsPlaceholderValue(std::string_view token, StatsPlaceholders& context) {
    // Taken once as a reference, so the run variables read below are the current ones, not a copy.
    RunVariables& vars = context.Engine.Vars;
    // The bare "||" comes back as itself before any lookup is tried.
    if (token == "||")
        return Plain("||");
    // Covers "|Custom1|" to "|Custom14|". The first ten index Values from zero, so "|Custom3|"
    // reads Values[2]; "|Custom11|" to "|Custom14|" give the empty text.
    for (int i = 1; i <= 14; ++i) {
        if (token == "|Custom" + std::to_string(i) + "|") {
            if (i > 10)
                return Plain({});
            // Page data: never expanded again.
            return {UnmarkData(context.Values[static_cast<std::size_t>(i - 1)]), true};
        }
    }
    // Lower-cases the slug stored in the context, so a slug "My-App" gives "my-app".
    if (token == "|ProgramNameDefisSmall|")
        return Plain(LowerAscii(context.ProgramNameSlug));
    if (token == "|LanguageProgramLanguages|")
        return Plain(context.Engine.Values.Program_Language);
    // These three names always resolve to the empty text.
    if (token == "|Add-Update|" || token == "|UploadIcon|" || token == "|UploadShot|")
        return Plain({});
    // Answers with the run's SiteLogin variable; nothing separate is kept for an email login.
    if (token == "|SiteEMailLogin|")
        return Plain(vars.SiteLogin);
    if (token == "|CutPADURL|") {
        const std::string& url = context.Engine.Values.Application_XML_File_URL;
        const std::size_t cut = platform::StartsWithNoCase(url, "HTT") ? 7 : 6;
        return Plain(url.size() > cut ? url.substr(cut) : std::string());
    }
    // Maps each description token to a RunVariables member through a pointer to member, so
    // "|Desc80|" reads vars.SiteDesc80.
    static const std::array<std::pair<std::string_view, std::string RunVariables::*>, 5> desc = {
        {{"|Desc45|", &RunVariables::SiteDesc45},
         {"|Desc80|", &RunVariables::SiteDesc80},
         {"|Desc250|", &RunVariables::SiteDesc250},
         {"|Desc450|", &RunVariables::SiteDesc450},
         {"|Desc2000|", &RunVariables::SiteDesc2000}}};
    for (const auto& [name, member] : desc)
        if (token == name)
            return Plain(vars.*member);
    // Both engine lookups below may throw. Anything derived from std::exception becomes the empty
    // text; other exceptions pass to the caller.
    try {
        // When the exact lookup yields no value, the code falls through. No shared name contains
        // "|Limiting(", so such a token is returned as written at the end.
        if (SharedNames().contains(token)) {
            if (auto value = ExactPlaceholderValue(token, context.Engine))
                return *value;
        }
        // The limited form reads the submission vocabulary, as the engine's does.
        if (platform::ContainsNoCase(token, "|Limiting("))
            return Plain(LimitedPlaceholderValue(token, context.Engine));
    } catch (const std::exception&) {
        // No statistics value fails: an unmakeable one is empty.
        return Plain({});
    }
    // An unknown token keeps its bars, so "|Foo|" stays "|Foo|" in the expanded text.
    return Plain(std::string(token));
}

std::string ExpandStatsPlaceholders(std::string_view text, StatsPlaceholders& context,
                                    bool keepData) {
    // The lambda captures the context by reference, so each token is resolved against the
    // context's values as they stand during this expansion.
    std::string out = ExpandTokens(
        text, [&context](std::string_view token) { return StatsPlaceholderValue(token, context); },
        true);
    // Without keepData, the data marks left on page values are stripped, and the caller gets plain
    // text.
    return keepData ? out : UnmarkData(out);
}

// The returned options hold a lambda that refers to context, so the context must outlive every use
// of these options.
PageCommandOptions StatsPageCommandOptions(StatsPlaceholders& context) {
    PageCommandOptions options;
    // Expands with keepData left false, so page commands see plain text with no data marks.
    options.Expand = [&context](const std::string& text) {
        return ExpandStatsPlaceholders(text, context);
    };
    // Built with an explicit length of three, so all three bytes are kept; the page normaliser
    // turns each of them into a blank.
    options.ExtraBlankBytes = std::string("\n\x07\x08", 3);
    options.RejectOs2Version = true;
    options.LastCheckedPage = nullptr;  // "RELOADHTML" returns to this call's page
    return options;
}

// "Post" or "POST" gives "POSTSPECIAL"; any other method, such as "GET", is returned unchanged.
std::string StatsFormMethod(const std::string& method) {
    return platform::EqualsNoCase(method, "post") ? "POSTSPECIAL" : method;
}

// Returns the empty text without touching the site database when the site has no Ref block.
// Otherwise it reads the site's "ref" block with the database's site key, lets RefererFromTable
// pick the row for stepState, and expands that row.
std::string StatsReferer(const sitedb::SiteDatabase& sites, const sitedb::SitesR& site,
                         std::int32_t stepState, StatsPlaceholders& context) {
    if (site.Blocks().Ref.empty())
        return {};
    const platform::Lines table =
        sites.GetSiteBlock(sitedb::SiteBlockName(site.SiteName, "ref"), sites.SiteDataKey());
    return ExpandStatsPlaceholders(RefererFromTable(table, stepState), context);
}

bool CheckStatsPage(const std::filesystem::path& page, std::string_view successText,
                    std::string_view failureText, StatsPlaceholders& context,
                    std::string& lastPage) {
    const std::string success = ExpandStatsPlaceholders(successText, context);
    (void)ExpandStatsPlaceholders(failureText, context);  // decides nothing
    // lastPage is assigned before any test, so the caller keeps the page text even when the check
    // fails.
    lastPage = ReadResultPage(page);
    if (lastPage.empty())
        return false;
    // An empty success text is in every text that has one.
    return success.empty() || platform::ContainsNoCase(lastPage, success);
}

// The folder name comes from RunFolderName with "_STAT" appended, under the "Submits" folder of
// appFolder.
std::filesystem::path StatsFolderPath(const std::filesystem::path& appFolder,
                                      const std::string& programName, platform::DateTime date) {
    return appFolder / "Submits" / (RunFolderName(programName, date) + "_STAT");
}

// Each blank becomes "-", ASCII letters are kept and everything else is dropped, digits and
// non-ASCII bytes included. For example, "My App 2!" gives "My-App-".
std::string MakeSiteSlug(std::string_view programName) {
    std::string slug;
    for (char c : programName) {
        if (c == ' ')
            slug += '-';
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            slug += c;
    }
    return slug;
}

}  // namespace engine
