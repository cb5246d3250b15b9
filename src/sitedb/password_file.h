#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/tag_line_file.h"

namespace sitedb {

// One row of the Accounts list.
struct AccountRow {
    std::string Site;
    std::string Login;
    std::string Password;
    std::string Kind;       // "LOGIN" or "E-MAIL"
    std::string Requested;  // date of the last account request
    std::string Unique;     // "YES" when the site needs an account per product
    // "Clear All" emptied this product's account: the company copy, which the company's
    // other products share, no longer fills it for this product.
    bool Cleared = false;
};

// An account read from the company file for a site that has no row.
struct Passwordo {
    std::string SiteName;
    std::string Login;
    std::string Password;
};

// The accounts of the open product: the three defaults, the rows and the orphans.
struct SiteAccounts {
    std::string CommonLogin;
    std::string CommonEMailLogin;
    std::string CommonPassword;
    std::vector<AccountRow> Rows;
    std::vector<Passwordo> LoginTable;
};

// The lines of "password.dat". Rows of a mail kind whose login holds no "@" have the login
// emptied in the row itself. The company copy leaves out the rows marked unique; the product
// copy marks a cleared row that is still empty with a "Site_Cleared" line.
platform::Lines PasswordFileLines(SiteAccounts& accounts, bool companyCopy);

// The product copy, written whole (mode 0600).
void SaveProgramPasswords(const std::filesystem::path& path, SiteAccounts& accounts);
// The company copy: written when the file does not exist yet or when some default, login,
// password or request date written is not empty; otherwise the file is left alone. A row this
// product cleared keeps the login and password the file holds for it. Returns whether it was
// written.
bool SaveCompanyPasswords(const std::filesystem::path& path, SiteAccounts& accounts);

// Empties login and password of every row (a product is about to be read).
void ClearPasswords(SiteAccounts& accounts);
// "Clear All": empties login and password of every row and marks the rows cleared.
void ClearAllPasswords(SiteAccounts& accounts);

// The company copy fills the defaults and the rows; accounts of sites without a row go to
// LoginTable. The product copy then fills only what is still empty and empties the rows it
// marks cleared. Both find a row by SameSiteName, so an account stored under an earlier
// spelling of the site's name still fills it.
void ReadCompanyPasswords(const platform::Lines& lines, SiteAccounts& accounts);
void ReadProductPasswords(const platform::Lines& lines, SiteAccounts& accounts);

}  // namespace sitedb
