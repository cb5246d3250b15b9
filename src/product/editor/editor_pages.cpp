/*
 * Supplies the product editor's page logic that needs no widgets. It works out which
 * affiliate-support boxes a product's IDs tick and which required-affiliate site rows are still
 * unsatisfied, and which fields drive those marks or the registration type. It also builds the
 * back-link code for a site-list selection, steps to the next visible page, and describes the
 * upload file pickers with their dialog filters and remembered folders. Fixed tables map
 * product-file tags to resellers, code types and pickers; lookups scan them in order and give
 * nullptr or nullopt for an unknown tag.
 */
#include "product/editor/editor_pages.h"

#include <filesystem>

#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"

namespace product {

bool AffiliateBoxes::Ticked(Reseller reseller) const {
    switch (reseller) {
        case Reseller::RegNow:
            return RegNow;
        case Reseller::RegSoft:
            return RegSoft;
        case Reseller::ShareIt:
            return ShareIt;
        case Reseller::ESellerate:
            return ESellerate;
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

// A box counts as ticked when its IDs are filled in. ShareIt and eSellerate need both the product
// and the company ID, so either one alone leaves the box clear.
AffiliateBoxes AffiliateSupport(const ProductRecord& r) {
    return {!r.RegNowAff.empty(), !r.RegSoftAff.empty(),
            !r.ShareItAff.empty() && !r.ShareItCompanyAff.empty(),
            !r.ESellerateAff.empty() && !r.ESellerateCompanyAff.empty()};
}

namespace {

struct ResellerField {
    const char* Tag;
    std::optional<Reseller> Box;
};

// Every field here refreshes the marks, but only the ID fields name a box; the commissions map to
// nullopt. Both IDs of ShareIt and of eSellerate name the same box.
const ResellerField kResellerFields[] = {
    {"RegNowAff", Reseller::RegNow},         {"RegSoftAff", Reseller::RegSoft},
    {"ShareItAff", Reseller::ShareIt},       {"ShareItCompanyAff", Reseller::ShareIt},
    {"ESellerateAff", Reseller::ESellerate}, {"ESellerateCompanyAff", Reseller::ESellerate},
    {"RegNowCommission", std::nullopt},      {"RegSoftCommission", std::nullopt},
    {"ShareItCommission", std::nullopt},     {"ESellerateCommission", std::nullopt},
};

const ResellerField* FindResellerField(std::string_view tag) {
    for (const ResellerField& field : kResellerFields) {
        if (tag == field.Tag)
            return &field;
    }
    return nullptr;
}

struct CodeTypeField {
    const char* Tag;
    const char* CodeType;
};
const CodeTypeField kCodeTypeFields[] = {
    {"Single_Registration_Code", "Single"},
    {"Registration_Name", "Personal"},
    {"Registration_Code", "Personal"},
    {"Complex_Code", "Complex"},
};

const FilePicker kPickers[] = {
    {"SpeedButton21", "Upload_File_Location", PickerFolder::EXEDir,
     "Select program file for upload",
     "Exe package (*.exe)|*.exe|Zip Package (*.zip)|*.zip|MSI package (*.msi)|*.msi|Mac dump "
     "file (*.dmg)|*.dmg|Stuffit Package (*.sit)|*.sit|All Files (*.*)|*.*"},
    {"SpeedButton22", "Upload_PAD_Location", PickerFolder::XMLDir, "Select PAD file for upload",
     "XML PAD Files (*.xml)|*.xml|All Files (*.*)|*.*"},
    {"SpeedButton23", "Upload_Icon_Location", PickerFolder::IconDir, "Select icon for upload",
     "GIF Icon (*.gif)|*.gif|All Files (*.*)|*.*"},
    {"SpeedButton31", "Upload_Screenshot_Location", PickerFolder::ShotDir,
     "Select screenshot for upload",
     "JPG Screenshot (*.jpg,*.jpeg)|*.jp*|PNG Screenshot (*.png)|*.png|GIF Screenshot "
     "(*.gif)|*.gif|All Files (*.*)|*.*"},
};

// Always yields at least one part: "" gives one empty part, "a||b" gives "a", "", "b", and a
// trailing separator adds a trailing empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

}  // namespace

std::optional<Reseller> ResellerOfField(std::string_view tag) {
    const ResellerField* field = FindResellerField(tag);
    return field ? field->Box : std::nullopt;
}

bool RefreshesAffiliateMarks(std::string_view tag) {
    return FindResellerField(tag) != nullptr;
}

bool RowSatisfied(const sitedb::AffSiteRow& row, const AffiliateBoxes& boxes) {
    const std::pair<const std::string*, Reseller> cells[] = {
        {&row.RegNow, Reseller::RegNow},
        {&row.RegSoft, Reseller::RegSoft},
        {&row.ShareIt, Reseller::ShareIt},
        {&row.ESellerate, Reseller::ESellerate},
    };
    for (const auto& [cell, reseller] : cells) {
        // A "-" cell means the site does not take that reseller. Any other cell satisfies the row
        // only when the matching box is ticked.
        if (*cell != "-" && boxes.Ticked(reseller))
            return true;
    }
    return false;
}

int AffiliateRowImage(const sitedb::AffSiteRow& row, const AffiliateBoxes& boxes) {
    // Only rows whose Affiliate cell reads exactly "Required" can show the warning.
    if (row.Affiliate != kRequiredCell)
        return kNormalImage;
    return RowSatisfied(row, boxes) ? kNormalImage : kWarningImage;
}

const char* CodeTypeOfField(std::string_view tag) {
    for (const CodeTypeField& field : kCodeTypeFields) {
        if (tag == field.Tag)
            return field.CodeType;
    }
    return nullptr;
}

std::string BackLinkCode(const std::vector<std::string>& entries, int selected,
                         const std::function<std::string(const std::string& site)>& codeOf) {
    if (selected < 0 || selected >= static_cast<int>(entries.size()))
        return {};
    // Index 0 is the all-sites entry and expands to entries 1 through the end; any other index
    // covers only itself. With the all-sites entry alone in the list, the result is empty.
    const std::size_t first = selected == 0 ? 1 : static_cast<std::size_t>(selected);
    const std::size_t last = selected == 0 ? entries.size() : first + 1;
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        // Each code is split into lines, and each line is appended after a "\n" once the output
        // holds text.
        for (const std::string& line : platform::SplitLines(codeOf(entries[i]))) {
            if (!out.empty())
                out += '\n';
            out += line;
        }
    }
    return out;
}

std::string SiteBackLinkCode(sitedb::SiteDatabase& sites, const std::string& site) {
    // The site is loaded before the lookup so that one not loaded yet can be found. An index below
    // zero means the name is unknown and yields no code.
    sites.LoadCurrentSite(site);
    const int index = sites.FindDBIndex(site);
    if (index < 0)
        return {};
    // The archives come from elsewhere: lines in the Windows code page are read as such.
    return platform::text::ToUtf8(sites.Site(index).Blocks().Cod);
}

int NextVisiblePage(int current, const std::vector<bool>& visible) {
    // The search starts just after current, so -1 finds the first visible page, and a current at
    // or past the last page finds none.
    for (std::size_t i = static_cast<std::size_t>(current + 1); i < visible.size(); ++i) {
        if (visible[i])
            return static_cast<int>(i);
    }
    return -1;
}

std::span<const FilePicker> FilePickers() {
    return kPickers;
}

const FilePicker* FindPicker(std::string_view field) {
    for (const FilePicker& picker : kPickers) {
        if (field == picker.Field)
            return &picker;
    }
    return nullptr;
}

std::string DialogFilter(std::string_view filter) {
    const std::vector<std::string_view> parts = Split(filter, '|');
    std::string out;
    // Parts are taken as description/pattern pairs, and a trailing description without patterns is
    // dropped. E.g. "XML PAD Files (*.xml)|*.xml|All Files (*.*)|*.*" gives "XML PAD Files (*.xml
    // *.XML);;All Files (*)".
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string_view description = parts[i];
        // The description's own " (...)" list is cut off because the pattern list is rebuilt from
        // the pattern part.
        if (const std::size_t open = description.rfind(" ("); open != std::string_view::npos)
            description = description.substr(0, open);
        std::vector<std::string> patterns;
        // Keeps only the first occurrence, so a pattern whose upper-case form equals itself, such
        // as "*", is listed once.
        auto add = [&patterns](std::string pattern) {
            for (const std::string& known : patterns) {
                if (known == pattern)
                    return;
            }
            patterns.push_back(std::move(pattern));
        };
        for (std::string_view pattern : Split(parts[i + 1], ';')) {
            if (pattern == "*.*") {
                add("*");
                continue;
            }
            add(std::string(pattern));
            add(platform::AsciiUpper(pattern));
        }
        if (!out.empty())
            out += ";;";
        out.append(description).append(" (");
        for (std::size_t p = 0; p < patterns.size(); ++p)
            out.append(p ? " " : "").append(patterns[p]);
        out += ")";
    }
    return out;
}

std::string RememberedFolder(const std::string& chosenPath) {
    // E.g. "/home/u/app.exe" gives "/home/u/". A folder that already ends in "/" gets no second
    // one.
    std::string folder = std::filesystem::path(chosenPath).parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace product
