#include "sitedb/sitelist/site_rows.h"

#include <gtest/gtest.h>

#include <optional>

#include "sitedb/every_column.h"

namespace sitedb {
namespace {

// Rows take the places an order gives them, each with its own caption, cells (short ones in
// the row, a long one on the heap), record and tick, for orders of one cycle, several cycles
// and rows that stay; the name lookups follow the new places.
TEST(SiteList, ReorderMovesEachRowWhole) {
    const std::string longCell(400, 'L');
    const auto make = [&](std::size_t n) {
        SiteList list;
        for (std::size_t i = 0; i < n; ++i) {
            SiteRow row;
            row.Caption = "Site number " + std::to_string(i) + " of the list";
            row.Cells = {std::to_string(i), i % 2 ? longCell + std::to_string(i) : "short"};
            row.Record = static_cast<int>(i);
            row.Checked = i % 3 == 0;
            row.Category = i % 2 ? longCell : "Games";
            list.Rows.push_back(row);
        }
        return list;
    };
    const std::vector<std::vector<std::size_t>> orders = {
        {},
        {0},
        {1, 2, 3, 4, 5, 0},           // one cycle
        {2, 0, 1, 4, 3, 5, 7, 6, 8},  // cycles of three and two, rows that stay
        {5, 4, 3, 2, 1, 0},           // reversed
    };
    for (const std::vector<std::size_t>& order : orders) {
        SCOPED_TRACE(order.size());
        const SiteList before = make(order.size());
        SiteList list = make(order.size());
        ASSERT_EQ(list.RowOf(before.Rows.empty() ? "" : before.Rows[0].Caption),
                  order.empty() ? -1 : 0);
        list.Reorder(order);
        ASSERT_EQ(list.Rows.size(), order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const SiteRow& was = before.Rows[order[i]];
            const SiteRow& row = list.Rows[i];
            EXPECT_EQ(row.Caption, was.Caption);
            EXPECT_EQ(row.Cells, was.Cells);
            EXPECT_EQ(row.Record, was.Record);
            EXPECT_EQ(row.Checked, was.Checked);
            EXPECT_EQ(row.Category, was.Category);
            EXPECT_EQ(list.RowOf(was.Caption), static_cast<int>(i));
        }
    }
}

// The program's columns and a test's own after them, each at its field's place.
struct ColumnsPlus {
    std::vector<SiteColumn> Table{SiteColumns().begin(), SiteColumns().end()};

    void Add(const char* caption, MakeFromRecord make, MakeFromCategory ofCategory = nullptr) {
        Table.push_back({caption, caption, false, static_cast<CellField>(Table.size()), 0,
                         SortKind::Text, SortKeyRule::Plain, nullptr, make, ofCategory, false});
    }
    SiteList Rebuilt(const SiteTable& sites, const std::vector<std::string>& captions) const {
        RebuildInputs in;
        in.Columns = Table;
        in.Positions = RequestIndexes(captions, Table);
        in.CellCount = captions.size() - 1;
        SiteList list;
        list.Rebuild(sites, in);
        return list;
    }
};

// Texts past the inline room of a string, the second longer than the first: made into one
// buffer, the second would move the first's text away.
std::string_view Greeting(const SitesR& s, const DateFormatter&, std::string& own) {
    own = "made for " + s.SiteName.str() + std::string(40, '.');
    return own;
}

std::string_view Shout(const SitesR& s, const DateFormatter&, std::string& own) {
    own = std::string(200, '!') + s.SiteName.str();
    return own;
}

// Each cell a row's columns make keeps its own text until the row has copied it, whatever
// else the row makes beside it (the date too).
TEST(SiteList, EachMadeCellKeepsItsOwnText) {
    ColumnsPlus columns;
    columns.Add("Greeting", &Greeting);
    columns.Add("Shout", &Shout);
    columns.Add("Category Levels", nullptr, &support::CategoryLevels);
    SiteTable sites(2);
    sites[0].SiteName = "first.example";
    sites[0].Submitted = "38000.5";
    sites[0].AcceptsCategories = true;
    sites[0].Category = "Games - Arcade - " + std::string(60, 'c');
    sites[1].SiteName = "second";
    sites[1].Submitted = "12-Aug-2005";
    const SiteList list = columns.Rebuilt(
        sites, {"Site Name", "Greeting", "Submitted", "Shout", "Category Levels", "Category"});
    const std::string dots(40, '.');
    const std::string bangs(200, '!');
    EXPECT_EQ(support::ShownCells(list),
              (std::vector<std::vector<std::string>>{
                  {"first.example", "made for first.example" + dots, "2004-01-14 12:00:00",
                   bangs + "first.example", "Games > Arcade > " + std::string(60, 'c'),
                   sites[0].Category.str()},
                  {"second", "made for second" + dots, "2005-08-12", bangs + "second",
                   kNotAvailableCell, kNotAvailableCell}}));
}

// A column made from the category follows every change of the row's category, with the
// Category column shown before or after it or not at all: a fast category clears the
// categories and takes them again from the records, the Site Properties set one, clearing
// the product's status clears them.
TEST(SiteList, CellsOfTheCategoryFollowItShownOrNot) {
    ColumnsPlus columns;
    columns.Add("Category Levels", nullptr, &support::CategoryLevels);
    const std::vector<std::string> layouts[] = {
        {"Site Name", "Category Levels"},
        {"Site Name", "Category", "Category Levels"},
        {"Site Name", "Category Levels", "Accepts", "Category"},
    };
    const std::string na = kNotAvailableCell;
    for (const std::vector<std::string>& captions : layouts) {
        SCOPED_TRACE(captions.back());
        SiteTable sites(3);
        sites[0].SiteName = "takes";
        sites[0].AcceptsCategories = true;
        sites[0].Category = "Games - Arcade";
        sites[1].SiteName = "plain";
        sites[1].Category = "Games - Puzzle";  // takes none: not shown
        sites[2].SiteName = "kept";
        sites[2].AcceptsCategories = true;
        sites[2].Category = "Not Available - Here";
        SiteList list = columns.Rebuilt(sites, captions);
        const ColumnPositions at = RequestIndexes(captions, columns.Table);
        const auto path = at[static_cast<CellField>(columns.Table.size() - 1)];
        // The three rows' categories as the list shows them, in table order.
        const auto expect = [&](const std::vector<std::string>& categories) {
            for (std::size_t r = 0; r < categories.size(); ++r) {
                const SiteRow& row =
                    list.Rows[static_cast<std::size_t>(list.RowOf(sites[r].SiteName))];
                std::string made;
                EXPECT_EQ(row.Cells[static_cast<std::size_t>(path)],
                          support::CategoryLevels(categories[r], made))
                    << row.Caption;
                const auto category = list.Cell(row, CellField::Category);
                if (at.Has(CellField::Category)) {
                    EXPECT_EQ(category, categories[r]) << row.Caption;
                } else {
                    EXPECT_EQ(category, std::nullopt) << row.Caption;
                }
            }
        };
        expect({"Games - Arcade", na, "Not Available - Here"});
        list.ClearSitesCategories();
        expect({"-", na, "Not Available - Here"});
        sites[0].Category = "Utilities - Disk";
        sites[1].Category = "Utilities - Files";
        list.RefreshSitesCategories(sites);
        expect({"Utilities - Disk", na, "Not Available - Here"});
        list.SetCategory(list.Rows[static_cast<std::size_t>(list.RowOf("takes"))], "Home - Garden");
        expect({"Home - Garden", na, "Not Available - Here"});
        list.ClearStatusCells();
        expect({"-", na, "Not Available - Here"});
    }
}

// The categories are remembered into the records as the Category column shows them, and
// only while it is shown.
TEST(SiteList, RememberCatsStoresTheShownCategories) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        SiteTable sites(2);
        sites[0].SiteName = "takes";
        sites[0].AcceptsCategories = true;
        sites[0].Category = "Games";
        sites[1].SiteName = "plain";
        sites[1].Category = "Puzzle";  // takes none
        const std::vector<std::string> captions{"Site Name", shown ? "Category" : "Accepts"};
        RebuildInputs in;
        in.Positions = RequestIndexes(captions);
        in.CellCount = 1;
        SiteList list;
        list.Rebuild(sites, in);
        list.ClearSitesCategories();
        list.RememberCats(sites);
        EXPECT_EQ(sites[0].Category, shown ? "-" : "Games");
        EXPECT_EQ(sites[1].Category, shown ? kNotAvailableCell : "Puzzle");
    }
}

}  // namespace
}  // namespace sitedb
