#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/tag_line_file.h"
#include "sitedb/site_database.h"
#include "sitedb/site_view.h"
#include "support/temp_folder.h"

namespace sitedb {
namespace {
namespace fs = std::filesystem;

class SiteStatusTest : public ::testing::Test {
  protected:
    SiteStatusTest() : db_({home_.path(), home_.path() / "Temp00001"}) {
        SiteTable table(2);
        table[0].SiteName = "Alpha";
        table[1].SiteName = "beta.com";
        db_.SetTable(std::move(table));
        db_.ClearSites();
    }
    fs::path product() const { return home_.path() / "Products" / "Co" / "Prod"; }
    fs::path file() const { return product() / "sites.dat"; }

    support::TempFolder home_;
    SiteDatabase db_;
};

TEST_F(SiteStatusTest, GoldenBytesForTwoSites) {
    SitesR& a = db_.Site(0);
    a.Category = "Games";
    a.Submitted = "46000";
    a.SubmittedVersion = "1.2";
    a.ListedVersion = "1.1";
    a.Listed = "YES";
    a.Downloads = "10";
    a.SiteRating = "5";
    a.UserRating = "4";
    a.Votes = "3";
    a.MustBeChecked = "YES";
    db_.Site(1).Skipped = true;
    fs::create_directories(product());
    db_.SaveSites(product());
    EXPECT_EQ(platform::LoadFileToString(file()),
              "<Site_Name>Alpha</Site_Name>\r\n<Category>Games</Category>\r\n"
              "<Submitted>46000</Submitted>\r\n<Version_Submitted>1.2</Version_Submitted>\r\n"
              "<Version_Listed>1.1</Version_Listed>\r\n<Listed>YES</Listed>\r\n"
              "<Downloads>10</Downloads>\r\n<Site_Rating>5</Site_Rating>\r\n"
              "<User_Rating>4</User_Rating>\r\n<Votes>3</Votes>\r\n"
              "<Must_Be_Checked>YES</Must_Be_Checked>\r\n<Skipped>NO</Skipped>\r\n"
              "<Site_Name>beta.com</Site_Name>\r\n<Category>-</Category>\r\n"
              "<Submitted></Submitted>\r\n<Version_Submitted></Version_Submitted>\r\n"
              "<Version_Listed></Version_Listed>\r\n<Listed></Listed>\r\n"
              "<Downloads></Downloads>\r\n<Site_Rating></Site_Rating>\r\n"
              "<User_Rating></User_Rating>\r\n<Votes></Votes>\r\n<Skipped>YES</Skipped>");

    // Round trip into a table that knows the names in another case.
    SiteDatabase other({home_.path(), {}});
    SiteTable table(2);
    table[0].SiteName = "BETA.COM";
    table[1].SiteName = "alpha";
    other.SetTable(std::move(table));
    other.LoadSiteStatus(product());
    const SitesR& alpha = other.Site(1);
    EXPECT_EQ(alpha.Category, "Games");
    EXPECT_EQ(alpha.Submitted, "46000");
    EXPECT_EQ(alpha.SubmittedVersion, "1.2");
    EXPECT_EQ(alpha.ListedVersion, "1.1");
    EXPECT_EQ(alpha.Listed, "YES");
    EXPECT_EQ(alpha.Downloads, "10");
    EXPECT_EQ(alpha.SiteRating, "5");
    EXPECT_EQ(alpha.UserRating, "4");
    EXPECT_EQ(alpha.Votes, "3");
    EXPECT_EQ(alpha.MustBeChecked, "YES");
    EXPECT_FALSE(alpha.Skipped);
    EXPECT_TRUE(other.Site(0).Skipped);
    EXPECT_EQ(other.Site(0).Category, "-");
}

TEST_F(SiteStatusTest, WriteOrSkipDecision) {
    struct Case {
        std::string name;
        bool fileExists;
        void (*change)(SitesR&);
        bool written;
    };
    const std::vector<Case> cases = {
        {"no file, nothing held", false, [](SitesR&) {}, true},
        {"file, nothing held", true, [](SitesR&) {}, false},
        {"file, submitted", true, [](SitesR& s) { s.Submitted = "1"; }, true},
        {"file, listed", true, [](SitesR& s) { s.Listed = "NO"; }, true},
        {"file, downloads", true, [](SitesR& s) { s.Downloads = "7"; }, true},
        {"file, category", true, [](SitesR& s) { s.Category = "Games"; }, true},
        {"file, skipped", true, [](SitesR& s) { s.Skipped = true; }, true},
        {"file, must be checked", true, [](SitesR& s) { s.MustBeChecked = "YES"; }, true},
    };
    for (const Case& c : cases) {
        db_.ClearSites();
        fs::remove_all(product());
        fs::create_directories(product());
        if (c.fileExists)
            support::WriteFile(file(), "old");
        c.change(db_.Site(1));
        db_.SaveSites(product());
        const std::string now = platform::LoadFileToString(file());
        EXPECT_EQ(now != "old" && !now.empty(), c.written) << c.name;
    }
}

TEST_F(SiteStatusTest, ReadingRules) {
    fs::create_directories(product());
    struct Case {
        std::string line;
        FieldText SitesR::*field;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"<Category>Not Available here</Category>", &SitesR::Category, "-"},
        {"<Category> </Category>", &SitesR::Category, "-"},
        {"<Category>Utilities</Category>", &SitesR::Category, "Utilities"},
        {"<Submitted>12-08-2005</Submitted>", &SitesR::Submitted, ""},
        {"<Submitted>-</Submitted>", &SitesR::Submitted, ""},
        {"<Submitted>38576</Submitted>", &SitesR::Submitted, "38576"},
        {"<Submitted>38576,5</Submitted>", &SitesR::Submitted, "38576,5"},
        {"<Version_Listed>" + std::string(300, '9') + "</Version_Listed>", &SitesR::ListedVersion,
         std::string(255, '9')},
        {"<Must_Be_Checked>YESYESYES</Must_Be_Checked>", &SitesR::MustBeChecked, "YESYE"},
        {"<listed>NO</listed>", &SitesR::Listed, "NO"},
    };
    for (const Case& c : cases) {
        support::WriteFile(file(), "<Site_Name>alpha</Site_Name>\r\n" + c.line);
        db_.LoadSiteStatus(product());
        EXPECT_EQ(db_.Site(0).*c.field, c.expected) << c.line;
    }
    // Values after an unknown name belong to no site.
    support::WriteFile(file(),
                       "<Site_Name>Alpha</Site_Name>\r\n<Skipped>YES</Skipped>\r\n"
                       "<Site_Name>nosuch</Site_Name>\r\n<Category>Lost</Category>\r\n"
                       "<Skipped>yes</Skipped>");
    db_.LoadSiteStatus(product());
    EXPECT_TRUE(db_.Site(0).Skipped);
    EXPECT_EQ(db_.Site(0).Category, "-");
    EXPECT_FALSE(db_.Site(1).Skipped);
}

// Values come from reply pages: a line break or a tag inside one must not start a line of
// its own, nor be read as another site's name.
TEST_F(SiteStatusTest, BreaksAndTagsInsideValuesStayInTheirSite) {
    db_.Site(0).SiteRating = "5";
    SitesR& b = db_.Site(1);
    b.Downloads = "7\r\n<Site_Name>Alpha";
    b.SiteRating = "9\n";
    b.UserRating = "\r8";
    b.Votes = "2<Site_Name>Alpha</Site_Name>";
    b.Skipped = true;
    fs::create_directories(product());
    db_.SaveSites(product());
    EXPECT_EQ(platform::LoadFileToList(file()).size(), 22u);

    db_.LoadSiteStatus(product());
    EXPECT_EQ(db_.Site(0).SiteRating, "5");
    EXPECT_FALSE(db_.Site(0).Skipped);
    EXPECT_EQ(b.Downloads, "7Site_NameAlpha");
    EXPECT_EQ(b.SiteRating, "9");
    EXPECT_EQ(b.UserRating, "8");
    EXPECT_EQ(b.Votes, "2Site_NameAlpha/Site_Name");
    EXPECT_TRUE(b.Skipped);
}

TEST_F(SiteStatusTest, ClearSitesResetsEveryStatusFieldAndTheCells) {
    struct Recorder : NoSitesView {
        int clears = 0;
        void ClearStatusCells() override { ++clears; }
    } view;
    db_.SetView(&view);
    SitesR& s = db_.Site(0);
    s.Category = "Games";
    s.Submitted = s.SubmittedVersion = s.ListedVersion = s.Listed = "x";
    s.Downloads = s.SiteRating = s.UserRating = s.Votes = "x";
    s.MustBeChecked = "YES";
    s.Skipped = true;
    s.URL = "kept";
    db_.ClearSites();
    EXPECT_EQ(s.Category, "-");
    for (const FieldText* f :
         {&s.Submitted, &s.SubmittedVersion, &s.ListedVersion, &s.Listed, &s.Downloads,
          &s.SiteRating, &s.UserRating, &s.Votes, &s.MustBeChecked}) {
        EXPECT_EQ(*f, "");
    }
    EXPECT_FALSE(s.Skipped);
    EXPECT_EQ(s.URL, "kept");
    EXPECT_EQ(view.clears, 1);

    EXPECT_EQ(ClearedCategoryCell("Games"), "-");
    EXPECT_EQ(ClearedCategoryCell("not available"), "not available");
    EXPECT_EQ(ClearedAccountCell("n/a"), "n/a");
    EXPECT_EQ(ClearedAccountCell("joe"), "-");
}

}  // namespace
}  // namespace sitedb
