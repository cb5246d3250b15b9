#include "sitedb/ui/sites_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include "app/ui/ui_test_support.h"
#include "platform/files/tag_line_file.h"
#include "sitedb/every_column.h"
#include "sitedb/ui/legend_form.h"
#include "sitedb/ui/site_dialogs.h"
#include "sitedb/ui/site_list_model.h"
#include "sitedb/ui/site_properties_dialog.h"
#include "tools/lib/site_db_builder.h"

namespace sitedb::ui {
namespace {

SitesR Site(const std::string& name) {
    SitesR s;
    s.SiteName = name;
    s.OSSupport = "ALL";
    s.Submitted = "";
    return s;
}

struct Fixture {
    TempFolder folder;
    SiteDatabase database{SiteDatabaseConfig{folder.path(), folder.path() / "Temp12345"}};
    SiteListController list{database, folder.path()};
    SiteAccounts accounts;
    SiteAccountsList accountList{accounts};
    NoProductSide product;
    std::vector<std::string> blacklist;
    int saves = 0;
    std::unique_ptr<TSitesPanel> panel;

    Fixture() {
        App();
        list.SetAccounts(&accountList);
        list.SetProduct(&product);
        list.SetBlacklist(&blacklist);
        list.SetToday(50000);
        list.SetSaveSettings([this] { ++saves; });
        database.SetView(&list);
        panel = std::make_unique<TSitesPanel>(list);
        list.LoadColumnLayout();
        list.RequestIndexes();
        for (const FilterFlag& flag : FilterFlags())
            list.Filter.*flag.Field = true;
        list.Filter.SubmittedBefore = false;
        list.Filter.Language = "ALL";
        SiteTable table{Site("Gamma"), Site("alpha"), Site("Beta")};
        table[0].Language = "German";
        table[1].PasswordType = "LOGINPASSWORD";
        table[1].AcceptsCategories = true;
        table[1].Category = "Arcade";
        table[2].OSSupport = "Palm";  // unsuitable for a Windows product
        tools::WriteSiteArchive(
            folder.path() / "Sites", "alpha",
            {{"sub", "step"}, {"cat", "Puzzle\r\n1\r\nArcade\r\n2\r\nArcade Games\r\n3"}},
            database.SiteDataKey(), database.Config().DefaultSiteKey);
        database.SetTable(table);
    }
    QString Text(int row, int column) {
        return panel->Sites->model()->index(row, column).data().toString();
    }
    QString Label(const char* name) { return panel->findChild<QLabel*>(name)->text(); }
};

TEST(SitesPanel, ShowsSortsAndTicksThroughTheModel) {
    Fixture f;
    QAbstractItemModel* model = f.panel->Sites->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), static_cast<int>(DefaultColumns().size()));
    EXPECT_EQ(f.Text(0, 0), "alpha");
    EXPECT_EQ(f.Label("ShowingSites"), "3");
    EXPECT_EQ(f.Label("TotalSites"), "3");

    // The accounts are placed masked; "-" and "n/a" show as they are.
    f.accounts.Rows = {{"alpha", "me", "secret", "LOGIN", "", ""}};
    f.list.PasswordsToPlace() = true;
    f.list.PlacePasswordstoSites();
    EXPECT_EQ(f.Text(0, 9), "me");
    EXPECT_EQ(f.Text(0, 10), "******");
    EXPECT_EQ(f.Text(1, 10), "n/a");

    // Select All ticks, then the rules untick the Palm-only site.
    f.panel->findChild<QPushButton*>("Button7")->click();
    EXPECT_EQ(f.list.TickedSiteNames(), (std::vector<std::string>{"alpha", "Gamma"}));
    EXPECT_EQ(model->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(f.list.TickedSiteNames().size(), 3u);  // the user may tick it again
    f.panel->findChild<QPushButton*>("Button8")->click();
    EXPECT_TRUE(f.list.TickedSiteNames().empty());

    // A header click sorts by that column; again reverses it.
    f.panel->Sites->horizontalHeader()->sectionClicked(2);  // "Site Language"
    EXPECT_EQ(f.Text(0, 2), "English");
    EXPECT_EQ(f.Text(2, 0), "Gamma");
    f.panel->Sites->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(f.Text(0, 0), "Gamma");
    EXPECT_FALSE(model->headerData(2, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_TRUE(model->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());

    // Blacklisting the focused row takes it out and saves.
    f.panel->Sites->setCurrentIndex(model->index(0, 0));
    f.panel->Blacklistselectedsite1Click();
    EXPECT_EQ(f.blacklist, (std::vector<std::string>{"Gamma"}));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(f.saves, 1);
}

// Every column of the default layout shows its cell of each record as the list always has.
// With TARVOLEN_UI_GRABS set to a folder, the page is saved there at 1024x768 and 800x600.
TEST(SitesPanel, ShowsEveryColumnOfTheRecords) {
    Fixture f;
    f.database.SetTable(support::EveryColumnSites());
    QAbstractItemModel* model = f.panel->Sites->model();
    const std::vector<std::string> captions = support::EveryColumnCaptions();
    const std::vector<std::vector<std::string>> cells = support::EveryColumnCells();
    ASSERT_EQ(model->rowCount(), static_cast<int>(cells.size()));
    ASSERT_LE(model->columnCount(), static_cast<int>(captions.size()));
    for (int c = 0; c < model->columnCount(); ++c) {
        ASSERT_EQ(model->headerData(c, Qt::Horizontal).toString().toStdString(),
                  captions[static_cast<std::size_t>(c)]);
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        const std::string name = f.Text(r, 0).toStdString();
        const auto row = std::find_if(cells.begin(), cells.end(),
                                      [&name](const auto& cells) { return cells[0] == name; });
        ASSERT_NE(row, cells.end()) << name;
        for (int c = 1; c < model->columnCount(); ++c) {
            EXPECT_EQ(f.Text(r, c).toStdString(), (*row)[static_cast<std::size_t>(c)])
                << name << " " << captions[static_cast<std::size_t>(c)];
        }
    }
    const QString dir = qEnvironmentVariable("TARVOLEN_UI_GRABS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    f.panel->show();
    for (const QSize size : {QSize(1024, 768), QSize(800, 600)}) {
        f.panel->resize(size);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QString name =
            QString("%1/sites_panel_%2x%3").arg(dir).arg(size.width()).arg(size.height());
        f.panel->Sites->horizontalScrollBar()->setValue(0);
        f.panel->grab().save(name + ".png");
        // The columns past the right edge too.
        f.panel->Sites->horizontalScrollBar()->setValue(
            f.panel->Sites->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        f.panel->grab().save(name + "_right.png");
    }
}

TEST(SitesPanel, LegendToggle) {
    Fixture f;
    QPushButton* button = f.panel->LegendButton;
    f.panel->BitBtn2Click();
    ASSERT_NE(f.panel->Legend(), nullptr);
    EXPECT_TRUE(f.panel->Legend()->isVisible());
    EXPECT_EQ(button->text(), "Hide &Legend");
    EXPECT_EQ(f.panel->Legend()->findChild<QLabel*>("LegendText7")->text(),
              "At least 10 days must pass before update can be submitted");
    QWidget* panel = f.panel->Legend()->findChild<QWidget*>("Panel1");
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &dbl);
    EXPECT_FALSE(f.panel->Legend()->isVisible());
    EXPECT_EQ(button->text(), "Show &Legend");
    f.panel->BitBtn2Click();  // shows again at once
    EXPECT_TRUE(f.panel->Legend()->isVisible());
    f.panel->BitBtn2Click();
    EXPECT_FALSE(f.panel->Legend()->isVisible());
}

TEST(ColumnsEditor, OkRebuildsAndCancelKeeps) {
    Fixture f;
    f.database.SetTable(support::EveryColumnSites());
    TForm16 editor(f.list);
    editor.FormShow();
    const int columns = static_cast<int>(DefaultColumns().size());
    ASSERT_EQ(editor.ListView1->count(), columns);
    // The default layout's last column, with the cell it shows of the site that gives every
    // column a text of its own (the fixture's first).
    const support::ShownColumn& last =
        support::EveryColumn()[static_cast<std::size_t>(columns - 1)];
    ASSERT_EQ(last.Caption, DefaultColumns().back().Name);
    ASSERT_FALSE(last.Cells[0].empty());
    editor.ListView1->item(0)->setCheckState(Qt::Unchecked);  // "Site Name" cannot be hidden
    EXPECT_EQ(editor.ListView1->item(0)->checkState(), Qt::Checked);
    editor.ListView1->item(1)->setCheckState(Qt::Unchecked);  // hide "Category"
    editor.ListView1->setCurrentRow(columns - 1);
    editor.findChild<QPushButton*>("Button1")->click();  // "To The Top": under "Site Name"
    EXPECT_EQ(editor.ListView1->item(1)->text().toStdString(), last.Caption);
    EXPECT_EQ(editor.ListView1->currentRow(), 1);

    TForm16 cancelled(f.list);
    cancelled.FormShow();
    cancelled.ListView1->item(3)->setCheckState(Qt::Unchecked);
    cancelled.findChild<QPushButton*>("Button6")->click();
    EXPECT_EQ(f.list.Captions.size(), static_cast<std::size_t>(columns));

    editor.findChild<QPushButton*>("Button5")->click();
    EXPECT_EQ(f.list.Captions.size(), static_cast<std::size_t>(columns - 1));
    EXPECT_EQ(f.list.Captions[1], last.Caption);
    EXPECT_EQ(f.panel->Sites->model()->columnCount(), columns - 1);
    const int full = f.list.List.RowOf(support::EveryColumnSites()[0].SiteName);
    ASSERT_GE(full, 0);
    EXPECT_EQ(f.Text(full, 1).toStdString(), last.Cells[0]);
    const platform::Lines lines = platform::LoadFileToList(f.folder.path() / "columns.ini");
    EXPECT_EQ(lines[3], "<Column_Name>" + last.Caption + "</Column_Name>");
    EXPECT_EQ(lines[7], "<Column_Visible>N</Column_Visible>");
}

TEST(FilterDialog, MapsTheFilterAndSavesOnOk) {
    Fixture f;
    f.list.Filter.ShowGames = false;
    f.list.Filter.Language = "English, ";
    TForm17 dialog(f.list);
    dialog.FormShow();
    EXPECT_FALSE(dialog.Box(&FilterR::ShowGames)->isChecked());
    EXPECT_TRUE(dialog.Box(&FilterR::ShowPAD)->isChecked());
    ASSERT_EQ(dialog.Languages->count(), 2);  // German, English in table order
    EXPECT_EQ(dialog.Languages->item(0)->text(), "German");
    EXPECT_EQ(dialog.Languages->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.Languages->item(1)->checkState(), Qt::Checked);

    dialog.Box(&FilterR::ShowPAD)->setChecked(false);
    dialog.findChild<QPushButton*>("Button6")->click();  // Cancel
    EXPECT_TRUE(f.list.Filter.ShowPAD);

    dialog.FormShow();
    dialog.Languages->item(0)->setCheckState(Qt::Checked);
    dialog.Box(&FilterR::SubmittedBefore)->setChecked(true);
    dialog.Date->setDate(QDate(2005, 8, 18));
    dialog.findChild<QPushButton*>("Button5")->click();
    EXPECT_EQ(f.list.Filter.Language, "ALL");
    EXPECT_TRUE(f.list.Filter.SubmittedBefore);
    EXPECT_DOUBLE_EQ(f.list.Filter.SubmittedBeforeDate, 38582);
    const platform::Lines lines = platform::LoadFileToList(f.folder.path() / "filter.ini");
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[19], "<Site_Language>ALL</Site_Language>");
    EXPECT_EQ(f.panel->Sites->model()->rowCount(), 3);
}

TEST(FilterDialog, LanguageHoldingACommaIsOneEntry) {
    Fixture f;
    SiteTable table = f.database.Table();
    table[2].Language = "English, German";
    f.database.SetTable(table);
    TForm17 dialog(f.list);
    dialog.FormShow();
    ASSERT_EQ(dialog.Languages->count(), 3);
    ASSERT_EQ(dialog.Languages->item(2)->text(), "English, German");
    for (int i = 0; i < 2; ++i)
        dialog.Languages->item(i)->setCheckState(Qt::Unchecked);
    dialog.findChild<QPushButton*>("Button5")->click();
    ASSERT_EQ(f.panel->Sites->model()->rowCount(), 1);
    EXPECT_EQ(f.Text(0, 0), "Beta");

    // Read back from "filter.ini" and shown again: only that entry is ticked.
    FilterR read;
    LoadFilter(f.folder.path() / "filter.ini", read, 1);
    EXPECT_EQ(read.Language, f.list.Filter.Language);
    f.list.Filter = read;
    dialog.FormShow();
    EXPECT_EQ(dialog.Languages->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.Languages->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.Languages->item(2)->checkState(), Qt::Checked);
}

TEST(BlacklistDialog, EscSavesAndTheCloseBoxKeeps) {
    Fixture f;
    f.blacklist = {"Gamma", "Beta", "Zeta"};
    f.list.RefreshSites();
    EXPECT_EQ(f.panel->Sites->model()->rowCount(), 1);
    TForm43 dialog(f.list);
    dialog.Fill();
    EXPECT_EQ(dialog.BlackList->item(0)->text(), "Beta");  // shown sorted
    dialog.BlackList->item(0)->setSelected(true);
    dialog.findChild<QPushButton*>("Button2")->click();
    EXPECT_EQ(dialog.BlackList->count(), 2);
    dialog.close();  // close box: nothing changes
    EXPECT_EQ(f.blacklist.size(), 3u);

    dialog.Fill();
    dialog.BlackList->item(1)->setSelected(true);  // "Gamma"
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(dialog.BlackList, &del);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &esc);
    EXPECT_EQ(f.blacklist, (std::vector<std::string>{"Beta", "Zeta"}));
    EXPECT_EQ(f.saves, 1);
    EXPECT_EQ(f.panel->Sites->model()->rowCount(), 2);
}

TEST(SiteProperties, CategoryAndAccountOnOk) {
    Fixture f;
    f.accounts.Rows = {{"alpha", "me", "pw", "LOGIN", "", ""}};
    TForm2 dialog(f.list);
    ASSERT_FALSE(dialog.Fill(-1, false));
    ASSERT_TRUE(dialog.Fill(0, false));
    EXPECT_EQ(dialog.SiteLabel->text(), "alpha");
    EXPECT_EQ(dialog.Category->count(), 4);
    EXPECT_EQ(dialog.Category->currentText(), "Arcade");
    EXPECT_EQ(dialog.Login->text(), "me");
    EXPECT_TRUE(dialog.Login->isEnabled());
    EXPECT_EQ(dialog.Pages->currentIndex(), 0);

    dialog.Keywords->setText("arcade games");
    dialog.Button6Click();  // Clear
    dialog.Button3Click();
    EXPECT_EQ(dialog.Category->currentText(), "Arcade Games");
    dialog.Login->setText("new<login");
    OnNextModal([](QWidget* box) { box->close(); });
    dialog.Button4Click();  // refused
    EXPECT_EQ(f.accounts.Rows[0].Login, "me");
    dialog.Login->setText("newlogin");
    dialog.Button4Click();
    EXPECT_EQ(f.database.Site(1).Category, "Arcade Games");
    EXPECT_EQ(f.Text(0, 1), "Arcade Games");
    EXPECT_EQ(f.accounts.Rows[0].Login, "newlogin");
    EXPECT_EQ(f.Text(0, 9), "newlogin");

    ASSERT_TRUE(dialog.Fill(1, true));  // a site without categories, on "Site Info"
    EXPECT_EQ(dialog.Pages->currentIndex(), 1);
    EXPECT_EQ(dialog.Category->currentText(), "--== Not Available ==--");
    EXPECT_FALSE(dialog.Keywords->isEnabled());
    EXPECT_FALSE(dialog.Login->isEnabled());
    QCheckBox* all = dialog.findChild<QCheckBox*>("AcceptsAll");
    EXPECT_TRUE(all->isChecked());
    all->click();  // display only
    EXPECT_TRUE(all->isChecked());
}

}  // namespace
}  // namespace sitedb::ui
