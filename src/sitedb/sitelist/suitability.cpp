#include "sitedb/sitelist/suitability.h"

#include <unordered_set>

#include "platform/files/tag_line_file.h"
#include "platform/numbers.h"
#include "platform/text/text_helpers.h"

namespace sitedb {

namespace {

using platform::ContainsNoCase;

bool Given(const std::string& value) {
    return !value.empty() && value != "-";
}

struct OsPair {
    const char* Site;
    std::vector<const char*> Product;
};

const std::vector<OsPair>& OsPairs() {
    static const std::vector<OsPair> pairs{
        {"Windows", {"95", "98", "3.x", "4.x", "WinME", "2000", "XP", "2003"}},
        {"Palm", {"Palm"}},
        {"MS-DOS", {"MS-DOS"}},
        {"WinCE", {"CE"}},
        {"Pocket", {"Pocket"}},
        {"BEOS", {"BEOS"}},
        {"Mac", {"Mac"}},
        {"os/2", {"OS/2"}},
    };
    return pairs;
}

}  // namespace

bool OsSupportMatches(const std::string& osSupport, const std::string& osText) {
    if (ContainsNoCase(osSupport, "ALL"))
        return true;
    for (const OsPair& pair : OsPairs()) {
        if (!ContainsNoCase(osSupport, pair.Site))
            continue;
        for (const char* word : pair.Product) {
            if (ContainsNoCase(osText, word))
                return true;
        }
    }
    return false;
}

bool RefusesProgramType(const SitesR& s, const std::string& programType,
                        const std::string& categoryText) {
    if (ContainsNoCase(s.Accepts, "Free") && !ContainsNoCase(programType, "Free") &&
        !ContainsNoCase(programType, "Adwar") && !ContainsNoCase(programType, "Public"))
        return true;
    if (ContainsNoCase(s.Accepts, "game") && !ContainsNoCase(categoryText, "game"))
        return true;
    return ContainsNoCase(s.Accepts, "shareware only") &&
           (ContainsNoCase(programType, "free") || ContainsNoCase(programType, "adware"));
}

namespace {

bool AffiliateMissing(const SitesR& s, const ProductSuitability& p) {
    if (!Given(s.Affiliate) || !ContainsNoCase(s.Affiliate, "Required"))
        return false;
    const std::pair<const std::string*, const std::string*> services[] = {
        {&s.RegNowAff, &p.RegNowID},
        {&s.ShareItAff, &p.ShareItID},
        {&s.RegSoftAff, &p.RegSoftID},
        {&s.ESellerateAff, &p.ESellerateID},
    };
    for (const auto& [site, id] : services) {
        if (Given(*site) && !id->empty())
            return false;
    }
    return true;
}

std::optional<double> ReadVersion(const std::string& text) {
    return platform::ParseFloat(platform::ToLocalDecimal(text));
}

}  // namespace

const std::vector<LegendRow>& LegendRows() {
    static const std::vector<LegendRow> rows{
        {kIconReady, "The site is ready for submission"},
        {kIconType, "The site does not match by its type"},
        {kIconExcluded, "The site is not available for the chosen Fast Category"},
        {kIconAffiliate, "The site demands affiliate program"},
        {kIconOS, "The site does not accepts programs for the chosen OS"},
        {kIconBackLink, "The site demands to place a back link"},
        {kIconVersion, "Updated version of Tarvolen is required to use this site"},
        {kIconUpdateTooEarly, "At least 10 days must pass before update can be submitted"},
        {kIconSameTooEarly, "At least 25 days must pass before same version can be resubmitted"},
    };
    return rows;
}

bool RunsOnWindows(const std::string& osText) {
    static const std::unordered_set<std::string> kWindows{
        "Win 3.1x",  "Win95",       "Win98", "WinME",      "WinNT 3.x",
        "WinNT 4.x", "Windows2000", "WinXP", "Windows2003"};
    std::size_t start = 0;
    while (start <= osText.size()) {
        std::size_t comma = osText.find(',', start);
        if (comma == std::string::npos)
            comma = osText.size();
        if (kWindows.count(osText.substr(start, comma - start)) != 0)
            return true;
        start = comma + 1;
    }
    return false;
}

int SuitabilityIcon(const SitesR& s, const SuitabilityContext& c) {
    const ProductSuitability& p = c.Product;
    int icon = kIconReady;
    if (s.LinkRequired == "YES" && (p.LinksPage.empty() || p.LinksPage == "http://"))
        icon = kIconBackLink;
    if (!OsSupportMatches(s.OSSupport, p.OSText))
        icon = kIconOS;
    if (AffiliateMissing(s, p))
        icon = kIconAffiliate;
    if (RefusesProgramType(s, p.ProgramType, p.CategoryText))
        icon = kIconType;
    if (!s.Skipped) {
        if (const auto submitted = platform::ParseFloat(platform::ToLocalDecimal(s.Submitted))) {
            if (s.SubmittedVersion != p.ProgramVersion) {
                if (*submitted + 10 > c.Today)
                    icon = kIconUpdateTooEarly;
            } else if (*submitted + 25 > c.Today) {
                icon = kIconSameTooEarly;
            }
        }
    }
    const auto own = ReadVersion(c.AppVersion);
    const auto minimum = ReadVersion(s.MinimumVersion);
    if (own && minimum && *minimum > *own)
        icon = kIconVersion;
    return icon;
}

SiteCounters ProcessIcons(SiteList& list, const SiteTable& table,
                          const std::vector<std::string>& excludedSites,
                          const SuitabilityContext& context, bool hideUnsuitable) {
    for (SiteRow& row : list.Rows)
        row.Icon = kIconReady;
    std::unordered_set<std::string> excluded;
    for (const std::string& name : excludedSites)
        excluded.insert(platform::UpperCaseCyr(name));
    if (!excluded.empty()) {
        for (SiteRow& row : list.Rows) {
            if (excluded.count(platform::UpperCaseCyr(row.Caption)) != 0) {
                row.Checked = false;
                row.Icon = kIconExcluded;
            }
        }
    }
    for (SiteRow& row : list.Rows) {
        const SitesR* s = list.RecordOf(row, table);
        if (!s) {
            // A row whose site is gone is never served.
            row.Checked = false;
            continue;
        }
        const int icon = SuitabilityIcon(*s, context);
        if (icon != kIconReady) {
            row.Checked = false;
            row.Icon = icon;
        }
    }
    if (hideUnsuitable) {
        std::erase_if(list.Rows, [](const SiteRow& row) { return row.Icon != kIconReady; });
        list.ReindexRows();
    }
    SiteCounters counters;
    counters.Showing = static_cast<int>(list.Rows.size());
    counters.Total = static_cast<int>(table.size());
    const std::string& version = context.Product.ProgramVersion;
    for (const SitesR& s : table) {
        if (s.Listed == "YES")
            ++counters.ListedAt;
        if (!version.empty() && s.SubmittedVersion == version)
            ++counters.SubmittedTo;
    }
    return counters;
}

}  // namespace sitedb
