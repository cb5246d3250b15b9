/*
 * Drives the main window with real tab clicks and typed keys to check what happens when the user
 * leaves the product editor page and comes back to it. A Desk fixture builds a temporary program
 * folder with two companies, each holding one product and a side file. It then starts the window
 * over that folder and records every question the window asks instead of showing it. Tests switch
 * tabs, select rows and type, then read the product files back from disk. This shows which product
 * each edit landed in and that the other product's files are untouched.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <deque>

#include "app/site_fixture.h"
#include "app/ui/main/main_page_control.h"
#include "app/ui/main/main_window.h"
#include "platform/files/tag_line_file.h"
#include "app/ui/ui_test_support.h"

namespace {

namespace fs = std::filesystem;

// Sends one key press per character, with the character as the event text, so the line edit
// inserts it as if typed and its edit signals fire; no key release is sent.
void Type(QLineEdit* edit, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &key);
    }
}

// A started window over Xco with its product Alpha and Yco with Beta; the user clicks.
struct Desk {
    // The comma expression makes sure the shared application object exists before any widget
    // member below is built, because members are initialised in declaration order.
    bool appReady = (App(), true);
    TempFolder folder;
    TForm1 window;
    std::vector<QString> asked;

    // Passing false leaves out the site fixture, so the window starts with an empty site table;
    // the last line checks Sites->Count() against this flag.
    explicit Desk(bool withSites = true) {
        if (withSites)
            WriteSiteFixture(folder.path());
        // Sets the Quick_Tips preference to N before start-up, as every window start-up in these
        // tests does.
        platform::SaveStringToFile(folder.path() / "Prefs.ini", "<Quick_Tips>N</Quick_Tips>");
        WriteProduct("Xco", "Alpha", "1.0");
        WriteProduct("Yco", "Beta", "2.0");
        // Each question is recorded and answered with false, so tests can check what was asked
        // without a modal box blocking the run.
        window.SetAsk([this](const QString& q) {
            asked.push_back(q);
            return false;
        });
        app::StartupInputs in;
        in.AppFolder = folder.path();
        // FormCreate must run after the folder is filled, because it reads the program folder
        // named in AppFolder.
        EXPECT_TRUE(window.FormCreate(in));
        EXPECT_EQ(window.State()->Sites->Count() > 0, withSites);
    }

    fs::path Products() const { return folder.path() / "Products"; }
    // Writes the company files, a products list naming the product, and the product's own folder
    // with product.dat, company.dat and a notes.txt whose text is unique to it, so a test can tell
    // if files were moved or overwritten; for example WriteProduct("Xco", "Alpha", "1.0") gives
    // Products/Xco/Alpha/product.dat with Program_Name Alpha and Program_Version 1.0.
    void WriteProduct(const std::string& company, const std::string& name,
                      const std::string& version) {
        const fs::path dir = Products() / company;
        support::WriteFile(dir / "Company.dat", "<Company_Name>" + company + "</Company_Name>\r\n");
        support::WriteFile(dir / "products.dat", name);
        support::WriteFile(dir / name / "product.dat", "<Program_Name>" + name +
                                                           "</Program_Name>\r\n<Program_Version>" +
                                                           version + "</Program_Version>\r\n");
        support::WriteFile(dir / name / "company.dat",
                           "<Company_Name>" + company + "</Company_Name>\r\n");
        support::WriteFile(dir / name / "notes.txt", name + "'s own file");
    }
    std::string Read(const std::string& relative) const {
        return platform::LoadFileToString(Products() / relative);
    }

    int Page() const { return window.PageControl()->currentIndex(); }
    // Clicks the centre of the tab's rectangle instead of calling setCurrentIndex, so the page
    // change handling that reacts to user clicks runs.
    void ClickTab(int index) {
        QTabBar* bar = window.PageControl()->tabBar();
        Click(bar, bar->tabRect(index).center());
    }
    QTreeWidget* List(const char* name) const { return window.findChild<QTreeWidget*>(name); }
    void ClickRow(const char* list, int row) {
        QTreeWidget* tree = List(list);
        Click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(row)).center());
    }
    QLineEdit* Field(const char* name) const { return window.findChild<QLineEdit*>(name); }
};

TEST(ProductChanging, ReturningToAnotherCompanyEditsItsProductAndLosesNothing) {
    Desk d;
    ASSERT_EQ(d.List("ListView1")->topLevelItem(0)->text(0), "Xco");
    d.ClickRow("ListView1", 0);
    d.window.findChild<QPushButton*>("SpeedButton7")->click();  // "Edit" Alpha
    ASSERT_EQ(d.Page(), 1);
    EXPECT_EQ(d.Field("Program_Name")->text(), "Alpha");

    // Going back to the list page and picking another company changes the selected product only;
    // the editor must load Beta when its tab is clicked again.
    d.ClickTab(0);
    ASSERT_EQ(d.Page(), 0);
    d.ClickRow("ListView1", 1);  // Yco, with Beta selected
    ASSERT_EQ(d.List("ListView2")->topLevelItem(0)->text(0), "Beta");
    d.ClickTab(1);
    ASSERT_EQ(d.Page(), 1);
    EXPECT_EQ(d.Field("Program_Name")->text(), "Beta");  // the editor now holds Beta
    // Types one character into Beta's field; leaving for page 2 must then save Beta into its own
    // folder.
    Type(d.Field("Program_Limitations"), "x");
    d.ClickTab(2);
    EXPECT_EQ(d.Page(), 2);

    EXPECT_EQ(d.Read("Yco/Beta/notes.txt"), "Beta's own file");
    const std::string beta = d.Read("Yco/Beta/product.dat");
    EXPECT_NE(beta.find("<Program_Name>Beta</Program_Name>"), std::string::npos);
    EXPECT_NE(beta.find("<Program_Limitations>x</Program_Limitations>"), std::string::npos);
    // The absence of Yco/Alpha shows that the earlier-open product was not written into the newly
    // selected company.
    EXPECT_FALSE(fs::exists(d.Products() / "Yco" / "Alpha"));
    EXPECT_NE(d.Read("Yco/Company.dat").find("<Company_Name>Yco</Company_Name>"),
              std::string::npos);
    EXPECT_EQ(d.Read("Xco/Alpha/notes.txt"), "Alpha's own file");
    // Alpha's product file must not carry the character typed while Beta was open.
    EXPECT_EQ(d.Read("Xco/Alpha/product.dat").find("Program_Limitations>x<"), std::string::npos);
    EXPECT_TRUE(d.window.windowTitle().endsWith(" - Beta"));
}

// On a fresh start, the first entry to the editor opens the selected first product, Alpha; typing
// "1" after the version "1.0" gives "1.01", which is saved on leaving for page 3, without any
// question being asked.
TEST(ProductChanging, FreshStartOpensTheSelectedProductBeforeAnythingIsTyped) {
    Desk d;
    d.ClickTab(1);
    ASSERT_EQ(d.Page(), 1);
    EXPECT_EQ(d.Field("Program_Name")->text(), "Alpha");
    EXPECT_EQ(d.Field("Program_Version")->text(), "1.0");
    Type(d.Field("Program_Version"), "1");
    d.ClickTab(3);
    EXPECT_EQ(d.Page(), 3);
    EXPECT_EQ(d.Read("Xco/Alpha/notes.txt"), "Alpha's own file");
    EXPECT_NE(d.Read("Xco/Alpha/product.dat").find("<Program_Version>1.01</Program_Version>"),
              std::string::npos);
    EXPECT_EQ(d.Read("Yco/Beta/notes.txt"), "Beta's own file");
    EXPECT_TRUE(d.asked.empty());
}

TEST(ProductChanging, WithoutASiteDatabaseTheProductPageOffersTheDownloadAndStays) {
    // Without sites the editor tab refuses entry: the click leaves page 0 current, asks once about
    // downloading a site database and opens no product.
    Desk d(false);
    d.ClickTab(1);
    EXPECT_EQ(d.Page(), 0);
    ASSERT_EQ(d.asked.size(), 1u);
    EXPECT_TRUE(d.asked[0].startsWith("A new site database should be downloaded"));
    EXPECT_TRUE(d.Field("Program_Name")->text().isEmpty());
    EXPECT_FALSE(d.window.State()->Product->HasOpenProduct());
}

}  // namespace
