#include "sitedb/sitelist/site_properties.h"

#include <cctype>

#include "platform/text/ascii_case.h"
#include "platform/text/text_helpers.h"
#include "sitedb/sitelist/site_rows.h"

namespace sitedb {

std::vector<std::string> CategoryNames(const platform::Lines& cat) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < cat.size(); i += 2)
        names.push_back(cat[i]);
    return names;
}

std::vector<std::string> SplitPadCategories(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string piece = platform::TrimTrailingSpaces(
            platform::TrimLeadingSpaces(text.substr(start, comma - start)));
        if (!piece.empty() && piece.find_first_not_of(' ') != std::string::npos)
            pieces.push_back(piece);
        start = comma + 1;
    }
    return pieces;
}

SiteProperties PropertiesOf(const SitesR& s, const std::vector<AccountRow>& accounts,
                            const platform::Lines& cat) {
    using platform::ContainsNoCase;
    SiteProperties p;
    p.SiteName = s.SiteName;
    if (platform::EqualsNoCase(s.Accepts, "All")) {
        p.AcceptsAll = true;
    } else if (s.Accepts == "Games only") {
        p.AcceptsGames = true;
    } else if (s.Accepts == "Freeware only") {
        p.AcceptsFreeware = true;
    } else if (ContainsNoCase(s.Accepts, "game") && ContainsNoCase(s.Accepts, "free")) {
        p.AcceptsGames = true;
        p.AcceptsFreeware = true;
    }
    p.RegNow = ContainsNoCase(s.RegNowAff, "supported");
    p.ShareIt = ContainsNoCase(s.ShareItAff, "supported");
    p.RegSoft = ContainsNoCase(s.RegSoftAff, "supported");
    p.ESellerate = ContainsNoCase(s.ESellerateAff, "supported");
    p.AffiliateRequired = ContainsNoCase(s.Affiliate, "requir");
    p.TakesCategories = s.AcceptsCategories;
    p.Comments = s.Comments;
    p.URL = s.URL;
    for (const AccountRow& a : accounts) {
        if (a.Site == s.SiteName) {
            p.AuthorAccount = true;
            p.Login = a.Login;
            p.Password = a.Password;
            break;
        }
    }
    if (s.AcceptsCategories) {
        p.Categories = CategoryNames(cat);
        p.Categories.insert(p.Categories.begin(), "-");
        p.SelectedCategory = 0;
        if (!s.Category.empty() && s.Category != "-") {
            for (std::size_t i = 1; i < p.Categories.size(); ++i) {
                if (p.Categories[i] == s.Category) {
                    p.SelectedCategory = static_cast<int>(i);
                    break;
                }
            }
        }
    } else {
        p.Categories = {kNotAvailableCell};
    }
    return p;
}

std::string ChosenCategory(const SiteProperties& p, int selected) {
    if (selected < 0 || static_cast<std::size_t>(selected) >= p.Categories.size())
        return {};
    const std::string& entry = p.Categories[static_cast<std::size_t>(selected)];
    if (entry == kNotAvailableCell)
        return {};
    return selected == 0 ? "-" : entry;
}

bool StorableAccountValue(const std::string& value) {
    for (unsigned char c : value) {
        if (c == '<' || c == '>' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

std::string BrowserAddress(const std::string& url) {
    const std::string address = platform::TrimTrailingSpaces(platform::TrimLeadingSpaces(url));
    if (address.empty() || address.find_first_not_of(' ') == std::string::npos)
        return {};
    if (platform::StartsWithNoCase(address, "http://") ||
        platform::StartsWithNoCase(address, "https://"))
        return address;
    // A scheme is letters, digits, "+", "-" and "." before a ":" that no digit follows (a
    // "host:port" address has none).
    const std::size_t colon = address.find(':');
    if (colon != std::string::npos && colon > 0) {
        bool scheme = std::isalpha(static_cast<unsigned char>(address[0])) != 0;
        for (std::size_t i = 0; i < colon && scheme; ++i) {
            const unsigned char c = static_cast<unsigned char>(address[i]);
            scheme = std::isalnum(c) || c == '+' || c == '-' || c == '.';
        }
        const bool port = colon + 1 < address.size() &&
                          std::isdigit(static_cast<unsigned char>(address[colon + 1]));
        if (scheme && !port)
            return {};
    }
    if (address.find("://") != std::string::npos)
        return {};
    return "http://" + address;
}

}  // namespace sitedb
