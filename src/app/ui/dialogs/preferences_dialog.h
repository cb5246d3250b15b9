#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "app/settings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

// The "Preferences" dialog: four pages chosen from a tree. OK copies the controls into the
// settings and saves them; Cancel changes nothing.
class TForm7 : public QDialog {
    Q_OBJECT
  public:
    // The system's HTTP and FTP proxy texts ("host:port"), read when Autodetect is pressed.
    using ProxySource = std::function<std::string()>;

    TForm7(app::SettingsStore& store, ProxySource httpProxy, ProxySource ftpProxy,
           QWidget* parent = nullptr);

    // Shows the first page and fills the controls from the settings.
    void Fill();

    void Button1Click();  // OK
    void Button2Click();  // Cancel
    void TreeView1Change();
    void CheckBox1Changed();  // "SMTP requires authentication"
    void CheckBox6Changed();  // "Proxy requires Authentication"
    void PCheck2Changed();    // "Proxy Requires Authentication" (FTP page)
    void PCheck1Changed();    // "I don't use SMTP Server"
    void Button3Click();      // "Autodetect Proxy Settings"
    void Button4Click();      // "Autodetect FTP Proxy Settings"

  private:
    QWidget* BuildSmtpPage();
    QWidget* BuildProxyPage();
    QWidget* BuildFtpPage();
    QWidget* BuildGeneralPage();
    void CopyTo(app::Settings& s) const;

    app::SettingsStore& store_;
    ProxySource httpProxy_;
    ProxySource ftpProxy_;

    QTreeWidget* tree_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLineEdit* smtpServer_ = nullptr;
    QLineEdit* smtpPort_ = nullptr;
    QLineEdit* smtpUser_ = nullptr;
    QLineEdit* smtpPassword_ = nullptr;
    QCheckBox* smtpAuth_ = nullptr;
    QCheckBox* noSmtp_ = nullptr;
    QLineEdit* proxyServer_ = nullptr;
    QLineEdit* proxyPort_ = nullptr;
    QLineEdit* proxyUser_ = nullptr;
    QLineEdit* proxyPassword_ = nullptr;
    QCheckBox* proxyAuth_ = nullptr;
    QLineEdit* ftpServer_ = nullptr;
    QLineEdit* ftpPort_ = nullptr;
    QLineEdit* ftpUser_ = nullptr;
    QLineEdit* ftpPassword_ = nullptr;
    QCheckBox* ftpAuth_ = nullptr;
    QSpinBox* httpExpire_ = nullptr;
    QCheckBox* hideUnsuitable_ = nullptr;
    QCheckBox* updateOnStart_ = nullptr;
    QCheckBox* showUpdateReport_ = nullptr;
    QCheckBox* validateLinks_ = nullptr;
    QCheckBox* autoCheck_ = nullptr;
    QCheckBox* playSound_ = nullptr;
};
