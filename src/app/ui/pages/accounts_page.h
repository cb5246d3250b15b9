#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/ui/main/main_page.h"
#include "sitedb/ui/accounts_page.h"

namespace app {
struct MainState;
}
namespace product::ui {
class ProductPages;
}
class AccountRetrieval;

// The "Accounts" page of the main window: the site accounts of the open product and their
// retrieval from the sites.
class AccountsPage : public MainPage, public sitedb::ui::IAccountsPageHost {
    Q_OBJECT
  public:
    explicit AccountsPage(QWidget* parent = nullptr);
    ~AccountsPage() override;

    QString LayoutKey() const override { return "PasswordsPage"; }

    // Connects the page to the program's state once start-up has made it.
    void Attach(app::MainState& state, product::ui::ProductPages& product,
                std::function<void()> proceed);
    // The "Default E-mail login:" of the wizard's step 2, asked for by the retrieval too.
    void SetWizardEmailLogin(std::function<std::string()> text) {
        wizardEmailLogin_ = std::move(text);
    }
    sitedb::ui::TPasswordsPage* Passwords() const { return page_; }
    AccountRetrieval* Retrieval() const { return retrieval_.get(); }
    // The window closes: a retrieval still going is stopped and waited for.
    void Shutdown();

    void SaveChanges() override;
    void SaveProgramPasswords() override;
    void SetSubmissionRunning(bool on) override;
    void ProgramNameFromEditor() override;
    void StartRetrieval() override;
    void StopRetrieval() override;
    bool SupportsRequest(const std::string& site) override;
    void Proceed() override;
    void AccountsChanged() override;
    void PlacePasswords() override;

  private:
    app::MainState* state_ = nullptr;
    product::ui::ProductPages* product_ = nullptr;
    std::function<void()> proceed_;
    std::function<std::string()> wizardEmailLogin_;
    sitedb::ui::TPasswordsPage* page_ = nullptr;
    std::unique_ptr<AccountRetrieval> retrieval_;
};
