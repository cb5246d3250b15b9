#include <QApplication>
#include <QLCDNumber>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <chrono>

#include "app/ui/main_page_control.h"
#include "app/ui/main_window.h"
#include "app/ui/run_panel.h"
#include "app/ui/sites_page.h"
#include "app/ui/submit_page.h"
#include "platform/app_folder.h"
#include "platform/date_time.h"
#include "platform/tag_line_file.h"
#include "product/product_files.h"
#include "product/ui/field_flashing.h"
#include "product/ui/product_editor.h"
#include "sitedb/password_file.h"
#include "sitedb/sitelist/site_list_controller.h"
#include "sitedb/ui/sites_panel.h"
#include "support/fixed_clock.h"
#include "support/http_test_server.h"
#include "tools/lib/site_db_builder.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using support::ScriptedReply;
using namespace std::chrono_literals;

constexpr const char* kCrLf = "\r\n";

// A product whose every field passes the whole-form check; its local files in `folder`.
product::ProductRecord ValidProduct(const fs::path& folder) {
    product::ProductRecord r;
    r.Program_Name = "Super Notes";
    r.Program_Version = "2.1";
    r.Program_Type = "Freeware";
    r.Program_Release_Status = "New Release";
    r.Program_Install_Support = "Install and Uninstall";
    r.Program_Release_Day = "14";
    r.Program_Release_Month = "March";
    r.Program_Release_Year = "2026";
    r.Program_Cost_Dollars = "0";
    r.Filename_Generic = "notes.zip";
    r.Filename_Long = "supernotes.zip";
    r.Filename_Versioned = "notes21.zip";
    r.File_Size_Bytes = "1024";
    r.File_Size_K = "1";
    r.File_Size_MB = "0.00";
    r.Program_OS_Support = {"Windows 2000"};
    r.Program_Language = {"English"};
    r.English.Keywords = "notes, text, editor";
    r.English.Desc45 = "A small note taker";
    r.English.Desc80 = "A small note taker for quick notes on the desktop";
    r.English.Desc250 = {"A small note taker for quick notes on the desktop, with search."};
    r.English.Desc450 = {"A small note taker for quick notes on the desktop, with tags."};
    r.English.Desc2000 = {"A small note taker for quick notes on the desktop, with more."};
    r.Contact_First_Name = r.Author_First_Name = "Ann";
    r.Contact_Last_Name = r.Author_Last_Name = "Author";
    r.Contact_Email = r.Author_Email = "ann@example.com";
    r.Company_Name = "Acme";
    r.Address_1 = "1 Main Street";
    r.City_Town = "Springfield";
    r.State_Province = "Oregon";
    r.Zip_Postal_Code = "97001";
    r.Country = "U.S.A.";
    r.Company_WebSite_URL = "http://www.example.com";
    r.General_Email = "info@example.com";
    r.Support_Email = "support@example.com";
    r.Sales_Email = "sales@example.com";
    r.Application_Info_URL = "http://www.example.com/notes.htm";
    r.Application_Order_URL = "http://www.example.com/order.htm";
    r.Application_Screenshot_URL = "http://www.example.com/shot.png";
    r.Application_Icon_URL = "http://www.example.com/icon.gif";
    r.Application_XML_File_URL = "http://www.example.com/notes.xml";
    r.Primary_Download_URL = "http://www.example.com/notes.zip";
    r.PAD_Specific_Category = "Business";
    r.PAD_Categories = "Business::Office Suites & Tools";
    support::WriteFile(folder / "notes.zip", std::string(1024, 'x'));
    support::WriteFile(folder / "notes.xml", "<XML_DIZ_INFO/>");
    r.Upload_File_Location = (folder / "notes.zip").string();
    r.Upload_PAD_Location = (folder / "notes.xml").string();
    return r;
}

// One HTTP step that succeeds when the reply holds "Thank you".
std::string Step(const std::string& hostPort, const std::string& path) {
    return std::string("-\r\n-\r\n-\r\nHTTP\r\n") + hostPort + kCrLf + path + kCrLf + "GET" +
           kCrLf + "Submitting new program" + kCrLf + "@\r\n-\r\n-2\r\nError\r\n-\r\n-\r\n-1" +
           kCrLf + "Thank you\r\n-";
}

void Click(QWidget* widget, const QPoint& at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// A program folder with a product that passes every check, a site database whose sites post
// to a loopback server, and the window started on it; the user clicks.
struct Desk {
    bool appReady = (App(), true);
    TempFolder folder;
    support::HttpTestServer server;
    TForm1 window;
    std::vector<QString> asked;
    std::vector<QString> messages;
    bool answerResume = false;
    bool answerStop = true;
    std::function<bool()> stopAnswer;
    int sounds = 0;

    // sites: name and the path its step asks for.
    Desk(const std::vector<std::pair<std::string, std::string>>& sites, int httpExpire) {
        const fs::path app = folder.path();
        platform::SaveStringToFile(
            app / "Prefs.ini",
            "<Quick_Tips>N</Quick_Tips>\r\n<Validate_Links>N</Validate_Links>"
            "\r\n<Play_Sound>Y</Play_Sound>\r\n<HTTP_Expire>" +
                std::to_string(httpExpire) + "</HTTP_Expire>");
        std::string index;
        for (const auto& [name, path] : sites) {
            index += "<SITE>\r\n<SITENAME>" + name +
                     "</SITENAME>\r\n<OSSupport>ALL</OSSupport>\r\n</SITE>\r\n";
            tools::WriteSiteArchive(app / "Sites", name, {{"sub", Step(server.HostPort(), path)}},
                                    platform::InstallSettings::kDefaultSiteDataKey,
                                    platform::InstallSettings::kDefaultDefaultSiteKey);
        }
        platform::SaveStringToFile(app / "Sites" / "sites.dat", index);

        const fs::path company = Products() / "Acme";
        const fs::path product = company / "Super Notes";
        fs::create_directories(product);
        const product::ProductRecord r = ValidProduct(app);
        platform::SaveListToFile(company / product::kCompanyFile, product::CompanyFolderLines(r));
        platform::SaveStringToFile(company / product::kProductListFile, "Super Notes");
        platform::SaveListToFile(product / product::kProductFile,
                                 product::ProductFileLines(r, {"14-03-2026", "", true}));
        platform::SaveListToFile(product / product::kDescriptionFile, product::DescriptionLines(r));
        platform::SaveListToFile(product / product::kProductCompanyFile,
                                 product::ProductCompanyLines(r));
        platform::SaveListToFile(product / product::kCategoryFile,
                                 product::CategoryLines(r, "none", true));
        platform::SaveListToFile(product / product::kUrlsFile, product::UrlsLines(r));
        sitedb::SiteAccounts accounts;
        accounts.CommonLogin = "annauthor";
        accounts.CommonEMailLogin = "ann@example.com";
        accounts.CommonPassword = "secret12";
        sitedb::SaveProgramPasswords(product / product::kPasswordFile, accounts);

        window.SetAsk([this](const QString& q) {
            asked.push_back(q);
            return answerResume;
        });
        app::StartupInputs in;
        in.AppFolder = app;
        EXPECT_TRUE(window.FormCreate(in));
        SubmitPage* submit = window.Submit();
        submit->ShowMessage = [this](QMessageBox::Icon, const QString& text) {
            messages.push_back(text);
        };
        submit->AskYesNo = [this](const QString& q) {
            asked.push_back(q);
            return stopAnswer ? stopAnswer() : answerStop;
        };
        submit->PlaySound = [this] { ++sounds; };
    }

    void AnswerStopWith(std::function<bool()> answer) { stopAnswer = std::move(answer); }
    fs::path Products() const { return folder.path() / "Products"; }
    fs::path ProductFolder() const { return Products() / "Acme" / "Super Notes"; }
    SubmitPage& Submit() const { return *window.Submit(); }
    int Page() const { return window.PageControl()->currentIndex(); }
    void ClickTab(int index) {
        QTabBar* bar = window.PageControl()->tabBar();
        Click(bar, bar->tabRect(index).center());
    }
    void OpenProduct() {
        QTreeWidget* companies = window.findChild<QTreeWidget*>("ListView1");
        Click(companies->viewport(),
              companies->visualItemRect(companies->topLevelItem(0)).center());
        ClickTab(1);
    }
    void Tick(const std::vector<std::string>& names) {
        ClickTab(4);
        ASSERT_EQ(Page(), 4);
        sitedb::SiteListController& list = window.Sites()->Panel()->Controller();
        for (const std::string& name : names)
            list.SetChecked(list.List.RowOf(name), true);
        window.Sites()->Panel()->RowsUpdated();
    }
    QString Status() const { return window.statusBar()->currentMessage(); }
    platform::Lines RunLog(const char* name) const {
        for (const auto& entry : fs::directory_iterator(folder.path() / "Submits"))
            return platform::LoadFileToList(entry.path() / name);
        return {};
    }
    static std::vector<QStringList> Rows(QTreeWidget* list) {
        std::vector<QStringList> rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->topLevelItem(i)->text(c);
            rows.push_back(cells);
        }
        return rows;
    }
};

TEST(SubmitWizard, SubmitsToThreeSitesAndReportsWhatEachDid) {
    ScriptedReply stall = ScriptedReply::Text("");
    stall.neverAnswer = true;
    Desk d({{"Good Site", "/ok"}, {"Refusing Site", "/refuse"}, {"Slow Site", "/slow"}}, 1);
    d.server.On("/ok", ScriptedReply::Text("<html>Thank you</html>"));
    d.server.On("/refuse", ScriptedReply::Text("<html>Sorry, not accepted</html>"));
    d.server.On("/slow", stall);
    d.OpenProduct();
    ASSERT_EQ(d.Page(), 1);
    d.Tick({"Good Site", "Refusing Site", "Slow Site"});

    d.ClickTab(5);
    ASSERT_EQ(d.Page(), 5);
    SubmitPage& s = d.Submit();
    if (!d.messages.empty()) {
        auto* editor = d.window.findChild<product::ui::TProductInformation*>();
        for (QWidget* w : editor->Flashing->Fields())
            ADD_FAILURE() << w->objectName().toStdString() << ": "
                          << product::ui::TFieldFlashing::ErrorText(w).toStdString();
    }
    EXPECT_TRUE(d.messages.empty()) << d.messages.front().toStdString();
    EXPECT_EQ(s.Step(), 1);
    EXPECT_TRUE(s.Step1->Start->isEnabled());
    EXPECT_FALSE(s.Step1->Skip->isEnabled());
    EXPECT_EQ(d.Status(), "Click on \"Start\" button to start submission.");
    EXPECT_EQ(s.Step1->Counters[0]->intValue(), 3);

    s.Step1->Start->click();
    EXPECT_EQ(s.Step1->Start->text(), "Pause");
    EXPECT_TRUE(d.window.State()->SubmissionRunning);
    d.ClickTab(0);  // the user cannot leave while it runs
    EXPECT_EQ(d.Page(), 5);
    ASSERT_TRUE(WaitFor([&] { return s.Step() == 4; }, 20000));
    EXPECT_EQ(d.sounds, 1);

    // The log lists the newest site on top; step 4 lists the two failures.
    EXPECT_EQ(s.Step1->FullResult->topLevelItem(0)->text(1), "Slow Site");
    const auto errors = Desk::Rows(s.ErrorsListV);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0][0], "Refusing Site");
    EXPECT_EQ(errors[1], (QStringList{"Slow Site", "HTTP request timed out",
                                      "HOST is unreachable. Possibly site is down.",
                                      "Try to resubmit later"}));
    for (const QStringList& row : errors)
        for (const QString& cell : row)
            EXPECT_FALSE(cell.isEmpty());
    std::vector<engine::ErrorListRow> reported;
    s.ExportErrorReport = [&](const std::vector<engine::ErrorListRow>& rows) { reported = rows; };
    s.BitBtn13->click();
    EXPECT_EQ(reported, s.ErrorRows());
    d.ClickTab(0);  // nor leave the result pages
    EXPECT_EQ(d.Page(), 5);

    s.Button34->click();  // "P&roceed"
    ASSERT_EQ(s.Step(), 5);
    EXPECT_EQ(s.Res[0]->text(), "3");
    EXPECT_EQ(s.Res[1]->text(), "1");
    EXPECT_EQ(s.Res[2]->text(), "2");
    EXPECT_EQ(s.Res[4]->text(), "33%");
    EXPECT_EQ(s.Res[6]->text(), "3");  // HTTP requests
    EXPECT_EQ(Desk::Rows(s.SuccessList),
              (std::vector<QStringList>{{"Good Site", "New program information was submitted. "}}));
    EXPECT_EQ(Desk::Rows(s.FailedList).size(), 2u);
    EXPECT_EQ(d.Status(), "Congratulations! Submission is completed succesfully.");

    const platform::Lines result = d.RunLog("Result.txt");
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0], "Good Site - Done");
    EXPECT_EQ(result[2], "Slow Site - Timeout");
    const std::string status = platform::LoadFileToString(d.ProductFolder() / "sites.dat");
    EXPECT_NE(status.find("<Version_Submitted>2.1</Version_Submitted>"), std::string::npos);
    EXPECT_FALSE(fs::exists(d.ProductFolder() / "Resume"));

    s.Button39->click();  // "&Complete Submission"
    EXPECT_EQ(d.Page(), 0);
    EXPECT_FALSE(d.window.State()->SubmissionRunning);
    EXPECT_EQ(s.Step(), 1);
}

TEST(SubmitWizard, AStoppedSubmissionResumesWhereItStopped) {
    ScriptedReply stall = ScriptedReply::Text("");
    stall.neverAnswer = true;
    Desk d({{"Alpha Site", "/first"}, {"Beta Site", "/stall"}, {"Gamma Site", "/last"}}, 60);
    d.server.On("/first", ScriptedReply::Text("Thank you"));
    d.server.On("/stall", stall);
    d.server.On("/last", ScriptedReply::Text("Thank you"));
    d.OpenProduct();
    d.Tick({"Alpha Site", "Beta Site", "Gamma Site"});
    d.ClickTab(5);
    SubmitPage& s = d.Submit();
    s.Step1->Start->click();
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const auto& r : d.server.Requests())
                if (r.Path() == "/stall")
                    return true;
            return false;
        },
        10000));

    // Stop, answered No: the run goes on; Yes: the wizard moves once, the state stays.
    d.answerStop = false;
    s.Step1->Stop->click();
    EXPECT_TRUE(s.Running());
    EXPECT_EQ(s.Step(), 1);
    d.answerStop = true;
    const auto start = std::chrono::steady_clock::now();
    s.Step1->Stop->click();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(s.Running());
    // The stopped site counts as failed when the run recorded it so: step 4, no sound.
    ASSERT_TRUE(s.Step() == 4 || s.Step() == 5);
    EXPECT_EQ(d.sounds, s.Step() == 4 ? 0 : 1);
    d.sounds = 0;
    const fs::path resume = d.ProductFolder() / "Resume";
    ASSERT_TRUE(fs::exists(resume / "resume.dat"));
    EXPECT_EQ(platform::LoadFileToList(resume / "sites.dat"),
              (platform::Lines{"Beta Site", "Gamma Site"}));
    if (s.Step() == 4)
        s.Button34->click();
    ASSERT_EQ(s.Step(), 5);
    EXPECT_TRUE(fs::exists(resume / "resume.dat"));  // a stopped run can still be resumed
    s.Button39->click();
    ASSERT_EQ(d.Page(), 0);

    // Opening the product again offers the resume; Yes shows step 1 as it was left.
    d.server.On("/stall", ScriptedReply::Text("Thank you"));
    d.answerResume = true;
    d.asked.clear();
    d.OpenProduct();
    ASSERT_EQ(d.asked.size(), 1u);
    EXPECT_TRUE(d.asked[0].startsWith("The last submission was not finished."));
    ASSERT_EQ(d.Page(), 5);
    EXPECT_TRUE(s.ResumeMode());
    EXPECT_EQ(s.Step(), 1);
    EXPECT_EQ(d.window.Sites()->TickedSiteNames(), (QStringList{"Beta Site", "Gamma Site"}));
    ASSERT_GE(s.Step1->FullResult->topLevelItemCount(), 1);
    EXPECT_EQ(
        s.Step1->FullResult->topLevelItem(s.Step1->FullResult->topLevelItemCount() - 1)->text(1),
        "Alpha Site");
    EXPECT_TRUE(s.Step1->Start->isEnabled());

    s.Step1->Start->click();
    ASSERT_TRUE(WaitFor([&] { return s.Step() == 5 || s.Step() == 4; }, 20000));
    int first = 0, stalled = 0, last = 0;
    for (const auto& r : d.server.Requests()) {
        first += r.Path() == "/first";
        stalled += r.Path() == "/stall";
        last += r.Path() == "/last";
    }
    EXPECT_EQ(first, 1);  // not submitted again
    EXPECT_EQ(stalled, 2);
    EXPECT_EQ(last, 1);
    if (s.Step() == 4)
        s.Button34->click();
    ASSERT_EQ(s.Step(), 5);
    QStringList successful;
    for (const QStringList& row : Desk::Rows(s.SuccessList))
        successful << row[0];
    EXPECT_EQ(successful, (QStringList{"Alpha Site", "Beta Site", "Gamma Site"}));
    EXPECT_FALSE(fs::exists(resume));
    EXPECT_EQ(d.sounds, 1);
}

}  // namespace

namespace {

// Pause holds the run at its next check point; Resume lets it go on. The end moves the wizard
// once; a Stop after it does nothing, and the submission is not kept for resuming.
TEST(SubmitWizard, PauseHoldsTheRunAndTheEndMovesTheWizardOnce) {
    Desk d({{"Alpha Site", "/a"}, {"Beta Site", "/b"}}, 60);
    ScriptedReply slow = ScriptedReply::Text("Thank you");
    slow.delay = 400ms;
    d.server.On("/a", slow);
    d.server.On("/b", slow);
    d.OpenProduct();
    d.Tick({"Alpha Site", "Beta Site"});
    d.ClickTab(5);
    SubmitPage& s = d.Submit();
    s.Step1->Start->click();
    ASSERT_TRUE(WaitFor([&] { return d.server.RequestCount() >= 1; }, 10000));
    s.Step1->Start->click();
    EXPECT_EQ(s.Step1->Start->text(), "Resume");
    WaitFor([] { return false; }, 900);  // the first request ends; the run holds after it
    EXPECT_EQ(d.server.RequestCount(), 1u);
    s.Step1->Start->click();  // "Resume"
    EXPECT_EQ(s.Step1->Start->text(), "Pause");

    ASSERT_TRUE(WaitFor([&] { return s.Step() == 5; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return !s.Running(); }));
    d.asked.clear();
    s.SpeedButton11Click();  // a Stop after the end asks nothing and moves nothing
    EXPECT_TRUE(d.asked.empty());
    EXPECT_EQ(s.Step(), 5);
    EXPECT_EQ(d.sounds, 1);
    EXPECT_FALSE(fs::exists(d.ProductFolder() / "Resume"));
}

// The run reaches its end while the Stop question is still open: the end moves the wizard,
// and the Yes given afterwards neither stops nor moves anything again.
TEST(SubmitWizard, TheEndWhileTheStopQuestionIsOpenMovesTheWizardOnce) {
    Desk d({{"Alpha Site", "/a"}}, 60);
    ScriptedReply slow = ScriptedReply::Text("Thank you");
    slow.delay = 500ms;
    d.server.On("/a", slow);
    d.OpenProduct();
    d.Tick({"Alpha Site"});
    d.ClickTab(5);
    SubmitPage& s = d.Submit();
    s.Step1->Start->click();
    ASSERT_TRUE(WaitFor([&] { return d.server.RequestCount() >= 1; }, 10000));
    bool endedWhileAsked = false;
    d.AnswerStopWith([&] {
        endedWhileAsked = WaitFor([&] { return s.Step() != 1; }, 8000);
        return true;
    });
    s.Step1->Stop->click();
    EXPECT_TRUE(endedWhileAsked);
    EXPECT_TRUE(WaitFor([&] { return !s.Running(); }));  // the worker is not left paused
    EXPECT_EQ(s.Step(), 5);
    EXPECT_EQ(d.sounds, 1);
    EXPECT_FALSE(fs::exists(d.ProductFolder() / "Resume"));  // a normal end keeps no resume
}

// Every step page at the program's smallest window and a common screen: each button reads in
// full and the lists keep room. With TARVOLEN_UI_GRABS set to a folder, each page is saved.
TEST(SubmitWizard, EveryStepPageFitsTheWindow) {
    Desk d({{"Good Site", "/ok"}}, 1);
    d.OpenProduct();
    d.Tick({"Good Site"});
    d.ClickTab(5);
    ASSERT_EQ(d.Page(), 5);
    QTabWidget* steps = d.Submit().PageControl3;
    const QByteArray grabs = qgetenv("TARVOLEN_UI_GRABS");
    for (const auto& [w, h] : {std::pair{780, 560}, std::pair{1024, 768}}) {
        d.window.setMinimumSize(w, h);
        d.window.resize(w, h);
        for (int step = 0; step < steps->count(); ++step) {
            steps->setCurrentIndex(step);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            QWidget* page = steps->currentWidget();
            for (QPushButton* b : page->findChildren<QPushButton*>()) {
                if (!b->isVisible())
                    continue;
                EXPECT_GE(b->width(), b->sizeHint().width())
                    << b->objectName().toStdString() << " at " << w << "x" << h;
                EXPECT_LE(b->mapTo(&d.window, QPoint(b->width(), 0)).x(), w)
                    << b->objectName().toStdString();
            }
            for (QTreeWidget* list : page->findChildren<QTreeWidget*>()) {
                if (list->isVisible()) {
                    EXPECT_GE(list->height(), 60) << list->objectName().toStdString();
                }
            }
            if (!grabs.isEmpty())
                d.window.grab().save(QString("%1/submit_step%2_%3x%4.png")
                                         .arg(QString::fromLocal8Bit(grabs))
                                         .arg(step + 1)
                                         .arg(w)
                                         .arg(h));
        }
    }
}

}  // namespace
