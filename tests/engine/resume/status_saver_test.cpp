/*
 * Tests StatusSaver, which writes the status file only when the table differs from what it last
 * wrote and counts its writes. The first save of a run always writes, an unchanged table is
 * skipped, and a field change on any site causes one more write.
 */
#include "engine/resume/status_saver.h"

#include <gtest/gtest.h>

#include "platform/files/tag_line_file.h"
#include "sitedb/site_database.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

TEST(StatusSaver, WritesOnlyWhatChangedSinceItsLastWrite) {
    support::TempFolder home;
    sitedb::SiteDatabase db({home.path(), home.path() / "Temp00001"});
    sitedb::SiteTable table(3);
    for (int i = 0; i < 3; ++i)
        table[static_cast<std::size_t>(i)].SiteName = "Site " + std::to_string(i);
    db.SetTable(table);
    const auto file = home.path() / "sites.dat";

    StatusSaver saver(db, home.path());
    saver.BeginSite(0);
    saver.SaveSites();  // the first save of a run writes
    EXPECT_EQ(saver.Writes(), 1);
    saver.SaveSites();
    EXPECT_EQ(saver.Writes(), 1);

    db.Site(0).MustBeChecked = "YES";
    saver.SaveSites();
    saver.SaveSites();
    EXPECT_EQ(saver.Writes(), 2);
    EXPECT_NE(platform::LoadFileToString(file).find("<Must_Be_Checked>YES"), std::string::npos);

    // Moving to site 1 changes nothing in the table, so the count stays at 2 until site 1's
    // Skipped flag is set.
    saver.BeginSite(1);
    saver.SaveSites();
    EXPECT_EQ(saver.Writes(), 2);
    db.Site(1).Skipped = true;
    saver.SaveSites();
    EXPECT_EQ(saver.Writes(), 3);
}

}  // namespace
}  // namespace engine
