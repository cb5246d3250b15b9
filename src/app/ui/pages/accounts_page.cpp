#include "app/ui/pages/accounts_page.h"

#include <QVBoxLayout>

#include "app/main_state.h"
#include "app/ui/pages/account_retrieval.h"
#include "engine/run_start.h"
#include "platform/files/io_error.h"
#include "product/product_files.h"
#include "product/ui/editor/product_editor.h"
#include "product/ui/editor/product_pages.h"

AccountsPage::AccountsPage(QWidget* parent) : MainPage("Accounts", "TabSheet3", parent) {}

AccountsPage::~AccountsPage() = default;

void AccountsPage::Attach(app::MainState& state, product::ui::ProductPages& product,
                          std::function<void()> proceed) {
    state_ = &state;
    product_ = &product;
    proceed_ = std::move(proceed);
    page_ = new sitedb::ui::TPasswordsPage(state.Accounts, *this, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);

    AccountRetrieval::Sources sources;
    sources.Clock = state.Clock;
    sources.Inputs = [this] {
        app::MainState& s = *state_;
        product::ProductSession& session = *s.Product;
        engine::RequesterInputs inputs;
        inputs.Sites = s.Sites.get();
        inputs.AppFolder = s.AppFolder;
        inputs.Values = session.Values;
        inputs.Values.Program_Name = session.Editor.Program_Name;
        inputs.Values.Company_Name = session.Editor.Company_Name;
        inputs.Values.Contact_First_Name = session.Editor.Contact_First_Name;
        inputs.Values.Contact_Last_Name = session.Editor.Contact_Last_Name;
        engine::RunStartInputs start;
        start.Today = s.Clock->Now();
        start.DefaultLogin = s.Accounts.CommonLogin;
        start.DefaultPassword = s.Accounts.CommonPassword;
        start.DefaultEmailLogin = s.Accounts.CommonEMailLogin;
        engine::PrepareProductVariables(inputs.Values, inputs.Vars, start);
        const app::Settings& settings = s.Settings.Values;
        inputs.Request.Proxy = app::HttpProxyOf(settings);
        inputs.Request.OperatorMode = s.OperatorMode;
        inputs.HTTPExpire = settings.HTTPExpire;
        return inputs;
    };
    sources.Emails = [this] {
        const product::ProductRecord& editor = state_->Product->Editor;
        engine::RequestEmailSources emails;
        emails.EditorEmails = {editor.General_Email, editor.Support_Email, editor.Sales_Email,
                               editor.Contact_Email, editor.Author_Email};
        if (wizardEmailLogin_)
            emails.WizardDefaultEmailLogin = wizardEmailLogin_();
        emails.AccountsDefaultEmailLogin = state_->Accounts.CommonEMailLogin;
        return emails;
    };
    retrieval_ = std::make_unique<AccountRetrieval>(*page_, *state.Sites, state.Accounts,
                                                    std::move(sources));
}

void AccountsPage::Shutdown() {
    retrieval_.reset();
}

void AccountsPage::SaveChanges() {
    if (product_ == nullptr)
        return;
    // What this page saves are accounts: both copies are written.
    state_->Product->LoginsChanged = {true, true};
    product_->Editor->Button23Click();
}

void AccountsPage::SaveProgramPasswords() {
    if (state_ == nullptr || state_->Product->CurrentProduct.empty())
        return;
    try {
        sitedb::SaveProgramPasswords(state_->Product->ProductFolder() / product::kPasswordFile,
                                     state_->Accounts);
    } catch (const platform::IoError& e) {
        page_->ShowMessage(QMessageBox::Critical,
                           QString("The accounts could not be saved: %1").arg(e.what()));
    }
}

void AccountsPage::SetSubmissionRunning(bool on) {
    if (state_ != nullptr)
        state_->SubmissionRunning = on;
}

void AccountsPage::ProgramNameFromEditor() {
    if (product_ == nullptr)
        return;
    product_->Editor->StoreEditor();
    state_->Product->Values.Program_Name = state_->Product->Editor.Program_Name;
}

void AccountsPage::StartRetrieval() {
    if (product_ != nullptr)
        product_->Editor->StoreEditor();
    if (retrieval_ && !retrieval_->Start())
        page_->FinishPasswordRequest(true);
}

void AccountsPage::StopRetrieval() {
    if (retrieval_)
        retrieval_->Stop();
}

bool AccountsPage::SupportsRequest(const std::string& site) {
    return state_ != nullptr && state_->Sites &&
           engine::SupportsAccountRequest(*state_->Sites, site);
}

void AccountsPage::Proceed() {
    if (proceed_)
        proceed_();
}

void AccountsPage::AccountsChanged() {
    if (state_ == nullptr || state_->Product->CurrentProduct.empty())
        return;
    state_->Product->ProductModified = true;
    state_->Product->LoginsChanged = {true, true};
}

void AccountsPage::PlacePasswords() {
    if (state_ != nullptr)
        state_->PasswordsToPlace = true;
}
