#include "sitedb/sitelist/row_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sitedb {
namespace {

std::vector<std::string> Texts(const RowCells& cells) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < cells.size(); ++i)
        texts.emplace_back(cells[i]);
    return texts;
}

// Each change must leave every other cell as it was: a cell that grows, shrinks, empties or
// fills, first, middle and last, and a text taken from the row itself.
TEST(RowCells, SetChangesOneCellOnly) {
    struct Case {
        std::size_t cell;
        std::string text;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {0, "Arcade games", {"Arcade games", "", "n/a", "--== Not Available ==--"}},
        {0, "", {"", "", "n/a", "--== Not Available ==--"}},
        {1, "-", {"All", "-", "n/a", "--== Not Available ==--"}},
        {2, "", {"All", "", "", "--== Not Available ==--"}},
        {3, "-", {"All", "", "n/a", "-"}},
        {3, std::string(70000, 'x'), {"All", "", "n/a", std::string(70000, 'x')}},
    };
    for (const Case& c : cases) {
        RowCells cells{"All", "", "n/a", "--== Not Available ==--"};
        cells.Set(c.cell, c.text);
        EXPECT_EQ(Texts(cells), c.after) << c.cell << " " << c.text.substr(0, 20);
        cells.Set(c.cell, "back");
        cells.Set(c.cell, c.after[c.cell]);
        EXPECT_EQ(Texts(cells), c.after) << "twice " << c.cell;
    }

    RowCells own{"short", "a longer text of the row"};
    own.Set(0, own[1]);
    own.Set(1, own[0].substr(2));
    EXPECT_EQ(Texts(own),
              (std::vector<std::string>{"a longer text of the row", "longer text of the row"}));
    EXPECT_THROW(own.Set(2, "x"), std::out_of_range);
}

TEST(RowCells, BuiltAndCompared) {
    EXPECT_EQ(Texts(RowCells(3)), (std::vector<std::string>{"", "", ""}));
    EXPECT_TRUE(RowCells().empty());
    RowCells reused{"a", "b"};
    reused.Assign({"", "Shareware only", "", "English"});
    EXPECT_EQ(reused, (RowCells{"", "Shareware only", "", "English"}));
    EXPECT_NE(reused, (RowCells{"", "Shareware only", "", "English", ""}));
    EXPECT_NE((RowCells{"ab", ""}), (RowCells{"a", "b"}));
}

}  // namespace
}  // namespace sitedb
