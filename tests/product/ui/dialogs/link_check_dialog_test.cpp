/*
 * Drives the link-checking dialog TForm34 with a fake checker that answers by address and can hold
 * every check until released. The dialog checks planned links in row order and shows a word and a
 * colour for each row. It reports problems through ShowError and closes itself with Accepted;
 * while checking, it ignores reject and close. The tests pump the Qt event loop themselves while
 * waiting for changes.
 */
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/run_control.h"
#include "product/ui/dialogs/link_check_dialog.h"
#include "product/ui/test_app.h"

namespace product::ui {
namespace {

// Answers by address; "hang" times out the way the watchdog does. While held, every check
// waits for Release.
struct FakeChecker : ILinkChecker {
    explicit FakeChecker(platform::RunControl& c) : control(c) {}
    platform::RunControl& control;
    std::map<std::string, bool> answers;
    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    int waiting = 0;
    std::vector<std::string> asked;

    // Each call records its address and bumps waiting before it blocks, so the test can see a
    // check in progress. Setting Skip on the shared control is what ends the run at the hang
    // address.
    bool CheckLink(const std::string& url) override {
        std::unique_lock lock(m);
        asked.push_back(url);
        ++waiting;
        cv.notify_all();
        cv.wait(lock, [&] { return !held; });
        --waiting;
        if (url == "http://t/hang") {
            control.SetStatus(platform::SiteStatus::Skip);
            return false;
        }
        return answers[url];
    }
    void Release() {
        std::lock_guard lock(m);
        held = false;
        cv.notify_all();
    }
    bool Waiting() {
        std::lock_guard lock(m);
        return waiting > 0;
    }
};

std::vector<PlannedLink> Plan(std::vector<std::string> urls) {
    ProductValues v;
    // Missing addresses become empty strings, and each argument position fills one URL field in
    // the fixed order below.
    urls.resize(10);
    std::string* members[] = {&v.Company_WebSite_URL,       &v.Application_Info_URL,
                              &v.Application_Order_URL,     &v.Application_Screenshot_URL,
                              &v.Application_Icon_URL,      &v.Application_XML_File_URL,
                              &v.Primary_Download_URL,      &v.Secondary_Download_URL,
                              &v.Additional_Download_URL_1, &v.Additional_Download_URL_2};
    for (std::size_t i = 0; i < 10; ++i)
        *members[i] = urls[i];
    return PlanLinks(v);
}

// The colour the cell shows beside its text.
QColor CellColour(QLabel* cell) {
    const QImage image = cell->grab().toImage();
    return image.pixelColor(4, image.height() / 2);
}

void SaveGrab(QWidget& widget, const QString& name) {
    // Screenshots are written only when TARVOLEN_UI_GRABS names a folder.
    if (const char* dir = std::getenv("TARVOLEN_UI_GRABS"))
        widget.grab().save(QString(dir) + "/" + name + ".png");
}

bool WaitFor(const std::function<bool()>& done) {
    // Polls for up to ten seconds, letting Qt handle events for at most 20 ms each round, and
    // returns false if the condition never holds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(ValidatingLinks, RowsShowTheirResultsAndTheWindowClosesItself) {
    product::ui::TestApp();
    platform::RunControl control;
    FakeChecker checker(control);
    checker.answers = {{"http://t/ok", true}, {"http://t/bad", false}};
    TForm34 form(checker, control);
    std::vector<std::string> boxes;
    form.ShowError = [&](const std::string& text) { boxes.push_back(text); };
    // The empty third address and the https fourth address both show Skipped and never reach the
    // checker. The one failed link gives a single kLinksIncorrect message.
    form.SetLinks(Plan({"http://t/ok", "http://t/bad", "", "https://t/s"}));
    EXPECT_EQ(form.exec(), QDialog::Accepted);

    EXPECT_FALSE(form.LinksPassed());
    EXPECT_EQ(boxes, (std::vector<std::string>{kLinksIncorrect}));
    const char* words[] = {"Passed", "Failed", "Skipped", "Skipped"};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(form.ResultCell(row)->text().toStdString(), words[row]);
    const QColor passed = CellColour(form.ResultCell(0));
    const QColor failed = CellColour(form.ResultCell(1));
    const QColor skipped = CellColour(form.ResultCell(2));
    // The colours are checked by channel differences: passed clearly green, failed clearly red,
    // and skipped with both red and green well above blue.
    EXPECT_GT(passed.green(), passed.red() + 40);
    EXPECT_GT(failed.red(), failed.green() + 40);
    EXPECT_GT(skipped.red(), skipped.blue() + 80);
    EXPECT_GT(skipped.green(), skipped.blue() + 80);
    EXPECT_EQ(checker.asked, (std::vector<std::string>{"http://t/ok", "http://t/bad"}));
    SaveGrab(form, "validating_links_results");

    // A second showing starts afresh: empty cells, then one more check.
    checker.answers["http://t/bad"] = true;
    boxes.clear();
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_TRUE(form.LinksPassed());
    EXPECT_TRUE(boxes.empty());
}

TEST(ValidatingLinks, CannotBeClosedWhileCheckingAndStopsAtATimeOut) {
    product::ui::TestApp();
    platform::RunControl control;
    FakeChecker checker(control);
    checker.answers = {{"http://t/ok", true}};
    // Holding makes the first check block, so the dialog is still checking when reject and close
    // are tried below.
    checker.held = true;
    QWidget owner;
    owner.resize(1024, 768);
    TForm34 form(checker, control, &owner);
    std::vector<std::string> boxes;
    form.ShowError = [&](const std::string& text) { boxes.push_back(text); };
    form.SetLinks(Plan({"http://t/ok", "http://t/hang", "http://t/ok"}));
    form.open();
    ASSERT_TRUE(WaitFor([&] { return checker.Waiting(); }));
    form.reject();
    form.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Checking());
    SaveGrab(form, "validating_links_1024x768");
    // After the owner shrinks, the dialog must fit inside it with no label narrower than its size
    // hint.
    owner.resize(780, 560);
    EXPECT_LE(form.height(), 560);
    EXPECT_LE(form.width(), 780);
    for (QLabel* label : form.findChildren<QLabel*>())
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    SaveGrab(form, "validating_links_780x560");

    // Releasing lets the first link pass. The hang address sets Skip, which stops the run before
    // the third link, leaves that cell empty, shows kLinksTimedOut and closes the dialog with
    // Accepted.
    checker.Release();
    ASSERT_TRUE(WaitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(boxes, (std::vector<std::string>{kLinksTimedOut}));
    EXPECT_EQ(form.ResultCell(0)->text(), "Passed");
    EXPECT_EQ(form.ResultCell(1)->text(), "Failed");
    EXPECT_EQ(form.ResultCell(2)->text(), "");
    EXPECT_EQ(checker.asked.size(), 2u);
    EXPECT_FALSE(form.LinksPassed());
}

}  // namespace
}  // namespace product::ui
