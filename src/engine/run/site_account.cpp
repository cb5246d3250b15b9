#include "engine/run/site_account.h"

#include "sitedb/site_name.h"

namespace engine {

namespace {

bool IsUnset(const std::string& cell) {
    return cell.empty() || cell == "-" || cell == "n/a";
}

}  // namespace

SiteAccountValues FindSiteAccount(const std::vector<sitedb::AccountRow>& rows,
                                  std::string_view siteName, const DefaultAccount& defaults) {
    SiteAccountValues values;
    const std::string wanted = sitedb::SiteNameKey(siteName);
    bool found = false;
    for (const sitedb::AccountRow& row : rows) {
        if (sitedb::SiteNameKey(row.Site) != wanted)
            continue;
        found = true;
        values.SitePassword = IsUnset(row.Password) ? defaults.Password : row.Password;
        if (!IsUnset(row.Login)) {
            values.SiteLogin = values.SiteEMailLogin = row.Login;
        } else {
            values.SiteLogin = defaults.Login;
            values.SiteEMailLogin = defaults.EmailLogin;
        }
        if (row.Kind == "E-MAIL")
            values.SiteLogin = values.SiteEMailLogin;
    }
    if (!found) {
        values.SiteLogin = defaults.Login;
        values.SitePassword = defaults.Password;
    }
    return values;
}

bool IsStorableAccountValue(std::string_view value) {
    return value.find_first_of("\r\n<>") == std::string_view::npos;
}

bool StoreSiteAccount(sitedb::SiteAccounts& accounts, std::string_view siteName,
                      const std::string& login, const std::string& password) {
    for (sitedb::AccountRow& row : accounts.Rows) {
        if (row.Site != siteName)
            continue;
        if (!login.empty())
            row.Login = login;
        if (!password.empty())
            row.Password = password;
        return true;
    }
    return false;
}

}  // namespace engine
