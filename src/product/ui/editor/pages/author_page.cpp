/*
 * Builds the author page in two form columns: contact and author details with ASP/TPA membership
 * on the left, company address, web and phone fields on the right. The state field is an editable
 * combo listing UsStateNames(). It is watched like the text fields but has its own change
 * connection, and it loses focus through ComboBox14Exit. LoadCountryAndState fills the country and
 * state widgets from session_.Editor.
 */
#include "product/ui/editor/product_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

#include "platform/states.h"
#include "product/product_lists.h"
#include "product/product_session.h"
#include "product/ui/editor/pages/editor_widgets.h"

namespace product::ui {

using namespace editor_widgets;

QWidget* TProductInformation::AuthorPage() {
    auto* inner = new QWidget;
    auto* columns = new QHBoxLayout(inner);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    using R = ProductRecord;
    Text(left, "Contact First Name:", "Contact_First_Name", &R::Contact_First_Name);
    Text(left, "Contact Last Name:", "Contact_Last_Name", &R::Contact_Last_Name);
    Text(left, "Contact E-Mail:", "Contact_Email", &R::Contact_Email);
    auto* author = new QGroupBox("Author Information");
    auto* authorForm = new QFormLayout(author);
    Text(authorForm, "First Name:", "Author_First_Name", &R::Author_First_Name);
    Text(authorForm, "Last Name:", "Author_Last_Name", &R::Author_Last_Name);
    Text(authorForm, "E-Mail:", "Author_Email", &R::Author_Email);
    left->addRow(author);
    authorGroup_ = author;
    left->addRow(Check("ASP_Member", "ASP Member", &R::ASP_Member));
    Text(left, "ASP Member ID:", "ASP_Member_Number", &R::ASP_Member_Number);
    left->addRow(Check("TPA_Member", "TPA Member", &R::TPA_Member));
    Text(left, "TPA Member ID:", "TPA_Member_ID", &R::TPA_Member_ID);
    contactForm_ = left;
    Text(right, "Company Name:", "Company_Name", &R::Company_Name);
    Text(right, "Address1:", "Address_1", &R::Address_1);
    Text(right, "Address2:", "Address_2", &R::Address_2);
    Text(right, "City/Town:", "City_Town", &R::City_Town);
    state_ = new QComboBox;
    state_->setObjectName("State_Province");
    // Typed text never becomes a list entry, and there is no length limit, as with the other
    // single-line fields.
    state_->setEditable(true);
    state_->setInsertPolicy(QComboBox::NoInsert);
    state_->lineEdit()->setMaxLength(kNoLengthLimit);
    state_->addItems(QList(UsStateNames()));
    Watch(state_, "State_Province");
    // editTextChanged fires for both typing and picking from the list.
    connect(state_, &QComboBox::editTextChanged, this, [this] { Edit1Change(state_); });
    right->addRow("State/Province:", state_);
    Text(right, "Zip/Postal Code:", "Zip_Postal_Code", &R::Zip_Postal_Code);
    Text(right, "Country:", "Country", &R::Country);
    Text(right, "Company URL:", "Company_WebSite_URL", &R::Company_WebSite_URL);
    Text(right, "General E-mail:", "General_Email", &R::General_Email);
    Text(right, "Support E-Mail:", "Support_Email", &R::Support_Email);
    Text(right, "Sales E-Mail:", "Sales_Email", &R::Sales_Email);
    Text(right, "General Phone:", "General_Phone", &R::General_Phone);
    Text(right, "Support Phone:", "Support_Phone", &R::Support_Phone);
    Text(right, "Sales Phone:", "Sales_Phone", &R::Sales_Phone);
    Text(right, "Fax Phone:", "Fax_Phone", &R::Fax_Phone);
    return Scrolled(inner);
}

// Country goes to every bound edit whose member is Country. The state index comes from
// State_Province_Selected and is -1 when that is empty or not listed. The edit text is set
// afterwards because setCurrentIndex replaces it. For example, selected "Texas" with
// State_Province "TX" puts the index on Texas while the box shows TX.
void TProductInformation::LoadCountryAndState() {
    const ProductRecord& e = session_.Editor;
    for (const TextBinding& b : texts_) {
        if (b.Member == &ProductRecord::Country)
            b.Edit->setText(Q(e.Country));
    }
    const int picked =
        e.State_Province_Selected.empty() ? -1 : state_->findText(Q(e.State_Province_Selected));
    state_->setCurrentIndex(picked);
    state_->setEditText(Q(e.State_Province));
}

void TProductInformation::ComboBox14Exit() {
    const std::string text = state_->currentText().toStdString();
    // Replacing the text fires editTextChanged, so Edit1Change runs before the recording check.
    const std::string state = platform::LookupState(text, session_.StatesFile());
    if (state != text)
        state_->setEditText(Q(state));
    Edit1Exit(state_);
}

}  // namespace product::ui
