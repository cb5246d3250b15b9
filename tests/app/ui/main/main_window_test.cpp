#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "app/ui/dialogs/about_form.h"
#include "app/ui/main/main_page_control.h"
#include "app/ui/main/main_window.h"
#include "platform/files/tag_line_file.h"
#include "app/ui/ui_test_support.h"

namespace {

TEST(MainWindow, ShowsTheSixPagesInWorkingOrder) {
    App();
    TForm1 window;
    window.show();
    auto* pages = window.findChild<QTabWidget*>("Product");
    ASSERT_NE(pages, nullptr);
    const QStringList expected = {"Product", "Product Information", "Accounts", "Category", "Sites",
                                  "Submit"};
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i);
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(pages->currentIndex(), 0);
    window.close();
}

// A started main window on a temporary program folder that asks nothing of the desktop.
struct StartedWindow {
    bool appReady = (App(), true);
    TempFolder folder;
    TForm1 window;
    std::vector<QUrl> opened;
    std::vector<QString> asked;

    explicit StartedWindow(const std::string& installIni = "") {
        if (!installIni.empty())
            platform::SaveStringToFile(folder.path() / "Install.ini", installIni);
        platform::SaveStringToFile(folder.path() / "Prefs.ini", "<Quick_Tips>N</Quick_Tips>");
        window.SetAsk([this](const QString& q) {
            asked.push_back(q);
            return false;
        });
        window.SetOpenUrl([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        app::StartupInputs in;
        in.AppFolder = folder.path();
        EXPECT_TRUE(window.FormCreate(in));
    }
};

QStringList ActionTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator())
            texts << a->text();
    }
    return texts;
}

TEST(MainWindow, MenusHoldEveryCommand) {
    App();
    TForm1 window;
    QStringList top;
    for (QAction* a : window.menuBar()->actions())
        top << a->text();
    EXPECT_EQ(top, (QStringList{"&Main", "&Preferences", "&Help", "License &Agreement"}));
    EXPECT_EQ(ActionTexts(window.findChild<QMenu*>("Main1")),
              (QStringList{"&Collect Product Stats", "&Update Site Database", "&Blacklisted sites",
                           "&Exit"}));
    EXPECT_EQ(ActionTexts(window.findChild<QMenu*>("Help1")),
              (QStringList{"&Quick Tips", "Help &File", "Tarvolen &website", "&About..."}));
    EXPECT_TRUE(window.findChild<QAction*>("QuickTips1")->isCheckable());
}

TEST(MainWindow, CollectProductStatsWithoutSitesOffersTheDatabaseOnly) {
    StartedWindow w;
    w.window.findChild<QAction*>("RequestProgramStatistics1")->trigger();
    ASSERT_FALSE(w.asked.empty());
    EXPECT_TRUE(w.asked.back().startsWith(
        "A new site database should be downloaded before you can collect product stats."));
    EXPECT_EQ(w.window.StatsWindow(), nullptr);
    w.window.ShowStatus("Ready");
    EXPECT_EQ(w.window.statusBar()->currentMessage(), "Ready");
}

TEST(MainWindow, QuickTipsMenuFollowsAndSavesTheSetting) {
    StartedWindow w;
    QAction* tips = w.window.findChild<QAction*>("QuickTips1");
    EXPECT_FALSE(tips->isChecked());
    tips->trigger();
    EXPECT_TRUE(w.window.State()->Settings.Values.QuickTips);
    EXPECT_TRUE(platform::LoadFileToString(w.folder.path() / "Prefs.ini")
                    .find("<Quick_Tips>Y</Quick_Tips>") != std::string::npos);
}

TEST(MainWindow, UserCannotChangePagesDuringARunButTheProgramCan) {
    StartedWindow w;
    auto* pages = w.window.PageControl();
    QTabBar* bar = pages->tabBar();
    const QPoint sitesTab = bar->tabRect(4).center();
    w.window.State()->SubmissionRunning = true;
    QMouseEvent press(QEvent::MouseButtonPress, sitesTab, bar->mapToGlobal(sitesTab),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    EXPECT_EQ(pages->currentIndex(), 0);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(bar, &right);
    EXPECT_EQ(pages->currentIndex(), 0);
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(pages, &ctrlTab);
    EXPECT_EQ(pages->currentIndex(), 0);

    pages->setCurrentIndex(5);  // the program's own change
    EXPECT_EQ(pages->currentIndex(), 5);
    EXPECT_EQ(w.window.State()->LayoutKey, "Step1");

    w.window.State()->SubmissionRunning = false;
    QMouseEvent again(QEvent::MouseButtonPress, sitesTab, bar->mapToGlobal(sitesTab),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &again);
    EXPECT_EQ(pages->currentIndex(), 4);
    EXPECT_EQ(w.window.State()->LayoutKey, "SitesPage");
}

TEST(MainWindow, LegendButtonShowsOnTheSitesPageTenPixelsFromTheRightEdge) {
    StartedWindow w;
    auto* legend = w.window.findChild<QPushButton*>("Legend");
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(legend->isVisible());
    w.window.PageControl()->setCurrentIndex(4);
    EXPECT_TRUE(legend->isVisible());
    w.window.resize(900, 700);
    w.window.FormResize();
    EXPECT_EQ(legend->x(), w.window.width() - legend->width() - 10);
    w.window.PageControl()->setCurrentIndex(0);
    EXPECT_FALSE(legend->isVisible());
}

TEST(MainWindow, OnlyTheTabInFrontIsHighlighted) {
    StartedWindow w;
    const auto highlighted = [&] {
        std::vector<int> on;
        for (int i = 0; i < w.window.PageControl()->count(); ++i)
            if (w.window.TabHighlighted(i))
                on.push_back(i);
        return on;
    };
    EXPECT_EQ(highlighted(), std::vector<int>{0});
    for (const int page : {4, 2, 0})  // Sites, Accounts, back to Product
    {
        w.window.PageControl()->setCurrentIndex(page);
        EXPECT_EQ(highlighted(), std::vector<int>{page});
    }
}

TEST(MainWindow, AboutBoxShowsItsLine) {
    StartedWindow w(
        "<Website>https://tarvolen.example/</Website>\r\n"
        "<Support_Address>help@tarvolen.example</Support_Address>");
    OnNextModal([](QWidget* box) {
        auto* line = box->findChild<QLabel*>("VersionLabel");
        EXPECT_EQ(box->windowTitle(), "About Tarvolen");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), "Tarvolen v1.32 by Orvane      Released: 18 August 2005");
        auto* picture = box->findChild<QLabel*>("Image1");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pixmap().deviceIndependentSize(), QSizeF(64, 64));
        auto* link = box->findChild<QLabel*>("WebsiteLink");
        EXPECT_TRUE(link->text().contains("https://tarvolen.example/"));
        emit link->linkActivated("https://tarvolen.example/");
        emit link->linkActivated("file:///etc/passwd");  // never handed on
        box->findChild<QPushButton*>("Button1")->click();
    });
    w.window.About1Click();
    ASSERT_EQ(w.opened.size(), 1u);
    EXPECT_EQ(w.opened[0].toString(), "https://tarvolen.example/");
}

TEST(MainWindow, HelpAndWebsiteCommandsOpenTheirAddresses) {
    StartedWindow w("<Website>javascript:alert(1)</Website>");
    platform::SaveStringToFile(w.folder.path() / "tarvolen.html", "<html></html>");
    w.window.HelpFile1Click();
    w.window.LicenseAgreement1Click();
    ASSERT_EQ(w.opened.size(), 2u);
    EXPECT_EQ(
        w.opened[0],
        QUrl::fromLocalFile(QString::fromStdString((w.folder.path() / "tarvolen.html").string())));
    EXPECT_EQ(w.opened[1].fragment(), "SHM_contents0027");

    w.window.OpenMakerWebsite();  // not a web address: refused
    EXPECT_EQ(w.opened.size(), 2u);
    EXPECT_TRUE(w.window.statusBar()->currentMessage().contains("website"));
}

}  // namespace
