#include "engine/run/listing_check.h"

#include "engine/run/stats_sum.h"
#include "platform/numbers.h"
#include "platform/text/ascii_case.h"
#include "platform/text/text_helpers.h"
#include "sitedb/site_record.h"

namespace engine {

namespace {

std::string Trimmed(std::string_view value) {
    return platform::TrimTrailingSpaces(platform::TrimLeadingSpaces(value));
}

std::optional<std::int32_t> StepNumber(std::string_view line) {
    const auto value = platform::ParseWholeNumber(line);
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::string SessionDateText(platform::DateTime date) {
    return platform::FormatFloat(date);
}

void MarkLatestVersionListed(ListingCheckContext& ctx) {
    ctx.SiteStatus = platform::SiteStatus::Exists;
    ctx.Site.SubmittedVersion = sitedb::FixedField(ctx.ProgramVersion);
    ctx.Site.Submitted = SessionDateText(ctx.SessionDate);
}

void ListingFound(ListingCheckContext& ctx) {
    const platform::Lines zam = ctx.ReadReplacements ? ctx.ReadReplacements() : platform::Lines{};
    if (!zam.empty()) {
        ApplyReplacementPairs(zam, ctx.Custom);
    } else {
        for (std::size_t i = 0; i < 5; ++i)
            ctx.Custom[i] = Trimmed(ctx.Custom[i]);
    }
    sitedb::SitesR& site = ctx.Site;
    site.Listed = "YES";
    if (site.StatsInfo[1] && ctx.Custom[0].empty())
        ctx.Custom[0] = "Unknown";

    sitedb::FieldText* const fields[5] = {&site.ListedVersion, &site.Downloads, &site.SiteRating,
                                          &site.UserRating, &site.Votes};
    for (std::size_t i = 0; i < 5; ++i) {
        if (ctx.Custom[i].empty())
            continue;
        const std::string value = CleanListingValue(Trimmed(ctx.Custom[i]));
        *fields[i] = i == 0 ? sitedb::FixedField(value) : value;
    }

    if (SameListedVersion(ctx.Custom[0], ctx.ProgramVersion)) {
        ctx.StepState = -2;
        MarkLatestVersionListed(ctx);
        if (ctx.SaveSites)
            ctx.SaveSites();
        return;
    }
    ctx.StepState = ctx.Steps.Update;
    // Saved with the rest of the record when the site ends.
    if (ctx.StepState == -2)
        MarkLatestVersionListed(ctx);
}

void ListingNotFound(ListingCheckContext& ctx) {
    ctx.StepState = ctx.Steps.NotFound;
    sitedb::SitesR& site = ctx.Site;
    site.Listed = "NO";
    site.ListedVersion.clear();
    site.Downloads.clear();
    site.SiteRating.clear();
    site.UserRating.clear();
    site.Votes.clear();
    if (ctx.StepState == -2)
        ctx.SiteStatus = platform::SiteStatus::Exists;
}

}  // namespace

std::optional<ListingSteps> ParseListingSteps(const platform::Lines& sss) {
    if (sss.size() != 4)
        return std::nullopt;
    const auto notFound = StepNumber(sss[1]);
    const auto update = StepNumber(sss[3]);
    if (!notFound || !update)
        return std::nullopt;
    return ListingSteps{*notFound, *update};
}

std::string ReplaceListingText(std::string value, std::string_view search,
                               std::string_view replacement) {
    if (!search.empty()) {
        const std::string upperSearch = platform::UpperCaseCyr(search);
        const std::string upperReplacement = platform::UpperCaseCyr(replacement);
        // Case folding keeps every byte where it was, so positions in the folded copy are
        // positions in the value.
        std::string upper = platform::UpperCaseCyr(value);
        const bool onePass = upperReplacement.find(upperSearch) != std::string::npos;
        const std::size_t limit = value.size() + 1;
        std::size_t from = 0;
        for (std::size_t done = 0; done < limit; ++done) {
            const std::size_t pos = upper.find(upperSearch, onePass ? from : 0);
            if (pos == std::string::npos)
                break;
            if (value.size() - search.size() + replacement.size() > kMaxReplacedValueBytes)
                break;
            value.replace(pos, search.size(), replacement);
            upper.replace(pos, search.size(), upperReplacement);
            from = pos + replacement.size();
        }
    }
    return Trimmed(value);
}

void ApplyReplacementPairs(const platform::Lines& zam, ExtractedValuesRef values) {
    for (std::size_t i = 0; i + 1 < zam.size(); i += 2) {
        for (std::string& value : values)
            value = ReplaceListingText(std::move(value), zam[i], zam[i + 1]);
    }
}

std::string CleanListingValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c != '\r' && c != '\n' && c != '<' && c != '>')
            out += c;
    }
    return out;
}

bool SameListedVersion(std::string_view listed, std::string_view productVersion) {
    return platform::AsciiUpper(platform::NormalizeFloatText(listed)) ==
           platform::AsciiUpper(platform::NormalizeFloatText(productVersion));
}

void CheckListing(ListingCheckContext& ctx) {
    const std::int32_t state = ctx.StepState;
    if (!ctx.ListingSearch || (state != -1 && state != -2 && state != kNoListingDecision))
        return;
    ctx.ListingSearch = false;
    ApplyStatsSum(ctx.Custom, ctx.Site.StatsSum);
    if (state == -1) {
        ListingFound(ctx);
    } else if (state == -2) {
        ListingNotFound(ctx);
    }
    // -5: the listing fields keep their values and the site ends without a decision.
}

}  // namespace engine
