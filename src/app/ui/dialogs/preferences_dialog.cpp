#include "app/ui/dialogs/preferences_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/files/io_error.h"

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string S(const QString& s) {
    return s.toStdString();
}

QLineEdit* Edit(const char* name, bool secret = false) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QCheckBox* Box(const char* name, const char* caption) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

// A read-only note shown whole, line for line as it is written; the dialog is as wide as
// its longest line.
QWidget* Note(const char* name, const QStringList& lines) {
    auto* note = new QLabel(lines.join("\n"));
    note->setObjectName(name);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(false);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return note;
}

// A group of a server and a port field.
QGroupBox* ServerGroup(const char* title, const char* serverCaption, QLineEdit* server,
                       QLineEdit* port) {
    auto* group = new QGroupBox(title);
    auto* form = new QFormLayout(group);
    form->addRow(serverCaption, server);
    form->addRow("Port:", port);
    return group;
}

QGroupBox* AuthGroup(const char* userCaption, QLineEdit* user, const char* passwordCaption,
                     QLineEdit* password, QCheckBox* box) {
    auto* group = new QGroupBox("Authentication");
    auto* form = new QFormLayout(group);
    form->addRow(userCaption, user);
    form->addRow(passwordCaption, password);
    form->addRow(box);
    return group;
}

}  // namespace

TForm7::TForm7(app::SettingsStore& store, ProxySource httpProxy, ProxySource ftpProxy,
               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      store_(store),
      httpProxy_(std::move(httpProxy)),
      ftpProxy_(std::move(ftpProxy)) {
    setObjectName("Form7");
    setWindowTitle("Preferences");
    setModal(true);

    tree_ = new QTreeWidget;
    tree_->setObjectName("TreeView1");
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setFixedWidth(130);
    for (const char* node : {"SMTP Settings", "Proxy Settings", "FTP Settings", "General"}) {
        tree_->addTopLevelItem(new QTreeWidgetItem(QStringList{node}));
    }
    pages_ = new QStackedWidget;
    pages_->setObjectName("PageControl1");
    pages_->addWidget(BuildSmtpPage());
    pages_->addWidget(BuildProxyPage());
    pages_->addWidget(BuildFtpPage());
    pages_->addWidget(BuildGeneralPage());

    auto* ok = new QPushButton("OK");
    ok->setObjectName("Button1");
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("Button2");

    auto* body = new QHBoxLayout;
    body->addWidget(tree_);
    body->addWidget(pages_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
    connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(smtpAuth_, &QCheckBox::toggled, this, [this] { CheckBox1Changed(); });
    connect(proxyAuth_, &QCheckBox::toggled, this, [this] { CheckBox6Changed(); });
    connect(ftpAuth_, &QCheckBox::toggled, this, [this] { PCheck2Changed(); });
    connect(noSmtp_, &QCheckBox::toggled, this, [this] { PCheck1Changed(); });
}

QWidget* TForm7::BuildSmtpPage() {
    smtpServer_ = Edit("SMTPServerEdit");
    smtpPort_ = Edit("SMTPPortEdit");
    smtpUser_ = Edit("SMTPUserEdit");
    smtpPassword_ = Edit("SMTPPasswordEdit", true);
    smtpAuth_ = Box("CheckBox1", "SMTP requires authentication");
    noSmtp_ = Box("PCheck1", "I don't use SMTP Server");
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Note(
        "SMTPNote", {"Enter the settings of your outgoing mail server (SMTP). It is needed for ",
                     "Tarvolen to be able to send e-mail submissions. If you do not have ",
                     "SMTP server, check a corresponding check-box below."}));
    layout->addWidget(ServerGroup("SMTP", "SMTP server:", smtpServer_, smtpPort_));
    layout->addWidget(
        AuthGroup("SMTP user:", smtpUser_, "SMTP password:", smtpPassword_, smtpAuth_));
    layout->addWidget(noSmtp_);
    layout->addStretch();
    return page;
}

QWidget* TForm7::BuildProxyPage() {
    proxyServer_ = Edit("ProxyServerEdit");
    proxyPort_ = Edit("ProxyPortEdit");
    proxyUser_ = Edit("ProxyUserEdit");
    proxyPassword_ = Edit("ProxyPasswordEdit", true);
    proxyAuth_ = Box("CheckBox6", "Proxy requires Authentication");
    auto* detect = new QPushButton("Autodetect Proxy Settings");
    detect->setObjectName("Button3");
    connect(detect, &QPushButton::clicked, this, [this] { Button3Click(); });
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        Note("ProxyNote", {"If you use Proxy to access the Internet, please enter Proxy settings ",
                           "here. If you do not know these settings, try auto-detect them or ",
                           "contact with your ISP."}));
    layout->addWidget(ServerGroup("Proxy", "Proxy server:", proxyServer_, proxyPort_));
    layout->addWidget(
        AuthGroup("Proxy user:", proxyUser_, "Proxy password:", proxyPassword_, proxyAuth_));
    layout->addWidget(detect);
    layout->addStretch();
    return page;
}

QWidget* TForm7::BuildFtpPage() {
    ftpServer_ = Edit("FTPProxyServerEdit");
    ftpPort_ = Edit("FTPProxyPortEdit");
    ftpUser_ = Edit("FTPProxyUserEdit");
    ftpPassword_ = Edit("FTPProxyPasswordEdit", true);
    ftpAuth_ = Box("PCheck2", "Proxy Requires Authentication");
    auto* detect = new QPushButton("Autodetect FTP Proxy Settings");
    detect->setObjectName("Button4");
    connect(detect, &QPushButton::clicked, this, [this] { Button4Click(); });
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        Note("FTPNote",
             {"If you use Proxy to access FTP servers, enter its settings here. If you ",
              "do not know if you use proxy for FTP connections, contact with your ", "ISP."}));
    layout->addWidget(ServerGroup("FTP", "Proxy server:", ftpServer_, ftpPort_));
    layout->addWidget(
        AuthGroup("Proxy user:", ftpUser_, "Proxy password:", ftpPassword_, ftpAuth_));
    layout->addWidget(detect);
    layout->addStretch();
    return page;
}

QWidget* TForm7::BuildGeneralPage() {
    httpExpire_ = new QSpinBox;
    httpExpire_->setObjectName("HTTPExpireEdit");
    httpExpire_->setRange(1, 999);
    hideUnsuitable_ = Box("HideUnsuitableBox", "Auto-hide all unsuitable sites");
    updateOnStart_ =
        Box("UpdateOnStartBox", "Update the site database every time the program starts");
    showUpdateReport_ = Box("ShowUpdateReportBox", "Show a detailed database updating report");
    validateLinks_ = Box("ValidateLinksBox", "Validate links before submission");
    autoCheck_ = Box("AutoCheckBox", "Auto-select failed sites during resubmission");
    playSound_ = Box("PlaySoundBox", "Play the sound when submission is completed");
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        Note("GeneralNote", {"Here you can configure general settings of Tarvolen."}));
    auto* expire = new QHBoxLayout;
    expire->addWidget(new QLabel("HTTP Session expires after:"));
    expire->addWidget(httpExpire_);
    expire->addWidget(new QLabel("seconds"));
    expire->addStretch();
    layout->addLayout(expire);
    for (QCheckBox* box : {hideUnsuitable_, updateOnStart_, showUpdateReport_, validateLinks_,
                           autoCheck_, playSound_}) {
        layout->addWidget(box);
    }
    layout->addStretch();
    return page;
}

void TForm7::Fill() {
    const app::Settings& s = store_.Values;
    const QList<QWidget*> boxes = {noSmtp_, smtpAuth_, proxyAuth_, ftpAuth_};
    for (QWidget* w : boxes)
        w->blockSignals(true);
    noSmtp_->setChecked(s.DoNotUseSMTP);
    smtpServer_->setText(Q(s.SMTPServer));
    smtpPort_->setText(Q(s.SMTPPort));
    smtpAuth_->setChecked(s.SMTPAuth);
    smtpUser_->setText(Q(s.SMTPLogin));
    smtpPassword_->setText(Q(s.SMTPPassword));
    proxyServer_->setText(Q(s.ProxyServer));
    proxyPort_->setText(Q(s.ProxyPort));
    proxyAuth_->setChecked(s.ProxyAuth);
    proxyUser_->setText(Q(s.ProxyUser));
    proxyPassword_->setText(Q(s.ProxyPassword));
    ftpServer_->setText(Q(s.FTPProxyServer));
    ftpPort_->setText(Q(s.FTPProxyPort));
    ftpAuth_->setChecked(s.FTPProxyAuth);
    ftpUser_->setText(Q(s.FTPProxyUser));
    ftpPassword_->setText(Q(s.FTPProxyPassword));
    httpExpire_->setValue(s.HTTPExpire);
    showUpdateReport_->setChecked(!s.SkipUpdateReport);
    updateOnStart_->setChecked(s.UpdateOnStart);
    validateLinks_->setChecked(s.ValidateLinks);
    hideUnsuitable_->setChecked(s.HideUnsuitable);
    autoCheck_->setChecked(s.AutoCheck);
    playSound_->setChecked(s.PlaySound);
    for (QWidget* w : boxes)
        w->blockSignals(false);

    // The "no SMTP" rule first, then the three authentication rules: so the SMTP user and
    // password follow their box even while "I don't use SMTP Server" is ticked.
    PCheck1Changed();
    CheckBox1Changed();
    CheckBox6Changed();
    PCheck2Changed();

    pages_->setCurrentIndex(0);
    tree_->setCurrentItem(tree_->topLevelItem(0));
}

void TForm7::CopyTo(app::Settings& s) const {
    s.DoNotUseSMTP = noSmtp_->isChecked();
    s.SMTPServer = S(smtpServer_->text());
    s.SMTPPort = S(smtpPort_->text());
    s.SMTPAuth = smtpAuth_->isChecked();
    s.SMTPLogin = S(smtpUser_->text());
    s.SMTPPassword = S(smtpPassword_->text());
    s.ProxyServer = S(proxyServer_->text());
    s.ProxyPort = S(proxyPort_->text());
    s.ProxyAuth = proxyAuth_->isChecked();
    s.ProxyUser = S(proxyUser_->text());
    s.ProxyPassword = S(proxyPassword_->text());
    s.FTPProxyServer = S(ftpServer_->text());
    s.FTPProxyPort = S(ftpPort_->text());
    s.FTPProxyAuth = ftpAuth_->isChecked();
    s.FTPProxyUser = S(ftpUser_->text());
    s.FTPProxyPassword = S(ftpPassword_->text());
    s.HTTPExpire = httpExpire_->value();
    s.SkipUpdateReport = !showUpdateReport_->isChecked();
    s.UpdateOnStart = updateOnStart_->isChecked();
    s.ValidateLinks = validateLinks_->isChecked();
    s.HideUnsuitable = hideUnsuitable_->isChecked();
    s.AutoCheck = autoCheck_->isChecked();
    s.PlaySound = playSound_->isChecked();
}

void TForm7::Button1Click() {
    const app::Settings before = store_.Values;
    CopyTo(store_.Values);
    // A line break in a value would start a new line of the settings file.
    app::MakeStorable(store_.Values);
    try {
        store_.SaveINI();
    } catch (const platform::IoError& e) {
        store_.Values = before;
        QMessageBox box(QMessageBox::Critical, "Tarvolen",
                        QString("The settings could not be saved: %1").arg(e.what()),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    accept();
}

void TForm7::Button2Click() {
    reject();
}

void TForm7::TreeView1Change() {
    const int index = tree_->indexOfTopLevelItem(tree_->currentItem());
    if (index >= 0)
        pages_->setCurrentIndex(index);
}

void TForm7::CheckBox1Changed() {
    smtpUser_->setEnabled(smtpAuth_->isChecked());
    smtpPassword_->setEnabled(smtpAuth_->isChecked());
}

void TForm7::CheckBox6Changed() {
    proxyUser_->setEnabled(proxyAuth_->isChecked());
    proxyPassword_->setEnabled(proxyAuth_->isChecked());
}

void TForm7::PCheck2Changed() {
    ftpUser_->setEnabled(ftpAuth_->isChecked());
    ftpPassword_->setEnabled(ftpAuth_->isChecked());
}

void TForm7::PCheck1Changed() {
    const bool use = !noSmtp_->isChecked();
    smtpServer_->setEnabled(use);
    smtpPort_->setEnabled(use);
    smtpAuth_->setEnabled(use);
    smtpUser_->setEnabled(use && smtpAuth_->isChecked());
    smtpPassword_->setEnabled(use && smtpAuth_->isChecked());
}

void TForm7::Button3Click() {
    std::string server = S(proxyServer_->text());
    std::string port = S(proxyPort_->text());
    app::ApplyProxyText(httpProxy_ ? httpProxy_() : std::string(), server, port);
    proxyServer_->setText(Q(server));
    proxyPort_->setText(Q(port));
}

void TForm7::Button4Click() {
    std::string server = S(ftpServer_->text());
    std::string port = S(ftpPort_->text());
    app::ApplyProxyText(ftpProxy_ ? ftpProxy_() : std::string(), server, port);
    ftpServer_->setText(Q(server));
    ftpPort_->setText(Q(port));
}
