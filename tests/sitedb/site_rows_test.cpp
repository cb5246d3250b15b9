#include "sitedb/sitelist/site_rows.h"

#include <gtest/gtest.h>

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
            EXPECT_EQ(list.RowOf(was.Caption), static_cast<int>(i));
        }
    }
}

}  // namespace
}  // namespace sitedb
