#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "sitedb/password_file.h"

namespace sitedb {
class SiteDatabase;
}

namespace engine {

// Where the retrieval's e-mail addresses come from besides the accounts: the editor's five
// e-mail fields in the order general, support, sales, contact, author, then the "Default
// E-mail login:" of the wizard's step 2 and of the Accounts page.
struct RequestEmailSources {
    std::vector<std::string> EditorEmails;
    std::string WizardDefaultEmailLogin;
    std::string AccountsDefaultEmailLogin;
};

// The addresses, one request turn each: the sources, then the logins of the "E-MAIL" rows;
// only entries holding "@" stay, and of entries equal ignoring case only the last stays.
std::vector<std::string> CollectRequestEmails(const RequestEmailSources& sources,
                                              const sitedb::SiteAccounts& accounts);
// The logins: the Accounts page's default login, then the logins of the "LOGIN" rows;
// empty and " " entries go, duplicates as for the addresses.
std::vector<std::string> CollectRequestLogins(const sitedb::SiteAccounts& accounts);

// The sites to serve: the ticked rows (ticked[i] for row i) that name a site of the table
// whose record takes account requests, in the Accounts list's order.
std::vector<std::string> CollectRequestSites(const sitedb::SiteAccounts& accounts,
                                             const std::vector<bool>& ticked,
                                             const sitedb::SiteDatabase& sites);

// Whether a site's row is drawn in the normal colour while ticks are shown: its record takes
// account requests. Silver otherwise.
bool SupportsAccountRequest(const sitedb::SiteDatabase& sites, const std::string& site);

// The "Requested" date: "dd-mmm-yy" with the English month abbreviation.
std::string RequestedDate(platform::DateTime today);

// The progress bar: turns begun against all turns, in percent, rounded; 0 with no turns.
int RequestProgress(std::int32_t requestsDone, std::size_t emails, std::size_t sites);

}  // namespace engine
