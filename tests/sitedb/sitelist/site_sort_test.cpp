/*
 * Tests how site rows are sorted: the per-kind comparison of sort keys, its prefixes, the whole
 * SortRows pass and the sort state kept across clicks and layout changes. Fixture builds a table
 * of records and a list whose rows point at them by index, and Order sorts the list and spells the
 * result as the rows' captions joined. The random tests build keys with MakeSortKey and check
 * CompareSortKeys directly, so that SortRows can be held to the same comparison. The SortState
 * test drives ColumnClicked and FindSortColumn in turn on one state.
 */
#include "sitedb/sitelist/site_sort.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace sortcheck {
// Sorts the index array `order` in place by the keys it indexes, for the given kind and direction;
// the caller checks each neighbouring pair afterwards.
void SortUnderDebugChecks(const sitedb::SortKey* keys, std::size_t* order, std::size_t n,
                          sitedb::SortKind kind, bool ascending);
}

namespace sitedb {
namespace {

// A list with one cell column captioned `caption` and rows (name, cell, submitted).
struct Fixture {
    // The records, indexed by each row's Record.
    SiteTable table;
    SiteList list;
    // Which column sorts, under which caption, and in which direction; the caption decides the
    // kind of comparison.
    SortState state;

    Fixture(const std::string& caption,
            const std::vector<std::tuple<std::string, std::string, std::string>>& rows) {
        // Each tuple makes one record and one row that points at it, in the same order, so a row's
        // Record starts equal to its index.
        for (const auto& [name, cell, submitted] : rows) {
            SitesR s;
            s.SiteName = name;
            s.Submitted = submitted;
            table.push_back(s);
            SiteRow row;
            row.Caption = name;
            row.Cells = {cell};
            row.Record = static_cast<int>(table.size()) - 1;
            list.Rows.push_back(row);
        }
        // Column 1 sorts by the row's single cell; column 0 sorts by the caption.
        state.SortColumn = 1;
        state.SortColumnName = caption;
    }
    // With one-letter captions the returned string reads as the order, e.g. "cbad".
    std::string Order(bool ascending = true) {
        state.SortAscending = ascending;
        SortRows(list, table, state);
        std::string s;
        for (const SiteRow& r : list.Rows)
            s += r.Caption;
        return s;
    }
};

TEST(SitesCompare, OrdersByColumnKind) {
    struct Case {
        const char* Caption;
        std::vector<std::tuple<std::string, std::string, std::string>> Rows;
        const char* Ascending;
    };
    // Each case's descending order is checked as the exact reverse, so no two rows here may
    // compare equal; equal keys are split by name.
    const Case cases[] = {
        // YES first, then NO, then empty; equal keys by name with case.
        {"Program Listed",
         {{"e", "", ""}, {"n", "NO", ""}, {"y", "YES", ""}, {"Y", "YES", ""}},
         "Yyne"},
        // The most recent submission first, never submitted last; the record decides, not
        // the cell; a junk value ranks as never submitted.
        {"Submitted",
         {{"a", "", ""}, {"b", "zzz", "38000"}, {"c", "", "38500,5"}, {"d", "", "junk"}},
         "cbad"},
        {"Version Listed", {{"a", "1.2", ""}, {"b", "1.10", ""}, {"c", "2.0", ""}}, "cab"},
        // Numbers, 64-bit and saturating; an empty cell counts as -1.
        {"No. Downloads",
         {{"a", "12", ""}, {"b", "", ""}, {"c", "99999999999999999999999", ""}, {"d", "3", ""}},
         "bdac"},
        {"Comments", {{"a", "", ""}, {"b", "ok", ""}}, "ba"},
        {"Login", {{"a", "N/A", ""}, {"b", "zed", ""}, {"c", "Ann", ""}}, "cba"},
        {"RegNow Aff.", {{"a", "-", ""}, {"b", "Supported", ""}}, "ba"},
        {"Accepts", {{"b", "all", ""}, {"a", "ALL", ""}, {"c", "Games", ""}}, "abc"},
    };
    for (const Case& c : cases) {
        Fixture f(c.Caption, c.Rows);
        const std::string ascending = f.Order(true);
        EXPECT_EQ(ascending, c.Ascending) << c.Caption;
        const std::string descending = f.Order(false);
        EXPECT_EQ(descending, std::string(ascending.rbegin(), ascending.rend())) << c.Caption;
        // The last row ascending is first descending, and RowOf must find it there, so the name
        // lookup is rebuilt by the sort.
        EXPECT_EQ(f.list.RowOf(std::string(1, ascending.back())), 0) << "lookups follow";
    }
}

// A row whose record is gone or now holds another site ranks as never submitted.
TEST(SitesCompare, SubmittedRowsWithoutTheirRecord) {
    // Record 1 is renamed so row "c" no longer matches it, and the orphan points past the table's
    // three records: "b" (38500) and "a" (38000) come first, then "Z" and "c" as never submitted,
    // ordered by name with "Z" before "c" by case.
    Fixture f("Submitted", {{"a", "", "38000"}, {"c", "", "39000"}, {"b", "", "38500"}});
    f.table[1].SiteName = "renamed";
    SiteRow orphan;
    orphan.Caption = "Z";
    orphan.Record = 7;
    f.list.Rows.insert(f.list.Rows.begin(), orphan);
    EXPECT_EQ(f.Order(), "baZc");
}

TEST(SitesCompare, MissingCellAndColumnZero) {
    Fixture f("Site Name", {{"b", "", ""}, {"a", "", ""}});
    f.state.SortColumn = 0;
    EXPECT_EQ(f.Order(), "ab");
    // The rows have one cell only, so no sort key is found and the names decide.
    f.state.SortColumn = 5;  // the rows have no such cell: every key is empty
    f.state.SortColumnName = "Other";
    EXPECT_EQ(f.Order(), "ab");
}

TEST(SitesCompare, IsAStrictWeakOrderingOnRandomRows) {
    std::mt19937 random(11);
    // "site" appears twice so that equal names are drawn often.
    const char* names[] = {"a", "A", "b", "site", "Site", "site"};
    const char* cells[] = {"", "-", "NO", "YES", "n/a", "12", "1.2", "x"};
    const char* submitted[] = {"", "-", "0", "38000", "38000.5", "12-Aug-2005", "junk"};
    const std::pair<const char*, SortKind> captions[] = {{"Program Listed", SortKind::Text},
                                                         {"Submitted", SortKind::Submitted},
                                                         {"Version Listed", SortKind::Version},
                                                         {"No. Downloads", SortKind::Number},
                                                         {"Login", SortKind::Text},
                                                         {"RegNow Aff.", SortKind::Text}};
    for (const auto& [caption, kind] : captions) {
        std::vector<std::tuple<std::string, std::string, std::string>> rows;
        for (int i = 0; i < 300; ++i) {
            rows.emplace_back(names[random() % 6], cells[random() % 8], submitted[random() % 7]);
        }
        Fixture f(caption, rows);
        std::vector<SortKey> keys;
        for (const SiteRow& row : f.list.Rows)
            keys.push_back(MakeSortKey(row, f.list.RecordOf(row, f.table), f.state));
        for (bool ascending : {true, false}) {
            auto cmp = [&](std::size_t a, std::size_t b) {
                return CompareSortKeys(keys[a], keys[b], kind, ascending);
            };
            for (int t = 0; t < 2000; ++t) {
                const std::size_t a = random() % keys.size();
                const std::size_t b = random() % keys.size();
                const std::size_t c = random() % keys.size();
                // A key equals itself, and swapping the pair negates the result.
                ASSERT_EQ(cmp(a, a), 0);
                ASSERT_EQ(cmp(a, b), -cmp(b, a));
                // Transitivity: if a is not after b and b not after c, then a is not after c.
                if (cmp(a, b) <= 0 && cmp(b, c) <= 0) {
                    ASSERT_LE(cmp(a, c), 0) << caption;
                }
            }
            std::vector<std::size_t> order(keys.size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            sortcheck::SortUnderDebugChecks(keys.data(), order.data(), order.size(), kind,
                                            ascending);
            for (std::size_t i = 1; i < order.size(); ++i)
                ASSERT_LE(cmp(order[i - 1], order[i]), 0);
        }
    }
}

// The prefixes only spare reading the texts: every pair compares as the texts alone say,
// around the eighth and sixteenth bytes, with NUL and high bytes, short and empty texts.
TEST(SitesCompare, PrefixesOrderAsTheTexts) {
    // Texts that differ just before, at or after the eighth and sixteenth bytes, hold a NUL or a
    // high byte, or are empty or one byte long.
    const std::string texts[] = {"",
                                 std::string("\0", 1),
                                 "A",
                                 "AB",
                                 "ABCDEFGH",
                                 "ABCDEFGHA",
                                 "ABCDEFGI",
                                 "ABCDEFG",
                                 "\xc3\x84X",
                                 "Z",
                                 std::string("ABCDEFG\0Z", 10),
                                 "ABCDEFGHIJKLMNOP",
                                 "ABCDEFGHIJKLMNOPA",
                                 "ABCDEFGHIJKLMNOQ",
                                 "ABCDEFGHIJKLMNO",
                                 "ABCDEFGHIJKLMNO\xff",
                                 std::string("ABCDEFGHIJKLMNO\0Z", 18)};
    for (const SortKind kind : {SortKind::Text, SortKind::Version, SortKind::Number}) {
        for (const std::string& a : texts) {
            for (const std::string& b : texts) {
                // Each plain key matches its fast copy except that the copy's prefixes are made,
                // so the two comparisons must agree for each kind and direction.
                SortKey plainA{a, 0, 0, b};
                SortKey plainB{b, 0, 0, a};
                SortKey fastA = plainA;
                SortKey fastB = plainB;
                MakeKeyPrefixes(fastA);
                MakeKeyPrefixes(fastB);
                for (const bool ascending : {true, false}) {
                    EXPECT_EQ(CompareSortKeys(fastA, fastB, kind, ascending),
                              CompareSortKeys(plainA, plainB, kind, ascending))
                        << static_cast<int>(kind) << " [" << a << "] [" << b << "]";
                }
            }
        }
    }
}

// The whole sort against a plain stable sort by the key comparison: names and cells that
// share their first sixteen bytes and more, equal ones among them, which keep their order.
TEST(SitesCompare, SortRowsIsTheStableOrderOfTheKeys) {
    std::mt19937 random(3);
    // Stems share their first sixteen bytes and more, and with the random suffix many names repeat
    // exactly, which tests that ties keep their order.
    const char* stems[] = {"site", "SITE", "download-archive.example.", "download-archive.exam"};
    const char* cells[] = {"",
                           "1.2",
                           "1.10",
                           "software-directory.example.com",
                           "software-directory.example.org",
                           "Software-Directory.example.com"};
    for (const char* caption : {"Site Name", "Accepts", "Version Listed"}) {
        std::vector<std::tuple<std::string, std::string, std::string>> rows;
        for (int i = 0; i < 400; ++i) {
            rows.emplace_back(stems[random() % 4] + std::to_string(random() % 20),
                              cells[random() % 6], "");
        }
        Fixture f(caption, rows);
        // "Site Name" sorts by the caption in column 0; the others by the cell.
        f.state.SortColumn = std::string(caption) == "Site Name" ? 0 : 1;
        for (const bool ascending : {true, false}) {
            f.state.SortAscending = ascending;
            std::vector<SortKey> keys;
            for (const SiteRow& row : f.list.Rows)
                keys.push_back(MakeSortKey(row, nullptr, f.state));
            std::vector<int> expected(keys.size());
            std::iota(expected.begin(), expected.end(), 0);
            // The expected order is a stable sort of the row indexes by the same comparison
            // SortRows must follow.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                return CompareSortKeys(keys[a], keys[b], SortKindOf(caption), ascending) < 0;
            });
            // Indexes become Records, since the rows themselves move; Record values started equal
            // to the indexes.
            for (int& at : expected)
                at = f.list.Rows[static_cast<std::size_t>(at)].Record;
            // Sorting an already sorted list again in the other direction still has to give the
            // stable order of the keys, ties staying in their current order.
            SortRows(f.list, f.table, f.state);
            std::vector<int> got;
            for (const SiteRow& row : f.list.Rows)
                got.push_back(row.Record);
            EXPECT_EQ(got, expected) << caption << " " << ascending;
        }
    }
}

TEST(SortState, ClicksAndLayoutChanges) {
    SortState s;
    // A first click on a column sorts it ascending and remembers its caption.
    ColumnClicked(s, 2, "Login");
    EXPECT_EQ(s.SortColumn, 2);
    EXPECT_TRUE(s.SortAscending);
    EXPECT_EQ(s.SortColumnName, "Login");
    // A second click on the same column only flips the direction.
    ColumnClicked(s, 2, "Login");
    EXPECT_FALSE(s.SortAscending);

    // The column is looked up by the remembered caption "Login", now at index 3.
    FindSortColumn(s, {"Site Name", "Category", "Accepts", "Login"});
    EXPECT_EQ(s.SortColumn, 3);  // found again by its caption
    // With "Login" gone the sort falls back to "Site Name", here at index 1, and the remembered
    // caption is cleared.
    FindSortColumn(s, {"Accepts", "Site Name"});
    EXPECT_EQ(s.SortColumn, 1);  // gone: back to "Site Name"
    EXPECT_EQ(s.SortColumnName, "");
}

}  // namespace
}  // namespace sitedb
