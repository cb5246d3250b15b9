#include "sitedb/sitelist/site_columns.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

#include "platform/files/io_error.h"
#include "platform/files/tag_line_file.h"
#include "platform/numbers.h"
#include "platform/text/ascii_case.h"

namespace sitedb {

std::optional<platform::DateTime> ReadSubmittedDate(std::string_view text) {
    if (text.empty() || text == " " || text == "-")
        return std::nullopt;
    if (const auto value = platform::ParseFloat(platform::ToLocalDecimal(text)))
        return *value;
    if (text.find('-') != std::string_view::npos) {
        try {
            return platform::ParseTextDate(text);
        } catch (const platform::ConversionError&) {
            // not a date either
        }
    }
    return std::nullopt;
}

bool NeverSubmitted(std::string_view text) {
    return text.empty() || text == " " || text == "0" || text == "-";
}

std::string DefaultDateText(platform::DateTime value) {
    const platform::CivilDateTime moment = platform::DecodeDateTime(value);
    const platform::CivilDate& date = moment.date;
    char text[48];
    if (moment.IsMidnight()) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month,
                      date.day, moment.hour, moment.minute, moment.second);
    }
    return text;
}

std::string SubmittedCell(std::string_view submitted, const DateFormatter& format) {
    // "0" is never submitted too, not a date of 1899.
    if (NeverSubmitted(submitted))
        return {};
    const auto date = ReadSubmittedDate(submitted);
    // A value outside the calendar the date routines know is shown as stored.
    if (!date || *date < -657434.0 || *date > 2958465.0)
        return std::string(submitted);
    return format ? format(*date) : DefaultDateText(*date);
}

namespace {

std::string_view SubmittedDate(const SitesR& s, const DateFormatter& format, std::string& own) {
    own = SubmittedCell(s.Submitted, format);
    return own;
}

struct AccountMarkers {
    std::string_view Login;
    std::string_view Password;
};

// The Login and Password cells by the site's account kind, until the accounts are placed;
// other kinds leave both empty.
AccountMarkers MarkersOf(std::string_view kind) {
    if (kind == "n/a" || kind.empty())
        return {"n/a", "n/a"};
    if (kind == "LOGINPASSWORD" || kind == "MAILPASSWORD")
        return {"-", "-"};
    if (kind == "PASSWORD")
        return {"n/a", "-"};
    return {};
}

std::string_view LoginMarker(const SitesR& s, const DateFormatter&, std::string&) {
    return MarkersOf(s.PasswordType).Login;
}

std::string_view PasswordMarker(const SitesR& s, const DateFormatter&, std::string&) {
    return MarkersOf(s.PasswordType).Password;
}

std::string_view AsChosen(std::string_view category, std::string&) {
    return category;
}

using ReadText = std::string_view (*)(const SitesR&);

template <auto Member>
std::string_view Of(const SitesR& s) {
    return s.*Member;
}

// How a column's rows order.
struct Order {
    SortKind Sort;
    SortKeyRule Key;
};
constexpr Order kPlain{SortKind::Text, SortKeyRule::Plain};
constexpr Order kEmptyLast{SortKind::Text, SortKeyRule::EmptyLast};
constexpr Order kDashLast{SortKind::Text, SortKeyRule::DashLast};
constexpr Order kListed{SortKind::Text, SortKeyRule::NoThenEmptyLast};
constexpr Order kAccount{SortKind::Text, SortKeyRule::NotAvailableLast};
constexpr Order kDate{SortKind::Submitted, SortKeyRule::Plain};
constexpr Order kVersion{SortKind::Version, SortKeyRule::Plain};
constexpr Order kNumber{SortKind::Number, SortKeyRule::Plain};

// A column whose cell the list makes from the record (a caption shows it by holding its own
// caption).
constexpr SiteColumn Made(const char* caption, CellField field, int place, Order order,
                          MakeFromRecord make, bool exact = false) {
    return {caption,   caption, exact, field,   place, order.Sort,
            order.Key, nullptr, make,  nullptr, false};
}

// A column whose cell the list makes from the row's category.
constexpr SiteColumn OfCategory(const char* caption, CellField field, int place, Order order,
                                MakeFromCategory make) {
    SiteColumn column = Made(caption, field, place, order, nullptr);
    column.OfCategory = make;
    return column;
}

// A column showing a record field as stored, kept in the row; a caption shows it by holding
// `test`, by default the column's own caption.
constexpr SiteColumn Kept(const char* caption, CellField field, int place, Order order,
                          ReadText text, const char* test = nullptr) {
    SiteColumn column = Made(caption, field, place, order, nullptr);
    column.Test = test ? test : caption;
    column.Text = text;
    return column;
}

// A long text read from the record when shown.
constexpr SiteColumn Long(const char* caption, CellField field, int place, Order order,
                          ReadText text, const char* test = nullptr) {
    SiteColumn column = Kept(caption, field, place, order, text, test);
    column.FromRecord = true;
    return column;
}

using F = CellField;
using R = SitesR;

// Caption, field, place in the default layout (0: not in it), order, cell.
constexpr SiteColumn kSiteColumns[] = {
    OfCategory("Category", F::Category, 1, kPlain, &AsChosen),
    Kept("Accepts", F::Accepts, 3, kPlain, &Of<&R::Accepts>),
    Kept("Site Language", F::SiteLanguage, 2, kPlain, &Of<&R::Language>),
    Made("Submitted", F::Submitted, 4, kDate, &SubmittedDate, true),
    Kept("Program Listed", F::ProgramListed, 6, kListed, &Of<&R::Listed>),
    Kept("Version Submitted", F::VersionSubmitted, 5, kVersion, &Of<&R::SubmittedVersion>),
    Kept("Version Listed", F::VersionListed, 7, kVersion, &Of<&R::ListedVersion>),
    Long("Affiliate", F::Affiliate, 11, kDashLast, &Of<&R::Affiliate>),
    Long("RegNow Aff.", F::RegNowAff, 12, kDashLast, &Of<&R::RegNowAff>),
    Long("ShareIt! Aff.", F::ShareItAff, 14, kDashLast, &Of<&R::ShareItAff>),
    Long("RegSoft Aff.", F::RegSoftAff, 13, kDashLast, &Of<&R::RegSoftAff>),
    Long("eSellerate Aff.", F::ESellerateAff, 16, kDashLast, &Of<&R::ESellerateAff>),
    Kept("Link required", F::LinkRequired, 0, kPlain, &Of<&R::LinkRequired>),
    Kept("PAD Submission", F::PAD, 15, kEmptyLast, &Of<&R::PADSupport>, "PAD"),
    Long("OS Supported", F::OSSupport, 19, kPlain, &Of<&R::OSSupport>),
    Long("Home URL", F::URL, 18, kPlain, &Of<&R::URL>, "URL"),
    Kept("Votes", F::Votes, 0, kPlain, &Of<&R::Votes>),
    Long("Comments", F::Comments, 17, kEmptyLast, &Of<&R::Comments>),
    Kept("No. Downloads", F::Downloads, 8, kNumber, &Of<&R::Downloads>, "Download"),
    Kept("Site's Rating", F::SiteRating, 0, kPlain, &Of<&R::SiteRating>),
    Kept("User's Rating", F::UserRating, 0, kPlain, &Of<&R::UserRating>),
    Made("Login", F::Login, 9, kAccount, &LoginMarker),
    Made("Password", F::Password, 10, kAccount, &PasswordMarker),
};

// A field is its row's index: positions and lookups go by it.
constexpr bool RowsInFieldOrder() {
    for (std::size_t i = 0; i < std::size(kSiteColumns); ++i) {
        if (static_cast<std::size_t>(kSiteColumns[i].Field) != i)
            return false;
    }
    return true;
}
static_assert(RowsInFieldOrder(), "a row's field is its place in the table");

}  // namespace

std::span<const SiteColumn> SiteColumns() {
    return kSiteColumns;
}

const SiteColumn& ColumnOf(CellField field) {
    const auto at = static_cast<std::size_t>(field);
    if (at >= std::size(kSiteColumns))
        throw std::out_of_range("ColumnOf");
    return kSiteColumns[at];
}

bool CaptionShows(std::string_view caption, const SiteColumn& column) {
    return column.Exact ? caption == column.Test : platform::ContainsNoCase(caption, column.Test);
}

const SiteColumn* MatchColumn(std::string_view caption, std::span<const SiteColumn> table) {
    // A row's own caption takes its row, also when it holds another row's test.
    for (const SiteColumn& column : table) {
        if (column.Exact ? caption == column.Caption
                         : platform::EqualsNoCase(caption, column.Caption))
            return &column;
    }
    const SiteColumn* match = nullptr;
    for (const SiteColumn& column : table) {
        if (CaptionShows(caption, column))
            match = &column;
    }
    return match;
}

const SiteColumn* MatchColumn(std::string_view caption) {
    return MatchColumn(caption, kSiteColumns);
}

ColumnPositions RequestIndexes(const std::vector<std::string>& captions,
                               std::span<const SiteColumn> table) {
    ColumnPositions positions;
    // Room for the fields of a table of more rows than the program's.
    for (const SiteColumn& column : table) {
        const auto field = static_cast<std::size_t>(column.Field);
        if (field >= positions.Position.size())
            positions.Position.resize(field + 1, -1);
    }
    // Column 0 holds the site name: a row it matched would get no cell.
    for (std::size_t column = 1; column < captions.size(); ++column) {
        const SiteColumn* row = MatchColumn(captions[column], table);
        const auto field = row ? static_cast<std::size_t>(row->Field) : positions.Position.size();
        if (field < positions.Position.size())
            positions.Position[field] = static_cast<int>(column) - 1;
    }
    return positions;
}

ColumnPositions RequestIndexes(const std::vector<std::string>& captions) {
    return RequestIndexes(captions, kSiteColumns);
}

std::vector<int> CellFields(const ColumnPositions& positions, std::size_t cellCount) {
    std::vector<int> cells(cellCount, -1);
    for (std::size_t field = 0; field < positions.Position.size(); ++field) {
        const int at = positions.Position[field];
        if (at >= 0 && static_cast<std::size_t>(at) < cellCount)
            cells[static_cast<std::size_t>(at)] = static_cast<int>(field);
    }
    return cells;
}

}  // namespace sitedb
