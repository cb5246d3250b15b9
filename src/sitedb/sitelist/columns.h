#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/tag_line_file.h"
#include "sitedb/sitelist/site_columns.h"

namespace sitedb {

// One column of the Sites list layout.
struct ColumnsR {
    std::string Name;
    std::string Visible;  // "Y" shows the column
    std::string Size;     // width in pixels as text; empty means "100"
};

using ColumnTable = std::vector<ColumnsR>;

// The layout a first start shows: "Site Name", then the column table's rows by their default
// place, each visible and 100 pixels wide.
ColumnTable DefaultColumns();

// "columns.ini": three lines per column.
platform::Lines ColumnLines(const ColumnTable& table);
// The layout the lines hold; Visible and Size lines before the first Name line are ignored.
ColumnTable ParseColumns(const platform::Lines& lines);
// Reads "columns.ini" of the program folder; a missing file leaves the table unchanged.
void LoadColumns(const std::filesystem::path& appFolder, ColumnTable& table);
// Writes the table, after making it the default layout when it is empty. Raises IoError.
void SaveColumns(const std::filesystem::path& appFolder, ColumnTable& table);

// The captions of the shown columns in order; an empty Size becomes "100" on the way.
std::vector<std::string> RefreshColumns(ColumnTable& table);
// The width a column is built with: the whole number of Size, else 100 (blank, junk or out of
// the 0 to 10000 range).
int ColumnWidth(const ColumnsR& column);
// Widths read back from the shown columns (in order) go into the entries they came from.
void StoreColumnWidths(ColumnTable& table, const std::vector<int>& widths);

// The Columns Editor's list: the layout's captions with their ticks.
struct ColumnEditorEntry {
    std::string Caption;
    bool Ticked = false;
};
// The list the editor opens with: what "columns.ini" holds now.
std::vector<ColumnEditorEntry> ColumnEditorEntries(const platform::Lines& lines);
// The moves act on entry `index` and return where it went (the first entry never moves, and
// nothing moves into its place); an entry they do not apply to stays where it is.
int MoveToTop(std::vector<ColumnEditorEntry>& entries, int index);
int MoveUp(std::vector<ColumnEditorEntry>& entries, int index);
int MoveDown(std::vector<ColumnEditorEntry>& entries, int index);
int MoveToBottom(std::vector<ColumnEditorEntry>& entries, int index);
// "Site Name" and the first entry cannot be hidden.
void ForceRequiredTicks(std::vector<ColumnEditorEntry>& entries);
// The layout the editor's OK makes: list order, ticks, each Size kept from the old layout.
ColumnTable ColumnsFromEditor(const ColumnTable& old, const std::vector<ColumnEditorEntry>& list);

}  // namespace sitedb
