/*
 * Keeps the Accounts list's rows, one per site that takes a password. LoadPasswords rebuilds the
 * rows from the site table, so the rows must be loaded before any lookup can find a site. The
 * lookups match the exact site name and set, mark or fill that row's values. OPenTMP reads an
 * account log: two default values come first, then site, login and password triples, and only
 * empty fields are filled. MaskPassword and PlacePasswordstoSites shape the values for display.
 */
#include "sitedb/site_accounts.h"

#include <algorithm>

#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"
#include "sitedb/name_sort.h"
#include "sitedb/site_name.h"

namespace sitedb {

void LoadPasswords(const SiteTable& sites, SiteAccounts& accounts) {
    // Clearing first means a reload replaces the rows instead of adding to them.
    accounts.Rows.clear();
    // Room for every row at once: a large table's rows are not moved as they come.
    accounts.Rows.reserve(static_cast<std::size_t>(std::count_if(
        sites.begin(), sites.end(), [](const SitesR& s) { return s.PasswordType != "n/a"; })));
    for (const SitesR& site : sites) {
        // This is the same test the count above used, so the reserved size equals the number of
        // rows pushed.
        if (site.PasswordType == "n/a")
            continue;
        // The login and password start empty. Any password type other than "LOGINPASSWORD" gets
        // the e-mail kind, and a unique site is marked "YES".
        accounts.Rows.push_back({site.SiteName.str(),
                                 {},
                                 {},
                                 site.PasswordType == "LOGINPASSWORD" ? kLoginKind : kEmailKind,
                                 {},
                                 site.Unique ? "YES" : ""});
    }
    // The sort is stable, so sites with equal sort keys keep their table order.
    StableSortByName(accounts.Rows,
                     [](const AccountRow& r) -> const std::string& { return r.Site; });
}

bool IsAccountTextAllowed(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above pass, so UTF-8 text is allowed. Tab, CR, LF and DEL are refused,
        // so "a\tb" gives false.
        if (c == '<' || c == '>' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

bool IsStorableAccountValue(std::string_view text) {
    // The width limit counts bytes, not characters.
    return !text.empty() && text.size() <= kFieldWidth && IsAccountTextAllowed(text);
}

bool MailRuleEmptiesLogin(std::string_view kind, std::string_view login) {
    // The kind "E-MAIL" contains "mail" ignoring case, but "LOGIN" does not. So an E-MAIL row with
    // the login "bob" gives true, and with "bob@x" gives false.
    return platform::ContainsNoCase(kind, "mail") && login.find('@') == std::string_view::npos;
}

int FindAccountRow(const SiteAccounts& accounts, std::string_view site) {
    // The comparison counts case. When names repeat, the lowest index wins.
    for (std::size_t i = 0; i < accounts.Rows.size(); ++i) {
        if (accounts.Rows[i].Site == site)
            return static_cast<int>(i);
    }
    return -1;
}

bool SetSiteAccount(SiteAccounts& accounts, std::string_view site, const std::string& login,
                    const std::string& password) {
    const int row = FindAccountRow(accounts, site);
    if (row < 0)
        return false;
    // Both values are stored as given, empty ones included, unlike StoreRetrievedAccount.
    accounts.Rows[static_cast<std::size_t>(row)].Login = login;
    accounts.Rows[static_cast<std::size_t>(row)].Password = password;
    return true;
}

bool IsUndefinedAccount(const AccountRow& row) {
    return row.Login.empty() || row.Password.empty();
}

std::string MaskPassword(std::string_view password) {
    // These two placeholder words are shown as they are, not as asterisks.
    if (password == "-" || password == "n/a")
        return std::string(password);
    // This counts UTF-8 characters, not bytes: "pä" is three bytes but gives "**".
    return std::string(platform::text::Utf8Length(password), '*');
}

std::vector<AccountCells> PlacePasswordstoSites(const SiteAccounts& accounts) {
    std::vector<AccountCells> cells;
    for (const AccountRow& row : accounts.Rows) {
        // Each row gives one set of cells, in row order.
        cells.push_back({row.Site, row.Login.empty() ? "-" : row.Login,
                         row.Password.empty() ? "-" : row.Password});
    }
    return cells;
}

namespace {

bool IsSeparator(const std::string& line) {
    return line.rfind("=====", 0) == 0;
}

// The lines between the "@" line and the record separator closing the last full record.
platform::Lines LogBlock(const platform::Lines& lines) {
    int separators = 0;
    // The scan walks back from the end and skips non-separators and the first separator it meets.
    // Example: for [@, a, b, c, d, =====, x, =====], the second separator is at 5, the scan back
    // finds "@" at 0, and it returns a..d.
    for (std::size_t end = lines.size(); end-- > 0;) {
        if (!IsSeparator(lines[end]) || ++separators < 2)
            continue;
        for (std::size_t start = end; start-- > 0;) {
            if (IsSeparator(lines[start]))
                break;
            if (lines[start] == "@") {
                return platform::Lines(lines.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                                       lines.begin() + static_cast<std::ptrdiff_t>(end));
            }
        }
        // If an earlier separator comes before any "@", the whole input is used.
        break;
    }
    return lines;
}

// A log value fills an empty one; the log's "no value" words and values the password file
// cannot hold are passed over.
void FillFromLog(std::string& field, const std::string& value) {
    // A value already set wins over the log, and the log's empty, " " and "None" values never fill
    // a field.
    if (!field.empty() || value.empty() || value == " " || value == "None" ||
        !IsAccountTextAllowed(value))
        return;
    field = value;
}

}  // namespace

void OPenTMP(const platform::Lines& lines, SiteAccounts& accounts) {
    const platform::Lines block = LogBlock(lines);
    // With fewer than four lines there are not even the defaults to take.
    if (block.size() < 4)
        return;
    if (accounts.CommonLogin.empty() && IsAccountTextAllowed(block[2]))
        accounts.CommonLogin = block[2];
    if (accounts.CommonPassword.empty() && IsAccountTextAllowed(block[3]))
        accounts.CommonPassword = block[3];
    for (std::size_t i = 4; i + 2 < block.size(); i += 3) {
        for (AccountRow& row : accounts.Rows) {
            // Sites are matched by SameSiteName, not exactly as FindAccountRow does. Only the
            // first matching row is filled.
            if (!SameSiteName(row.Site, block[i]))
                continue;
            FillFromLog(row.Login, block[i + 1]);
            FillFromLog(row.Password, block[i + 2]);
            break;
        }
    }
}

void OPenTMP(const std::filesystem::path& path, SiteAccounts& accounts) {
    // The log comes from elsewhere: lines in the Windows code page are read as such.
    OPenTMP(platform::SplitLines(platform::text::ToUtf8(platform::LoadFileToString(path))),
            accounts);
}

int MarkAccountRequested(SiteAccounts& accounts, std::string_view site,
                         const std::string& requested) {
    const int row = FindAccountRow(accounts, site);
    if (row >= 0)
        accounts.Rows[static_cast<std::size_t>(row)].Requested = requested;
    return row;
}

bool StoreRetrievedAccount(SiteAccounts& accounts, std::string_view site, const std::string& login,
                           const std::string& password) {
    const int row = FindAccountRow(accounts, site);
    if (row < 0)
        return false;
    AccountRow& target = accounts.Rows[static_cast<std::size_t>(row)];
    if (!login.empty())
        target.Login = login;
    if (!password.empty())
        target.Password = password;
    return true;
}

}  // namespace sitedb
