// The quick-help balloon in the started main window. With TARVOLEN_UI_GRABS set to a folder,
// the balloon seen is saved there as a PNG.

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "app/ui/main/main_page_control.h"
#include "app/ui/main/main_window.h"
#include "platform/files/tag_line_file.h"
#include "product/editor/quick_help.h"
#include "product/ui/editor/quick_help_balloon.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

void MoveOver(QWidget* widget) {
    const QPoint at = widget->rect().center();
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QApplication::processEvents();
}

TEST(QuickHelp, BalloonOverTheEditorFollowsTheQuickTipsMenu) {
    App();
    TempFolder folder;
    WriteXcoFolder(folder.path(),
                   "<Program_Name>Alpha</Program_Name>\r\n"
                   "<Program_Version>1.0</Program_Version>");
    TForm1 window;
    window.SetAsk([](const QString&) { return false; });
    app::StartupInputs in;
    in.AppFolder = folder.path();
    ASSERT_TRUE(window.FormCreate(in));
    window.setMinimumSize(780, 560);
    window.resize(780, 560);
    window.activateWindow();
    ASSERT_TRUE(WaitFor([&] {
        return window.isActiveWindow() &&
               QGuiApplication::applicationState() == Qt::ApplicationActive;
    }));
    window.PageControl()->setCurrentIndex(1);
    QApplication::processEvents();

    auto* balloon = window.findChild<product::ui::TForm18*>("Form18");
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->parentWidget(), &window);
    EXPECT_FALSE(balloon->isWindow());
    auto* name = window.findChild<QLineEdit*>("Program_Name");
    ASSERT_NE(name, nullptr);
    MoveOver(name);
    EXPECT_FALSE(balloon->isVisible());  // tips off, and the field is valid

    window.findChild<QAction*>("QuickTips1")->trigger();
    MoveOver(name);
    ASSERT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->HelpArea->toPlainText().toStdString(),
              product::QuickHelpLines("Program_Name").front());
    EXPECT_TRUE(QRect(QPoint(0, 0), window.size()).contains(balloon->geometry()));
    const QString dir = qEnvironmentVariable("TARVOLEN_UI_GRABS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        window.grab().save(dir + "/main_window_quick_help.png");
    }

    // Idle while another main page is in front, and out of its way.
    window.PageControl()->setCurrentIndex(0);
    EXPECT_EQ(balloon->State().Picture(), product::BalloonPicture::Idle);
    EXPECT_FALSE(balloon->isVisible());
    window.PageControl()->setCurrentIndex(1);
    EXPECT_TRUE(balloon->isVisible());
}

}  // namespace
