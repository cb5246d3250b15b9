#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"
#include "sitedb/site_record.h"
#include "sitedb/sitelist/sort_keys.h"

namespace sitedb {

// The caption of column 0, whose text is the row's site name; every default layout starts
// with it.
inline constexpr const char* kSiteNameCaption = "Site Name";
inline constexpr const char* kNotAvailableCell = "--== Not Available ==--";

// The record fields the recognised columns show, in the order of the column table.
enum class CellField {
    Category,
    Accepts,
    SiteLanguage,
    Submitted,
    ProgramListed,
    VersionSubmitted,
    VersionListed,
    Affiliate,
    RegNowAff,
    ShareItAff,
    RegSoftAff,
    ESellerateAff,
    LinkRequired,
    PAD,
    OSSupport,
    URL,
    Votes,
    Comments,
    Downloads,
    SiteRating,
    UserRating,
    Login,
    Password,
};

// The date a "Submitted" value holds: a date-time number ("." or ","), else a text date such
// as "12-Aug-2005"; nothing for an empty text, " ", "-" or anything else.
std::optional<platform::DateTime> ReadSubmittedDate(std::string_view text);
// Whether a "Submitted" value says the product was never submitted there.
bool NeverSubmitted(std::string_view text);

// Shows a date-time value; the window gives the system's short date and long time form.
using DateFormatter = std::function<std::string(platform::DateTime)>;
// "yyyy-mm-dd hh:mm:ss", the time left out at midnight.
std::string DefaultDateText(platform::DateTime value);
// What the Submitted cell shows: empty when never submitted, the date when it reads as one,
// else the text as stored.
std::string SubmittedCell(std::string_view submitted, const DateFormatter& format);

// A cell the list makes from the record when it is rebuilt. `own` is the cell's own room for a
// text the record does not hold (the date); each cell of a row has its own.
using MakeFromRecord = std::string_view (*)(const SitesR& s, const DateFormatter& format,
                                            std::string& own);
// A cell made from the row's category, the product's choice for the site: made at the rebuild
// and again whenever the category changes, whether or not the Category column is shown.
using MakeFromCategory = std::string_view (*)(std::string_view category, std::string& own);

// How the key texts of a column are changed before they compare (after upper-casing).
enum class SortKeyRule {
    Plain,
    EmptyLast,         // an empty key after every other
    NoThenEmptyLast,   // "NO" after the others, an empty key after "NO"
    NotAvailableLast,  // "n/a" after every other
    DashLast,          // "-" after every other
};

// One recognised column of the Sites list: a row of the column table.
struct SiteColumn {
    const char* Caption;  // as the default layout and the Columns Editor show it
    // What a caption must hold, ignoring case, to show the field (the whole caption when
    // Exact, case and all). Stored layouts rely on it: "Home URL" shows URL by holding "URL".
    const char* Test;
    bool Exact;
    CellField Field;
    int DefaultPlace;  // its place in the default layout after "Site Name"; 0: not in it
    SortKind Sort;
    SortKeyRule Key;
    // The cell: the record's field as stored, or one the list makes itself (one of the three).
    std::string_view (*Text)(const SitesR&);
    MakeFromRecord Make;
    MakeFromCategory OfCategory;
    // Read from the record whenever it is shown instead of kept in the row: the long texts,
    // which would cost every row its own copy.
    bool FromRecord;
};

// Every recognised column, in the order their cells were always filled (a caption holding
// several tests shows the last of them).
std::span<const SiteColumn> SiteColumns();
// The row of a field.
const SiteColumn& ColumnOf(CellField field);

// Whether a caption passes the row's test ("Submitted" must be equal, the others contained,
// ignoring case).
bool CaptionShows(std::string_view caption, const SiteColumn& column);
// The row a caption shows, or null: the row whose own caption it is (ignoring case, an Exact
// row's case and all) first, else the last row whose test it passes.
const SiteColumn* MatchColumn(std::string_view caption);
const SiteColumn* MatchColumn(std::string_view caption, std::span<const SiteColumn> table);

// For each field the cell position (column index minus one) of the column that shows it, -1
// when no column does.
struct ColumnPositions {
    std::vector<int> Position;
    ColumnPositions() : Position(SiteColumns().size(), -1) {}
    int operator[](CellField field) const {
        const auto at = static_cast<std::size_t>(field);
        return at < Position.size() ? Position[at] : -1;
    }
    bool Has(CellField field) const { return (*this)[field] >= 0; }
};

// Maps the list's captions (column 0 first, which is the site name): each column shows the
// row its caption matches, and of two columns showing one row the later one keeps it.
ColumnPositions RequestIndexes(const std::vector<std::string>& captions);
ColumnPositions RequestIndexes(const std::vector<std::string>& captions,
                               std::span<const SiteColumn> table);
// For each cell position the field it shows, -1 for a cell of no field.
std::vector<int> CellFields(const ColumnPositions& positions, std::size_t cellCount);

}  // namespace sitedb
