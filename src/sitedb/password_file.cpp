/*
 * Builds and reads the tag-line password files of a product's site accounts. PasswordFileLines
 * makes the lines of either the product copy or the company copy, and the two save functions write
 * them in secret mode. The readers fill a SiteAccounts: ClearPasswords empties it, then the
 * company lines, then the product lines. The Cleared flag ties these together: ClearAllPasswords
 * sets it, the product file keeps it as a "Site_Cleared" line, and the company save keeps the
 * file's own values for such rows.
 */
#include "sitedb/password_file.h"

#include "platform/files/file_helpers.h"
#include "platform/files/path_case.h"
#include "platform/text/encoding.h"
#include "sitedb/site_name.h"

namespace sitedb {

namespace {

// Each value must stay on its one tag line, so carriage returns and line feeds are dropped.
std::string Clean(const std::string& value) {
    std::string out;
    for (const char c : value) {
        if (c != '\r' && c != '\n')
            out.push_back(c);
    }
    return out;
}

std::string Line(const char* tag, const std::string& value) {
    return platform::TagLine(tag, Clean(value));
}

// For example, Kind "E-MAIL" with login "bob" empties the login, while "bob@x" is kept; a "LOGIN"
// row is never touched.
void ApplyLoginRule(AccountRow& row) {
    if (platform::ContainsNoCase(row.Kind, "mail") && row.Login.find('@') == std::string::npos) {
        row.Login.clear();
    }
}

// The tag is matched anywhere in the line, case ignored.
bool Has(const std::string& line, const char* tag) {
    return platform::ContainsNoCase(line, tag);
}

// The row of the site an account names: the one the table keeps under that name by the
// site-name comparison, whatever spelling the file was written with.
AccountRow* FindRow(SiteAccounts& accounts, const std::string& site) {
    for (AccountRow& row : accounts.Rows) {
        if (SameSiteName(row.Site, site))
            return &row;
    }
    return nullptr;
}

// Once a login or password is typed after "Clear All", the row no longer counts as cleared and is
// written like any other.
bool StillCleared(const AccountRow& row) {
    return row.Cleared && row.Login.empty() && row.Password.empty();
}

}  // namespace

platform::Lines PasswordFileLines(SiteAccounts& accounts, bool companyCopy) {
    platform::Lines lines{Line("Common_Login", accounts.CommonLogin),
                          Line("Common_EMail_Login", accounts.CommonEMailLogin),
                          Line("Common_Password", accounts.CommonPassword)};
    for (AccountRow& row : accounts.Rows) {
        if (companyCopy && row.Unique == "YES")
            continue;
        // The rule changes the caller's row, not only the line written, which is why the accounts
        // are not const.
        ApplyLoginRule(row);
        lines.push_back(Line("Site_Name", row.Site));
        lines.push_back(Line("Site_Login", row.Login));
        lines.push_back(Line("Site_Password", row.Password));
        lines.push_back(Line("Requested", row.Requested));
        if (!companyCopy && StillCleared(row))
            lines.push_back(Line("Site_Cleared", "YES"));
    }
    // Orphans are written in both copies, so accounts of sites without a row survive a save.
    for (const Passwordo& entry : accounts.LoginTable) {
        lines.push_back(Line("Site_Name", entry.SiteName));
        lines.push_back(Line("Site_Login", entry.Login));
        lines.push_back(Line("Site_Password", entry.Password));
    }
    return lines;
}

void SaveProgramPasswords(const std::filesystem::path& path, SiteAccounts& accounts) {
    platform::SaveListToFile(path, PasswordFileLines(accounts, false), platform::FileMode::Secret);
}

bool SaveCompanyPasswords(const std::filesystem::path& path, SiteAccounts& accounts) {
    platform::Lines lines = PasswordFileLines(accounts, true);
    // Site names do not count: only a default, login, password or request date makes the file
    // worth writing.
    bool anyValue = false;
    for (const std::string& line : lines) {
        if (Has(line, "<Site_Name>"))
            continue;
        if (!platform::TagInnerText(line).empty())
            anyValue = true;
    }
    const std::filesystem::path existing = platform::FindPathIgnoringCase(path);
    // A negative size is taken as no file.
    const bool existed = platform::GetFileSize(existing) >= 0;
    if (existed && !anyValue)
        return false;
    bool anyCleared = false;
    for (const AccountRow& row : accounts.Rows)
        anyCleared = anyCleared || StillCleared(row);
    // For example, a cleared row whose company entry holds login "x" keeps "x", while an uncleared
    // row with login "y" writes "y".
    if (existed && anyCleared) {
        // What this product cleared stays the company's for the other products.
        SiteAccounts company;
        // The rows are copied for their sites, kinds and unique marks, then emptied so that only
        // the existing file fills them.
        company.Rows = accounts.Rows;
        ClearPasswords(company);
        ReadCompanyPasswords(
            platform::SplitLines(platform::text::ToUtf8(platform::LoadFileToString(existing))),
            company);
        // Indexes match, because reading adds only to LoginTable and never to Rows.
        for (std::size_t i = 0; i < accounts.Rows.size(); ++i) {
            if (!StillCleared(accounts.Rows[i])) {
                company.Rows[i].Login = accounts.Rows[i].Login;
                company.Rows[i].Password = accounts.Rows[i].Password;
            }
            // The request date is this product's even for a cleared row.
            company.Rows[i].Requested = accounts.Rows[i].Requested;
        }
        company.CommonLogin = accounts.CommonLogin;
        company.CommonEMailLogin = accounts.CommonEMailLogin;
        company.CommonPassword = accounts.CommonPassword;
        company.LoginTable = accounts.LoginTable;
        lines = PasswordFileLines(company, true);
    }
    platform::SaveListToFile(path, lines, platform::FileMode::Secret);
    return true;
}

void ClearPasswords(SiteAccounts& accounts) {
    for (AccountRow& row : accounts.Rows) {
        row.Login.clear();
        row.Password.clear();
        // The marks are reset too; the product file sets them again through "Site_Cleared".
        row.Cleared = false;
    }
}

void ClearAllPasswords(SiteAccounts& accounts) {
    ClearPasswords(accounts);
    for (AccountRow& row : accounts.Rows)
        row.Cleared = true;
}

void ReadCompanyPasswords(const platform::Lines& lines, SiteAccounts& accounts) {
    // After a "Site_Name" line at most one of these is set; fields before any site name fill
    // nothing.
    AccountRow* row = nullptr;
    Passwordo* entry = nullptr;
    for (const std::string& line : lines) {
        const std::string value = platform::TagInnerText(line);
        if (Has(line, "<Common_Login>"))
            accounts.CommonLogin = value;
        if (Has(line, "<Common_EMail_Login>"))
            accounts.CommonEMailLogin = value;
        if (Has(line, "<Common_Password>"))
            accounts.CommonPassword = value;
        if (Has(line, "<Site_Name>")) {
            row = nullptr;
            entry = nullptr;
            row = FindRow(accounts, value);
            if (row == nullptr) {
                // Each name without a row adds a new entry, even if one of that name is already in
                // LoginTable.
                accounts.LoginTable.push_back({value, {}, {}});
                entry = &accounts.LoginTable.back();
            }
        }
        if (Has(line, "<Site_Login>")) {
            if (row)
                row->Login = value;
            if (entry)
                entry->Login = value;
        }
        if (Has(line, "<Site_Password>")) {
            if (row)
                row->Password = value;
            if (entry)
                entry->Password = value;
        }
        // Orphans carry no request date.
        if (Has(line, "<Requested>") && row)
            row->Requested = value;
    }
}

void ReadProductPasswords(const platform::Lines& lines, SiteAccounts& accounts) {
    // The company values were read first, so a product value fills only what they left empty.
    const auto fill = [](std::string& field, const std::string& value) {
        if (field.empty())
            field = value;
    };
    AccountRow* row = nullptr;
    for (const std::string& line : lines) {
        const std::string value = platform::TagInnerText(line);
        if (Has(line, "<Common_Login>"))
            fill(accounts.CommonLogin, value);
        if (Has(line, "<Common_EMail_Login>"))
            fill(accounts.CommonEMailLogin, value);
        if (Has(line, "<Common_Password>"))
            fill(accounts.CommonPassword, value);
        if (Has(line, "<Site_Name>")) {
            row = FindRow(accounts, value);
        }
        // Lines after a site without a row are skipped until the next "Site_Name"; the defaults
        // are handled above this check.
        if (row == nullptr)
            continue;
        if (Has(line, "<Site_Login>"))
            fill(row->Login, value);
        if (Has(line, "<Site_Password>"))
            fill(row->Password, value);
        if (Has(line, "<Requested>"))
            fill(row->Requested, value);
        // This empties what the company copy filled, e.g. company login "x" becomes empty and the
        // row is marked cleared.
        if (Has(line, "<Site_Cleared>") && value == "YES") {
            row->Login.clear();
            row->Password.clear();
            row->Cleared = true;
        }
    }
}

}  // namespace sitedb
