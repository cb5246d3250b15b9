// The README's demo, as a newcomer does it, through the real main window and on the servers
// the demo script starts: the site database arrives by the update from the FTP server, the
// demo product passes every check, the run goes through steps 1 to 5, the mail reaches the
// sink and the listing shows on the Sites page.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/ui/main/main_page_control.h"
#include "app/ui/main/main_window.h"
#include "app/ui/pages/sites_page.h"
#include "app/ui/submit/run_panel.h"
#include "app/ui/submit/submit_page.h"
#include "platform/files/tag_line_file.h"
#include "product/ui/editor/field_flashing.h"
#include "product/ui/editor/product_editor.h"
#include "sitedb/ui/sites_panel.h"
#include "support/ftp_server.h"
#include "support/peer_process.h"
#include "tools/demo/demo_sites.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path DemoServersScript() {
    return fs::path(TARVOLEN_TEST_DATA).parent_path().parent_path() / "tools" / "demo" /
           "demo_servers.py";
}

// One of the demo script's Python servers, on a free port; it ends with the object.
class DemoServer {
  public:
    explicit DemoServer(std::vector<std::string> args)
        : peer_(WithScript(std::move(args)), "demo server", true) {}
    int Port() const { return peer_.Port(); }
    // Everything it printed so far.
    const std::string& Output() { return peer_.Output(); }

  private:
    static std::vector<std::string> WithScript(std::vector<std::string> args) {
        args.insert(args.begin(), {"/usr/bin/python3", "-u", DemoServersScript().string()});
        args.insert(args.end(), {"--port", "0", "--until-stdin-closes"});
        return args;
    }

    support::PeerProcess peer_;
};

QAbstractButton* ButtonIn(QWidget* window, const QString& caption) {
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->text() == caption && b->isVisible())
            return b;
    return nullptr;
}

std::map<QString, QString> Names(QTreeWidget* list) {
    std::map<QString, QString> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows[list->topLevelItem(i)->text(0)] = list->topLevelItem(i)->text(1);
    return rows;
}

TEST(DemoPath, TheReadmeStepsFromTheUpdateToTheReport) {
    if (!support::FtpServerAvailable())
        GTEST_SKIP() << "python3 with pyftpdlib is not installed";
    App();
    TempFolder home;
    const fs::path folder = home.path() / "home";
    loopback::HttpServer sites;
    demo::ServeDemoSites(sites, 0ms);
    const fs::path served = home.path() / "update-server";
    demo::WriteUpdateServerFolder(served, sites.HostPort());
    DemoServer ftp({"ftp", "--root", served.string(), "--user", demo::kUpdateUser, "--password",
                    demo::kUpdatePassword});
    DemoServer smtp({"smtp"});
    ASSERT_TRUE(demo::WriteDemoFolder(folder, {sites.HostPort(), ftp.Port(), smtp.Port()}));

    TForm1 window;
    std::vector<QString> asked;
    std::vector<QString> messages;
    window.SetAsk([&](const QString& q) {
        asked.push_back(q);
        return true;
    });
    app::StartupInputs in;
    in.AppFolder = folder;
    ASSERT_TRUE(window.FormCreate(in));
    SubmitPage& s = *window.Submit();
    s.ShowMessage = [&](QMessageBox::Icon, const QString& text) { messages.push_back(text); };
    s.AskYesNo = [&](const QString& q) {
        asked.push_back(q);
        return true;
    };
    s.PlaySound = [] {};
    // The user's hand on the modal windows: the update report's OK, the PAD prompt's
    // Continue; a message box is read and closed.
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages.push_back(box->text());
            box->accept();
        } else if (modal->objectName() == "Form22") {
            if (QAbstractButton* ok = ButtonIn(modal, "OK"))
                ok->click();
        } else if (QAbstractButton* go = ButtonIn(modal, "&Continue")) {
            go->click();
        }
    });
    hand.start(50);

    auto page = [&] { return window.PageControl()->currentIndex(); };
    auto clickTab = [&](int index) {
        QTabBar* bar = window.PageControl()->tabBar();
        Click(bar, bar->tabRect(index).center());
    };
    auto openProduct = [&] {
        QTreeWidget* companies = window.findChild<QTreeWidget*>("ListView1");
        ASSERT_NE(companies, nullptr);
        ASSERT_GT(companies->topLevelItemCount(), 0);
        Click(companies->viewport(),
              companies->visualItemRect(companies->topLevelItem(0)).center());
        clickTab(1);
    };

    // 1. No sites yet: the question, Yes, the update from the local server.
    openProduct();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(),
              "A new site database should be downloaded before you can submit your products. "
              "Would you like to download it now?");
    EXPECT_EQ(page(), 0);
    ASSERT_EQ(window.State()->Sites->Count(), demo::DemoSites().size()) << [&] {
        std::string all;
        for (const QString& m : messages)
            all += m.toStdString() + "\n";
        return all;
    }();
    // 2. The product opens.
    openProduct();
    ASSERT_EQ(page(), 1);
    // 3. Select All on the Sites page.
    clickTab(4);
    ASSERT_EQ(page(), 4);
    sitedb::ui::TSitesPanel* panel = window.Sites()->Panel();
    panel->findChild<QPushButton*>("Button7")->click();
    std::set<std::string> ticked;
    for (const auto& row : panel->Controller().List.Rows)
        if (row.Checked)
            ticked.insert(row.Caption);
    EXPECT_EQ(ticked.size(), demo::DemoSites().size());

    // 4. Submit: no field blinks, no gate stops; Start runs step 1 with the link check.
    clickTab(5);
    ASSERT_EQ(page(), 5);
    auto* editor = window.findChild<product::ui::TProductInformation*>();
    for (QWidget* w : editor->Flashing->Fields())
        ADD_FAILURE() << "blinking: " << w->objectName().toStdString() << ": "
                      << product::ui::TFieldFlashing::ErrorText(w).toStdString();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    ASSERT_TRUE(s.Step1->Start->isEnabled());
    s.Step1->Start->click();
    ASSERT_TRUE(WaitFor([&] { return s.Step() != 1; }, 90000)) << "step 1 did not end";

    // 5. Step 2 lists the account that awaits activation.
    ASSERT_EQ(s.Step(), 2);
    ASSERT_EQ(s.Passwords2->topLevelItemCount(), 1);
    EXPECT_EQ(s.Passwords2->topLevelItem(0)->text(0), demo::kPendingSite);
    EXPECT_EQ(s.Passwords2->topLevelItem(0)->text(4), "VALIDATE");
    s.Button33->click();  // "Proceed"
    // 6. Step 3: the second pass, started at once as a user would.
    ASSERT_EQ(s.Step(), 3);
    ASSERT_TRUE(s.Step3->Start->isEnabled());
    s.Step3->Start->click();
    ASSERT_TRUE(WaitFor([&] { return s.Step() == 4 || s.Step() == 5; }, 60000))
        << "step 3 did not end";
    // 7. Step 3's run had no failure: step 5 gives the outcome of every site of the
    // submission.
    ASSERT_EQ(s.Step(), 5);
    const std::map<std::string, std::map<QString, QString>> lists = {
        {"Successful", Names(s.SuccessList)},
        {"Failed", Names(s.FailedList)},
        {"Skipped", Names(s.SkippedList)}};
    for (const demo::DemoSite& site : demo::DemoSites()) {
        const QString name = QString::fromStdString(site.Name);
        int found = 0;
        for (const auto& [list, rows] : lists)
            if (rows.count(name)) {
                ++found;
                EXPECT_EQ(list, site.Outcome) << site.Name << ": " << rows.at(name).toStdString();
            }
        EXPECT_EQ(found, 1) << site.Name;
    }
    EXPECT_EQ(
        lists.at("Successful").size() + lists.at("Failed").size() + lists.at("Skipped").size(),
        demo::DemoSites().size());

    // The mail of the e-mail site reached the sink.
    const std::string mails = smtp.Output();
    EXPECT_NE(
        mails.find(std::string("--- mail from info@example.com to ") + demo::kMailSiteAddress),
        std::string::npos)
        << mails;
    EXPECT_NE(mails.find("New program: Demo Notes 1.0"), std::string::npos) << mails;
    // Every placeholder of the mail was filled from the product.
    EXPECT_NE(mails.find("Download: http://"), std::string::npos) << mails;
    EXPECT_EQ(mails.find('|'), std::string::npos) << mails;

    // The run's result file: a line per site each run took, with the word the site ended
    // with, the e-mail site's too; the site of steps 2 and 3 once for each run.
    platform::Lines result;
    for (const auto& entry : fs::directory_iterator(folder / "Submits"))
        if (fs::exists(entry.path() / "Result.txt"))
            result = platform::LoadFileToList(entry.path() / "Result.txt");
    std::string resultText;
    for (const std::string& line : result)
        resultText += line + "\n";
    platform::Lines expected;
    for (const demo::DemoSite& site : demo::DemoSites())
        expected.push_back(site.Name + " - " + site.Word);
    expected.push_back(std::string(demo::kPendingSite) + " - Done");
    platform::Lines sorted = result;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected) << resultText;
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result.back(), std::string(demo::kPendingSite) + " - Done");
    // Every request of the submission counts in the byte totals, not only the form posts.
    const QStringList bytes = s.Res[7]->text().split(" / ");
    ASSERT_EQ(bytes.size(), 2);
    EXPECT_GT(bytes[1].toLongLong(), 200 * s.Res[6]->text().toLongLong()) << "sent";

    // 9. The Sites page shows the listing the search found.
    s.Button39->click();  // "&Complete Submission"
    ASSERT_EQ(page(), 0);
    clickTab(1);
    clickTab(4);
    QAbstractItemModel* model = panel->Sites->model();
    int listedColumn = -1, versionColumn = -1, row = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        if (caption == "Program Listed")
            listedColumn = c;
        if (caption == "Version Listed")
            versionColumn = c;
    }
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString() == demo::kListingSite)
            row = r;
    ASSERT_GE(listedColumn, 0);
    ASSERT_GE(versionColumn, 0);
    ASSERT_GE(row, 0);
    EXPECT_EQ(model->index(row, listedColumn).data().toString(), "YES");
    EXPECT_EQ(model->index(row, versionColumn).data().toString(), demo::kListedVersion);
    hand.stop();
}

}  // namespace
