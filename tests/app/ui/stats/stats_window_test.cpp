// The statistics window driven as a user drives it, offscreen: its list and counters over a
// small site table, a run over sites on a loopback server, Stop while a request waits, the
// refused close and the export. With TARVOLEN_UI_GRABS set to a folder, the window is saved
// there at the program's sizes.

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <chrono>

#include "app/main_state.h"
#include "app/ui/main/main_page_control.h"
#include "app/ui/main/main_window.h"
#include "app/ui/stats/stats_window.h"
#include "platform/files/app_folder.h"
#include "platform/files/tag_line_file.h"
#include "support/fixed_clock.h"
#include "support/http_test_server.h"
#include "tools/lib/site_db_builder.h"
#include "app/ui/ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using support::ScriptedReply;

constexpr const char* kCrLf = "\r\n";

// One HTTP step of a site: GET the path, then the next step by the page's text.
std::string Step(const std::string& host, const std::string& path, int onFailure, int onSuccess,
                 const std::string& success, const std::vector<std::string>& commands = {}) {
    std::string text = "-\r\n-\r\n-\r\nHTTP\r\n" + host + kCrLf + path + kCrLf +
                       (path.empty() ? "" : "GET") + "\r\nSearching\r\n@\r\n-\r\n" +
                       std::to_string(onFailure) + "\r\nError\r\n-\r\n-\r\n" +
                       std::to_string(onSuccess) + kCrLf + success + "\r\n-";
    for (const std::string& c : commands)
        text += kCrLf + c;
    return text;
}

struct SiteSpec {
    std::string Name;
    std::string Index;  // extra index lines
    tools::PlainBlocks Blocks;
};

// A program folder whose site database lists the given sites, with a started state and a
// product "Super Notes" 2.1 of the company "Acme".
struct StatsFixture {
    bool appReady = (App(), true);
    TempFolder folder;
    support::FixedClock clock{platform::EncodeDate(2026, 3, 14) + 0.5};
    app::MainState state{folder.path()};
    std::vector<QString> informed;
    std::vector<QString> asked;
    bool answer = true;
    std::optional<TForm12::ExportChoice> choice;
    std::vector<QString> suggested;
    int refreshed = 0;

    explicit StatsFixture(const std::vector<SiteSpec>& sites, const std::string& installIni = "") {
        platform::SaveStringToFile(folder.path() / "Prefs.ini", "<Quick_Tips>N</Quick_Tips>");
        if (!installIni.empty())
            platform::SaveStringToFile(folder.path() / "Install.ini", installIni);
        const fs::path sitesFolder = folder.path() / "Sites";
        fs::create_directories(sitesFolder);
        std::string index;
        for (const SiteSpec& s : sites) {
            index += "<SITE>\r\n<SITENAME>" + s.Name + "</SITENAME>\r\n" + s.Index + "</SITE>\r\n";
            tools::WriteSiteArchive(sitesFolder, s.Name,
                                    s.Blocks.empty() ? tools::PlainBlocks{{"sub", "x"}} : s.Blocks,
                                    platform::InstallSettings::kDefaultSiteDataKey,
                                    platform::InstallSettings::kDefaultDefaultSiteKey);
        }
        platform::SaveStringToFile(sitesFolder / "sites.dat", index);
        const fs::path product = folder.path() / "Products" / "Acme" / "Super Notes";
        fs::create_directories(product);
        app::StartupInputs in;
        in.AppFolder = folder.path();
        in.Clock = &clock;
        app::StartMainState(state, in);
        state.Sites->LoadSites();
        product::ProductSession& session = *state.Product;
        session.RequestSelectedProduct({product::CompanyEntry{"Acme", "Acme"}, "Super Notes"});
        session.Editor.Program_Name = "Super Notes";
        session.Editor.Program_Version = "2.1";
        session.Values.Program_Type = "Shareware";
        session.Values.Program_OS_Support = "Win95,WinXP";
    }
    ~StatsFixture() { app::EndMainState(state); }

    sitedb::SitesR& Site(const std::string& name) {
        return state.Sites->Site(state.Sites->FindDBIndex(name));
    }

    std::unique_ptr<TForm12> Window() {
        TForm12::Hooks hooks;
        hooks.Inform = [this](const QString& text) { informed.push_back(text); };
        hooks.Error = [this](const QString& text) { informed.push_back(text); };
        hooks.Ask = [this](const QString& text) {
            asked.push_back(text);
            return answer;
        };
        hooks.ChooseExportFile = [this](const QString& name) {
            suggested.push_back(name);
            return choice;
        };
        hooks.RefreshSites = [this] { ++refreshed; };
        auto window = std::make_unique<TForm12>(state, std::move(hooks));
        window->Prepare("Super Notes", "2.1");
        window->show();
        QApplication::processEvents();
        return window;
    }
};

QString Cell(const TForm12& w, int row, int column) {
    return w.ListBox1->item(row, column)->text();
}
int Image(const TForm12& w, int row) {
    return w.ListBox1->item(row, 0)->data(Qt::UserRole).toInt();
}
bool Ticked(const TForm12& w, int row) {
    return w.ListBox1->item(row, 0)->checkState() == Qt::Checked;
}
QStringList Captions(const TForm12& w) {
    QStringList names;
    for (int r = 0; r < w.ListBox1->rowCount(); ++r)
        names << Cell(w, r, 0);
    return names;
}
QStringList Counters(const TForm12& w) {
    return {w.Label3->text(), w.Label5->text(), w.Label7->text(), w.Label10->text(),
            w.Label12->text()};
}

// Every visible button, label and check box shows its text whole and lies inside the window.
void ExpectNothingClipped(QWidget& window, const QString& where) {
    const QRect inside = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window))
            continue;
        const QRect area(w->mapTo(&window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(inside.contains(area))
            << where.toStdString() << " " << w->objectName().toStdString();
        const bool text = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w);
        if (text && w->objectName() != "CurrentSiteLabel" && w->objectName() != "Memo1") {
            EXPECT_GE(w->width(), w->sizeHint().width())
                << where.toStdString() << " " << w->objectName().toStdString();
            EXPECT_GE(w->height(), w->sizeHint().height())
                << where.toStdString() << " " << w->objectName().toStdString();
        }
    }
}

void GrabAtProgramSizes(TForm12& window, const QString& name) {
    for (const QSize size : {QSize(1024, 768), QSize(780, 560)}) {
        window.resize(size);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QString where = QString("%1 %2x%3").arg(name).arg(size.width()).arg(size.height());
        ExpectNothingClipped(window, where);
        const QString dir = qEnvironmentVariable("TARVOLEN_UI_GRABS");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            window.grab().save(dir + "/" + QString(where).replace(' ', '_') + ".png");
        }
    }
}

const std::string kAll = "<OSSupport>ALL</OSSupport>\r\n<STATS>YES</STATS>\r\n";

TEST(StatsWindow, ListAndCountersFromASiteTable) {
    StatsFixture f({
        {"Zed", kAll + "<STATS_INFO>12345</STATS_INFO>\r\n", {}},
        {"alpha", kAll + "<STATS_INFO>1</STATS_INFO>\r\n", {}},
        {"Banned", kAll + "<STATS_INFO>12</STATS_INFO>\r\n", {}},
        {"MacOnly", "<OSSupport>Mac</OSSupport>\r\n<STATS>YES</STATS>\r\n", {}},
        {"Quiet", "<OSSupport>ALL</OSSupport>\r\n", {}},
    });
    f.state.Settings.BlacklistedSites = {"Banned"};
    f.state.Settings.Values.HideUnsuitable = true;
    auto set = [&](const char* name, const char* listed, const char* version, const char* dl) {
        sitedb::SitesR& s = f.Site(name);
        s.Listed = listed;
        s.ListedVersion = version;
        s.Downloads = dl;
    };
    set("Zed", "YES", "2.10", "1,234");
    set("alpha", "YES", "2.0", "500");  // downloads not published: not counted
    set("Banned", "NO", "", "12k");
    set("Quiet", "YES", "2.1", "7");  // publishes no statistics: counted, never listed
    f.Site("Zed").Votes = "<b>12</b>";
    auto w = f.Window();

    // Unsuitable and blacklisted sites are hidden; the rest by caption.
    EXPECT_EQ(Captions(*w), (QStringList{"alpha", "Zed"}));
    EXPECT_TRUE(w->CheckBox3->isChecked());
    EXPECT_EQ(Cell(*w, 0, 4), "---");
    EXPECT_EQ(Cell(*w, 1, 4), "1,234");
    EXPECT_EQ(Cell(*w, 1, 7), "<b>12</b>");
    // Downloads of Zed only; "Listed on" counts every site of the table, the version test
    // takes "2.10" for "2.1" and skips empty versions; both "of" numbers count the rows.
    EXPECT_EQ(Counters(*w), (QStringList{"1234", "3", "2", "2", "2"}));
    EXPECT_FALSE(w->Panel2->isVisible());

    w->CheckBox3->click();  // unticked: every site that publishes statistics
    EXPECT_EQ(Captions(*w), (QStringList{"alpha", "Banned", "MacOnly", "Zed"}));
    EXPECT_EQ(Counters(*w), (QStringList{"1234", "3", "4", "2", "4"}));
    EXPECT_TRUE(f.state.Settings.Values.HideUnsuitable);  // the box is not a setting

    // Start with no ticked row starts nothing.
    w->Button1->click();
    EXPECT_EQ(f.informed, (std::vector<QString>{"At least one site must be selected"}));
    EXPECT_EQ(w->Button1->text(), "Start");
    EXPECT_FALSE(f.state.SubmissionRunning);

    w->Button3->click();
    EXPECT_TRUE(Ticked(*w, 0) && Ticked(*w, 3));
    w->Button4->click();
    EXPECT_FALSE(Ticked(*w, 0) || Ticked(*w, 3));
    GrabAtProgramSizes(*w, "stats_idle");

    // Closing when idle rebuilds the main window's site lists.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(f.refreshed, 1);
}

TEST(StatsWindow, RunOnLoopbackThenExport) {
    support::HttpTestServer server;
    server.On("/found", ScriptedReply::Text("Super Notes <p>Version: 3.0</p><p>Downloads: 77</p>"));
    server.On("/none/Super-Notes", ScriptedReply::Text("<p>Nothing matches.</p>"));
    const std::string host = server.HostPort();
    const std::string info = kAll + "<STATS_INFO>12</STATS_INFO>\r\n";
    StatsFixture f(
        {
            {"Listed",
             info,
             {{"150", Step(host, "/found", -2, 151, "Super")},
              {"151", Step("", "", -2, -1, "",
                           {"EXTRACTTEXT", "Downloads: |Custom2|", "EXTRACTVERSION",
                            "Version: |Custom1|"})}}},
            // The one site that searches by the name's slug.
            {"Absent", info, {{"150", Step(host, "/none/|Custom10|", -2, -1, "Super")}}},
            {"Untouched", info, {{"150", Step(host, "/none", -2, -1, "Super")}}},
        },
        "<Slug_Site_Name>Absent</Slug_Site_Name>");
    f.Site("Absent").Listed = "YES";
    f.Site("Absent").Downloads = "5";
    auto w = f.Window();
    ASSERT_EQ(Captions(*w), (QStringList{"Absent", "Listed", "Untouched"}));
    w->ListBox1->item(0, 0)->setCheckState(Qt::Checked);
    w->ListBox1->item(1, 0)->setCheckState(Qt::Checked);

    w->Button1->click();
    EXPECT_EQ(w->Button1->text(), "Stop");
    EXPECT_FALSE(w->BitBtn13->isVisible());
    EXPECT_TRUE(w->Panel2->isVisible());
    EXPECT_FALSE(w->ListBox1->isEnabled());
    EXPECT_FALSE(w->CheckBox3->isEnabled());
    EXPECT_TRUE(f.state.SubmissionRunning);
    ASSERT_TRUE(WaitFor([&] { return w->Button1->text() == "Start"; }, 20000));

    EXPECT_EQ(Cell(*w, 1, 1), "YES");
    EXPECT_EQ(Cell(*w, 1, 3), "3.0");
    EXPECT_EQ(Cell(*w, 1, 4), "77");
    EXPECT_EQ(Cell(*w, 0, 1), "NO");
    EXPECT_EQ(Cell(*w, 0, 4), "");
    EXPECT_EQ(f.Site("Listed").ListedVersion, "3.0");
    EXPECT_EQ(f.Site("Absent").Downloads, "");
    EXPECT_EQ(Image(*w, 0), engine::kStatsImageRecorded);
    EXPECT_EQ(Image(*w, 1), engine::kStatsImageRecorded);
    EXPECT_EQ(Image(*w, 2), engine::kStatsNoImage);
    EXPECT_FALSE(Ticked(*w, 0) || Ticked(*w, 1));
    EXPECT_EQ(w->PercentCompletedLabel->text(), "100% Complete");
    EXPECT_EQ(Counters(*w), (QStringList{"77", "1", "3", "0", "3"}));
    EXPECT_FALSE(w->Panel2->isVisible());
    EXPECT_TRUE(w->BitBtn13->isVisible());
    EXPECT_TRUE(w->ListBox1->isEnabled());
    EXPECT_FALSE(f.state.SubmissionRunning);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[0].Path(), "/none/Super-Notes");
    // The status file of the product holds what was found.
    const platform::Lines saved = platform::LoadFileToList(f.folder.path() / "Products" / "Acme" /
                                                           "Super Notes" / "sites.dat");
    EXPECT_NE(std::find(saved.begin(), saved.end(), "<Version_Listed>3.0</Version_Listed>"),
              saved.end());

    // The export: the dialog offers the dated name; the file gets its extension, and the
    // question before replacing is asked for that final name.
    const fs::path report = f.folder.path() / "report";
    f.choice = TForm12::ExportChoice{QString::fromStdString(report.string() + "."), true};
    w->BitBtn13->click();
    EXPECT_EQ(f.suggested.back(), "Super Notes_2.1_Stats_14-Mar-2026.");
    const std::string xml = platform::LoadFileToString(f.folder.path() / "report.xml");
    EXPECT_NE(xml.find("<Number_of_Downloads>77</Number_of_Downloads>"), std::string::npos);
    EXPECT_NE(xml.find("<Listed_On>1</Listed_On>"), std::string::npos);
    EXPECT_TRUE(f.asked.empty());
    f.answer = false;
    platform::SaveStringToFile(f.folder.path() / "report.xml", "kept");
    w->BitBtn13->click();
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_TRUE(f.asked[0].contains("report.xml"));
    EXPECT_EQ(platform::LoadFileToString(f.folder.path() / "report.xml"), "kept");
    f.choice = TForm12::ExportChoice{QString::fromStdString(report.string()), false};
    w->BitBtn13->click();
    EXPECT_NE(platform::LoadFileToString(f.folder.path() / "report.html")
                  .find("<td width=\"10%\" bgcolor=\"#91E3BE\">NO</td>"),
              std::string::npos);
}

TEST(StatsWindow, StopWhileARequestWaitsAndCloseIsRefused) {
    support::HttpTestServer server;
    server.SetNeverAnswer(true);
    const std::string host = server.HostPort();
    const std::string info = kAll + "<STATS_INFO>12</STATS_INFO>\r\n";
    StatsFixture f({
        {"Slow", info, {{"150", Step(host, "/slow", -2, -1, "x")}}},
        {"Then", info, {{"150", Step(host, "/then", -2, -1, "x")}}},
    });
    f.state.Settings.Values.HTTPExpire = 60;
    f.Site("Slow").Listed = "YES";
    f.Site("Slow").ListedVersion = "1.0";
    auto w = f.Window();
    w->Button3->click();
    w->Button1->click();
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount() >= 1; }, 10000));
    ASSERT_TRUE(WaitFor([&] { return Image(*w, 0) == engine::kStatsImageWorking; }));
    EXPECT_EQ(w->CurrentSiteLabel->text(), "Slow");
    EXPECT_EQ(w->ActionLabel->text(), "Collecting stats");
    GrabAtProgramSizes(*w, "stats_running");

    // No way out while the run is on.
    EXPECT_FALSE(w->FormClose());
    w->close();
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    w->reject();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(f.refreshed, 0);

    const auto start = std::chrono::steady_clock::now();
    w->Button1->click();  // returns once the worker has ended
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(w->Button1->text(), "Start");
    EXPECT_TRUE(w->BitBtn13->isVisible());
    EXPECT_EQ(Image(*w, 0), engine::kStatsNoImage);  // the site worked on loses its mark
    EXPECT_FALSE(f.state.SubmissionRunning);
    EXPECT_EQ(f.Site("Slow").ListedVersion, "1.0");
    for (const auto& r : server.Requests())
        EXPECT_NE(r.Path(), "/then");
    EXPECT_TRUE(w->FormClose());
}

TEST(StatsWindow, ClosingTheWindowDuringARunEndsTheRun) {
    support::HttpTestServer server;
    server.SetNeverAnswer(true);
    const std::string info = kAll + "<STATS_INFO>1</STATS_INFO>\r\n";
    StatsFixture f({{"Slow", info, {{"150", Step(server.HostPort(), "/slow", -2, -1, "x")}}}});
    auto w = f.Window();
    w->Button3->click();
    w->Button1->click();
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount() >= 1; }, 10000));
    w.reset();  // the program ends: the run is stopped and waited for without a hang
    EXPECT_FALSE(f.state.SubmissionRunning);
}

TEST(StatsWindow, ProductPageStatsButtonOpensTheWindow) {
    App();
    TempFolder folder;
    WriteXcoFolder(folder.path(),
                   "<Program_Name>Alpha</Program_Name>\r\n"
                   "<Program_Version>1.5</Program_Version>");
    fs::create_directories(folder.path() / "Sites");
    platform::SaveStringToFile(folder.path() / "Sites" / "sites.dat",
                               "<SITE>\r\n<SITENAME>One</SITENAME>\r\n" + kAll + "</SITE>\r\n");
    tools::WriteSiteArchive(folder.path() / "Sites", "One", {{"sub", "x"}},
                            platform::InstallSettings::kDefaultSiteDataKey,
                            platform::InstallSettings::kDefaultDefaultSiteKey);
    TForm1 window;
    window.SetAsk([](const QString&) { return false; });
    app::StartupInputs in;
    in.AppFolder = folder.path();
    ASSERT_TRUE(window.FormCreate(in));
    window.PageControl()->setCurrentIndex(0);
    QApplication::processEvents();

    QString caption;
    QStringList rows;
    OnNextModal([&](QWidget* modal) {
        auto* stats = qobject_cast<TForm12*>(modal);
        if (stats) {
            caption = stats->windowTitle();
            rows = Captions(*stats);
        }
        modal->close();
    });
    window.findChild<QPushButton*>("SpeedButton9")->click();
    EXPECT_EQ(caption, "Collect Product Stats - Alpha");
    EXPECT_EQ(rows, (QStringList{"One"}));
    ASSERT_NE(window.StatsWindow(), nullptr);
    EXPECT_FALSE(window.StatsWindow()->isVisible());

    // The menu command from the Product page does the same.
    caption.clear();
    OnNextModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        modal->close();
    });
    window.findChild<QAction*>("RequestProgramStatistics1")->trigger();
    EXPECT_EQ(caption, "Collect Product Stats - Alpha");
}

}  // namespace
