#include "sitedb/site_database.h"

#include <array>

#include "platform/files/path_case.h"
#include "platform/numbers.h"
#include "platform/text/encoding.h"

namespace sitedb {

namespace {

// Whether a record holds anything beyond what ClearSites leaves.
bool HoldsStatus(const SitesR& s) {
    return s.Category != "-" || !s.Submitted.empty() || !s.SubmittedVersion.empty() ||
           !s.ListedVersion.empty() || !s.Listed.empty() || !s.Downloads.empty() ||
           !s.SiteRating.empty() || !s.UserRating.empty() || !s.Votes.empty() ||
           !s.MustBeChecked.empty() || s.Skipped;
}

enum class StatusRule { Name, Category, Submitted, Text, Cut, MustBeChecked, Skipped };

struct StatusTag {
    const char* text;
    StatusRule rule;
    std::string SitesR::*field = nullptr;
};

// Tested in this order; the writer puts one tag on a line.
const std::array<StatusTag, 12> kStatusTags = {{
    {"<Site_Name>", StatusRule::Name},
    {"<Category>", StatusRule::Category, &SitesR::Category},
    {"<Submitted>", StatusRule::Submitted, &SitesR::Submitted},
    {"<Version_Submitted>", StatusRule::Cut, &SitesR::SubmittedVersion},
    {"<Version_Listed>", StatusRule::Cut, &SitesR::ListedVersion},
    {"<Listed>", StatusRule::Cut, &SitesR::Listed},
    {"<Downloads>", StatusRule::Text, &SitesR::Downloads},
    {"<Votes>", StatusRule::Text, &SitesR::Votes},
    {"<Site_Rating>", StatusRule::Text, &SitesR::SiteRating},
    {"<User_Rating>", StatusRule::Text, &SitesR::UserRating},
    {"<Must_Be_Checked>", StatusRule::MustBeChecked, &SitesR::MustBeChecked},
    {"<Skipped>", StatusRule::Skipped},
}};

}  // namespace

std::string ClearedCategoryCell(const std::string& cell) {
    return platform::ContainsNoCase(cell, "Not Available") ? cell : "-";
}

std::string ClearedAccountCell(const std::string& cell) {
    return cell == "n/a" ? cell : "-";
}

void SiteDatabase::SaveSites(const std::filesystem::path& productFolder) const {
    SaveSiteStatusFile(table_, productFolder);
}

void SaveSiteStatusFile(const SiteTable& table, const std::filesystem::path& productFolder) {
    const std::filesystem::path path = productFolder / "sites.dat";
    std::error_code ec;
    const bool existed = std::filesystem::exists(platform::FindPathIgnoringCase(path), ec);

    // One pass over the records into one text, lines joined by CR LF, none after the last.
    std::string text;
    text.reserve(table.size() * 320);
    // A value loses what the file cannot hold: CR and LF end its line, "<" would end it when
    // read and ">" is lost, and "1<Site_Name>Other" would be read as another site's line.
    auto add = [&text](std::string_view tag, std::string_view value) {
        if (!text.empty())
            text += "\r\n";
        text += '<';
        text += tag;
        text += '>';
        for (const char c : value) {
            if (c != '\r' && c != '\n' && c != '<' && c != '>')
                text += c;
        }
        text += "</";
        text += tag;
        text += '>';
    };
    bool anyStatus = false;
    for (const SitesR& s : table) {
        add("Site_Name", s.SiteName);
        add("Category", s.Category);
        add("Submitted", s.Submitted);
        add("Version_Submitted", s.SubmittedVersion);
        add("Version_Listed", s.ListedVersion);
        add("Listed", s.Listed);
        add("Downloads", s.Downloads);
        add("Site_Rating", s.SiteRating);
        add("User_Rating", s.UserRating);
        add("Votes", s.Votes);
        if (s.MustBeChecked == "YES")
            add("Must_Be_Checked", "YES");
        add("Skipped", s.Skipped ? "YES" : "NO");
        anyStatus = anyStatus || HoldsStatus(s);
    }
    // An existing file is not overwritten by a table that holds no status at all; any choice
    // (category, skipped, must-be-checked) counts as status.
    if (existed && !anyStatus)
        return;
    platform::SaveStringToFile(path, text);
}

void SiteDatabase::LoadSiteStatus(const std::filesystem::path& productFolder) {
    ClearSites();
    const std::filesystem::path path = productFolder / "sites.dat";
    std::error_code ec;
    if (!std::filesystem::exists(platform::FindPathIgnoringCase(path), ec))
        return;

    SitesR* current = nullptr;
    for (std::string& line : platform::LoadFileToList(path)) {
        if (!platform::text::IsValidUtf8(line))
            line = platform::text::Cp1252ToUtf8(line);
        const StatusTag* tag = nullptr;
        for (const StatusTag& t : kStatusTags) {
            if (platform::ContainsNoCase(line, t.text)) {
                tag = &t;
                break;
            }
        }
        if (!tag)
            continue;
        std::string value = platform::TagInnerText(line);
        if (tag->rule == StatusRule::Name) {
            const int index = FindDBIndexIgnoringCase(value);
            current = index < 0 ? nullptr : &table_[static_cast<std::size_t>(index)];
            continue;
        }
        if (!current)
            continue;
        switch (tag->rule) {
            case StatusRule::Category:
                if (!value.empty() && value != "-" && value != " " &&
                    !platform::ContainsNoCase(value, "Not Available")) {
                    current->Category = std::move(value);
                }
                break;
            case StatusRule::Submitted:
                if (!value.empty() && value != "-" &&
                    platform::ParseFloat(platform::ToLocalDecimal(value))) {
                    current->Submitted = std::move(value);
                }
                break;
            case StatusRule::Text:
                current->*tag->field = std::move(value);
                break;
            case StatusRule::Cut:
                current->*tag->field = FixedField(value);
                break;
            case StatusRule::MustBeChecked:
                current->MustBeChecked = FixedField(value, kMustBeCheckedWidth);
                break;
            case StatusRule::Skipped:
                current->Skipped = value == "YES";
                break;
            case StatusRule::Name:
                break;
        }
    }
}

void SiteDatabase::ClearSites() {
    for (SitesR& s : table_) {
        s.Category = "-";
        s.Listed.clear();
        s.ListedVersion.clear();
        s.SubmittedVersion.clear();
        s.Submitted.clear();
        s.Downloads.clear();
        s.SiteRating.clear();
        s.UserRating.clear();
        s.Votes.clear();
        // One product's failed and skipped sites must not carry over to the next product.
        s.MustBeChecked.clear();
        s.Skipped = false;
    }
    View().ClearStatusCells();
}

}  // namespace sitedb
