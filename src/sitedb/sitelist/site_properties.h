#pragma once

#include <string>
#include <vector>

#include "platform/files/tag_line_file.h"
#include "sitedb/password_file.h"
#include "sitedb/site_record.h"

namespace sitedb {

// What the "Site Properties" dialog shows of one site.
struct SiteProperties {
    std::string SiteName;
    // "Site Info"
    bool AcceptsAll = false;
    bool AcceptsGames = false;
    bool AcceptsFreeware = false;
    bool RegNow = false;
    bool ShareIt = false;
    bool RegSoft = false;
    bool ESellerate = false;
    bool AffiliateRequired = false;
    bool TakesCategories = false;
    bool AuthorAccount = false;
    std::string Comments;
    std::string URL;
    // "Category"
    std::vector<std::string> Categories;  // "-" first, or only "--== Not Available ==--"
    int SelectedCategory = 0;
    std::string Login = "n/a";
    std::string Password = "n/a";
};

// The shown names of a ".cat" block: the first line of every pair.
std::vector<std::string> CategoryNames(const platform::Lines& cat);
// The product's "PAD File Categories:" text as combo entries: split at ",", trimmed, empty
// pieces left out.
std::vector<std::string> SplitPadCategories(const std::string& text);
// The dialog's contents for a site; `cat` is its ".cat" block (read only when it takes
// categories).
SiteProperties PropertiesOf(const SitesR& site, const std::vector<AccountRow>& accounts,
                            const platform::Lines& cat);
// The category the dialog's OK stores for the selected entry; empty when it stores none.
std::string ChosenCategory(const SiteProperties& properties, int selected);
// Whether a login or password can be kept in the accounts file as typed.
bool StorableAccountValue(const std::string& value);

// The site's address for the browser: http and https as given, an address without a scheme
// as http; nothing for any other scheme or an empty address.
std::string BrowserAddress(const std::string& url);

}  // namespace sitedb
