#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "product/editor/editor_pages.h"
#include "product/editor/field_rules.h"
#include "product/product_record.h"
#include "product/ui/dialogs/file_dialog.h"
#include "sitedb/sitelist/site_rows.h"

class QCheckBox;
class QFormLayout;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QListView;
class QTreeView;

namespace product {
class ProductSession;
}

namespace product::ui {

class AffiliateSitesModel;
class BackLinkSitesModel;
class IAsk;
class IProductDialogs;
class TDescriptionPanel;
class TFieldFlashing;
class TRateBox;

// The "Product Information" page: the product editor's inner pages over the session's
// editor record, and "Save Changes".
class TProductInformation : public QWidget {
    Q_OBJECT
  public:
    TProductInformation(ProductSession& session, IAsk& ask, IProductDialogs& dialogs,
                        QWidget* parent = nullptr);

    // The record into the controls, and the controls into the record.
    void LoadEditor();
    void StoreEditor();

    // "Save Changes": true when the product was saved.
    bool Button23Click();
    // The user leaves this page or "Accounts": the product is saved, modified or not.
    void SaveOnLeaving();
    // This page was left: a modified product is saved unless leaving already saved it.
    void LeavePage();

    // The "Program" page and the "English" description tab in front.
    void ShowFirstPages();

    // Field validation. A field's check runs recording (a failure lists the field to
    // blink) when the user leaves it, updating (a failure only changes its error text)
    // while the user types into a field that already has an error text.
    void Edit1Change(QWidget* field);
    void Edit1Exit(QWidget* field);
    void ExamineField(QWidget* field, bool recording);
    // The whole-form check; true when no field failed.
    bool ExamineErrors(bool skipLocalFiles);
    // The editor field that holds a field, nullptr when none does.
    QWidget* FieldWidget(const FieldRef& field) const;
    bool OperatorMode = false;
    // Fields kept by the accounts (the default login and password), when there are any.
    std::function<std::string*(const std::string&)> OtherText;

    // "Add New Language" beside the supported languages.
    void Button10Click();

    // A field kept outside the editor (the accounts' default login and password) that is
    // checked, and blinks, as an editor field does; its text comes through OtherText.
    void WatchOtherField(QWidget* field, const std::string& tag);

    // "Let Tarvolen calculate": the three size fields from a chosen file.
    void Button11Click();
    // The size fields completed from each other (before the Submit tab checks them).
    void CorrectSizes();
    // The four file pickers.
    void SpeedButton21Click();
    void SpeedButton22Click();
    void SpeedButton23Click();
    void SpeedButton31Click();
    // The dialog the pickers show; the desktop's by default.
    void SetFileDialog(IFileDialog* dialog);
    // The folders the pickers start in and remember; Remember also saves the settings.
    struct PickerSettings {
        std::function<std::string(PickerFolder)> Folder;
        std::function<void(PickerFolder, const std::string&)> Remember;
    };
    PickerSettings Pickers;

    // The "Affiliates" page: the support boxes follow the reseller IDs, the site marks
    // follow the boxes.
    void SetAffiliateSites(sitedb::AffSiteRows rows);
    void SetAffiliateSites(const std::vector<sitedb::AffSiteRow>& rows);
    void TabSheet19Show();
    QTreeView* AffSites = nullptr;

    // The "Back link" page: the sites that ask for a back link and their HTML code.
    void SetBackLinkSites(const std::vector<std::string>& sites);
    void TabSheet21Show();
    void ListBox1Click();
    // The list's current row, -1 when none; setting -1 leaves no row current.
    int BackLinkRow() const;
    void SetBackLinkRow(int row);
    QListView* ListBox1 = nullptr;
    QPlainTextEdit* BackLinkMemo = nullptr;  // plain text only: the code comes from the sites
    // A site's back-link code; no code without it.
    std::function<std::string(const std::string& site)> BackLinkCodeOf;

    // "P&roceed": the next inner page, or from the last one the next main page.
    void BitBtn3Click(QWidget* page);
    std::function<void()> NextMainPage;

    // Leaving the state field puts its text in the form "states.dat" gives.
    void ComboBox14Exit();

    // The layout for small screens: lower lists and text boxes, fewer rows.
    void CompactLayout();

    // Description languages.
    void CreateTab(const std::string& language);
    void ClearTabs();
    void Button12Click();  // "Add Language"
    void Button22Click();  // "Delete Language"

    QTabWidget* PageControl2;  // inner pages
    QTabWidget* PageControl3;  // description languages
    TDescriptionPanel* English;
    std::vector<TDescriptionPanel*> DescriptionTabs;
    QPushButton* Button23;
    TFieldFlashing* Flashing;  // the failed fields

    // Called after a save renamed the product, and to show a status text.
    std::function<void(const std::string&)> OnRenamed;
    std::function<void(const std::string&)> OnStatus;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Watched {
        QPointer<QWidget> Widget;
        std::string Tag;
        TDescriptionPanel* Panel = nullptr;  // description fields: their language tab
    };
    void Watch(QWidget* widget, const std::string& tag, TDescriptionPanel* panel = nullptr);
    const Watched* Find(const QWidget* widget) const;
    FieldRef RefOf(const Watched& watched) const;
    void ShowValue(QWidget* widget, const FieldRef& field);
    void Apply(QWidget* widget, const FieldCheck& check, bool recording);
    CheckContext Context() const;
    // Single-line fields with "<" or ">" get their error text; true when there were none.
    bool CheckTagMarks();

    struct TextBinding {
        QLineEdit* Edit;
        std::string ProductRecord::*Member;
    };
    struct ListBinding {
        QComboBox* Combo;
        std::string ProductRecord::*Member;
    };
    struct CheckBinding {
        QCheckBox* Box;
        bool ProductRecord::*Member;
    };
    struct MemoBinding {
        QPlainTextEdit* Memo;
        platform::Lines ProductRecord::*Member;
    };
    struct RateBinding {
        TRateBox* Box;
        std::string ProductRecord::*Member;
    };

    QWidget* ProgramPage();
    QWidget* AdditionalPage();
    QWidget* DescriptionsPage();
    QWidget* AuthorPage();
    QWidget* UrlPage();
    QWidget* AffiliatesPage();
    QWidget* RegistrationPage();
    QWidget* BackLinkPage();
    QWidget* WithProceed(QWidget* content);
    void PickFile(const char* field);
    void UpdateAffiliateBox(Reseller reseller);
    AffiliateBoxes BoxStates() const;
    std::string FieldText(const char* tag) const;

    QLineEdit* Text(QFormLayout* form, const char* caption, const char* tag,
                    std::string ProductRecord::*member);
    QComboBox* List(const char* tag, std::string ProductRecord::*member,
                    const std::vector<std::string>& entries);
    QCheckBox* Check(const char* tag, const char* caption, bool ProductRecord::*member);
    QPlainTextEdit* Memo(QFormLayout* form, const char* caption, const char* tag,
                         platform::Lines ProductRecord::*member);
    TRateBox* Rate(QFormLayout* form, const char* tag, std::string ProductRecord::*member);
    void Modified();
    void WireDescriptionPanel(TDescriptionPanel* panel);
    void LoadCountryAndState();

    ProductSession& session_;
    IAsk& ask_;
    IProductDialogs& dialogs_;
    bool filling_ = false;
    bool savedOnLeaving_ = false;  // no edit since SaveOnLeaving

    std::vector<TextBinding> texts_;
    std::vector<ListBinding> lists_;
    std::vector<CheckBinding> checks_;
    std::vector<MemoBinding> memos_;
    std::vector<RateBinding> rates_;
    QListWidget* osList_ = nullptr;
    QListWidget* languageList_ = nullptr;
    QComboBox* state_ = nullptr;
    std::vector<QRadioButton*> codeTypes_;
    std::vector<Watched> watched_;
    std::vector<QPointer<QWidget>> otherFields_;
    std::unique_ptr<IFileDialog> ownDialog_;
    IFileDialog* fileDialog_ = nullptr;
    std::vector<QCheckBox*> affiliateBoxes_;  // RegNow, RegSoft, ShareIt!, eSellerate
    AffiliateSitesModel* affSites_ = nullptr;
    BackLinkSitesModel* backLinkSites_ = nullptr;
    QWidget* authorGroup_ = nullptr;
    QFormLayout* contactForm_ = nullptr;
    QFormLayout* programLists_ = nullptr;
    bool compact_ = false;
};

}  // namespace product::ui
