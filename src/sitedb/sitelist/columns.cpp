#include "sitedb/sitelist/columns.h"

#include <algorithm>
#include <charconv>

#include "platform/files/path_case.h"
#include "platform/text/encoding.h"

namespace sitedb {

namespace {

constexpr std::size_t kShortText = 255;

std::string Cut(std::string text) {
    if (text.size() > kShortText)
        text.resize(kShortText);
    return text;
}

}  // namespace

ColumnTable DefaultColumns() {
    std::vector<const SiteColumn*> shown;
    for (const SiteColumn& column : SiteColumns()) {
        if (column.DefaultPlace > 0)
            shown.push_back(&column);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const SiteColumn* a, const SiteColumn* b) {
        return a->DefaultPlace < b->DefaultPlace;
    });
    // Site names run longer than the other columns' values: shown whole from the first start.
    ColumnTable table{{kSiteNameCaption, "Y", "150"}};
    for (const SiteColumn* column : shown)
        table.push_back({column->Caption, "Y", "100"});
    return table;
}

platform::Lines ColumnLines(const ColumnTable& table) {
    platform::Lines lines;
    lines.reserve(table.size() * 3);
    for (const ColumnsR& c : table) {
        lines.push_back("<Column_Name>" + c.Name + "</Column_Name>");
        lines.push_back("<Column_Visible>" + c.Visible + "</Column_Visible>");
        lines.push_back("<Column_Size>" + c.Size + "</Column_Size>");
    }
    return lines;
}

ColumnTable ParseColumns(const platform::Lines& lines) {
    ColumnTable table;
    for (const std::string& line : lines) {
        if (platform::ContainsNoCase(line, "<Column_Name>")) {
            table.push_back({platform::TagInnerText(line), {}, {}});
        } else if (platform::ContainsNoCase(line, "<Column_Visible>")) {
            if (!table.empty())
                table.back().Visible = Cut(platform::TagInnerText(line));
        } else if (platform::ContainsNoCase(line, "<Column_Size>")) {
            if (!table.empty())
                table.back().Size = Cut(platform::TagInnerText(line));
        }
    }
    return table;
}

void LoadColumns(const std::filesystem::path& appFolder, ColumnTable& table) {
    const std::filesystem::path path = platform::FindPathIgnoringCase(appFolder / "columns.ini");
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return;
    table = ParseColumns(
        platform::SplitLines(platform::text::ToUtf8(platform::LoadFileToString(path))));
}

void SaveColumns(const std::filesystem::path& appFolder, ColumnTable& table) {
    if (table.empty())
        table = DefaultColumns();
    platform::SaveListToFile(appFolder / "columns.ini", ColumnLines(table));
}

std::vector<std::string> RefreshColumns(ColumnTable& table) {
    std::vector<std::string> captions;
    for (ColumnsR& c : table) {
        if (c.Visible != "Y")
            continue;
        if (c.Size.empty())
            c.Size = "100";
        captions.push_back(c.Name);
    }
    return captions;
}

int ColumnWidth(const ColumnsR& column) {
    int width = 0;
    const char* first = column.Size.data();
    const char* last = first + column.Size.size();
    const auto [end, ec] = std::from_chars(first, last, width);
    if (ec != std::errc() || end != last || width < 0 || width > 10000)
        return 100;
    return width;
}

void StoreColumnWidths(ColumnTable& table, const std::vector<int>& widths) {
    std::size_t next = 0;
    for (ColumnsR& c : table) {
        if (c.Visible != "Y")
            continue;
        if (next >= widths.size())
            break;
        c.Size = std::to_string(widths[next++]);
    }
}

std::vector<ColumnEditorEntry> ColumnEditorEntries(const platform::Lines& lines) {
    std::vector<ColumnEditorEntry> entries;
    for (const std::string& line : lines) {
        if (platform::ContainsNoCase(line, "<Column_Name>")) {
            entries.push_back({platform::TagInnerText(line), false});
        } else if (platform::ContainsNoCase(line, "<Column_Visible>") && !entries.empty()) {
            entries.back().Ticked = platform::TagInnerText(line) == "Y";
        }
    }
    return entries;
}

namespace {

int Move(std::vector<ColumnEditorEntry>& entries, int from, int to) {
    const ColumnEditorEntry moved = entries[static_cast<std::size_t>(from)];
    entries.erase(entries.begin() + from);
    entries.insert(entries.begin() + to, moved);
    return to;
}

int Count(const std::vector<ColumnEditorEntry>& entries) {
    return static_cast<int>(entries.size());
}

}  // namespace

int MoveToTop(std::vector<ColumnEditorEntry>& entries, int index) {
    if (index < 1 || index >= Count(entries))
        return index;
    return Move(entries, index, 1);
}

int MoveUp(std::vector<ColumnEditorEntry>& entries, int index) {
    if (index < 2 || index >= Count(entries))
        return index;
    return Move(entries, index, index - 1);
}

int MoveDown(std::vector<ColumnEditorEntry>& entries, int index) {
    if (index < 1 || index >= Count(entries) - 1)
        return index;
    return Move(entries, index, index + 1);
}

int MoveToBottom(std::vector<ColumnEditorEntry>& entries, int index) {
    if (index < 1 || index >= Count(entries))
        return index;
    return Move(entries, index, Count(entries) - 1);
}

void ForceRequiredTicks(std::vector<ColumnEditorEntry>& entries) {
    for (ColumnEditorEntry& e : entries) {
        if (e.Caption == kSiteNameCaption)
            e.Ticked = true;
    }
    if (!entries.empty())
        entries.front().Ticked = true;
}

ColumnTable ColumnsFromEditor(const ColumnTable& old, const std::vector<ColumnEditorEntry>& list) {
    ColumnTable table;
    table.reserve(list.size());
    for (const ColumnEditorEntry& e : list) {
        std::string size;
        const auto it = std::find_if(old.begin(), old.end(),
                                     [&e](const ColumnsR& c) { return c.Name == e.Caption; });
        if (it != old.end())
            size = it->Size;
        table.push_back({e.Caption, e.Ticked ? "Y" : "N", size});
    }
    return table;
}

}  // namespace sitedb
