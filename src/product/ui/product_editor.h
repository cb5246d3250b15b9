#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "product/product_record.h"

class QCheckBox;
class QFormLayout;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace product {
class ProductSession;
}

namespace product::ui {

class IAsk;
class IProductDialogs;
class TDescriptionPanel;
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

    // Called after a save renamed the product, and to show a status text.
    std::function<void(const std::string&)> OnRenamed;
    std::function<void(const std::string&)> OnStatus;

  private:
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

    QLineEdit* Text(QFormLayout* form, const char* caption, const char* tag,
                    std::string ProductRecord::*member);
    QComboBox* List(const char* tag, std::string ProductRecord::*member,
                    const std::vector<std::string>& entries);
    QCheckBox* Check(const char* tag, const char* caption, bool ProductRecord::*member);
    QPlainTextEdit* Memo(QFormLayout* form, const char* caption, const char* tag,
                         platform::Lines ProductRecord::*member);
    TRateBox* Rate(QFormLayout* form, const char* tag, std::string ProductRecord::*member);
    QPushButton* LaterButton(const char* name, const char* caption);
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
};

}  // namespace product::ui
