/*
 * Tests the preferences dialog over a settings store in a temporary folder, with the system proxy
 * strings supplied through callbacks the test can change. Fill loads the controls from the store
 * and returns to the first page, and the tree chooses pages. Check boxes enable or disable related
 * fields, and the autodetect buttons split a host:port proxy into two fields. OK writes the values
 * to Prefs.ini, while Cancel writes nothing. The last test checks that the main window refuses to
 * open the dialog while a submission run is on.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/ui/dialogs/preferences_dialog.h"
#include "app/ui/main/main_window.h"
#include "platform/files/tag_line_file.h"
#include "ui_test_support.h"

namespace {

// Finds a child of type T by object name; a missing child records a non-fatal failure naming it
// and null is still returned.
template <typename T>
T* Get(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The lambdas read the proxy strings when they are called, so a test can set httpProxy or ftpProxy
// after the dialog is built.
struct Dialog {
    TempFolder folder;
    app::SettingsStore store{folder.path()};
    std::string httpProxy;
    std::string ftpProxy;
    // The form is declared after the store and the proxy strings, so they exist when it is
    // constructed.
    TForm7 form{store, [this] { return httpProxy; }, [this] { return ftpProxy; }};
};

TEST(Preferences, TreeChoosesThePage) {
    App();
    Dialog d;
    d.form.Fill();
    auto* tree = Get<QTreeWidget>(&d.form, "TreeView1");
    auto* pages = Get<QStackedWidget>(&d.form, "PageControl1");
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    EXPECT_EQ(tree->topLevelItem(3)->text(0), "General");
    // Selecting the third tree item shows page 2, and the later Fill goes back to page 0.
    tree->setCurrentItem(tree->topLevelItem(2));
    EXPECT_EQ(pages->currentIndex(), 2);
    d.form.Fill();
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(d.form.windowTitle(), "Preferences");
}

TEST(Preferences, EnablingRules) {
    App();
    Dialog d;
    // SMTP is off and authentication on, so the two rules disagree about the user field on
    // opening.
    d.store.Values.DoNotUseSMTP = true;
    d.store.Values.SMTPAuth = true;
    d.form.Fill();
    auto* noSmtp = Get<QCheckBox>(&d.form, "PCheck1");
    auto* auth = Get<QCheckBox>(&d.form, "CheckBox1");
    auto* server = Get<QLineEdit>(&d.form, "SMTPServerEdit");
    auto* user = Get<QLineEdit>(&d.form, "SMTPUserEdit");
    auto* password = Get<QLineEdit>(&d.form, "SMTPPasswordEdit");
    // On opening the authentication rule comes last, so the user field follows its box.
    EXPECT_FALSE(server->isEnabled());
    EXPECT_FALSE(auth->isEnabled());
    EXPECT_TRUE(user->isEnabled());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    noSmtp->click();  // unticked: server, port and box on; user follows the box
    EXPECT_TRUE(server->isEnabled());
    EXPECT_TRUE(auth->isEnabled());
    EXPECT_TRUE(user->isEnabled());
    // The click unticks authentication, so the user and password fields are disabled.
    auth->click();
    EXPECT_FALSE(user->isEnabled());
    EXPECT_FALSE(password->isEnabled());
    // Turning SMTP off again disables the server and the user field, whatever the authentication
    // box shows.
    noSmtp->click();
    EXPECT_FALSE(server->isEnabled());
    EXPECT_FALSE(user->isEnabled());

    auto* proxyAuth = Get<QCheckBox>(&d.form, "CheckBox6");
    auto* proxyUser = Get<QLineEdit>(&d.form, "ProxyUserEdit");
    // In the fresh store the proxy and FTP proxy credentials start disabled, and ticking their
    // boxes enables them.
    EXPECT_FALSE(proxyUser->isEnabled());
    proxyAuth->click();
    EXPECT_TRUE(proxyUser->isEnabled());
    EXPECT_TRUE(Get<QLineEdit>(&d.form, "ProxyPasswordEdit")->isEnabled());

    auto* ftpAuth = Get<QCheckBox>(&d.form, "PCheck2");
    auto* ftpPassword = Get<QLineEdit>(&d.form, "FTPProxyPasswordEdit");
    EXPECT_FALSE(ftpPassword->isEnabled());
    ftpAuth->click();
    EXPECT_TRUE(ftpPassword->isEnabled());
}

TEST(Preferences, AutodetectTakesHostAndPortFromTheSystemProxy) {
    App();
    Dialog d;
    d.store.Values.ProxyServer = "old";
    d.form.Fill();
    auto* server = Get<QLineEdit>(&d.form, "ProxyServerEdit");
    auto* port = Get<QLineEdit>(&d.form, "ProxyPortEdit");
    // A value with no colon leaves the server field as it was and sets the port to 3128.
    d.httpProxy = "noport";
    Get<QPushButton>(&d.form, "Button3")->click();
    EXPECT_EQ(server->text(), "old");
    EXPECT_EQ(port->text(), "3128");
    // "proxy:8080" is split at the colon into host proxy and port 8080.
    d.httpProxy = "proxy:8080";
    Get<QPushButton>(&d.form, "Button3")->click();
    EXPECT_EQ(server->text(), "proxy");
    EXPECT_EQ(port->text(), "8080");
    d.ftpProxy = "ftpgate:2121";
    Get<QPushButton>(&d.form, "Button4")->click();
    EXPECT_EQ(Get<QLineEdit>(&d.form, "FTPProxyServerEdit")->text(), "ftpgate");
    EXPECT_EQ(Get<QLineEdit>(&d.form, "FTPProxyPortEdit")->text(), "2121");
    EXPECT_EQ(server->text(), "proxy");  // the other page stays as it was
}

TEST(Preferences, OkSavesEveryControlAndCancelChangesNothing) {
    App();
    Dialog d;
    d.form.Fill();
    Get<QLineEdit>(&d.form, "SMTPServerEdit")->setText("smtp.example.com");
    // The line breaks in the password are dropped on save, giving "secret" in the file.
    Get<QLineEdit>(&d.form, "SMTPPasswordEdit")->setText("se\ncret\r");
    Get<QSpinBox>(&d.form, "HTTPExpireEdit")->setValue(120);
    Get<QCheckBox>(&d.form, "ShowUpdateReportBox")->setChecked(true);
    Get<QCheckBox>(&d.form, "ValidateLinksBox")->setChecked(false);
    Get<QCheckBox>(&d.form, "UpdateOnStartBox")->setChecked(true);

    // Button2 cancels: the dialog is rejected, the store keeps its empty server and no Prefs.ini
    // is created.
    Get<QPushButton>(&d.form, "Button2")->click();
    EXPECT_EQ(d.form.result(), QDialog::Rejected);
    EXPECT_EQ(d.store.Values.SMTPServer, "");
    EXPECT_FALSE(std::filesystem::exists(d.folder.path() / "Prefs.ini"));
    d.form.Fill();  // the controls come back from the settings
    EXPECT_EQ(Get<QLineEdit>(&d.form, "SMTPServerEdit")->text(), "");
    // After Fill the box is ticked again from the store; a ticked box is saved as
    // Skip_Update_Report N.
    EXPECT_TRUE(Get<QCheckBox>(&d.form, "ShowUpdateReportBox")->isChecked());

    Get<QLineEdit>(&d.form, "SMTPServerEdit")->setText("smtp.example.com");
    Get<QLineEdit>(&d.form, "SMTPPasswordEdit")->setText("se\ncret\r");
    Get<QSpinBox>(&d.form, "HTTPExpireEdit")->setValue(120);
    Get<QCheckBox>(&d.form, "ShowUpdateReportBox")->setChecked(true);
    Get<QCheckBox>(&d.form, "ValidateLinksBox")->setChecked(false);
    // Button1 accepts and writes the store, giving a file of 36 lines in all.
    Get<QPushButton>(&d.form, "Button1")->click();
    EXPECT_EQ(d.form.result(), QDialog::Accepted);
    const std::string saved = platform::LoadFileToString(d.folder.path() / "Prefs.ini");
    for (const char* line :
         {"<SMTP_Server>smtp.example.com</SMTP_Server>", "<SMTP_Password>secret</SMTP_Password>",
          "<HTTP_Expire>120</HTTP_Expire>", "<Skip_Update_Report>N</Skip_Update_Report>",
          "<Validate_Links>N</Validate_Links>"}) {
        EXPECT_NE(saved.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(platform::SplitLines(saved).size(), 36u);
}

// While SubmissionRunning is set, Preferences1Click opens nothing; once the flag is cleared, the
// dialog opens modally, OnNextModal presses OK in it, and the empty Prefs.ini is rewritten with 36
// lines.
TEST(Preferences, RefusedWhileARunIsOn) {
    App();
    TempFolder folder;
    platform::SaveStringToFile(folder.path() / "Prefs.ini", "");
    TForm1 window;
    app::StartupInputs in;
    in.AppFolder = folder.path();
    ASSERT_TRUE(window.FormCreate(in));
    window.State()->SubmissionRunning = true;
    window.Preferences1Click();  // returns at once, opens nothing
    EXPECT_EQ(window.PreferencesDialog(), nullptr);

    window.State()->SubmissionRunning = false;
    OnNextModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("Button1")->click(); });
    window.Preferences1Click();
    ASSERT_NE(window.PreferencesDialog(), nullptr);
    EXPECT_EQ(platform::SplitLines(platform::LoadFileToString(folder.path() / "Prefs.ini")).size(),
              36u);
}

}  // namespace
