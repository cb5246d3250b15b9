// The Accounts page in the main window, over a product on disk.
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/ui/accounts_page.h"
#include "app/ui/main_page_control.h"
#include "app/ui/main_window.h"
#include "platform/app_folder.h"
#include "platform/tag_line_file.h"
#include "product/catalogue.h"
#include "product/ui/product_page.h"
#include "sitedb/ui/login_dialog.h"
#include "tools/lib/site_db_builder.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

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

    QTimer::singleShot(0, [page] {
        sitedb::ui::TForm10* dialog = page->LoginDialog();
        dialog->Edit1->setText("alpha-login");
        dialog->Edit2->setText("alpha-pw");
        dialog->Button1->click();
    });
    page->Button13->click();
    for (const fs::path& file :
         {companyFolder / "Tool" / "password.dat", companyFolder / "password.dat"}) {
        const std::string text = platform::LoadFileToString(file);
        EXPECT_NE(text.find("<Site_Login>alpha-login</Site_Login>"), std::string::npos) << file;
        EXPECT_NE(text.find("<Site_Password>alpha-pw</Site_Password>"), std::string::npos);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(page->Passwords->topLevelItem(0)->text(2), "********");
    window.close();
}

}  // namespace
