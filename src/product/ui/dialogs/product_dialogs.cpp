#include "product/ui/dialogs/product_dialogs.h"

#include <algorithm>

#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/text/text_helpers.h"

namespace product::ui {

namespace {

// "OK" (default) and "Cancel" below the fields.
QHBoxLayout* Buttons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton("OK", dialog);
    ok->setObjectName("Button1");
    ok->setDefault(true);
    cancel = new QPushButton("Cancel", dialog);
    cancel->setObjectName("Button2");
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// A small dialog is at least as wide as its title bar needs to show the title whole: the
// title in a bold face, the window's icon and its title-bar buttons beside it.
void WidenForTitle(QDialog* dialog) {
    QFont bold = dialog->font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(dialog->windowTitle());
    const int button =
        std::max(24, dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog));
    dialog->setMinimumWidth(title + 5 * button);
}

}  // namespace

TForm8::TForm8(QWidget* parent) : QDialog(parent), Edit1(new QLineEdit(this)) {
    setObjectName("Form8");
    setWindowTitle("Enter Company Name");
    Edit1->setObjectName("Edit1");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("Company Name:", Edit1);
    layout->addLayout(form);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    layout->addLayout(Buttons(this, ok, cancel));
    connect(ok, &QPushButton::clicked, this, &TForm8::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &TForm8::Button2Click);
    WidenForTitle(this);
}

void TForm8::Button1Click() {
    Edit1->setText(
        QString::fromStdString(platform::TrimTrailingSpaces(Edit1->text().toStdString())));
    if (!Edit1->text().isEmpty())
        accept();
}

void TForm8::Button2Click() {
    reject();
}

void TForm8::reject() {
    Edit1->clear();
    QDialog::reject();
}

void TForm8::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit1->setFocus();
}

TForm9::TForm9(QWidget* parent)
    : QDialog(parent), Edit1(new QLineEdit(this)), Edit2(new QLineEdit(this)) {
    setObjectName("Form9");
    setWindowTitle("Enter program name and version");
    Edit1->setObjectName("Edit1");
    Edit2->setObjectName("Edit2");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("Product Name:", Edit1);
    form->addRow("Product Version:", Edit2);
    layout->addLayout(form);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    layout->addLayout(Buttons(this, ok, cancel));
    connect(ok, &QPushButton::clicked, this, &TForm9::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &TForm9::Button2Click);
    WidenForTitle(this);
}

void TForm9::Button1Click() {
    if (!Edit1->text().isEmpty() && !Edit2->text().isEmpty())
        accept();
}

void TForm9::Button2Click() {
    reject();
}

void TForm9::reject() {
    Edit1->clear();
    Edit2->clear();
    QDialog::reject();
}

void TForm9::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit1->setFocus();
}

TForm11::TForm11(QWidget* parent) : QDialog(parent), ComboBox1(new QComboBox(this)) {
    setObjectName("Form11");
    setWindowTitle("Add Language");
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({"English", "German", "French", "Spanish", "Italian", "Japanese", "Russian",
                         "Chinese Simplified", "Chinise Traditional"});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ComboBox1);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    layout->addLayout(Buttons(this, ok, cancel));
    connect(ok, &QPushButton::clicked, this, &TForm11::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm11::Button1Click() {
    if (!ComboBox1->currentText().isEmpty())
        accept();
}

void TForm11::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ComboBox1->setFocus();
}

bool FormDialogs::CompanyName(std::string& name) {
    if (!form8_)
        form8_ = new TForm8(parent_);
    const bool ok = form8_->exec() == QDialog::Accepted;
    name = form8_->Edit1->text().toStdString();
    return ok;
}

bool FormDialogs::ProductNameAndVersion(std::string& name, std::string& version) {
    if (!form9_)
        form9_ = new TForm9(parent_);
    form9_->Edit1->clear();
    form9_->Edit2->clear();
    const bool ok = form9_->exec() == QDialog::Accepted;
    name = form9_->Edit1->text().toStdString();
    version = form9_->Edit2->text().toStdString();
    return ok;
}

bool FormDialogs::LanguageName(std::string& language) {
    if (!form11_)
        form11_ = new TForm11(parent_);
    form11_->ComboBox1->setCurrentIndex(-1);
    form11_->ComboBox1->setEditText({});
    const bool ok = form11_->exec() == QDialog::Accepted;
    language = form11_->ComboBox1->currentText().toStdString();
    return ok;
}

}  // namespace product::ui
