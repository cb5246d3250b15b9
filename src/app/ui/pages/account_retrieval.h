#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/accounts/request_lists.h"
#include "engine/accounts/requester.h"
#include "platform/date_time.h"
#include "sitedb/password_file.h"

namespace sitedb {
class SiteDatabase;
}
namespace sitedb::ui {
class TPasswordsPage;
}

// The account retrieval between the worker and the Accounts page: every operation the worker
// asks for runs on the main thread while the worker waits. One run at a time; a new run
// starts only once the previous worker has ended.
class AccountRetrieval : public QObject, public engine::IRequesterView {
    Q_OBJECT
  public:
    struct Sources {
        // The run's inputs, read on the main thread when the run starts.
        std::function<engine::RequesterInputs()> Inputs;
        std::function<engine::RequestEmailSources()> Emails;
        const platform::IClock* Clock = nullptr;
    };
    AccountRetrieval(sitedb::ui::TPasswordsPage& page, sitedb::SiteDatabase& sites,
                     sitedb::SiteAccounts& accounts, Sources sources, QObject* parent = nullptr);
    // A run still going is stopped and waited for while events are processed.
    ~AccountRetrieval() override;

    // False while a previous worker has not ended yet.
    bool Start();
    void Stop();
    bool Running() const { return requester_ != nullptr; }

    void EnableCancelButton() override;
    std::vector<std::string> CollectRequestSites() override;
    std::vector<std::string> CollectRequestEmails() override;
    std::vector<std::string> CollectRequestLogins() override;
    void AddRequestRow(const std::string& site) override;
    void LoadCurrentSite(const std::string& site) override;
    void ShowRequestProgress(int percent) override;
    void MarkRequestDone(const std::string& site) override;
    void MarkRequestNotFound() override;
    void StoreRetrievedAccount(const std::string& site, const std::string& login,
                               const std::string& password) override;
    void FinishPasswordRequest(bool stopped) override;

  private:
    void OnMain(const std::function<void()>& work);
    void Release();

    sitedb::ui::TPasswordsPage& page_;
    sitedb::SiteDatabase& sites_;
    sitedb::SiteAccounts& accounts_;
    Sources sources_;
    std::unique_ptr<engine::TRequester> requester_;
    std::atomic<bool> closing_{false};
};
