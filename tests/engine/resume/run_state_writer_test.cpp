/*
 * Tests RunStateWriter, which takes posted resume states and per-site status fields and writes
 * them to the resume and status files. Flush makes pending posts land at once, and destroying the
 * writer writes whatever is still pending. Without a Flush, posts still land on the writer's own
 * schedule. The status file is built from the copy taken at BeginStatusFile plus later posts, not
 * from the live table, and must match what one save pass over the table writes. Write failures go
 * to the constructor's callback, keyed by the file's kind.
 */
#include "engine/resume/run_state_writer.h"

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/tag_line_file.h"
#include "sitedb/site_database.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

// Builds a resume state over sites a, b and c at the given position; the resume sites file holds
// the sites from that position on, so 0 gives a, b, c and 2 gives only c.
ResumeStateInput ResumeAt(const std::filesystem::path& folder, std::size_t position) {
    ResumeStateInput input;
    input.ProductFolder = folder;
    input.JobKind = 1;
    input.WorkSites = {"a", "b", "c"};
    input.WorkPosition = position;
    return input;
}

TEST(RunStateWriter, TheLatestStateIsWhatLands) {
    support::TempFolder home;
    RunStateWriter writer;
    for (std::size_t position = 0; position < 3; ++position)
        writer.PostResume(ResumeAt(home.path(), position));
    writer.Flush();
    EXPECT_EQ(platform::LoadFileToList(home.path() / "Resume" / "sites.dat"),
              (platform::Lines{"c"}));
}

TEST(RunStateWriter, WritesTheStatusFileFromItsOwnCopy) {
    support::TempFolder home;
    sitedb::SiteDatabase db({home.path(), home.path() / "Temp00001"});
    sitedb::SiteTable table(2);
    table[0].SiteName = "One";
    table[1].SiteName = "Two";
    table[1].Votes = "9";
    db.SetTable(table);
    RunStateWriter writer;
    writer.BeginStatusFile(db, home.path());

    // The test changes the live table after BeginStatusFile and then posts fields built from it,
    // so the file shows YES; site 1 is never posted, so its Votes of 9 come from the copy taken at
    // the start.
    db.Site(0).MustBeChecked = "YES";  // the live table changes, the file follows the posts
    SiteStatusFields fields = StatusFieldsOf(db.Site(0));
    fields.Submitted = "46000";
    writer.PostStatus(0, fields);
    writer.Flush();
    const std::string text = platform::LoadFileToString(home.path() / "sites.dat");
    EXPECT_NE(text.find("<Submitted>46000</Submitted>"), std::string::npos);
    EXPECT_NE(text.find("<Must_Be_Checked>YES</Must_Be_Checked>"), std::string::npos);
    EXPECT_NE(text.find("<Votes>9</Votes>"), std::string::npos);
}

// The writer keeps each site's lines between saves and makes again only those posted: its
// file must stay what one pass over the live table writes, save after save.
TEST(RunStateWriter, StatusFileEqualsTheOnePassOverTheTable) {
    support::TempFolder home;
    const std::filesystem::path ours = home.path() / "writer";
    const std::filesystem::path onePass = home.path() / "table";
    std::filesystem::create_directories(ours);
    std::filesystem::create_directories(onePass);
    sitedb::SiteDatabase db({home.path(), home.path() / "Temp00001"});
    sitedb::SiteTable table(5);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i].SiteName = "Site " + std::to_string(i);
    table[2].Votes = "7";
    table[3].MustBeChecked = "YES";
    db.SetTable(table);
    RunStateWriter writer;
    writer.BeginStatusFile(db, ours);

    // An index of -1 with no apply function posts empty fields for no site, and the file must
    // still equal the reference.
    struct Change {
        int index;
        void (*apply)(sitedb::SitesR&);
    };
    // The category value holds CR LF and a tag-like text, and the downloads value holds angle
    // brackets, so the writer's kept lines must come out byte for byte as the one-pass save writes
    // such text.
    const std::vector<std::vector<Change>> batches = {
        {{0, [](sitedb::SitesR& s) { s.Submitted = "46000.5"; }}},
        {{1, [](sitedb::SitesR& s) { s.Category = "Games\r\n<Site_Name>Other"; }},
         {1, [](sitedb::SitesR& s) { s.Skipped = true; }},
         {4, [](sitedb::SitesR& s) { s.Downloads = "1>2<3"; }}},
        {{3, [](sitedb::SitesR& s) { s.MustBeChecked.clear(); }},
         {0, [](sitedb::SitesR& s) { s.SubmittedVersion = "2.1"; }},
         {-1, nullptr}},
        {{2, [](sitedb::SitesR& s) { s.Votes.clear(); }},
         {4, [](sitedb::SitesR& s) { s.MustBeChecked = "yes"; }}},
    };
    for (const auto& batch : batches) {
        for (const Change& c : batch) {
            if (c.index >= 0)
                c.apply(db.Site(c.index));
            writer.PostStatus(c.index,
                              c.index >= 0 ? StatusFieldsOf(db.Site(c.index)) : SiteStatusFields{});
        }
        writer.Flush();
        // A plain save of the live table into a second folder gives the reference text for the
        // same state, and it is compared after every batch.
        sitedb::SaveSiteStatusFile(db.Table(), onePass);
        EXPECT_EQ(platform::LoadFileToString(ours / "sites.dat"),
                  platform::LoadFileToString(onePass / "sites.dat"));
    }
}

// A table that holds no status leaves an existing file as it is, from the writer too.
TEST(RunStateWriter, NoStatusKeepsTheFileThere) {
    support::TempFolder home;
    sitedb::SiteDatabase db({home.path(), home.path() / "Temp00001"});
    sitedb::SiteTable table(1);
    table[0].SiteName = "One";
    db.SetTable(table);
    // After ClearSites the site holds no status, so the first post, equal to it, leaves the
    // existing "kept" text untouched; only a post that sets a status, here Skipped, makes the
    // writer write.
    db.ClearSites();
    platform::SaveStringToFile(home.path() / "sites.dat", "kept");
    RunStateWriter writer;
    writer.BeginStatusFile(db, home.path());
    writer.PostStatus(0, StatusFieldsOf(db.Site(0)));
    writer.Flush();
    EXPECT_EQ(platform::LoadFileToString(home.path() / "sites.dat"), "kept");
    SiteStatusFields chosen = StatusFieldsOf(db.Site(0));
    chosen.Skipped = true;
    writer.PostStatus(0, chosen);
    writer.Flush();
    EXPECT_NE(platform::LoadFileToString(home.path() / "sites.dat").find("<Skipped>YES</Skipped>"),
              std::string::npos);
}

// Posts that come quicker than the writer's pace still land: at once on Flush, and when the
// writer ends.
TEST(RunStateWriter, PostsWithinItsPaceLandOnFlushAndAtTheEnd) {
    support::TempFolder home;
    const auto sitesLeft = [&] {
        return platform::LoadFileToList(home.path() / "Resume" / "sites.dat");
    };
    {
        RunStateWriter writer;
        writer.PostResume(ResumeAt(home.path(), 0));
        writer.Flush();
        EXPECT_EQ(sitesLeft(), (platform::Lines{"a", "b", "c"}));
        writer.PostResume(ResumeAt(home.path(), 1));
        writer.Flush();
        EXPECT_EQ(sitesLeft(), (platform::Lines{"b", "c"}));
        // This post gets no Flush; leaving the scope destroys the writer, which must still write
        // it, as the check after the block shows.
        writer.PostResume(ResumeAt(home.path(), 2));
    }
    EXPECT_EQ(sitesLeft(), (platform::Lines{"c"}));
}

// Only a post to a writer with nothing waiting wakes it; each post still lands by itself,
// without a Flush.
TEST(RunStateWriter, PostsLandWithoutAFlush) {
    support::TempFolder home;
    // Polls up to 500 times at 10 ms, about five seconds, because without a Flush the writer
    // writes in its own time.
    const auto sitesLeftBecomes = [&](const platform::Lines& lines) {
        const auto file = home.path() / "Resume" / "sites.dat";
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(file) && platform::LoadFileToList(file) == lines)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    RunStateWriter writer;
    writer.PostResume(ResumeAt(home.path(), 0));
    EXPECT_TRUE(sitesLeftBecomes({"a", "b", "c"}));
    writer.PostResume(ResumeAt(home.path(), 1));
    // Two posts in quick succession: the second may find the first still waiting, yet the file
    // must end at position 2.
    writer.PostResume(ResumeAt(home.path(), 2));
    EXPECT_TRUE(sitesLeftBecomes({"c"}));
}

TEST(RunStateWriter, ReportsAFileItCannotWrite) {
    support::TempFolder home;
    std::vector<std::string> reports;
    // The callback gets a key and a message; only the key is kept for the check.
    RunStateWriter writer(
        [&](const std::string& key, const std::string&) { reports.push_back(key); });
    // The product folder does not exist, so writing the resume file under it fails and the writer
    // must report "resume" exactly once.
    writer.PostResume(ResumeAt(home.path() / "no such product", 0));
    writer.Flush();
    EXPECT_EQ(reports, (std::vector<std::string>{"resume"}));
}

}  // namespace
}  // namespace engine
