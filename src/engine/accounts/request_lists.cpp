#include "engine/accounts/request_lists.h"

#include <cstdio>

#include "engine/steps/run_variables.h"
#include "platform/text/ascii_case.h"
#include "sitedb/site_accounts.h"
#include "sitedb/site_database.h"

namespace engine {

namespace {

// Of entries equal ignoring case only the last one stays; the others keep their order.
std::vector<std::string> KeepLastOfEach(const std::vector<std::string>& entries) {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        bool later = false;
        for (std::size_t j = i + 1; j < entries.size() && !later; ++j)
            later = platform::EqualsNoCase(entries[i], entries[j]);
        if (!later)
            kept.push_back(entries[i]);
    }
    return kept;
}

void AddRowLogins(const sitedb::SiteAccounts& accounts, const char* kind,
                  std::vector<std::string>& out) {
    for (const sitedb::AccountRow& row : accounts.Rows) {
        if (row.Kind == kind && !row.Login.empty())
            out.push_back(row.Login);
    }
}

}  // namespace

std::vector<std::string> CollectRequestEmails(const RequestEmailSources& sources,
                                              const sitedb::SiteAccounts& accounts) {
    std::vector<std::string> all = sources.EditorEmails;
    all.push_back(sources.WizardDefaultEmailLogin);
    all.push_back(sources.AccountsDefaultEmailLogin);
    AddRowLogins(accounts, sitedb::kEmailKind, all);
    std::vector<std::string> withAt;
    for (const std::string& entry : all) {
        if (entry.find('@') != std::string::npos)
            withAt.push_back(entry);
    }
    return KeepLastOfEach(withAt);
}

std::vector<std::string> CollectRequestLogins(const sitedb::SiteAccounts& accounts) {
    std::vector<std::string> all{accounts.CommonLogin};
    AddRowLogins(accounts, sitedb::kLoginKind, all);
    std::vector<std::string> filled;
    for (const std::string& entry : all) {
        if (!entry.empty() && entry != " ")
            filled.push_back(entry);
    }
    return KeepLastOfEach(filled);
}

std::vector<std::string> CollectRequestSites(const sitedb::SiteAccounts& accounts,
                                             const std::vector<bool>& ticked,
                                             const sitedb::SiteDatabase& sites) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < accounts.Rows.size() && i < ticked.size(); ++i) {
        if (!ticked[i])
            continue;
        const int index = sites.FindDBIndex(accounts.Rows[i].Site);
        if (index >= 0 && sites.Site(index).Request)
            names.push_back(sites.Site(index).SiteName.str());
    }
    return names;
}

bool SupportsAccountRequest(const sitedb::SiteDatabase& sites, const std::string& site) {
    const int index = sites.FindDBIndex(site);
    return index >= 0 && sites.Site(index).Request;
}

std::string RequestedDate(platform::DateTime today) {
    const platform::CivilDate date = platform::DecodeDate(today);
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%s-%02d", date.day,
                  EnglishShortMonth(std::to_string(date.month)).c_str(), date.year % 100);
    return text;
}

int RequestProgress(std::int32_t requestsDone, std::size_t emails, std::size_t sites) {
    const double turns = static_cast<double>(emails) * static_cast<double>(sites);
    if (turns <= 0)
        return 0;
    return static_cast<int>(static_cast<double>(requestsDone) * 100.0 / turns + 0.5);
}

}  // namespace engine
