#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/steps/placeholders.h"
#include "engine/steps/step_script.h"
#include "product/product_values.h"
#include "recorded_status.h"
#include "sitedb/site_database.h"
#include "support/temp_folder.h"
#include "tools/lib/site_db_builder.h"

namespace engine {
namespace {

using testing::RecordedStatus;

class CheckResultPageTest : public ::testing::Test {
  protected:
    std::filesystem::path Page(const std::string& bytes) {
        const auto path = folder_.path() / "Site.htm1";
        support::WriteFile(path, bytes);
        return path;
    }
    bool Check(const std::filesystem::path& page, const std::string& success,
               const std::string& failure = "") {
        return CheckResultPage(page, success, failure, context_, lastChecked_);
    }

    support::TempFolder folder_;
    product::ProductValues values_;
    RunVariables vars_;
    PlaceholderContext context_{values_, vars_, "Site"};
    std::string lastChecked_ = "before";
};

TEST_F(CheckResultPageTest, Cases) {
    const struct {
        const char* page;
        const char* success;
        const char* failure;
        bool result;
    } cases[] = {
        {"<p>Thank\r\nyou</p>", "Thankyou", "", true},
        {"<p>Thank\r\nyou</p>", "Thank you", "", false},
        {"THANK   YOU", "thank you", "", true},
        {"Error: exists", "Thanks", "Error", false},  // neither decides alone
        {"Thanks. Error", "Thanks", "Error", true},   // both: success
        {"nothing here", "Thanks", "Error", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Check(Page(c.page), c.success, c.failure), c.result) << c.page;
    }
    EXPECT_EQ(lastChecked_, "nothing here");
}

TEST_F(CheckResultPageTest, SuccessTextIsExpandedAndEmptyMeansSuccess) {
    values_.Program_Name = "Super Notes";
    EXPECT_TRUE(Check(Page("Added SUPER NOTES to the list"), "added |ProgramName|"));
    EXPECT_FALSE(Check(Page("Added another"), "added |ProgramName|"));

    // An empty success text never reads the page, even one that does not exist.
    lastChecked_ = "kept";
    EXPECT_TRUE(Check(folder_.path() / "missing.htm1", "", "Error"));
    EXPECT_EQ(lastChecked_, "kept");
}

TEST_F(CheckResultPageTest, MissingPageIsNoSuccess) {
    EXPECT_FALSE(Check(folder_.path() / "missing.htm1", "Thank you"));
    EXPECT_EQ(lastChecked_, "");
}

constexpr const char* kKey = "K3yK3yK3yK3yK3y1";
constexpr const char* kDefaultKey = "big sun";

// One site with its archive, read the way the run reads it.
class StepLoadingTest : public ::testing::Test {
  protected:
    StepLoadingTest() : db_({home_.path(), home_.path() / "Temp12345", kKey, kDefaultKey}) {}

    sitedb::SitesR& Site(const tools::PlainBlocks& blocks, bool acceptsCategories = true) {
        support::WriteFile(home_.path() / "Sites" / "sites.dat",
                           "<SITE>\r\n<SITENAME>Big Site</SITENAME>\r\n<CATEGORIES>" +
                               std::string(acceptsCategories ? "YES" : "NO") +
                               "</CATEGORIES>\r\n</SITE>\r\n");
        tools::WriteSiteArchive(home_.path() / "Sites", "Big Site", blocks, kKey, kDefaultKey);
        db_.LoadSites();
        db_.LoadCurrentSite("Big Site");
        return db_.Site(db_.FindDBIndex("Big Site"));
    }
    bool Load(const sitedb::SitesR& site, std::int32_t stepState, bool listing = false) {
        const std::string path =
            StepScriptName(stepState, listing, (home_.path() / "Temp12345").string(), "Big Site");
        return LoadStepScript(path, db_, site, step_, context_);
    }

    support::TempFolder home_;
    sitedb::SiteDatabase db_;
    product::ProductValues values_;
    RunVariables vars_;
    RecordedStatus status_;
    PlaceholderContext context_{values_, vars_, "Big Site", nullptr, nullptr, &status_};
    StepScript step_;
};

const char* const kStep =
    "a\r\nb\r\nc\r\nHTTP\r\nwww.example.com\r\n/add.cgi\r\nPOST\r\nAdding\r\ncat\r\n|Category|"
    "\r\n@\r\n-\r\n-2\r\nfailed\r\n-\r\n-\r\n1\r\nThanks\r\n-\r\nFINDTEXT\r\n<form";

TEST_F(StepLoadingTest, LoadsTheStepAndTranslatesCategories) {
    const auto& site = Site({{"sub", kStep},
                             {"150", "a\r\nb\r\nc\r\nHTTP\r\ns\r\n/search\r\nGET\r\nSearch"},
                             {"cat", "Games\r\ngames-cat\r\nUtilities\r\nutil"},
                             {"ca0", "Games\r\nsub-games"}});
    vars_.StepCategory = "Games";
    vars_.StepSubCategory = "Games";
    ASSERT_TRUE(Load(site, 0));
    EXPECT_EQ(step_.StepMethod, "POSTSPECIAL");
    EXPECT_EQ(step_.StepFieldValues, (platform::Lines{"|Category|"}));
    EXPECT_EQ(step_.OnSuccessStep, 1);
    EXPECT_EQ(step_.PageCommands, (platform::Lines{"FINDTEXT", "<form"}));
    EXPECT_EQ(vars_.StepCategory, "games-cat");
    EXPECT_EQ(vars_.StepSubCategory, "sub-games");
    EXPECT_EQ(status_.SiteStatus, "None");

    // A category that the table ends with cannot be translated.
    vars_.StepCategory = "util";
    EXPECT_THROW(Load(site, 0), StepScriptError);
    // The listing search begins with ".150", which has no "@": broken.
    EXPECT_THROW(Load(site, 0, true), StepScriptError);
}

TEST_F(StepLoadingTest, CategoriesOnlyWhereTheSiteTakesThem) {
    const auto& site = Site({{"sub", kStep}, {"cat", "Games\r\ngames-cat"}}, false);
    vars_.StepCategory = "Games";
    vars_.StepSubCategory = "Games";
    ASSERT_TRUE(Load(site, 0));
    EXPECT_EQ(vars_.StepCategory, "Games");
    EXPECT_EQ(vars_.StepSubCategory, "Games");
}

TEST_F(StepLoadingTest, MissingOrShortBlockFailsTheSite) {
    const auto& site = Site({{"sub", kStep}, {"1", "a\r\nb\r\nc"}});
    EXPECT_FALSE(Load(site, 1));
    EXPECT_EQ(status_.SiteStatus, "Error");
    status_.SiteStatus = "None";
    EXPECT_FALSE(Load(site, 2));
    EXPECT_EQ(status_.SiteStatus, "Error");
}

TEST_F(StepLoadingTest, MailSubjectIsExpandedWhileLoading) {
    values_.Program_Name = "Super Notes";
    const auto& site =
        Site({{"sub",
               "a\r\nb\r\nc\r\nEMAIL\r\nadd@example.com\r\nNew: |ProgramName|\r\nMail"
               "\r\n|ProgramName| is out\r\n@"}});
    ASSERT_TRUE(Load(site, 0));
    EXPECT_EQ(step_.MailSubject, "New: Super Notes");
    EXPECT_EQ(step_.StepFieldValues, (platform::Lines{"|ProgramName| is out"}));
}

TEST_F(StepLoadingTest, RefererPerStep) {
    const auto& site =
        Site({{"sub", kStep}, {"ref", "1\r\nhttp://first/\r\n1\r\nhttp://|Custom1|/\r\n3"}});
    vars_.Custom[0] = "second";
    std::string referer = "old";
    SetStepReferer(db_, site, 1, context_, referer);
    EXPECT_EQ(referer, "http://second/");
    SetStepReferer(db_, site, 2, context_, referer);
    EXPECT_EQ(referer, "");
    SetStepReferer(db_, site, 3, context_, referer);
    EXPECT_EQ(referer, "");

    const auto& plain = Site({{"sub", kStep}});
    referer = "old";
    SetStepReferer(db_, plain, 1, context_, referer);
    EXPECT_EQ(referer, "");
}

}  // namespace
}  // namespace engine
