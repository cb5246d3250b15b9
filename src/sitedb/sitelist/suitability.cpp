/*
 * Decides, for each row of the site list, whether its site suits the product, which icon shows why
 * not, and counts listed and submitted sites. PassRules reads the product's side once: links page,
 * OS words, program type and own version. IconOf then checks one site record against each rule in
 * a fixed order, and a later failing rule overwrites the icon of an earlier one. IconPass keeps
 * these rules for one rebuild: Judge sets row icons and unticks failing rows, Count takes every
 * table record, and Finish optionally drops failing rows and returns the counters.
 */
#include "sitedb/sitelist/suitability.h"

#include <optional>
#include <unordered_set>

#include "platform/files/tag_line_file.h"
#include "platform/numbers.h"
#include "platform/text/text_helpers.h"

namespace sitedb {

namespace {

using platform::ContainsNoCase;

// A field counts as given when it is neither empty nor a lone dash.
bool Given(std::string_view value) {
    return !value.empty() && value != "-";
}

// A word of a site's OS support text, paired with the product OS words that let it match; finding
// any one of them in the product's OS text is enough.
struct OsPair {
    const char* Site;
    std::vector<const char*> Product;
};

// Built on first call; FindOsWords and OsSupportMatches both index by position here, so found[i]
// always belongs to pairs[i].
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

namespace {

// Which of the site words' product words the product's OS text holds: the same for every
// site, so a pass over the list looks them up once.
using OsWordsFound = std::vector<bool>;

OsWordsFound FindOsWords(const std::string& osText) {
    OsWordsFound found;
    for (const OsPair& pair : OsPairs()) {
        bool any = false;
        for (const char* word : pair.Product)
            any = any || ContainsNoCase(osText, word);
        found.push_back(any);
    }
    return found;
}

bool OsSupportMatches(std::string_view osSupport, const OsWordsFound& found) {
    // "ALL" anywhere in the site's text accepts any product before the pairs are tried. Example:
    // site "Windows, Mac" with product OS text "WinXP": "XP" sets found[0], and "Windows" is in
    // the site text, so it matches.
    if (ContainsNoCase(osSupport, "ALL"))
        return true;
    const std::vector<OsPair>& pairs = OsPairs();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (found[i] && ContainsNoCase(osSupport, pairs[i].Site))
            return true;
    }
    return false;
}

// What the type rules read of the product, looked up once per pass.
struct ProductType {
    bool Free = false;  // "Free", "Adwar" or "Public" in the program type
    bool Game = false;  // "game" in the category
    // Unlike Free, this has no "Public", so a public-domain type alone does not trip the
    // "shareware only" refusal.
    bool FreeOrAdware = false;
};

ProductType ReadProductType(const std::string& programType, const std::string& categoryText) {
    ProductType t;
    t.Free = ContainsNoCase(programType, "Free") || ContainsNoCase(programType, "Adwar") ||
             ContainsNoCase(programType, "Public");
    t.Game = ContainsNoCase(categoryText, "game");
    t.FreeOrAdware = ContainsNoCase(programType, "free") || ContainsNoCase(programType, "adware");
    return t;
}

// Three refusals: a site accepting "Free" takes only free-type products, one accepting "game" only
// game categories, and one saying "shareware only" refuses free or adware products.
bool RefusesProgramType(const SitesR& s, const ProductType& t) {
    if (ContainsNoCase(s.Accepts, "Free") && !t.Free)
        return true;
    if (ContainsNoCase(s.Accepts, "game") && !t.Game)
        return true;
    return t.FreeOrAdware && ContainsNoCase(s.Accepts, "shareware only");
}

}  // namespace

// These public forms work out the product's side for a single check; a pass over many sites goes
// through PassRules so the lookups run once.
bool OsSupportMatches(std::string_view osSupport, const std::string& osText) {
    return OsSupportMatches(osSupport, FindOsWords(osText));
}

bool RefusesProgramType(const SitesR& s, const std::string& programType,
                        const std::string& categoryText) {
    return RefusesProgramType(s, ReadProductType(programType, categoryText));
}

namespace {

// Only a site whose affiliate field says "Required" can fail; it passes as soon as one of the four
// services is both named by the site and has an ID in the product.
bool AffiliateMissing(const SitesR& s, const ProductSuitability& p) {
    if (!Given(s.Affiliate) || !ContainsNoCase(s.Affiliate, "Required"))
        return false;
    const std::pair<const FieldText*, const std::string*> services[] = {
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

// The text is turned into the local decimal form before parsing; an unparsable text gives no
// value, and the version rule is then skipped.
std::optional<double> ReadVersion(std::string_view text) {
    return platform::ParseFloat(platform::ToLocalDecimal(text));
}

}  // namespace

// The list runs in the legend's top-to-bottom order, not in the icons' numeric order.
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

// Splits the text at commas and compares each piece exactly, case and spaces included, so "Win95,
// WinXP" finds "Win95" but not " WinXP".
bool RunsOnWindows(const std::string& osText) {
    static const std::unordered_set<std::string> kWindows{
        "Win 3.1x",  "Win95",       "Win98", "WinME",      "WinNT 3.x",
        "WinNT 4.x", "Windows2000", "WinXP", "Windows2003"};
    std::size_t start = 0;
    // The `<=` lets the piece after the last comma, or the whole text without commas, be checked;
    // an empty text checks one empty piece, which is not in the set.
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

namespace {

// The product's and Tarvolen's side of the rules, the same for every site of a pass.
struct PassRules {
    const SuitabilityContext& Context;
    bool NoLinksPage;
    OsWordsFound OsWords;
    ProductType Type;
    std::optional<double> OwnVersion;

    // A links page that is empty or only the scheme prefix counts as none.
    explicit PassRules(const SuitabilityContext& c)
        : Context(c),
          NoLinksPage(c.Product.LinksPage.empty() || c.Product.LinksPage == "http://"),
          OsWords(FindOsWords(c.Product.OSText)),
          Type(ReadProductType(c.Product.ProgramType, c.Product.CategoryText)),
          OwnVersion(ReadVersion(c.AppVersion)) {}
};

// The rules run in this order: back link, OS, affiliate, type, resubmission wait, program version.
// Each failing rule overwrites the icon, so the last failing one wins; a site failing both the OS
// and the version rule shows the version icon.
int IconOf(const SitesR& s, const PassRules& rules) {
    const SuitabilityContext& c = rules.Context;
    int icon = kIconReady;
    if (s.LinkRequired == "YES" && rules.NoLinksPage)
        icon = kIconBackLink;
    if (!OsSupportMatches(s.OSSupport, rules.OsWords))
        icon = kIconOS;
    if (AffiliateMissing(s, c.Product))
        icon = kIconAffiliate;
    if (RefusesProgramType(s, rules.Type))
        icon = kIconType;
    // Skipped sites bypass the wait rules. Another version waits 10 from the submitted date and
    // the same version 25: submitted at 100 with Today 108 and a new version gives 110 > 108, so
    // the update is too early.
    if (!s.Skipped) {
        if (const auto submitted = platform::ParseFloat(platform::ToLocalDecimal(s.Submitted))) {
            if (s.SubmittedVersion != c.Product.ProgramVersion) {
                if (*submitted + 10 > c.Today)
                    icon = kIconUpdateTooEarly;
            } else if (*submitted + 25 > c.Today) {
                icon = kIconSameTooEarly;
            }
        }
    }
    // Applies only when both the own and the site's minimum version parse; a minimum above the own
    // version marks the site.
    if (rules.OwnVersion && !s.MinimumVersion.empty()) {
        const auto minimum = ReadVersion(s.MinimumVersion);
        if (minimum && *minimum > *rules.OwnVersion)
            icon = kIconVersion;
    }
    return icon;
}

}  // namespace

// Builds the pass rules afresh on each call.
int SuitabilityIcon(const SitesR& s, const SuitabilityContext& c) {
    return IconOf(s, PassRules(c));
}

// Derives from PassRules so the header can declare Rules and hold it in a unique_ptr; the
// destructor is defaulted here, where Rules is complete.
struct IconPass::Rules : PassRules {
    using PassRules::PassRules;
};

// rules_ is built from the member copy context_, not the argument, because PassRules keeps a
// reference; context_ is declared before rules_, so it is set first. Excluded names are
// upper-cased once here to compare with each caption.
IconPass::IconPass(const std::vector<std::string>& excludedSites, const SuitabilityContext& context)
    : context_(context), rules_(std::make_unique<Rules>(context_)) {
    for (const std::string& name : excludedSites)
        excluded_.insert(platform::UpperCaseCyr(name));
}

IconPass::~IconPass() = default;

void IconPass::Judge(SiteRow& row, const SitesR* record) const {
    row.Icon = kIconReady;
    // An excluded row is unticked and marked, but if its site also fails a rule, that rule's icon
    // replaces the excluded one.
    if (!excluded_.empty() && excluded_.count(platform::UpperCaseCyr(row.Caption)) != 0) {
        row.Checked = false;
        row.Icon = kIconExcluded;
    }
    // Without a record the row keeps its icon, ready or excluded, but is still unticked.
    if (!record) {
        // A row whose site is gone is never served.
        row.Checked = false;
        return;
    }
    const int icon = IconOf(*record, *rules_);
    if (icon != kIconReady) {
        row.Checked = false;
        row.Icon = icon;
    }
}

// Counts run over the whole table, whatever rows are shown; with an empty product version no site
// counts as submitted to.
void IconPass::Count(const SitesR& record) {
    if (record.Listed == "YES")
        ++counters_.ListedAt;
    const std::string& version = context_.Product.ProgramVersion;
    if (!version.empty() && record.SubmittedVersion == version)
        ++counters_.SubmittedTo;
}

SiteCounters IconPass::Finish(SiteList& list, const SiteTable& table, bool hideUnsuitable) {
    if (hideUnsuitable) {
        // Removes every row whose icon Judge left as anything but ready; ReindexRows follows
        // because the remaining rows have shifted places.
        std::erase_if(list.Rows, [](const SiteRow& row) { return row.Icon != kIconReady; });
        list.ReindexRows();
    }
    SiteCounters counters = counters_;
    // Showing counts the rows left after removal; Total counts every record of the table.
    counters.Showing = static_cast<int>(list.Rows.size());
    counters.Total = static_cast<int>(table.size());
    return counters;
}

SiteCounters ProcessIcons(SiteList& list, const SiteTable& table,
                          const std::vector<std::string>& excludedSites,
                          const SuitabilityContext& context, bool hideUnsuitable) {
    IconPass pass(excludedSites, context);
    // Judge must see every row before Finish removes the failing ones; Count goes over the table,
    // not the rows.
    for (SiteRow& row : list.Rows)
        pass.Judge(row, list.RecordOf(row, table));
    for (const SitesR& s : table)
        pass.Count(s);
    return pass.Finish(list, table, hideUnsuitable);
}

}  // namespace sitedb
