#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/ui/main/main_page_control.h"
#include "app/ui/main/main_window.h"
#include "app/ui/pages/category_page.h"
#include "app/ui/pages/sites_page.h"
#include "app/ui/submit/submit_page.h"
#include "platform/files/tag_line_file.h"
#include "platform/zip/zip_archive.h"
#include "sitedb/ui/category_panel.h"
#include "sitedb/ui/sites_panel.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

// A program folder that has run before, with three sites and two fast categories.
void WriteProgramFolder(const fs::path& folder) {
    platform::SaveStringToFile(folder / "Prefs.ini", "");
    const fs::path sites = folder / "Sites";
    fs::create_directories(sites);
    std::string index;
    const char* blocks[] = {
        "<SITENAME>Arcade Town</SITENAME>\r\n<CATEGORIES>YES</CATEGORIES>\r\n"
        "<OSSupport>ALL</OSSupport>\r\n<URL>www.arcade.test</URL>\r\n",
        "<SITENAME>Disk Depot</SITENAME>\r\n<OSSupport>Windows</OSSupport>\r\n"
        "<LANGUAGE>German</LANGUAGE>\r\n",
        "<SITENAME>Palm Place</SITENAME>\r\n<OSSupport>Palm</OSSupport>\r\n",
    };
    for (const char* block : blocks)
        index += std::string("<SITE>\r\n") + block + "</SITE>\r\n";
    platform::SaveStringToFile(sites / "sites.dat", index);
    for (const char* name : {"Arcade Town", "Disk Depot", "Palm Place"})
        platform::zip::WriteArchive(sites / (std::string(name) + ".dat"),
                                    {{std::string(name) + ".sub", "step"}});
    platform::zip::WriteArchive(
        sites / "fastcats.dat",
        {{"Categories.lst",
          "Games - Arcade\r\nUtilities - Disk - Cleaners\r\nTools & Utilities - Editors"},
         {"Games - Arcade.fct", "h\r\nArcade Town\r\nArcade\r\n@\r\nDisk Depot"}});
}

TEST(SitesPages, LoadShowAndCategorise) {
    App();
    TempFolder folder;
    WriteProgramFolder(folder.path());
    TForm1 window;
    std::vector<QUrl> opened;
    window.SetOpenUrl([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    app::StartupInputs in;
    in.AppFolder = folder.path();
    ASSERT_TRUE(window.FormCreate(in));

    // The loading sequence wrote the default layout and filled the list and the combo; no
    // "filter.ini" yet, so the shipped default filter shows every site.
    EXPECT_EQ(platform::LoadFileToList(folder.path() / "columns.ini").size(),
              sitedb::DefaultColumns().size() * 3);
    sitedb::ui::TSitesPanel* sites = window.Sites()->Panel();
    ASSERT_NE(sites, nullptr);
    EXPECT_EQ(sites->Cats2->count(), 4);

    window.PageControl()->setCurrentWidget(window.Sites());
    QAbstractItemModel* model = sites->Sites->model();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Arcade Town");

    sites->Cats2->setCurrentIndex(1);  // "Games - Arcade", as the user picks it
    emit sites->Cats2->activated(1);
    EXPECT_EQ(window.State()->Product->SelectedFastCategory, "Games - Arcade");
    EXPECT_EQ(model->index(0, 1).data().toString(), "Arcade");
    EXPECT_EQ(window.State()->Product->ExcludedSites, std::vector<std::string>{"Disk Depot"});

    sites->Sites->setCurrentIndex(model->index(0, 0));
    sites->Opensiteinwebbrowser1Click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "http://www.arcade.test");

    // The Category page shows the chosen fast category and the sites that take categories.
    window.PageControl()->setCurrentWidget(window.Categories());
    sitedb::ui::TCategoryPanel* categories = window.Categories()->Panel();
    EXPECT_EQ(categories->Label116->text(), "Selected Fast Category: Games - Arcade");
    ASSERT_EQ(categories->Sites2->model()->rowCount(), 1);
    EXPECT_EQ(categories->Sites2->model()->index(0, 1).data().toString(), "Arcade");
    EXPECT_TRUE(window.State()->Product->ProductModified);

    // The three-level path survives a visit of the Category page.
    categories->SelectFastCat("Utilities - Disk - Cleaners");
    categories->CatsListClick();
    window.PageControl()->setCurrentWidget(window.Sites());
    EXPECT_EQ(window.State()->Product->SelectedFastCategory, "Utilities - Disk - Cleaners");
    EXPECT_EQ(sites->Cats2->currentText(), "Utilities - Disk - Cleaners");

    // An "&" in a path shows once: the label has no mnemonic to escape it for.
    window.PageControl()->setCurrentWidget(window.Categories());
    categories->SelectFastCat("Tools & Utilities - Editors");
    categories->CatsListClick();
    EXPECT_EQ(categories->Label116->text(), "Selected Fast Category: Tools & Utilities - Editors");
    EXPECT_EQ(window.State()->Product->SelectedFastCategory, "Tools & Utilities - Editors");
    window.PageControl()->setCurrentWidget(window.Sites());

    // "Blacklisted sites" in the main menu opens the dialog.
    bool shown = false;
    OnNextModal([&](QWidget* dialog) {
        shown = dialog->windowTitle() == "Blacklisted sites";
        dialog->findChild<QPushButton*>("Button1")->click();
    });
    window.findChild<QAction*>("BlacklistedSites1")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(fs::exists(folder.path() / "blacklist.ini"));
}

// The Category page's "P&roceed" stands below the site list, its right edge 2 past the list's,
// level with the note beside it and clear of every other control, on screens of 1024x768 and
// 800x600 and at the program's smallest size, 780x560. With TARVOLEN_UI_GRABS set to a folder,
// the page is saved there at each size.
TEST(SitesPages, CategoryProceedStandsBelowTheSiteListAtBothSizes) {
    App();
    TempFolder folder;
    WriteProgramFolder(folder.path());
    TForm1 window;
    app::StartupInputs in;
    in.AppFolder = folder.path();
    ASSERT_TRUE(window.FormCreate(in));
    window.PageControl()->setCurrentWidget(window.Categories());
    sitedb::ui::TCategoryPanel* panel = window.Categories()->Panel();
    QPushButton* proceed = panel->Proceed;
    EXPECT_EQ(proceed->text(), "P&roceed");
    auto* note = panel->findChild<QLabel*>("AddFastCategoryNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "Do you want us to add new fast category?");

    const QString grabs = qEnvironmentVariable("TARVOLEN_UI_GRABS");
    for (const QSize size : {QSize(1024, 768), QSize(800, 600), QSize(780, 560)}) {
        if (size.width() < 1024)
            window.FitToScreen(QRect(QPoint(0, 0), size));
        else
            window.resize(size);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height());
        ASSERT_TRUE(proceed->isVisible()) << where;
        const QRect button = proceed->geometry();
        const QRect list = panel->Sites2->geometry();
        EXPECT_EQ(button.right(), list.right() + 2) << where;
        EXPECT_EQ(button.top(), note->geometry().top()) << where;
        EXPECT_EQ(button.top(), list.bottom() + 1 + 7) << where;
        EXPECT_GE(button.width(), proceed->sizeHint().width()) << where;
        EXPECT_LE(proceed->mapTo(&window, QPoint(button.width(), button.height())).x(),
                  window.width())
            << where;
        for (QWidget* other : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != proceed && other->isVisible()) {
                EXPECT_FALSE(other->geometry().intersects(button))
                    << other->objectName().toStdString() << " on " << where;
            }
        }
        if (!grabs.isEmpty()) {
            QDir().mkpath(grabs);
            window.grab().save(QString("%1/category-%2.png").arg(grabs).arg(where.c_str()));
        }
    }
}

// "P&roceed" on the Accounts and the Category page brings the next visible main page to the
// front; when no visible page follows, the page stays.
TEST(SitesPages, ProceedBringsTheNextVisibleMainPage) {
    App();
    TempFolder folder;
    WriteProgramFolder(folder.path());
    TForm1 window;
    app::StartupInputs in;
    in.AppFolder = folder.path();
    ASSERT_TRUE(window.FormCreate(in));
    QTabWidget* pages = window.PageControl();
    QWidget* accounts = pages->widget(2);
    ASSERT_EQ(pages->tabText(2), "Accounts");
    QPushButton* accountsProceed = accounts->findChild<QPushButton*>("Proceed");
    ASSERT_NE(accountsProceed, nullptr);
    const int category = pages->indexOf(window.Categories());
    const int sites = pages->indexOf(window.Sites());
    const int submit = pages->indexOf(static_cast<QWidget*>(window.Submit()));
    const struct {
        QWidget* From;
        QPushButton* Proceed;
        std::vector<int> Hidden;
        QWidget* Expected;
    } cases[] = {
        {window.Categories(), window.Categories()->Panel()->Proceed, {}, window.Sites()},
        {window.Categories(), window.Categories()->Panel()->Proceed, {sites},
         static_cast<QWidget*>(window.Submit())},
        {window.Categories(), window.Categories()->Panel()->Proceed, {sites, submit},
         window.Categories()},
        {accounts, accountsProceed, {}, window.Categories()},
        {accounts, accountsProceed, {category}, window.Sites()},
        {accounts, accountsProceed, {category, sites, submit}, accounts},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < pages->count(); ++i)
            pages->setTabVisible(i, true);
        pages->setCurrentWidget(c.From);
        for (int hidden : c.Hidden)
            pages->setTabVisible(hidden, false);
        c.Proceed->click();
        EXPECT_EQ(pages->currentWidget(), c.Expected)
            << pages->tabText(pages->indexOf(c.From)).toStdString() << ", " << c.Hidden.size()
            << " hidden";
    }
}

}  // namespace
