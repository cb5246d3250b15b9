#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/date_time.h"
#include "sitedb/site_record.h"
#include "sitedb/sitelist/site_rows.h"

namespace sitedb {

// Icons of the program's icon list.
enum SiteIcon : int {
    kIconReady = 0,
    kIconExcluded = 1,   // not available for the chosen fast category
    kIconType = 2,       // program type or game category
    kIconAffiliate = 3,  // demands an affiliate program
    kIconSortUp = 6,
    kIconSortDown = 7,
    kIconOS = 8,        // operating system
    kIconBackLink = 9,  // demands a back link
    kIconVersion = 10,  // needs a newer Tarvolen
    kIconSameTooEarly = 13,
    kIconUpdateTooEarly = 14,
};

// The legend's rows, top to bottom.
struct LegendRow {
    int Icon;
    const char* Text;
};
const std::vector<LegendRow>& LegendRows();

// The product as the suitability rules see it, filled by the caller from the editor.
struct ProductSuitability {
    std::string ProgramType;     // the program type combo's entry
    std::string OSText;          // the product's OS text ("Win95,WinXP,Linux")
    std::string CategoryText;    // PAD specific category, else the selected fast category
    std::string ProgramVersion;  // the editor's version field
    std::string LinksPage;       // "Links Page URL:"
    std::string RegNowID;
    std::string ShareItID;
    std::string RegSoftID;
    std::string ESellerateID;
};

struct SuitabilityContext {
    ProductSuitability Product;
    platform::DateTime Today = 0;
    std::string AppVersion = "1.32";  // Tarvolen's own version
};

// The icon of the last rule a site fails (back link, OS, affiliate, type, game, shareware,
// resubmission, Tarvolen version), 0 when it passes every one.
int SuitabilityIcon(const SitesR& site, const SuitabilityContext& context);
// Whether an OS text names some Windows version (Windows CE aside).
bool RunsOnWindows(const std::string& osText);
// Whether a site's "OSSupport" takes a product of this OS text ("ALL", or a site and product
// word pair).
bool OsSupportMatches(std::string_view osSupport, const std::string& osText);
// Whether a site refuses the product by its type or game category.
bool RefusesProgramType(const SitesR& site, const std::string& programType,
                        const std::string& categoryText);

struct SiteCounters {
    int Showing = 0;
    int Total = 0;
    int SubmittedTo = 0;  // sites whose submitted version is the product's version
    int ListedAt = 0;
};

// One pass of the icon rules, the product's side worked out once, so that a rebuild can judge
// each row while its record is at hand.
class IconPass {
  public:
    IconPass(const std::vector<std::string>& excludedSites, const SuitabilityContext& context);
    ~IconPass();
    IconPass(const IconPass&) = delete;
    IconPass& operator=(const IconPass&) = delete;

    // The row's icon from the rules; a failing row is unticked, as is a row without a record.
    void Judge(SiteRow& row, const SitesR* record) const;
    // Counts one record of the table for the listed and submitted counters.
    void Count(const SitesR& record);
    // Removes the failing rows when hideUnsuitable; the counters.
    SiteCounters Finish(SiteList& list, const SiteTable& table, bool hideUnsuitable);

  private:
    struct Rules;
    SuitabilityContext context_;
    std::unique_ptr<Rules> rules_;
    std::unordered_set<std::string> excluded_;  // upper-cased
    SiteCounters counters_;
};

// Every row's icon from the rules; failing rows are unticked, and removed when
// hideUnsuitable; the counters over the rows and the whole table.
SiteCounters ProcessIcons(SiteList& list, const SiteTable& table,
                          const std::vector<std::string>& excludedSites,
                          const SuitabilityContext& context, bool hideUnsuitable);

}  // namespace sitedb
