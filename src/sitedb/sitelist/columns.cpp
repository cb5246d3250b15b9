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

struct CaptionRule {
    const char* Text;
    CellField Field;
    bool Exact;
};

// The captions a column is recognised by, in the order their cells are filled.
constexpr std::array<CaptionRule, kCellFields> kCaptionRules{{
    {"Category", CellField::Category, false},
    {"Accepts", CellField::Accepts, false},
    {"Site Language", CellField::SiteLanguage, false},
    {"Submitted", CellField::Submitted, true},
    {"Program Listed", CellField::ProgramListed, false},
    {"Version Submitted", CellField::VersionSubmitted, false},
    {"Version Listed", CellField::VersionListed, false},
    {"Affiliate", CellField::Affiliate, false},
    {"RegNow Aff.", CellField::RegNowAff, false},
    {"ShareIt! Aff.", CellField::ShareItAff, false},
    {"RegSoft Aff.", CellField::RegSoftAff, false},
    {"eSellerate Aff.", CellField::ESellerateAff, false},
    {"Link required", CellField::LinkRequired, false},
    {"PAD", CellField::PAD, false},
    {"OS Supported", CellField::OSSupport, false},
    {"URL", CellField::URL, false},
    {"Votes", CellField::Votes, false},
    {"Comments", CellField::Comments, false},
    {"Download", CellField::Downloads, false},
    {"Site's Rating", CellField::SiteRating, false},
    {"User's Rating", CellField::UserRating, false},
    {"Login", CellField::Login, false},
    {"Password", CellField::Password, false},
}};

}  // namespace

ColumnTable DefaultColumns() {
    static const char* const kNames[] = {
        "Site Name",         "Category",        "Site Language",  "Accepts",       "Submitted",
        "Version Submitted", "Program Listed",  "Version Listed", "No. Downloads", "Login",
        "Password",          "Affiliate",       "RegNow Aff.",    "RegSoft Aff.",  "ShareIt! Aff.",
        "PAD Submission",    "eSellerate Aff.", "Comments",       "Home URL",      "OS Supported"};
    ColumnTable table;
    for (const char* name : kNames)
        table.push_back({name, "Y", "100"});
    // Site names run longer than the other columns' values: shown whole from the first start.
    table.front().Size = "150";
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

bool CaptionShows(const std::string& caption, CellField field) {
    const CaptionRule& rule = kCaptionRules[static_cast<std::size_t>(field)];
    return rule.Exact ? caption == rule.Text : platform::ContainsNoCase(caption, rule.Text);
}

ColumnPositions RequestIndexes(const std::vector<std::string>& captions) {
    ColumnPositions positions;
    for (std::size_t column = 0; column < captions.size(); ++column) {
        for (const CaptionRule& rule : kCaptionRules) {
            if (CaptionShows(captions[column], rule.Field))
                positions.Position[static_cast<std::size_t>(rule.Field)] =
                    static_cast<int>(column) - 1;
        }
    }
    return positions;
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
        if (e.Caption == "Site Name")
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
