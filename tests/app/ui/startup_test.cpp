#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "app/site_fixture.h"
#include "app/ui/dialogs/preferences_dialog.h"
#include "app/ui/main/loading_window.h"
#include "app/ui/main/main_page_control.h"
#include "app/ui/main/main_window.h"
#include "platform/files/io_error.h"
#include "platform/files/tag_line_file.h"
#include "ui_test_support.h"

namespace {

// A small site table; records what the loading window showed at each load.
class FixtureSites : public app::EmptyLoadingServices {
  public:
    explicit FixtureSites(TForm1& window) : window_(window) {}
    std::vector<app::SiteLoadInfo> Sites() const override {
        return {{"Alpha", "NO", false}, {"Beta", "YES", false}};
    }
    void LoadSiteNow(int, const std::string& name) override {
        TForm23* loading = window_.LoadingWindow();
        seen.push_back(name + " | " + loading->findChild<QLabel*>("Label1")->text().toStdString() +
                       " | " + loading->findChild<QLabel*>("Label2")->text().toStdString() +
                       (loading->isVisible() ? " | visible" : ""));
    }
    std::vector<std::string> seen;

  private:
    TForm1& window_;
};

TEST(Startup, FirstRunAsksTheWelcomeQuestionAndYesOpensThePreferences) {
    App();
    TempFolder folder;
    TForm1 window;
    QStringList asked;
    window.SetAsk([&](const QString& q) {
        asked << q;
        return true;
    });
    auto services = std::make_unique<FixtureSites>(window);
    FixtureSites* sites = services.get();
    window.SetLoadingServices(std::move(services));
    app::StartupInputs in;
    in.AppFolder = folder.path();
    ASSERT_TRUE(window.FormCreate(in));
    bool preferencesShown = false;
    OnNextModal([&](QWidget* dialog) {
        preferencesShown = dialog->windowTitle() == "Preferences";
        dialog->findChild<QPushButton*>("Button2")->click();
    });

    EXPECT_EQ(sites->seen, std::vector<std::string>{
                               "Beta | Loading site: Beta | 1 of 2 sites loaded. | visible"});
    TForm23* loading = window.LoadingWindow();
    EXPECT_EQ(loading->windowTitle(), "Loading necessary files");
    EXPECT_FALSE(loading->isVisible());
    EXPECT_EQ(loading->findChild<QLabel*>("Label2")->text(), "All sites loaded.");
    EXPECT_EQ(window.PageControl()->currentIndex(), 0);
    EXPECT_EQ(window.windowTitle(), "Tarvolen 1.32");

    ASSERT_TRUE(WaitFor([&] { return !asked.isEmpty() && preferencesShown; }));
    EXPECT_TRUE(asked[0].startsWith("Welcome to Tarvolen of Orvane!"));
    EXPECT_TRUE(window.State()->FirstRun);
    // Cancel saved nothing.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Prefs.ini"));

    // Showing again reloads the site database in the same loading window.
    TForm23* first = window.LoadingWindow();
    window.FormShow();
    EXPECT_EQ(window.LoadingWindow(), first);
    EXPECT_EQ(sites->seen.size(), 2u);
}

TEST(Startup, ExistingSettingsAskNothingAndTheSiteDatabaseIsLoaded) {
    App();
    TempFolder folder;
    WriteSiteFixture(folder.path());
    platform::SaveStringToFile(folder.path() / "Prefs.ini", "<SMTP_Server>mail</SMTP_Server>");
    auto owned = std::make_unique<TForm1>();
    TForm1& window = *owned;
    int asked = 0;
    window.SetAsk([&](const QString&) { return ++asked, false; });
    app::StartupInputs in;
    in.AppFolder = folder.path();
    ASSERT_TRUE(window.FormCreate(in));
    window.FormActivate();
    QApplication::processEvents();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(window.State()->FirstRun);
    EXPECT_EQ(window.State()->Settings.Values.SMTPServer, "mail");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "Submits"));

    const sitedb::SiteDatabase& sites = *window.State()->Sites;
    EXPECT_EQ(sites.Count(), 3u);
    EXPECT_TRUE(sites.Site(sites.FindDBIndex("Beta")).Loaded);
    TForm23* loading = window.LoadingWindow();
    EXPECT_EQ(loading->findChild<QLabel*>("Label1")->text(),
              "Checking integrity of the site database...");
    EXPECT_EQ(loading->findChild<QLabel*>("Label2")->text(), "All sites loaded.");

    // Leaving the program removes this run's temporary folder.
    const auto temp = window.State()->SessionTempDir;
    EXPECT_TRUE(std::filesystem::is_directory(temp));
    owned.reset();
    EXPECT_FALSE(std::filesystem::exists(temp));
}

// A site whose archive cannot be read is named in the status bar; the program starts.
TEST(Startup, ASiteThatCannotBeLoadedIsNamedInTheStatusBar) {
    App();
    TempFolder folder;
    platform::SaveStringToFile(folder.path() / "Prefs.ini", "<SMTP_Server>mail</SMTP_Server>");
    struct Failing : FixtureSites {
        using FixtureSites::FixtureSites;
        void LoadSiteNow(int, const std::string& name) override {
            throw platform::IoError("/Sites/" + name + ".dat", "read failed");
        }
    };
    TForm1 window;
    window.SetAsk([](const QString&) { return false; });
    window.SetLoadingServices(std::make_unique<Failing>(window));
    app::StartupInputs in;
    in.AppFolder = folder.path();
    ASSERT_TRUE(window.FormCreate(in));
    QApplication::processEvents();
    EXPECT_TRUE(window.State()->FirstShowDone);
    EXPECT_EQ(window.LoadingWindow()->findChild<QLabel*>("Label2")->text(), "All sites loaded.");
    EXPECT_EQ(window.statusBar()->currentMessage(),
              "1 site could not be loaded: Beta (/Sites/Beta.dat: read failed).");
}

}  // namespace
