#pragma once

#include <functional>

#include <QDialog>
#include <QString>

class QLabel;

// The "About Tarvolen" box.
class TAboutForm : public QDialog {
    Q_OBJECT
  public:
    TAboutForm(QString website, QString contactAddress,
               std::function<void(const QString&)> openLink, QWidget* parent = nullptr);

    void FormShow();
    void Button1Click() { accept(); }

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QString website_;
    QString contact_;
    std::function<void(const QString&)> openLink_;
    QLabel* line_;
    QLabel* websiteLink_;
};
