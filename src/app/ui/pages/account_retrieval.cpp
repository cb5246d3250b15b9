#include "app/ui/pages/account_retrieval.h"

#include <QCoreApplication>
#include <QTimer>

#include "app/ui/main/main_thread_call.h"
#include "sitedb/site_database.h"
#include "sitedb/ui/accounts_page.h"

AccountRetrieval::AccountRetrieval(sitedb::ui::TPasswordsPage& page, sitedb::SiteDatabase& sites,
                                   sitedb::SiteAccounts& accounts, Sources sources, QObject* parent)
    : QObject(parent),
      page_(page),
      sites_(sites),
      accounts_(accounts),
      sources_(std::move(sources)) {}

AccountRetrieval::~AccountRetrieval() {
    if (!requester_)
        return;
    // The worker may be waiting for the main thread: keep events going until it has ended.
    closing_.store(true);
    requester_->Stop();
    while (!requester_->Finished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    requester_.reset();
}

bool AccountRetrieval::Start() {
    if (requester_) {
        if (!requester_->Finished())
            return false;
        requester_.reset();
    }
    requester_ = std::make_unique<engine::TRequester>(sources_.Inputs(), *this);
    requester_->Start();
    return true;
}

void AccountRetrieval::Stop() {
    if (requester_)
        requester_->Stop();
}

void AccountRetrieval::Release() {
    if (!requester_)
        return;
    if (requester_->Finished())
        requester_.reset();
    else
        QTimer::singleShot(10, this, [this] { Release(); });
}

void AccountRetrieval::OnMain(const std::function<void()>& work) {
    CallOnThreadOf(*this, work, &closing_);
}

void AccountRetrieval::EnableCancelButton() {
    OnMain([this] { page_.EnableCancelButton(); });
}

std::vector<std::string> AccountRetrieval::CollectRequestSites() {
    std::vector<std::string> sites;
    OnMain([&] { sites = engine::CollectRequestSites(accounts_, page_.TickedRows(), sites_); });
    return sites;
}

std::vector<std::string> AccountRetrieval::CollectRequestEmails() {
    std::vector<std::string> emails;
    OnMain([&] {
        const engine::RequestEmailSources sources =
            sources_.Emails ? sources_.Emails() : engine::RequestEmailSources{};
        emails = engine::CollectRequestEmails(sources, accounts_);
    });
    return emails;
}

std::vector<std::string> AccountRetrieval::CollectRequestLogins() {
    std::vector<std::string> logins;
    OnMain([&] { logins = engine::CollectRequestLogins(accounts_); });
    return logins;
}

void AccountRetrieval::AddRequestRow(const std::string& site) {
    OnMain([&] { page_.AddRequestRow(site); });
}

void AccountRetrieval::LoadCurrentSite(const std::string& site) {
    OnMain([&] { sites_.LoadCurrentSite(site); });
}

void AccountRetrieval::ShowRequestProgress(int percent) {
    OnMain([&] { page_.ShowRequestProgress(percent); });
}

void AccountRetrieval::MarkRequestDone(const std::string& site) {
    OnMain([&] {
        const platform::DateTime now =
            sources_.Clock ? sources_.Clock->Now() : platform::SystemClock().Now();
        page_.MarkRequestDone(site, engine::RequestedDate(now));
    });
}

void AccountRetrieval::MarkRequestNotFound() {
    OnMain([&] { page_.MarkRequestNotFound(); });
}

void AccountRetrieval::StoreRetrievedAccount(const std::string& site, const std::string& login,
                                             const std::string& password) {
    OnMain([&] { page_.StoreRetrievedAccount(site, login, password); });
}

void AccountRetrieval::FinishPasswordRequest(bool stopped) {
    OnMain([&] {
        page_.FinishPasswordRequest(stopped);
        // The worker returns from this call and ends; it is released once it has.
        QTimer::singleShot(0, this, [this] { Release(); });
    });
}
