// The lists the window shows beside the Sites list (the product editor's affiliate sites, the
// Category page's sites) after a start and after the site database is loaded again.
#include <QAbstractItemModel>
#include <QApplication>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/ui/main/main_window.h"
#include "app/ui/pages/category_page.h"
#include "platform/files/tag_line_file.h"
#include "platform/zip/zip_archive.h"
#include "sitedb/ui/category_panel.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

struct Site {
    std::string Name;
    std::string Affiliate;  // "-" for none
    std::string RegNow;     // the first reseller column
    bool Categories = false;
};

void WriteSites(const fs::path& folder, const std::vector<Site>& list) {
    const fs::path sites = folder / "Sites";
    fs::create_directories(sites);
    std::string index;
    for (const Site& s : list) {
        index += "<SITE>\r\n" + platform::TagLine("SITENAME", s.Name) + "\r\n" +
                 platform::TagLine("AFFILIATE", s.Affiliate) + "\r\n" +
                 platform::TagLine("REGNOWAFF", s.RegNow) + "\r\n" +
                 platform::TagLine("CATEGORIES", s.Categories ? "YES" : "NO") + "\r\n</SITE>\r\n";
        platform::zip::WriteArchive(sites / (s.Name + ".dat"), {{s.Name + ".sub", "step"}});
    }
    platform::SaveStringToFile(sites / "sites.dat", index);
}

std::vector<std::string> Shown(const QAbstractItemModel& model) {
    std::vector<std::string> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        std::string row;
        for (int c = 0; c < model.columnCount(); ++c)
            row += (c ? "|" : "") + model.index(r, c).data().toString().toStdString();
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Shown(const QTreeWidget& list) {
    std::vector<std::string> rows;
    for (int r = 0; r < list.topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = list.topLevelItem(r);
        rows.push_back(item->text(0).toStdString() + "|" + item->text(1).toStdString());
    }
    return rows;
}

TEST(SideLists, ShowTheRowsOfTheLastLoad) {
    App();
    TempFolder folder;
    platform::SaveStringToFile(folder.path() / "Prefs.ini", "");
    WriteSites(folder.path(), {{"Zeta Soft", "Required", "YES", true},
                               {"alpha files", "-", "NO", true},
                               {"Beta Base", "Optional", "-", false}});
    TForm1 window;
    app::StartupInputs in;
    in.AppFolder = folder.path();
    ASSERT_TRUE(window.FormCreate(in));

    auto* affiliates = window.findChild<QTreeView*>("AffSites");
    ASSERT_NE(affiliates, nullptr);
    const QTreeWidget* categories = window.Categories()->Panel()->Sites2;
    // Sorted by name, case counting; the site without an affiliate value is not among them.
    EXPECT_EQ(
        Shown(*affiliates->model()),
        (std::vector<std::string>{"Beta Base|-|-|-|-|Optional", "Zeta Soft|YES|-|-|-|Required"}));
    EXPECT_EQ(Shown(*categories), (std::vector<std::string>{"Zeta Soft|", "alpha files|"}));

    // Loaded again from a changed index, the lists show the new rows only.
    WriteSites(folder.path(),
               {{"Gamma Games", "Optional", "NO", true}, {"Beta Base", "-", "-", false}});
    window.FormShow();
    EXPECT_EQ(Shown(*affiliates->model()),
              (std::vector<std::string>{"Gamma Games|NO|-|-|-|Optional"}));
    EXPECT_EQ(Shown(*categories), (std::vector<std::string>{"Gamma Games|"}));
}

}  // namespace
