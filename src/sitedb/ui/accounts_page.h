#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "sitedb/password_file.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace sitedb::ui {

class TForm10;

// What the Accounts page needs from the main window.
class IAccountsPageHost {
  public:
    virtual ~IAccountsPageHost() = default;
    // "Save Changes" of the open product.
    virtual void SaveChanges() = 0;
    // Writes the product's own "password.dat".
    virtual void SaveProgramPasswords() = 0;
    virtual void SetSubmissionRunning(bool on) = 0;
    // Entering retrieval mode: the product name field becomes the product value.
    virtual void ProgramNameFromEditor() = 0;
    // "Retrieve passwords": starts the worker over the ticked rows.
    virtual void StartRetrieval() = 0;
    // "Stop": asks the worker to end; it reports back through FinishPasswordRequest.
    virtual void StopRetrieval() = 0;
    // Whether the site's record takes account requests (rows of others are drawn silver).
    virtual bool SupportsRequest(const std::string& site) = 0;
    // "Proceed": the next page.
    virtual void Proceed() = 0;
    // The accounts were changed without saving: leaving the page saves them.
    virtual void AccountsChanged() {}
    // The site list's Login and Password cells are due for refreshing (PasswordsToPlace).
    virtual void PlacePasswords() {}
};

// The "Accounts" page: the site accounts of the open product with the three defaults, the
// site panel, the login dialog, and the retrieval mode.
class TPasswordsPage : public QWidget {
    Q_OBJECT
  public:
    TPasswordsPage(SiteAccounts& accounts, IAccountsPageHost& host, QWidget* parent = nullptr);

    // Questions (Yes and No) and messages; tests answer them.
    std::function<bool(const QString& text)> AskYesNo;
    std::function<void(QMessageBox::Icon icon, const QString& text)> ShowMessage;

    // The rows into the list, the defaults into their fields.
    void FillList();

    void PagePasswordsShow();
    void PagePasswordsHide();
    void PasswordsClick();
    void Button21Click();  // "&Next Site"
    void Button20Click();  // "&Prev. Site"
    void Button19Click();  // "OK" of the site panel
    void Button13Click();  // "Edit Selected", double click
    void Button15Click();  // "Clear All"
    void Button16Click();  // "&Retrieve Forgotten Passwords"
    void Button2Click();   // "&Select All"
    void Button4Click();   // "&Deselect All"
    void Button24Click();  // "Select all &undefined"
    void Button14Click();  // "&Retrieve passwords"
    void Button17Click();  // "&Cancel" / "Stop"

    // The worker's operations, on the main thread.
    std::vector<bool> TickedRows() const;
    void EnableCancelButton();
    void AddRequestRow(const std::string& site);
    void ShowRequestProgress(int percent);
    void MarkRequestDone(const std::string& site, const std::string& requested);
    void MarkRequestNotFound();
    void StoreRetrievedAccount(const std::string& site, const std::string& login,
                               const std::string& password);
    void FinishPasswordRequest(bool stopped);

    bool InRetrievalMode() const { return retrievalMode_; }
    TForm10* LoginDialog() const { return form10_; }

    QTreeWidget* Passwords;
    QGroupBox* DefaultsPanel;
    QLineEdit* DefaultLogin;
    QLineEdit* DefaultEmailLogin;
    QLineEdit* DefaultPassword;
    QLabel* DefaultsError;
    QGroupBox* SitePanel;
    QLabel* SiteLabel;
    QLabel* LoginLabel;
    QLineEdit* SiteLogin;
    QLineEdit* SitePassword;
    QPushButton* Button19;
    QPushButton* Button20;
    QPushButton* Button21;
    QPushButton* Button16;
    QPushButton* Button13;
    QPushButton* Button15;
    QPushButton* Button2;
    QPushButton* Button4;
    QPushButton* Button24;
    QPushButton* Proceed;
    QGroupBox* RetrievalPanel;
    QProgressBar* PassProgress1;
    QTreeWidget* PassView1;
    QPushButton* Button14;
    QPushButton* Button17;

  private:
    // The page's widgets, built apart from what they do.
    void BuildPasswordList();
    void BuildDefaultsPanel();
    void BuildSitePanel();
    void BuildRetrievalPanel();
    void LayOutPage();
    void WireBehaviour();

    int FocusedRow() const;
    void SetFocusedRow(int row);
    void RefreshRow(int row);
    void ShowTicks(bool on);
    void PasswordsCustomDrawItem();
    void LeaveRetrievalMode();
    void SetEditingEnabled(bool on);
    void DefaultEdited(QLineEdit* field, std::string SiteAccounts::*member);
    void Blink(QLineEdit* field);

    SiteAccounts& accounts_;
    IAccountsPageHost& host_;
    TForm10* form10_ = nullptr;
    QTimer* blinkTimer_ = nullptr;
    QLineEdit* blinking_ = nullptr;
    int blinksLeft_ = 0;
    bool retrievalMode_ = false;
    bool filling_ = false;
};

}  // namespace sitedb::ui
