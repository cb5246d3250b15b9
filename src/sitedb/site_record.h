#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sitedb/field_text.h"

namespace sitedb {

// Widths of the fixed fields: longer values are cut to this many bytes (UTF-8 boundary kept).
inline constexpr std::size_t kFieldWidth = 255;
inline constexpr std::size_t kMustBeCheckedWidth = 5;

// Step script slots of a site: 0 (.sub), 1-30, 98, 99, 150-159; the others stay empty.
inline constexpr std::size_t kScriptSlots = 201;

// The step scripts of a site by slot. A site fills a handful of the slots, so only those
// are held: a loaded site costs what its archive holds, not every slot.
class ScriptSlots {
  public:
    // The script in a slot; empty when the archive gave none.
    const std::string& operator[](std::size_t slot) const;
    // The slot's script to fill.
    std::string& Slot(std::size_t slot);

  private:
    std::vector<std::pair<std::size_t, std::string>> filled_;
};

// What a site's archive holds, read once the site is loaded. Shared between copies of a
// record and never changed once made: loading again builds a new one.
struct SiteBlocks {
    ScriptSlots Scripts;
    std::string Zam;
    std::string Sss;
    std::string Aff;
    std::string Cod;
    std::string Ref;
    std::string Cat;
    std::string Ca0;
    std::string Caa;
    std::string Exb;
    std::string Are;
    std::string Scr;
    std::string Os;
    std::string Typ;
    std::string Ins;
    std::string Cou;
    std::string Rel;
    std::string Sta;
    std::string Err;
    std::string Lng;
    bool HasPrb = false;
    std::string Exp;
    std::string Siz;
    std::string Mon;
    std::string Lan;
    std::string Bet;
};

// One download site. Defaults are those a record gets when its index block is read.
struct SitesR {
    FieldText SiteName;
    FieldText Validate;  // width 255
    FieldText Category = "-";
    FieldText Accepts = "All";  // width 255
    FieldText Submitted = "0";
    FieldText MinimumVersion = "1.0";
    FieldText Listed;               // width 255
    FieldText SubmittedVersion;     // width 255
    FieldText ListedVersion;        // width 255
    FieldText Affiliate = "-";      // width 255
    FieldText RegNowAff = "-";      // width 255
    FieldText ShareItAff = "-";     // width 255
    FieldText RegSoftAff = "-";     // width 255
    FieldText ESellerateAff = "-";  // width 255
    FieldText LinkRequired;         // width 255
    FieldText PasswordType = "n/a";
    FieldText PADSupport;
    FieldText Comments;
    FieldText OSSupport;
    FieldText Downloads;
    FieldText MustBeChecked;  // width 5
    FieldText SiteRating;
    FieldText UserRating;
    FieldText URL;
    FieldText Votes;
    FieldText Language = "English";
    FieldText StatsSum;

    // The flags lie together: each between two texts would take a word of its own.
    bool Unique = false;
    bool AcceptsCategories = false;
    bool OSCat = false;
    bool Skipped = false;
    bool Request = false;
    bool Stats = false;
    // Numbered 1 to 5 as the index gives them: 1 listed version, 2 downloads, 3 site rating,
    // 4 user rating, 5 votes. Slot 0 is unused.
    std::array<bool, 6> StatsInfo{};
    bool Loaded = false;
    // Null until the site's archive is read; takes no memory for sites never used.
    std::shared_ptr<const SiteBlocks> Archive;

    // The archive's texts; all empty while the site is not loaded.
    const SiteBlocks& Blocks() const;
};

// All sites in index order; a site's position is its database index.
using SiteTable = std::vector<SitesR>;

// A value cut to a fixed field's width in bytes, never splitting a UTF-8 sequence.
std::string FixedField(std::string_view value, std::size_t width = kFieldWidth);

}  // namespace sitedb
