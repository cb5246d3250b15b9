#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "product/product_record.h"
#include "sitedb/site_database.h"
#include "sitedb/sitelist/site_rows.h"

namespace product {

// The four resellers of the "Affiliates" page, in the order of the site list's columns.
enum class Reseller { RegNow, RegSoft, ShareIt, ESellerate };

// Whether each affiliate-support box is ticked: RegNow and RegSoft by their product ID,
// ShareIt! and eSellerate by both their product and company IDs.
struct AffiliateBoxes {
    bool RegNow = false;
    bool RegSoft = false;
    bool ShareIt = false;
    bool ESellerate = false;
    bool Ticked(Reseller reseller) const;
};
AffiliateBoxes AffiliateSupport(const ProductRecord& record);

// The reseller whose box a change of the field updates; none for the commissions (which
// only refresh the site marks) and for every other field.
std::optional<Reseller> ResellerOfField(std::string_view tag);
// Whether a change of the field refreshes the affiliate site marks (IDs and commissions).
bool RefreshesAffiliateMarks(std::string_view tag);

inline constexpr const char* kRequiredCell = "Required";
inline constexpr int kNormalImage = 0;
inline constexpr int kWarningImage = 3;

// A site that requires an affiliate program is satisfied when one of the resellers it takes
// (its cell is not "-") has its support box ticked.
bool RowSatisfied(const sitedb::AffSiteRow& row, const AffiliateBoxes& boxes);
// The image of an "Affiliate sites:" row: the warning image for a required, unsatisfied one.
int AffiliateRowImage(const sitedb::AffSiteRow& row, const AffiliateBoxes& boxes);

// The registration method that typing into the field selects ("Single", "Personal",
// "Complex"), or nullptr.
const char* CodeTypeOfField(std::string_view tag);

// The back-link code box for the site list's selection: every site's code after the first
// entry (" -= ALL SITES =- "), one site's, or nothing with no selection (-1). Each code is
// added as its lines.
std::string BackLinkCode(const std::vector<std::string>& entries, int selected,
                         const std::function<std::string(const std::string& site)>& codeOf);
// A site's back-link HTML code: its archive's ".cod" member as text, the site loaded first
// when it is not yet.
std::string SiteBackLinkCode(sitedb::SiteDatabase& sites, const std::string& site);

// The page after `current` whose flag says it is visible; -1 when there is none.
int NextVisiblePage(int current, const std::vector<bool>& visible);

// The folders the four file pickers remember in the settings.
enum class PickerFolder { EXEDir, XMLDir, IconDir, ShotDir };

struct FilePicker {
    const char* Button;  // the picker's "..." button
    const char* Field;
    PickerFolder Folder;
    const char* Title;
    const char* Filter;  // "description|patterns|..." pairs
};
std::span<const FilePicker> FilePickers();
const FilePicker* FindPicker(std::string_view field);

inline constexpr const char* kAllFilesFilter = "All files (*.*)|*.*";

// A "description|patterns|..." filter as a file dialog's name filters ("desc (p1 p2);;..."):
// each pattern also in upper case, so "DATA.XML" is offered with "*.xml"; "*.*" becomes "*"
// so names without an extension are offered too.
std::string DialogFilter(std::string_view filter);

// The folder a picker remembers after a choice: the chosen path's folder with a trailing
// separator.
std::string RememberedFolder(const std::string& chosenPath);

}  // namespace product
