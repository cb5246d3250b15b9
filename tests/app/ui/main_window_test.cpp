/*
 * Checks that a shown main window holds a tab widget named "Product" whose six captions come in
 * working order, with the first page current.
 */
#include <QApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "app/ui/main_window.h"

namespace {

// Creates one QApplication for the whole test process on first call; argc and argv are statics
// because QApplication keeps referring to them.
QApplication& App() {
    static int argc = 1;
    static char name[] = "app_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

TEST(MainWindow, ShowsTheSixPagesInWorkingOrder) {
    App();
    TForm1 window;
    window.show();
    auto* pages = window.findChild<QTabWidget*>("Product");
    ASSERT_NE(pages, nullptr);
    const QStringList expected = {"Product", "Product Information", "Accounts",
                                  "Category", "Sites",   "Submit"};
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i) captions << pages->tabText(i);
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(pages->currentIndex(), 0);
    window.close();
}

}  // namespace
