#include "sitedb/sitelist/site_filter.h"

#include <algorithm>

#include "platform/files/path_case.h"
#include "platform/numbers.h"
#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "sitedb/sitelist/site_rows.h"

namespace sitedb {

namespace {

std::string Flag(bool on) {
    return on ? "Y" : "N";
}

// The tags the reader looks for, in the order it tests them.
struct ReadTag {
    const char* Text;
    bool FilterR::*Field;
};

const std::vector<ReadTag>& ReadTags() {
    static const std::vector<ReadTag> tags{
        {"<Shareware", &FilterR::ShowShareware},
        {"<Freeware", &FilterR::ShowFreeware},
        {"<Games", &FilterR::ShowGames},
        {"<Submitted>", &FilterR::ShowSubmitted},
        {"<Not_Submitted", &FilterR::ShowNotSubmitted},
        {"<Latest_Listed", &FilterR::ShowLatestListed},
        {"<Latest_Submitted", &FilterR::ShowLatestSubmitted},
        {"<Older_Listed", &FilterR::ShowOlderListed},
        {"<Not_Listed", &FilterR::ShowNotListed},
        {"<Affiliate", &FilterR::ShowAffiliate},
        {"<RegNow_Aff", &FilterR::ShowRegNowAff},
        {"<ShareIt_Aff", &FilterR::ShowShareItAff},
        {"<RegSoft_Aff", &FilterR::ShowRegSoftAff},
        {"<eSellerate_Aff", &FilterR::ShowESellerateAff},
        {"<PAD", &FilterR::ShowPAD},
        {"<Req_Auth", &FilterR::ShowReqAuth},
        {"<Not_Req_Auth", &FilterR::ShowNotReqAuth},
        {"<Submitted_Before>", &FilterR::SubmittedBefore},
    };
    return tags;
}

bool Given(std::string_view value) {
    return !value.empty() && value != "-";
}

}  // namespace

const std::vector<FilterFlag>& FilterFlags() {
    static const std::vector<FilterFlag> flags{
        {"Shareware", &FilterR::ShowShareware},
        {"Freeware", &FilterR::ShowFreeware},
        {"Games", &FilterR::ShowGames},
        {"Submitted", &FilterR::ShowSubmitted},
        {"Not_Submitted", &FilterR::ShowNotSubmitted},
        {"Latest_Listed", &FilterR::ShowLatestListed},
        {"Latest_Submitted", &FilterR::ShowLatestSubmitted},
        {"Older_Listed", &FilterR::ShowOlderListed},
        {"Not_Listed", &FilterR::ShowNotListed},
        {"Affiliate", &FilterR::ShowAffiliate},
        {"RegNow_Aff", &FilterR::ShowRegNowAff},
        {"ShareIt_Aff", &FilterR::ShowShareItAff},
        {"RegSoft_Aff", &FilterR::ShowRegSoftAff},
        {"eSellerate_Aff", &FilterR::ShowESellerateAff},
        {"PAD", &FilterR::ShowPAD},
        {"Req_auth", &FilterR::ShowReqAuth},
        {"Not_Req_Auth", &FilterR::ShowNotReqAuth},
        {"Submitted_Before", &FilterR::SubmittedBefore},
    };
    return flags;
}

platform::Lines FilterLines(const FilterR& filter) {
    platform::Lines lines;
    for (const FilterFlag& flag : FilterFlags())
        lines.push_back(platform::TagLine(flag.Tag, Flag(filter.*flag.Field)));
    lines.push_back(platform::TagLine("Submitted_Before_Date",
                                      platform::FormatFloat(filter.SubmittedBeforeDate)));
    lines.push_back(platform::TagLine("Site_Language", filter.Language));
    return lines;
}

void ApplyFilterLines(const platform::Lines& lines, FilterR& filter, platform::DateTime now) {
    for (const FilterFlag& flag : FilterFlags())
        filter.*flag.Field = false;
    filter.ShowLatestSubmitted = true;
    filter.SubmittedBeforeDate = now;
    filter.Language = "ALL";
    for (const std::string& line : lines) {
        for (const ReadTag& tag : ReadTags()) {
            if (platform::ContainsNoCase(line, tag.Text))
                filter.*tag.Field = platform::TagInnerText(line) == "Y";
        }
        if (platform::ContainsNoCase(line, "<Submitted_Before_Date")) {
            // A date that is no number keeps the default.
            if (const auto date =
                    platform::ParseFloat(platform::ToLocalDecimal(platform::TagInnerText(line))))
                filter.SubmittedBeforeDate = *date;
        }
        if (platform::ContainsNoCase(line, "<Site_Language"))
            filter.Language = platform::TagInnerText(line);
    }
}

void LoadFilter(const std::filesystem::path& file, FilterR& filter, platform::DateTime now) {
    filter.ShowShareware = false;
    const std::filesystem::path path = platform::FindPathIgnoringCase(file);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return;
    ApplyFilterLines(platform::SplitLines(platform::text::ToUtf8(platform::LoadFileToString(path))),
                     filter, now);
}

void SavefILTER(const std::filesystem::path& appFolder, const FilterR& filter) {
    platform::SaveListToFile(appFolder / "filter.ini", FilterLines(filter));
}

std::vector<std::string> FilterLanguages(const std::string& language) {
    std::vector<std::string> entries;
    if (language == "ALL")
        return entries;
    const std::size_t n = language.size();
    std::size_t pos = 0;
    while (pos < n) {
        while (pos < n && (language[pos] == ' ' || language[pos] == ','))
            ++pos;
        if (pos >= n)
            break;
        std::string entry;
        if (language[pos] == '"') {
            // A quoted entry holds its commas; a doubled quote is one quote.
            for (++pos; pos < n; ++pos) {
                if (language[pos] == '"') {
                    if (pos + 1 < n && language[pos + 1] == '"') {
                        entry.push_back('"');
                        ++pos;
                        continue;
                    }
                    ++pos;
                    break;
                }
                entry.push_back(language[pos]);
            }
        } else {
            // Files written before entries were quoted: the text up to the next comma.
            std::size_t comma = language.find(',', pos);
            if (comma == std::string::npos)
                comma = n;
            entry = language.substr(pos, comma - pos);
            entry.erase(entry.find_last_not_of(' ') + 1);
            pos = comma;
        }
        if (!entry.empty())
            entries.push_back(std::move(entry));
    }
    return entries;
}

bool LanguageShown(const std::string& filterLanguage, std::string_view siteLanguage) {
    if (filterLanguage == "ALL")
        return true;
    if (siteLanguage.empty())
        return false;
    for (const std::string& entry : FilterLanguages(filterLanguage)) {
        if (platform::EqualsNoCase(entry, siteLanguage))
            return true;
    }
    return false;
}

bool FilterShows(const SitesR& s, const FilterR& f, const FilterInputs& in) {
    using platform::ContainsNoCase;
    const std::string& version = in.ProgramVersion;
    if (!f.ShowFreeware && ContainsNoCase(s.Accepts, "free"))
        return false;
    if (!f.ShowGames && ContainsNoCase(s.Accepts, "game"))
        return false;
    if (!f.ShowShareware && ContainsNoCase(s.Accepts, "all"))
        return false;
    const bool never = NeverSubmitted(s.Submitted);
    if (!f.ShowSubmitted && !never)
        return false;
    if (!f.ShowNotSubmitted && never)
        return false;
    // An empty version field matches no site's version: "latest" needs a version to compare.
    if (!f.ShowLatestSubmitted && !version.empty() && s.SubmittedVersion == version)
        return false;
    if (!f.ShowLatestListed && Given(s.ListedVersion) && s.ListedVersion == version)
        return false;
    if (!f.ShowOlderListed && Given(s.ListedVersion) && s.ListedVersion != version)
        return false;
    if (!f.ShowNotListed && s.Listed == "NO")
        return false;
    if (f.SubmittedBefore && Given(s.Submitted)) {
        // A value that reads as no date never hides the site.
        const auto date = ReadSubmittedDate(s.Submitted);
        if (date && *date > f.SubmittedBeforeDate)
            return false;
    }
    if (!f.ShowAffiliate && Given(s.Affiliate) && ContainsNoCase(s.Affiliate, "req"))
        return false;
    const std::pair<bool, const FieldText*> services[] = {
        {f.ShowRegNowAff, &s.RegNowAff},
        {f.ShowShareItAff, &s.ShareItAff},
        {f.ShowRegSoftAff, &s.RegSoftAff},
        {f.ShowESellerateAff, &s.ESellerateAff},
    };
    for (const auto& [show, field] : services) {
        if (!show && Given(*field) && ContainsNoCase(*field, "supported"))
            return false;
    }
    const bool hasAccount = in.AccountSites && in.AccountSites->count(s.SiteName.str()) != 0;
    if (!f.ShowReqAuth && hasAccount)
        return false;
    if (!f.ShowNotReqAuth && !hasAccount)
        return false;
    if (!f.ShowPAD && s.PADSupport == "YES")
        return false;
    return LanguageShown(f.Language, s.Language);
}

std::vector<int> UseFilter(const SiteTable& table, const FilterR& filter,
                           const FilterInputs& inputs) {
    std::vector<int> index(table.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        index[i] = FilterShows(table[i], filter, inputs) ? static_cast<int>(i) : -1;
    return index;
}

std::vector<std::string> DistinctLanguages(const SiteTable& table) {
    std::vector<std::string> languages;
    std::unordered_set<std::string> seen;
    for (const SitesR& s : table) {
        if (seen.insert(s.Language.str()).second)
            languages.push_back(s.Language.str());
    }
    return languages;
}

std::string LanguageText(const std::vector<std::string>& entries, const std::vector<bool>& ticked) {
    std::string text;
    std::size_t count = 0;
    for (std::size_t i = 0; i < entries.size() && i < ticked.size(); ++i) {
        if (!ticked[i])
            continue;
        // Quoted, so that a language holding a comma stays one entry.
        std::string quoted = "\"";
        for (const char c : entries[i]) {
            quoted.push_back(c);
            if (c == '"')
                quoted.push_back('"');
        }
        text += quoted + "\", ";
        ++count;
    }
    if (!entries.empty() && count == entries.size())
        return "ALL";
    return text;
}

}  // namespace sitedb
