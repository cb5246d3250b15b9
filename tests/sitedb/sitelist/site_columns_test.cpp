#include "sitedb/sitelist/site_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"
#include "sitedb/every_column.h"
#include "sitedb/sitelist/columns.h"
#include "sitedb/sitelist/site_rows.h"
#include "sitedb/sitelist/site_sort.h"
#include "support/temp_folder.h"

namespace sitedb {
namespace {

namespace fs = std::filesystem;

std::string Upper(std::string text) {
    for (char& c : text)
        c = platform::AsciiUpper(c);
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = platform::AsciiLower(c);
    return text;
}

std::optional<CellField> FieldOf(const std::string& caption) {
    const SiteColumn* column = MatchColumn(caption);
    return column ? std::optional<CellField>(column->Field) : std::nullopt;
}

TEST(SiteColumns, CaptionsFindTheirRow) {
    using F = CellField;
    const std::pair<std::string, std::optional<CellField>> cases[] = {
        // The captions stored layouts hold, found by what they contain.
        {"Home URL", F::URL},
        {"No. Downloads", F::Downloads},
        {"PAD Submission", F::PAD},
        {"Version Submitted", F::VersionSubmitted},  // holds "Submitted", which must be equal
        {"home url", F::URL},
        {"NO. DOWNLOADS", F::Downloads},
        {"Downloads", F::Downloads},
        {"Other Category", F::Category},
        {"Site URL", F::URL},
        // "Submitted" only as it stands.
        {"Submitted", F::Submitted},
        {"submitted", std::nullopt},
        {"Submitted ", std::nullopt},
        // A caption holding several tests shows the last of them, as its cell always did.
        {"Download URL", F::Downloads},
        {"Affiliate RegNow Aff.", F::RegNowAff},
        {"Login Password", F::Password},
        // Nothing to show.
        {"Site Name", std::nullopt},
        {"", std::nullopt},
        {"My Aff.", std::nullopt},
    };
    for (const auto& [caption, field] : cases)
        EXPECT_EQ(FieldOf(caption), field) << "[" << caption << "]";
    // Every row's own caption, in any case where its test allows.
    for (const SiteColumn& column : SiteColumns()) {
        EXPECT_EQ(FieldOf(column.Caption), column.Field) << column.Caption;
        const std::optional<CellField> folded =
            column.Exact ? std::nullopt : std::optional<CellField>(column.Field);
        EXPECT_EQ(FieldOf(Upper(column.Caption)), folded) << column.Caption;
        EXPECT_EQ(FieldOf(Lower(column.Caption)), folded) << column.Caption;
    }
}

// A new row whose caption holds another row's test: each column keeps its own row, in either
// order and case, where the contained test alone gave the other column's field to it.
TEST(SiteColumns, OwnCaptionTakesItsRowFirst) {
    const SiteColumn category = ColumnOf(CellField::Category);
    SiteColumn sub = category;
    sub.Caption = "Sub Category";
    sub.Test = "Sub Category";
    sub.Field = CellField::Votes;
    const SiteColumn table[] = {category, sub};
    EXPECT_TRUE(CaptionShows("Sub Category", category));  // the contained test alone

    const ColumnPositions both = RequestIndexes({"Site Name", "Category", "Sub Category"}, table);
    EXPECT_EQ(both[CellField::Category], 0);
    EXPECT_EQ(both[CellField::Votes], 1);
    const ColumnPositions turned = RequestIndexes({"Site Name", "sub category", "Category"}, table);
    EXPECT_EQ(turned[CellField::Votes], 0);
    EXPECT_EQ(turned[CellField::Category], 1);
    // Another caption holding both shows the later row.
    EXPECT_EQ(MatchColumn("My Sub Category", table), &table[1]);
    EXPECT_EQ(MatchColumn("My Category", table), &table[0]);
}

TEST(SiteColumns, RowsAreWhole) {
    std::set<std::string> captions{Upper(kSiteNameCaption)};
    std::vector<int> places;
    const std::vector<std::string> shown = support::EveryColumnCaptions();
    for (const SiteColumn& column : SiteColumns()) {
        // The fixture shows every column.
        EXPECT_NE(std::find(shown.begin(), shown.end(), column.Caption), shown.end())
            << column.Caption;
        EXPECT_TRUE(captions.insert(Upper(column.Caption)).second) << column.Caption;
        EXPECT_TRUE(CaptionShows(column.Caption, column)) << column.Caption;
        // One cell each: a record field, or one the list makes from the record or the category.
        EXPECT_EQ(
            (column.Text != nullptr) + (column.Make != nullptr) + (column.OfCategory != nullptr), 1)
            << column.Caption;
        EXPECT_TRUE(!column.FromRecord || column.Text) << column.Caption;
        if (column.DefaultPlace > 0)
            places.push_back(column.DefaultPlace);
    }
    std::sort(places.begin(), places.end());
    for (std::size_t i = 0; i < places.size(); ++i)
        EXPECT_EQ(places[i], static_cast<int>(i) + 1);
}

// The default layout is the table's: "columns.ini" of a first start is as it always was.
TEST(SiteColumns, DefaultLayoutFromTheTable) {
    const char* const captions[] = {
        "Site Name",         "Category",        "Site Language",  "Accepts",       "Submitted",
        "Version Submitted", "Program Listed",  "Version Listed", "No. Downloads", "Login",
        "Password",          "Affiliate",       "RegNow Aff.",    "RegSoft Aff.",  "ShareIt! Aff.",
        "PAD Submission",    "eSellerate Aff.", "Comments",       "Home URL",      "OS Supported"};
    ColumnTable expected;
    for (const char* caption : captions)
        expected.push_back({caption, "Y", expected.empty() ? "150" : "100"});
    const ColumnTable made = DefaultColumns();
    ASSERT_EQ(made.size(), expected.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i].Name, expected[i].Name);
        EXPECT_EQ(made[i].Visible, expected[i].Visible);
        EXPECT_EQ(made[i].Size, expected[i].Size);
    }
    support::TempFolder folder;
    ColumnTable table;
    SaveColumns(folder.path(), table);
    EXPECT_EQ(platform::LoadFileToString(folder.path() / "columns.ini"),
              platform::LoadFileToString(fs::path(TARVOLEN_TEST_DATA) / "sitedb" /
                                         "columns_default.ini"));
}

SiteList Rebuilt(const SiteTable& table, const std::vector<std::string>& captions) {
    RebuildInputs in;
    in.Positions = RequestIndexes(captions);
    in.CellCount = captions.size() - 1;
    SiteList list;
    list.Rebuild(table, in);
    return list;
}

// The sites in the order a click on the column gives.
std::string SortedBy(SiteList& list, const SiteTable& table, int column,
                     const std::string& caption) {
    SortState state;
    ColumnClicked(state, column, caption);
    SortRows(list, table, state);
    std::string order;
    for (const SiteRow& row : list.Rows)
        order += (order.empty() ? "" : " ") + row.Caption;
    return order;
}

// The cells made from the records are those the list always showed, under every recognised
// caption and under a stored layout with other cases, shadowed and unknown captions.
TEST(SiteColumns, CellsMadeFromTheRecords) {
    const SiteTable table = support::EveryColumnSites();
    EXPECT_EQ(support::ShownCells(Rebuilt(table, support::EveryColumnCaptions())),
              support::EveryColumnCells());

    const std::vector<std::string> stored{
        "Site Name", "home url", "NO. DOWNLOADS", "submitted", "Other Category", "Category",
        "PAD",       "Comments", "Comments",      "Login",     "accepts"};
    using Row = std::vector<std::string>;
    const std::vector<Row> cells{
        {"Full", "http://full.example/", "345", "", "", "Games - Arcade", "PAD yes", "",
         "fine site", "-", "Games only"},
        {"Bare", "", "", "", "", kNotAvailableCell, "", "", "", "n/a", "All"},
        {"pw", "", "9", "", "", kNotAvailableCell, "", "", "", "n/a", "Freeware only"},
        {"Other", "", "10", "", "", "x", "", "", "", "", "All"},
        {"mail", "", "", "", "", kNotAvailableCell, "", "", "", "-", "All"},
        {"empty", "", "", "", "", kNotAvailableCell, "", "", "", "n/a", "All"},
    };
    EXPECT_EQ(support::ShownCells(Rebuilt(table, stored)), cells);
}

// Each column sorts as its row says: the orders every recognised caption always gave.
TEST(SiteColumns, SortKindPerColumn) {
    const SiteTable table = support::EveryColumnSites();
    const std::vector<std::string> captions = support::EveryColumnCaptions();
    SiteList list = Rebuilt(table, captions);
    for (std::size_t column = 0; column < captions.size(); ++column) {
        EXPECT_EQ(SortedBy(list, table, static_cast<int>(column), captions[column]),
                  support::EveryColumn()[column].Ascending)
            << captions[column];
    }
    // A column sorts as its row, not as its caption's text: a stored caption in another case
    // sorts its downloads as numbers, a "PAD" column puts empty cells last.
    const std::vector<std::string> stored{"Site Name", "NO. DOWNLOADS", "PAD"};
    SiteList other = Rebuilt(table, stored);
    const std::pair<int, const char*> storedOrders[] = {
        {1, "Bare empty mail pw Other Full"},
        {2, "Full Bare Other empty mail pw"},
    };
    for (const auto& [column, expected] : storedOrders) {
        const std::string& caption = stored[static_cast<std::size_t>(column)];
        EXPECT_EQ(SortedBy(other, table, column, caption), expected) << caption;
    }
    // The kind goes with the row, whatever the case of its caption.
    EXPECT_EQ(SortKindOf("No. Downloads"), SortKind::Number);
    EXPECT_EQ(SortKindOf("no. downloads"), SortKind::Number);
    EXPECT_EQ(SortKindOf("Version Listed"), SortKind::Version);
    EXPECT_EQ(SortKindOf("Submitted"), SortKind::Submitted);
    EXPECT_EQ(SortKindOf("submitted"), SortKind::Text);
    EXPECT_EQ(SortKindOf("Site Name"), SortKind::Text);
}

}  // namespace
}  // namespace sitedb
