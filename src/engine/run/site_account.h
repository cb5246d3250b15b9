#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sitedb/password_file.h"

namespace engine {

// The three defaults of the Accounts page as the run took them when it started.
struct DefaultAccount {
    std::string Login;
    std::string Password;
    std::string EmailLogin;
};

// |SiteLogin|, |SiteEMailLogin| and |SitePassword| of a site.
struct SiteAccountValues {
    std::string SiteLogin;
    std::string SiteEMailLogin;
    std::string SitePassword;
    bool operator==(const SiteAccountValues&) const = default;
};

// The account the run uses at a site: from the rows whose site is the same by SameSiteName
// (the last such row wins), a login or password that is empty, "-" or "n/a" taken from the
// defaults, and an "E-MAIL" row logging in with its e-mail login. No such row: the default
// login and password, and no e-mail login.
SiteAccountValues FindSiteAccount(const std::vector<sitedb::AccountRow>& rows,
                                  std::string_view siteName, const DefaultAccount& defaults);

// Whether a login or password that came from a site can be stored: the accounts file holds
// one value per line between tags, so CR, LF, "<" and ">" cannot be kept.
bool IsStorableAccountValue(std::string_view value);

// The first row whose site equals the name exactly takes the login and the password that are
// not empty. False when there is no such row.
bool StoreSiteAccount(sitedb::SiteAccounts& accounts, std::string_view siteName,
                      const std::string& login, const std::string& password);

}  // namespace engine
