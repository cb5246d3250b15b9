#include "sitedb/site_database.h"

#include <array>

#include "platform/numbers.h"
#include "platform/path_case.h"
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

// A status value as the file can hold it: "<" would end it when read and ">" is lost, and a
// value such as "1<Site_Name>Other" would be read as another site's line.
std::string Stored(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c != '<' && c != '>')
            out.push_back(c);
    }
    return out;
}

}  // namespace

std::string ClearedCategoryCell(const std::string& cell) {
    return platform::ContainsNoCase(cell, "Not Available") ? cell : "-";
}

std::string ClearedAccountCell(const std::string& cell) {
    return cell == "n/a" ? cell : "-";
}

void SiteDatabase::SaveSites(const std::filesystem::path& productFolder) const {
    const std::filesystem::path path = productFolder / "sites.dat";
    std::error_code ec;
    const bool existed = std::filesystem::exists(platform::FindPathIgnoringCase(path), ec);

    platform::Lines lines;
    lines.reserve(table_.size() * 12);
    bool anyStatus = false;
    for (const SitesR& s : table_) {
        lines.push_back(platform::TagLine("Site_Name", Stored(s.SiteName)));
        lines.push_back(platform::TagLine("Category", Stored(s.Category)));
        lines.push_back(platform::TagLine("Submitted", Stored(s.Submitted)));
        lines.push_back(platform::TagLine("Version_Submitted", Stored(s.SubmittedVersion)));
        lines.push_back(platform::TagLine("Version_Listed", Stored(s.ListedVersion)));
        lines.push_back(platform::TagLine("Listed", Stored(s.Listed)));
        lines.push_back(platform::TagLine("Downloads", Stored(s.Downloads)));
        lines.push_back(platform::TagLine("Site_Rating", Stored(s.SiteRating)));
        lines.push_back(platform::TagLine("User_Rating", Stored(s.UserRating)));
        lines.push_back(platform::TagLine("Votes", Stored(s.Votes)));
        if (s.MustBeChecked == "YES")
            lines.push_back(platform::TagLine("Must_Be_Checked", "YES"));
        lines.push_back(platform::TagLine("Skipped", s.Skipped ? "YES" : "NO"));
        anyStatus = anyStatus || HoldsStatus(s);
    }
    // An existing file is not overwritten by a table that holds no status at all; any choice
    // (category, skipped, must-be-checked) counts as status.
    if (existed && !anyStatus)
        return;
    platform::SaveListToFile(path, lines);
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
