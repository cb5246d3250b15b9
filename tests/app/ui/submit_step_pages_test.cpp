// The wizard's five step pages as a whole submission leaves them filled: a site that passes, one
// that fails and one whose account waits for activation. On screens of 1024x768 and 800x600
// every button of every page reads in full, and so does every text of step 4's list. With
// TARVOLEN_UI_GRABS set to a folder, each page is saved there at both sizes.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/ui/submit/run_panel.h"
#include "app/ui/submit/submit_page.h"
#include "submit_desk.h"
#include "support/pending_site.h"
#include "ui_test_support.h"

namespace {

using namespace submit_desk;

// Every cell's text fits its cell (the list scrolls sideways to it), wrapped at its words where
// the list wraps.
void ExpectCellsReadWhole(QTreeWidget& list, const QString& where) {
    ASSERT_GT(list.topLevelItemCount(), 0) << where.toStdString();
    const int margins = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        for (int column = 0; column < list.columnCount(); ++column) {
            const QString text = list.topLevelItem(row)->text(column);
            const QRect cell = list.visualRect(list.model()->index(row, column));
            const QRect needed = list.fontMetrics().boundingRect(
                QRect(0, 0, cell.width() - margins, 10000),
                list.wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine, text);
            EXPECT_LE(needed.width(), cell.width() - margins)
                << text.toStdString() << " on " << where.toStdString();
            EXPECT_LE(needed.height(), cell.height())
                << text.toStdString() << " on " << where.toStdString();
        }
    }
}

TEST(SubmitStepPages, FilledPagesShowWholeButtonsAtBothSizes) {
    const support::PendingActivationSite waiting("Waiting Site");
    Desk d({{"Good Site", "/ok"}, {"Refusing Site", "/no"}}, 60, {waiting});
    d.server.On("/ok", ScriptedReply::Text("Thank you"));
    d.server.On("/no", ScriptedReply::Text("We do not list it"));
    waiting.ServeNewAccount(d.server);
    d.OpenProduct();
    d.Tick({"Good Site", "Refusing Site", "Waiting Site"});
    d.ClickTab(5);
    SubmitPage& s = d.Submit();
    s.Step1->Start->click();
    ASSERT_TRUE(WaitFor([&] { return s.Step() == 2; }, 20000));
    waiting.ServeAwaitingActivation(d.server);
    s.Button33->click();  // "Proceed"
    ASSERT_EQ(s.Step(), 3);
    s.Step3->Start->click();
    ASSERT_TRUE(WaitFor([&] { return s.Step() == 4; }, 20000));
    s.Button34->click();  // "P&roceed"
    ASSERT_EQ(s.Step(), 5);

    const QString grabs = qEnvironmentVariable("TARVOLEN_UI_GRABS");
    if (!grabs.isEmpty())
        QDir().mkpath(grabs);
    d.window.show();
    QTabWidget* steps = s.PageControl3;
    for (const QSize size : {QSize(1024, 768), QSize(800, 600)}) {
        // The window as it stands on a screen of that size.
        if (size.width() < 1024)
            d.window.FitToScreen(QRect(QPoint(0, 0), size));
        else
            d.window.resize(size);
        for (int step = 0; step < steps->count(); ++step) {
            // Only the look is wanted here: the page is put in front without its handler.
            steps->setCurrentIndex(step);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            const QString where =
                QString("step%1-%2x%3").arg(step + 1).arg(size.width()).arg(size.height());
            for (QPushButton* b : steps->currentWidget()->findChildren<QPushButton*>()) {
                if (!b->isVisible())
                    continue;
                EXPECT_GE(b->width(), b->sizeHint().width())
                    << b->objectName().toStdString() << " on " << where.toStdString();
                EXPECT_LE(b->mapTo(&d.window, QPoint(b->width(), 0)).x(), d.window.width())
                    << b->objectName().toStdString() << " on " << where.toStdString();
            }
            if (steps->currentWidget()->isAncestorOf(s.ErrorsListV))
                ExpectCellsReadWhole(*s.ErrorsListV, where);
            if (!grabs.isEmpty())
                d.window.grab().save(QString("%1/filled-%2.png").arg(grabs, where));
        }
    }
    steps->setCurrentIndex(4);
}

}  // namespace
