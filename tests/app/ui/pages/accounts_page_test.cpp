// The Accounts page in the main window, over a product on disk.
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/ui/main/main_page_control.h"
#include "app/ui/main/main_window.h"
#include "app/ui/pages/account_retrieval.h"
#include "app/ui/pages/accounts_page.h"
#include "app/ui/pages/sites_page.h"
#include "platform/files/app_folder.h"
#include "platform/files/tag_line_file.h"
#include "product/catalogue.h"
#include "product/product_session.h"
#include "product/ui/editor/product_page.h"
#include "sitedb/ui/login_dialog.h"
#include "tools/lib/site_db_builder.h"
#include "app/ui/ui_test_support.h"

namespace {

namespace fs = std::filesystem;

// Starting a retrieval from the Product page must switch to the Accounts page in retrieval mode
// and mark a run as going; Cancel clears the run flag, and an account entered through the login
// dialog is saved twice.
TEST(AccountsPage, RetrieveFromTheProductPageThenEditAnAccountIntoBothCopies) {
    App();
    TempFolder folder;
    platform::SaveStringToFile(folder.path() / "Prefs.ini", "<Quick_Tips>N</Quick_Tips>");
    support::WriteFile(folder.path() / "Sites" / "sites.dat",
                       "<SITE>\r\n<SITENAME>Alpha</SITENAME>\r\n<PASSWORD>LOGINPASSWORD</PASSWORD>"
                       "\r\n<REQUEST>YES</REQUEST>\r\n</SITE>\r\n");
    tools::WriteSiteArchive(folder.path() / "Sites", "Alpha", {{"99", "-\r\n-\r\n-\r\nHTTP"}},
                            platform::InstallSettings::kDefaultSiteDataKey,
                            platform::InstallSettings::kDefaultDefaultSiteKey);
    const product::CompanyEntry company =
        product::CreateCompany(folder.path() / "Products", "Acme");
    const fs::path companyFolder = folder.path() / "Products" / company.Folder;

    TForm1 window;
    window.SetAsk([](const QString&) { return false; });
    app::StartupInputs in;
    in.AppFolder = folder.path();
    ASSERT_TRUE(window.FormCreate(in));
    // The start-up sequence builds one account row for the one listed site.
    ASSERT_EQ(window.State()->Accounts.Rows.size(), 1u);  // the loading sequence made the rows
    ASSERT_EQ(window.State()->Product->NewProduct(company, "Tool", "1.0").Message, "");

    auto* products = window.findChild<product::ui::TProductPage*>("ProductLists");
    ASSERT_NE(products, nullptr);
    products->TabSheet1Show();
    products->SpeedButton13Click();
    sitedb::ui::TPasswordsPage* page = window.Accounts()->Passwords();
    EXPECT_EQ(window.PageControl()->currentWidget(), window.Accounts());
    EXPECT_TRUE(page->InRetrievalMode());
    EXPECT_TRUE(window.State()->SubmissionRunning);
    page->Button17->click();  // "Cancel"
    EXPECT_FALSE(window.State()->SubmissionRunning);

    // The login dialog is modal, so a zero-delay timer fills it and presses its button from inside
    // the dialog's event loop once the click below has opened it.
    QTimer::singleShot(0, [page] {
        sitedb::ui::TForm10* dialog = page->LoginDialog();
        dialog->Edit1->setText("alpha-login");
        dialog->Edit2->setText("alpha-pw");
        dialog->Button1->click();
    });
    page->Button13->click();
    // The edited account is written both to the product's own file and to the company's file, and
    // each file may be read and written only by its owner.
    for (const fs::path& file :
         {companyFolder / "Tool" / "password.dat", companyFolder / "password.dat"}) {
        const std::string text = platform::LoadFileToString(file);
        EXPECT_NE(text.find("<Site_Login>alpha-login</Site_Login>"), std::string::npos) << file;
        EXPECT_NE(text.find("<Site_Password>alpha-pw</Site_Password>"), std::string::npos);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    // The password column shows a mask instead of the password.
    EXPECT_EQ(page->Passwords->topLevelItem(0)->text(2), "********");
    window.close();
}

// The program folder of a run with two account sites and the company "Acme".
struct AccountsWindow {
    QApplication& app = App();
    TempFolder folder;
    product::CompanyEntry company;
    fs::path companyFolder;
    TForm1 window;

    // Writes two sites, where only Alpha carries REQUEST YES, with an archive for each, plus the
    // company Acme, all before FormCreate reads the folder; every question is answered false.
    AccountsWindow() {
        platform::SaveStringToFile(folder.path() / "Prefs.ini", "<Quick_Tips>N</Quick_Tips>");
        support::WriteFile(folder.path() / "Sites" / "sites.dat",
                           "<SITE>\r\n<SITENAME>Alpha</SITENAME>\r\n<PASSWORD>LOGINPASSWORD"
                           "</PASSWORD>\r\n<REQUEST>YES</REQUEST>\r\n</SITE>\r\n"
                           "<SITE>\r\n<SITENAME>Beta</SITENAME>\r\n<PASSWORD>LOGINPASSWORD"
                           "</PASSWORD>\r\n</SITE>\r\n");
        for (const char* site : {"Alpha", "Beta"})
            tools::WriteSiteArchive(folder.path() / "Sites", site, {{"99", "-\r\n-\r\n-\r\nHTTP"}},
                                    platform::InstallSettings::kDefaultSiteDataKey,
                                    platform::InstallSettings::kDefaultDefaultSiteKey);
        company = product::CreateCompany(folder.path() / "Products", "Acme");
        companyFolder = folder.path() / "Products" / company.Folder;
        window.SetAsk([](const QString&) { return false; });
        app::StartupInputs in;
        in.AppFolder = folder.path();
        EXPECT_TRUE(window.FormCreate(in));
    }
    // Returns the loaded account row for a site by name and throws if there is none, so a test
    // fails instead of reading a missing row.
    const sitedb::AccountRow& Row(const std::string& site) {
        for (const sitedb::AccountRow& row : window.State()->Accounts.Rows) {
            if (row.Site == site)
                return row;
        }
        throw std::runtime_error("no row " + site);
    }
    // "Edit" on the product's row of the Product page.
    void Open(const std::string& name) {
        // ASSERT inside this void helper returns only from the helper, so the calling test goes on
        // after a failure here.
        auto* products = window.findChild<product::ui::TProductPage*>("ProductLists");
        ASSERT_NE(products, nullptr);
        window.PageControl()->setCurrentIndex(0);
        products->TabSheet1Show();
        const QList<QTreeWidgetItem*> rows =
            products->ListView2->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        products->ListView2->setCurrentItem(rows[0]);
        // Selects the exact-name row and presses Edit; the last line checks that it became the
        // current product.
        products->SpeedButton7Click();
        ASSERT_EQ(window.State()->Product->CurrentProduct, name);
    }
    // The user's click on a page's tab, which the page change rules see.
    void ClickTab(QWidget* page) {
        QTabBar* bar = window.PageControl()->tabBar();
        const QPoint at = bar->tabRect(window.PageControl()->indexOf(page)).center();
        // Press then release at the tab's centre are sent straight to the tab bar, with no button
        // held on release, so the tab bar's own click handling runs as it would for a user.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, bar->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(bar, &event);
        }
    }
};

// The emails offered to retrieval list the wizard's default email login first, then the Accounts
// page's common email login.
TEST(AccountsPage, RetrievalAsksForTheWizardsDefaultEmailLoginToo) {
    AccountsWindow w;
    ASSERT_EQ(w.window.State()->Product->NewProduct(w.company, "Tool", "1.0").Message, "");
    auto* wizardLogin = w.window.findChild<QLineEdit*>("DefaultEmailLogin2");
    ASSERT_NE(wizardLogin, nullptr);
    wizardLogin->setText("wizard@acme.test");
    w.window.State()->Accounts.CommonEMailLogin = "page@acme.test";
    ASSERT_NE(w.window.Accounts()->Retrieval(), nullptr);
    EXPECT_EQ(w.window.Accounts()->Retrieval()->CollectRequestEmails(),
              (std::vector<std::string>{"wizard@acme.test", "page@acme.test"}));
    w.window.close();
}

// Clear All on one product must hold for that product only, while the company file keeps the
// shared account for the company's other products.
TEST(AccountsPage, ClearAllLastsForThisProductWhileTheOthersKeepTheCompanyAccounts) {
    AccountsWindow w;
    product::ProductSession& session = *w.window.State()->Product;
    ASSERT_EQ(session.NewProduct(w.company, "Other", "1.0").Message, "");
    // The company's shared account, saved by an earlier product.
    platform::SaveStringToFile(
        w.companyFolder / "password.dat",
        "<Common_Login></Common_Login>\r\n"
        "<Common_EMail_Login></Common_EMail_Login>\r\n"
        "<Common_Password></Common_Password>\r\n"
        "<Site_Name>Alpha</Site_Name>\r\n<Site_Login>shared</Site_Login>\r\n"
        "<Site_Password>shared-pw</Site_Password>\r\n<Requested></Requested>");
    // Tool is created after the company file exists, and it opens with the shared Alpha login.
    ASSERT_EQ(session.NewProduct(w.company, "Tool", "1.0").Message, "");
    w.Open("Tool");
    ASSERT_EQ(w.Row("Alpha").Login, "shared");

    w.window.PageControl()->setCurrentWidget(w.window.Accounts());
    sitedb::ui::TPasswordsPage* page = w.window.Accounts()->Passwords();
    // The Clear All confirmation is answered yes without a box.
    page->AskYesNo = [](const QString&) { return true; };
    page->Button15->click();       // "Clear All"
    // Saving happens on leaving the page through a tab click, so ClickTab is used here instead of
    // setCurrentWidget.
    w.ClickTab(w.window.Sites());  // leaving the page saves
    ASSERT_EQ(w.window.PageControl()->currentWidget(), w.window.Sites());

    w.Open("Tool");
    EXPECT_EQ(w.Row("Alpha").Login, "");
    EXPECT_EQ(w.Row("Alpha").Password, "");

    // A new account of this product writes the company copy; the cleared one stays there.
    w.window.State()->Accounts.Rows[1].Login = "beta-login";
    ASSERT_EQ(w.Row("Beta").Login, "beta-login");
    w.window.PageControl()->setCurrentWidget(w.window.Accounts());
    w.ClickTab(w.window.Sites());
    const std::string companyCopy = platform::LoadFileToString(w.companyFolder / "password.dat");
    // The company copy still holds the shared Alpha login despite Tool's clear, and it gains
    // Tool's new Beta login.
    EXPECT_NE(companyCopy.find("<Site_Login>shared</Site_Login>"), std::string::npos);
    EXPECT_NE(companyCopy.find("<Site_Login>beta-login</Site_Login>"), std::string::npos);
    w.Open("Tool");
    EXPECT_EQ(w.Row("Alpha").Login, "");
    EXPECT_EQ(w.Row("Beta").Login, "beta-login");

    // Other still reads the shared company account, because only Tool was cleared.
    w.Open("Other");
    EXPECT_EQ(w.Row("Alpha").Login, "shared");
    EXPECT_EQ(w.Row("Alpha").Password, "shared-pw");
    w.window.close();
}

}  // namespace
