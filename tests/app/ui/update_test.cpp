// "Update Site Database" from the main window against a real FTP server on loopback.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLCDNumber>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "app/ui/main/main_page_control.h"
#include "app/ui/main/main_window.h"
#include "platform/files/tag_line_file.h"
#include "platform/zip/zip_archive.h"
#include "sitedb/ui/update_report.h"
#include "sitedb/ui/update_window.h"
#include "support/ftp_server.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

void Grab(QWidget& window, const QString& name) {
    const QString dir = qEnvironmentVariable("TARVOLEN_UI_GRABS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    window.grab().save(dir + "/" + name + ".png");
}

std::string Block(const std::string& name) {
    return "<SITE>\r\n<SITENAME>" + name + "</SITENAME>\r\n<UPDATE>1</UPDATE>\r\n</SITE>\r\n";
}

// Acts on each modal window as it comes up: the update window is looked at while it works,
// the report is ticked and closed.
struct ModalWatcher {
    QTimer timer;
    bool sawUpdateWindow = false;
    bool sawReport = false;
    QStringList reportLabels;
    QStringList added;
    std::string fits;

    ModalWatcher() {
        QObject::connect(&timer, &QTimer::timeout, [this] { Look(); });
        timer.start(5);
    }
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (auto* form4 = qobject_cast<TForm4*>(modal); form4 && !sawUpdateWindow) {
            // Looked at once it says what it does.
            if (form4->findChild<QStatusBar*>("StatusBar1")->currentMessage().isEmpty())
                return;
            sawUpdateWindow = true;
            Grab(*form4, "update_window");
            if (form4->minimumSizeHint().width() > form4->width() ||
                form4->minimumSizeHint().height() > form4->height())
                fits += "the update window is too small for its controls; ";
        } else if (auto* form22 = qobject_cast<TForm22*>(modal); form22 && !sawReport) {
            sawReport = true;
            Grab(*form22, "update_report");
            if (form22->width() > 780 || form22->height() > 560)
                fits += "the report does not fit the smallest screen; ";
            for (int i = 1; i <= 3; ++i)
                reportLabels << form22->findChild<QLabel*>(QString("Label%1").arg(i))->text();
            auto* list = form22->findChild<QListWidget*>("ListBox1");
            for (int i = 0; i < list->count(); ++i)
                added << list->item(i)->text();
            form22->findChild<QCheckBox*>("CheckBox1")->setChecked(true);
            form22->findChild<QPushButton*>("Button1")->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            fits += "unexpected message: " + box->text().toStdString() + "; ";
            box->accept();
        }
    }
};

TEST(SiteDatabaseUpdate, MenuCommandBringsAnEmptyInstallUpToDate) {
    App();
    if (!support::FtpServerAvailable())
        GTEST_SKIP() << "pyftpdlib is not installed";
    TempFolder folder;
    const fs::path root = folder.path() / "server";
    const fs::path home = folder.path() / "home";
    fs::create_directories(root);
    platform::zip::WriteArchive(root / "sites.dat",
                                {{"sites.dat", Block("Alpha") + Block("Beta")}});
    platform::zip::WriteArchive(root / "alpha.dat", {{"Alpha.sub", "s"}});
    platform::zip::WriteArchive(root / "beta.dat", {{"Beta.sub", "s"}});
    platform::SaveStringToFile(root / "fastcatsinfo.dat", "1");
    platform::zip::WriteArchive(root / "fastcats.dat", {{"fastcats.dat", "Games"}});
    support::FtpServer server{support::FtpServer::Options(root)};

    support::WriteFile(home / "Prefs.ini", "<Quick_Tips>N</Quick_Tips>");
    support::WriteFile(home / "Install.ini",
                       "<Update_Host>127.0.0.1</Update_Host>\r\n<Update_Port>" +
                           std::to_string(server.Port()) +
                           "</Update_Port>\r\n<Update_User>tester</Update_User>\r\n"
                           "<Update_Password>s3cret</Update_Password>");
    TForm1 window;
    window.SetAsk([](const QString&) { return false; });
    app::StartupInputs in;
    in.AppFolder = home;
    ASSERT_TRUE(window.FormCreate(in));
    EXPECT_EQ(window.State()->Sites->Count(), 0u);

    for (const auto& size : {QSize(1024, 768), QSize(780, 560)}) {
        SCOPED_TRACE(size.width());
        fs::remove_all(home / "Sites");
        window.State()->Settings.Values.SkipUpdateReport = false;
        window.setMinimumSize(size);
        window.resize(size);
        window.PageControl()->setCurrentIndex(4);
        ModalWatcher watcher;
        window.findChild<QAction*>("UpdateSitesDatabase1")->trigger();
        EXPECT_TRUE(watcher.sawUpdateWindow);
        ASSERT_TRUE(watcher.sawReport);
        EXPECT_EQ(watcher.fits, "");
        EXPECT_EQ(watcher.reportLabels,
                  (QStringList{"Sites added: 2", "Sites updated: 0", "Obsolete sites deleted: 0"}));
        EXPECT_EQ(watcher.added, (QStringList{"Alpha", "Beta"}));
        EXPECT_EQ(window.statusBar()->currentMessage(),
                  "Database updated successfully. 2 sites added, 0 sites updated and 0 sites "
                  "deleted.");
        EXPECT_EQ(window.PageControl()->currentIndex(), 0);
        // Read once, by the loading sequence.
        EXPECT_EQ(window.State()->Sites->Count(), 2u);
        EXPECT_NE(platform::LoadFileToString(home / "Prefs.ini")
                      .find("<Skip_Update_Report>Y</Skip_Update_Report>"),
                  std::string::npos);
        Grab(window, QString("main_after_update_%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST(SiteDatabaseUpdate, YesToANewerVersionOpensTheDownloadPageAndStops) {
    App();
    if (!support::FtpServerAvailable())
        GTEST_SKIP() << "pyftpdlib is not installed";
    TempFolder folder;
    const fs::path root = folder.path() / "server";
    const fs::path home = folder.path() / "home";
    fs::create_directories(root);
    platform::SaveStringToFile(root / "version.inf", "1.40");
    support::FtpServer server{support::FtpServer::Options(root)};
    support::WriteFile(home / "Prefs.ini", "<Quick_Tips>N</Quick_Tips>");
    support::WriteFile(home / "Install.ini",
                       "<Update_Host>127.0.0.1</Update_Host>\r\n<Update_Port>" +
                           std::to_string(server.Port()) +
                           "</Update_Port>\r\n<Update_User>tester</Update_User>\r\n"
                           "<Update_Password>s3cret</Update_Password>\r\n"
                           "<Download_Page>https://example.org/download</Download_Page>");
    TForm1 window;
    QStringList asked;
    window.SetAsk([&](const QString& text) {
        asked << text;
        return true;
    });
    QList<QUrl> opened;
    window.SetOpenUrl([&](const QUrl& url) {
        opened << url;
        return true;
    });
    app::StartupInputs in;
    in.AppFolder = home;
    ASSERT_TRUE(window.FormCreate(in));
    window.UpdateSitesDatabase1Click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith("Current version:1.40\r\nYour version: 1.32"));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://example.org/download")}));
    EXPECT_EQ(window.statusBar()->currentMessage(), "Site database update failed.");
}

TEST(SiteDatabaseUpdate, WithoutAnUpdateServerSaysSo) {
    App();
    TempFolder folder;
    support::WriteFile(folder.path() / "Prefs.ini", "<Quick_Tips>N</Quick_Tips>");
    TForm1 window;
    window.SetAsk([](const QString&) { return false; });
    app::StartupInputs in;
    in.AppFolder = folder.path();
    ASSERT_TRUE(window.FormCreate(in));
    QString shown;
    OnNextModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown = box->text();
            box->accept();
        }
    });
    window.UpdateSitesDatabase1Click();
    EXPECT_TRUE(shown.contains("update server is not set")) << shown.toStdString();
    EXPECT_EQ(window.statusBar()->currentMessage(), "Site database update failed.");
}

}  // namespace
