#include "sitedb/sitelist/columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/tag_line_file.h"
#include "sitedb/sitelist/site_columns.h"
#include "support/temp_folder.h"

namespace sitedb {
namespace {

TEST(ColumnLayoutFile, FirstSaveWritesTheDefaultLayout) {
    support::TempFolder folder;
    ColumnTable table;
    SaveColumns(folder.path(), table);
    const std::string text = platform::LoadFileToString(folder.path() / "columns.ini");
    const platform::Lines lines = platform::SplitLines(text);
    const std::size_t columns = DefaultColumns().size();
    ASSERT_EQ(lines.size(), columns * 3);
    EXPECT_EQ(lines[0], "<Column_Name>Site Name</Column_Name>");
    EXPECT_EQ(lines[1], "<Column_Visible>Y</Column_Visible>");
    EXPECT_EQ(lines[2], "<Column_Size>150</Column_Size>");  // room for a whole site name
    EXPECT_EQ(lines[5], "<Column_Size>100</Column_Size>");
    EXPECT_EQ(text.substr(text.size() - 2), "e>");  // no line end after the last line
    EXPECT_EQ(table.size(), columns);

    // After "Site Name" the table's columns that have a default place, by their places.
    std::vector<std::string> captions(columns);
    captions[0] = kSiteNameCaption;
    for (const SiteColumn& column : SiteColumns()) {
        if (column.DefaultPlace > 0) {
            ASSERT_LT(static_cast<std::size_t>(column.DefaultPlace), columns) << column.Caption;
            captions[static_cast<std::size_t>(column.DefaultPlace)] = column.Caption;
        }
    }
    ColumnTable read;
    LoadColumns(folder.path(), read);
    ASSERT_EQ(read.size(), columns);
    for (std::size_t i = 0; i < columns; ++i) {
        EXPECT_EQ(lines[3 * i], "<Column_Name>" + captions[i] + "</Column_Name>");
        EXPECT_EQ(read[i].Name, captions[i]);
        EXPECT_EQ(read[i].Visible, "Y") << captions[i];
        EXPECT_EQ(read[i].Size, i == 0 ? "150" : "100") << captions[i];
    }
}

TEST(ColumnLayoutFile, ReadingRules) {
    support::TempFolder folder;
    ColumnTable kept{{"Kept", "Y", "5"}};
    LoadColumns(folder.path(), kept);  // no file: unchanged
    ASSERT_EQ(kept.size(), 1u);

    const ColumnTable table = ParseColumns(
        {"<Column_Size>7</Column_Size>",  // before any name
         "<column_name>Site Name</column_name>", "<Column_Visible>N</Column_Visible>",
         "<Column_Name>Login</Column_Name>", "<Column_Size>" + std::string(300, '9') + "</x>"});
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].Size, "");
    EXPECT_EQ(table[0].Visible, "N");
    EXPECT_EQ(table[1].Size.size(), 255u);
    EXPECT_EQ(ParseColumns(ColumnLines(DefaultColumns())).size(), DefaultColumns().size());
}

TEST(ColumnLayout, ShownColumnsAndWidths) {
    ColumnTable table{{"Site Name", "Y", ""},
                      {"Category", "N", "80"},
                      {"Login", "Y", "x"},
                      {"Password", "Y", "120"}};
    EXPECT_EQ(RefreshColumns(table), (std::vector<std::string>{"Site Name", "Login", "Password"}));
    EXPECT_EQ(table[0].Size, "100");
    EXPECT_EQ(ColumnWidth(table[2]), 100);  // not a number
    EXPECT_EQ(ColumnWidth(table[3]), 120);

    // Widths of the shown columns land under their own names, not under a hidden neighbour.
    StoreColumnWidths(table, {150, 60, 70});
    EXPECT_EQ(table[0].Size, "150");
    EXPECT_EQ(table[1].Size, "80");
    EXPECT_EQ(table[2].Size, "60");
    EXPECT_EQ(table[3].Size, "70");
}

TEST(RequestIndexes, CaptionsMapToFields) {
    const std::vector<std::string> captions{
        "Site Name",         "Home URL",  "No. Downloads", "PAD Submission",
        "Version Submitted", "Submitted", "submitted",     "Login"};
    const ColumnPositions p = RequestIndexes(captions);
    EXPECT_EQ(p[CellField::URL], 0);
    EXPECT_EQ(p[CellField::Downloads], 1);
    EXPECT_EQ(p[CellField::PAD], 2);
    EXPECT_EQ(p[CellField::VersionSubmitted], 3);
    EXPECT_EQ(p[CellField::Submitted], 4);  // must be equal: "submitted" is no match
    EXPECT_EQ(p[CellField::Login], 6);
    EXPECT_EQ(p[CellField::Password], -1);
    EXPECT_EQ(p[CellField::Category], -1);

    // A later column wins.
    EXPECT_EQ(RequestIndexes({"Site Name", "Category", "Other Category"})[CellField::Category], 1);
}

TEST(ColumnsEditor, MovesKeepTheFirstEntryInPlace) {
    auto entries = [] {
        return std::vector<ColumnEditorEntry>{
            {"Site Name", true}, {"A", false}, {"B", true}, {"C", true}};
    };
    auto captions = [](const std::vector<ColumnEditorEntry>& e) {
        std::string s;
        for (const auto& x : e)
            s += x.Caption.substr(0, 1);
        return s;
    };
    struct Case {
        int (*Move)(std::vector<ColumnEditorEntry>&, int);
        int From;
        const char* Order;
        int To;
    };
    const Case cases[] = {
        {&MoveToTop, 3, "SCAB", 1}, {&MoveToTop, 0, "SABC", 0},    {&MoveUp, 2, "SBAC", 1},
        {&MoveUp, 1, "SABC", 1},    {&MoveDown, 1, "SBAC", 2},     {&MoveDown, 3, "SABC", 3},
        {&MoveDown, 0, "SABC", 0},  {&MoveToBottom, 1, "SBCA", 3}, {&MoveToBottom, 0, "SABC", 0},
    };
    for (const Case& c : cases) {
        auto e = entries();
        EXPECT_EQ(c.Move(e, c.From), c.To);
        EXPECT_EQ(captions(e), c.Order);
    }
    auto e = entries();
    MoveToBottom(e, 2);
    EXPECT_TRUE(e.back().Ticked);  // the tick moves with the entry

    std::vector<ColumnEditorEntry> hidden{{"Login", false}, {"Site Name", false}};
    ForceRequiredTicks(hidden);
    EXPECT_TRUE(hidden[0].Ticked);
    EXPECT_TRUE(hidden[1].Ticked);

    const ColumnTable made =
        ColumnsFromEditor({{"Site Name", "Y", "150"}, {"Login", "Y", "90"}},
                          {{"Login", false}, {"Site Name", true}, {"New", true}});
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].Name, "Login");
    EXPECT_EQ(made[0].Visible, "N");
    EXPECT_EQ(made[0].Size, "90");
    EXPECT_EQ(made[1].Size, "150");
    EXPECT_EQ(made[2].Size, "");
}

}  // namespace
}  // namespace sitedb
