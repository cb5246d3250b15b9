#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sitedb::ui {

// "Enter Site Login and Password": edits one site's account. OK keeps the dialog open with a
// message while the login or password cannot be stored.
class TForm10 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm10(QWidget* parent = nullptr);

    // Fills the dialog for one row; the login field gets the focus.
    void Edit(const QString& site, const QString& kind, const QString& login,
              const QString& password);
    QString Login() const;
    QString Password() const;

    void Button1Click();  // "OK"
    void Button2Click();  // "Cancel"

    QLabel* Label1;  // the site
    QLabel* Label2;  // "Login:" or "E-Mail:"
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLabel* Message;
    QPushButton* Button1;
    QPushButton* Button2;

  private:
    QString kind_;
};

}  // namespace sitedb::ui
