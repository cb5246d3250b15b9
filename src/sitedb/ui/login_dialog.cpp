/*
 * Collects the login and password for one site's account, and will not close on OK while either
 * value is refused. Edit fills the fields and records the account kind. Button1Click checks the
 * typed values and shows the reason in Message instead of closing. The caller reads Login and
 * Password once the dialog is accepted.
 */
#include "sitedb/ui/login_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "sitedb/site_accounts.h"

namespace sitedb::ui {

TForm10::TForm10(QWidget* parent)
    : QDialog(parent),
      Label1(new QLabel("Site")),
      Label2(new QLabel("Login:")),
      Edit1(new QLineEdit),
      Edit2(new QLineEdit),
      Message(new QLabel),
      Button1(new QPushButton("OK")),
      Button2(new QPushButton("Cancel")) {
    setObjectName("Form10");
    setWindowTitle("Enter Site Login and Password");
    Label1->setObjectName("Label1");
    // Plain text, so a site name is shown as it is and never read as markup.
    Label1->setTextFormat(Qt::PlainText);
    Label2->setObjectName("Label2");
    Edit1->setObjectName("Edit1");
    Edit2->setObjectName("Edit2");
    Message->setObjectName("Message");
    Message->setTextFormat(Qt::PlainText);
    Message->setWordWrap(true);
    Message->setStyleSheet("color: #b00000;");
    // Stays hidden until Button1Click has a reason to refuse; Edit hides it again for the next
    // row.
    Message->hide();
    Button1->setObjectName("Button1");
    // Default button, so Enter in either field runs the same checks as clicking OK.
    Button1->setDefault(true);
    Button2->setObjectName("Button2");

    auto* form = new QFormLayout;
    form->addRow(Label2, Edit1);
    form->addRow(new QLabel("Password:"), Edit2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(form);
    layout->addWidget(Message);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    connect(Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm10::Button2Click);
}

void TForm10::Edit(const QString& site, const QString& kind, const QString& login,
                   const QString& password) {
    // Kept because Button1Click needs the kind later for the mail rule.
    kind_ = kind;
    Label1->setText(site);
    Label2->setText(kind == kEmailKind ? "E-Mail:" : "Login:");
    Edit1->setText(login);
    Edit2->setText(password);
    Message->hide();
    Edit1->setFocus();
}

QString TForm10::Login() const {
    return Edit1->text();
}

QString TForm10::Password() const {
    return Edit2->text();
}

void TForm10::Button1Click() {
    const std::string login = Login().toStdString();
    const std::string password = Password().toStdString();
    // Both values are checked before the mail rule. On refusal the dialog stays open with the
    // fields as typed, and the text comes from kAccountTextRefused.
    if (!IsAccountTextAllowed(login) || !IsAccountTextAllowed(password)) {
        Message->setText(kAccountTextRefused);
        Message->show();
        return;
    }
    // An empty login skips the mail rule, so only a typed login can bring up kMailLoginNote.
    if (!login.empty() && MailRuleEmptiesLogin(kind_.toStdString(), login)) {
        Message->setText(kMailLoginNote);
        Message->show();
        return;
    }
    accept();
}

void TForm10::Button2Click() {
    reject();
}

}  // namespace sitedb::ui
