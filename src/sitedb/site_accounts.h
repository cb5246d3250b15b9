#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/tag_line_file.h"
#include "sitedb/password_file.h"
#include "sitedb/site_record.h"

namespace sitedb {

// The kind words of the Accounts list's "Login is" column.
inline constexpr const char* kLoginKind = "LOGIN";
inline constexpr const char* kEmailKind = "E-MAIL";

inline constexpr const char* kClearAllQuestion = "Are you sure you want to clear all passwords?";
inline constexpr const char* kAccountTextRefused =
    "Logins and passwords cannot hold \"<\", \">\" or control characters.";
inline constexpr const char* kMailLoginNote =
    "This site takes an e-mail address as its login. A login without \"@\" is not kept.";

// Rebuilds the rows from the site table: one per site whose password type is not "n/a",
// sorted by site name, with empty login, password and request date.
void LoadPasswords(const SiteTable& sites, SiteAccounts& accounts);

// Whether a login or password the user typed may be stored: the password file has no
// escaping, so "<", ">" and control characters would change what is read back.
bool IsAccountTextAllowed(std::string_view text);
// Whether a value taken from a site's reply may be stored as an account value: not empty, at
// most 255 bytes, and allowed as typed text.
bool IsStorableAccountValue(std::string_view text);

// Whether the writers' "mail" rule would empty this login for a row of that kind.
bool MailRuleEmptiesLogin(std::string_view kind, std::string_view login);

// Index of the first row named exactly so; -1 when none.
int FindAccountRow(const SiteAccounts& accounts, std::string_view site);

// The site panel's and the login dialog's "OK": the row named exactly so takes login and
// password. False when no row matched.
bool SetSiteAccount(SiteAccounts& accounts, std::string_view site, const std::string& login,
                    const std::string& password);

// "Select all undefined" picks the rows whose login or password is empty.
bool IsUndefinedAccount(const AccountRow& row);

// A password as lists show it: one asterisk per character; "-" and "n/a" unmasked.
std::string MaskPassword(std::string_view password);

// What the site list shows in its Login and Password cells for each account, in the
// Accounts list's order ("-" for an empty value). The list gives these cells to the first row
// whose caption equals the site ignoring case; its caller runs this only while
// PasswordsToPlace is on, and clears the flag.
struct AccountCells {
    std::string Site;
    std::string Login;
    std::string Password;
};
std::vector<AccountCells> PlacePasswordstoSites(const SiteAccounts& accounts);

// Merges an account log ("submission.tmp" beside an imported PAD file) into the defaults and
// rows: only empty values are filled, and nothing is saved.
void OPenTMP(const platform::Lines& lines, SiteAccounts& accounts);
void OPenTMP(const std::filesystem::path& path, SiteAccounts& accounts);

// A retrieval's "Done": the first row named exactly so gets the request date. Gives the row's
// index (its tick is then cleared), -1 when none.
int MarkAccountRequested(SiteAccounts& accounts, std::string_view site,
                         const std::string& requested);
// A retrieved account: the first row named exactly so takes each value that is not empty.
// False when no row matched.
bool StoreRetrievedAccount(SiteAccounts& accounts, std::string_view site, const std::string& login,
                           const std::string& password);

}  // namespace sitedb
