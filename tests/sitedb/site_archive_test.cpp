/*
 * Checks how SiteDatabase reads the per-site zip archives named in the Sites folder's index. The
 * fixture writes an index of bare names and loads it, then writes each site's archive with the
 * tool library, enciphering its blocks with the test key. LoadCurrentSite reads a site's archive
 * into its record, and GetSiteBlock turns a pseudo file name, made of site name and selector, into
 * that block's lines. Further tests drop sites without a usable archive, unpack members into the
 * session temp folder, build a database with the tool, and create and sweep session temp folders.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/tag_line_file.h"
#include "platform/zip/zip_archive.h"
#include "sitedb/site_database.h"
#include "sitedb/update/session_temp.h"
#include "support/temp_folder.h"
#include "tools/lib/site_db_builder.h"

namespace sitedb {
namespace {
namespace fs = std::filesystem;

// The key the archives are written and read with; kDefault goes alongside it as the default key.
constexpr const char* kKey = "K3yK3yK3yK3yK3y1";
constexpr const char* kDefault = "big sun";

class SiteArchiveTest : public ::testing::Test {
  protected:
    SiteArchiveTest() : db_({home_.path(), home_.path() / "Temp12345", kKey, kDefault}) {}

    // Writes an index of bare blocks in the given order and reloads it, so site indexes follow
    // that order.
    void Index(const std::vector<std::string>& names) {
        std::string text;
        for (const auto& name : names)
            text += "<SITE>\r\n<SITENAME>" + name + "</SITENAME>\r\n</SITE>\r\n";
        support::WriteFile(sites() / "sites.dat", text);
        db_.LoadSites();
    }
    void Archive(const std::string& name, const tools::PlainBlocks& blocks,
                 const std::string& key = kKey) {
        tools::WriteSiteArchive(sites(), name, blocks, key, kDefault);
    }
    fs::path sites() const { return home_.path() / "Sites"; }

    support::TempFolder home_;
    SiteDatabase db_;
};

TEST_F(SiteArchiveTest, GetSiteBlockPlainEncipheredAndSteps) {
    Index({"a.b.c", "other"});
    // Numbered blocks are steps and "sub" is step 0, as the "a.b.c.0" case shows; the rest are
    // named blocks.
    Archive("a.b.c", {{"sub", "GET\r\nstep zero"},
                      {"7", "step seven"},
                      {"159", "search"},
                      {"cat", "Games\r\n12"},
                      {"err", "pattern\r\nreason\r\nsolution"},
                      {"bet", "x"},
                      {"ca0", "y"},
                      {"cod", "<a href=x>"},
                      {"prb", ""}});
    db_.LoadCurrentSite("a.b.c");
    const SitesR& site = db_.Site(db_.FindDBIndex("a.b.c"));
    ASSERT_TRUE(site.Loaded);
    // An empty prb block still counts as present.
    EXPECT_TRUE(site.Blocks().HasPrb);
    EXPECT_EQ(site.Blocks().Cod, "<a href=x>");  // taken straight from the record
    EXPECT_FALSE(db_.Site(db_.FindDBIndex("other")).Archive);

    using L = platform::Lines;
    // A pseudo name may start with the temp folder and a backslash; the rest reads as a bare name
    // would, and "sub" matches in any case.
    const std::string temp = (home_.path() / "Temp12345").string() + "\\";
    struct Case {
        std::string pseudo;
        L lines;
    };
    const std::vector<Case> cases = {
        {temp + "a.b.c.sub", {"GET", "step zero"}},
        {temp + "a.b.c.Sub", {"GET", "step zero"}},
        {"a.b.c.SUB", {"GET", "step zero"}},
        {"a.b.c.0", {"GET", "step zero"}},
        {"a.b.c.7", {"step seven"}},
        {"a.b.c.159", {"search"}},
        {"a.b.c.cat", {"Games", "12"}},
        {"a.b.c.err", {"pattern", "reason", "solution"}},
        {"a.b.c.ERR", {}},  // named selectors match in lower case only
        {"a.b.c.bet", {"x"}},
        {"a.b.c.ca0", {}},  // a one-byte block gives nothing
        {"a.b.c.8", {}},    // absent step
        {"a.b.c.201", {}},  // beyond the slots
        {"a.b.c.99999999999", {}},
        {"a.b.c.cod", {}},  // not a block read this way
        {"a.b.c.x1", {}},   // neither a block nor a number
        {"nosuch.sub", {}},
        {"other.sub", {}},
    };
    for (const Case& c : cases) {
        // Each list starts with a stale line, so every empty expectation also shows the list is
        // cleared first.
        platform::Lines list = {"stale"};
        db_.GetSiteBlock(c.pseudo, kKey, list);
        EXPECT_EQ(list, c.lines) << c.pseudo;
    }
    // The plain block reads the same whatever the key; an enciphered one does not.
    EXPECT_EQ(db_.GetSiteBlock("a.b.c.cat", "wrong"), (L{"Games", "12"}));
    EXPECT_NE(db_.GetSiteBlock("a.b.c.err", "wrong"), (L{"pattern", "reason", "solution"}));
}

TEST_F(SiteArchiveTest, EmptyKeyReadsWithTheDefaultKey) {
    Index({"s"});
    // Written and read with an empty key, the block still round-trips through the default key.
    Archive("s", {{"1", "hello"}}, "");
    db_.LoadCurrentSite("s");
    EXPECT_EQ(db_.GetSiteBlock("s.1", ""), (platform::Lines{"hello"}));
}

TEST_F(SiteArchiveTest, MembersMatchIgnoringCaseAndOthersAreIgnored) {
    Index({"Site"});
    // The archive named SITE.DAT is found for the site Site, and its members are written without
    // the tool's cipher. Only site.CAT and Site.cod belong to the site; other names and members
    // with a directory part are passed over.
    platform::zip::WriteArchive(sites() / "SITE.DAT", {{"site.CAT", "A\r\nB"},
                                                       {"other.cat", "no"},
                                                       {"../Site.cat", "escape"},
                                                       {"dir/Site.ca0", "no"},
                                                       {"Site.cod", "code"}});
    db_.LoadCurrentSite("Site");
    EXPECT_EQ(db_.GetSiteBlock("Site.cat", kKey), (platform::Lines{"A", "B"}));
    EXPECT_TRUE(db_.Site(0).Blocks().Ca0.empty());
    EXPECT_EQ(db_.Site(0).Blocks().Cod, "code");
}

TEST_F(SiteArchiveTest, LoadCurrentSiteLoadsOnce) {
    Index({"s"});
    Archive("s", {{"1", "first"}});
    db_.LoadCurrentSite("s");
    Archive("s", {{"1", "second"}});
    // This call does not reread the archive, so s.1 keeps its first text.
    db_.LoadCurrentSite("s");
    EXPECT_EQ(db_.GetSiteBlock("s.1", kKey), (platform::Lines{"first"}));
    db_.LoadCurrentSite("not in the table");  // nothing happens
    // Loading again directly keeps the blocks the archive no longer has.
    Archive("s", {{"2", "two"}});
    // LoadTheSite rereads regardless, adding what the archive now holds to the blocks already
    // loaded.
    db_.LoadTheSite(0);
    EXPECT_EQ(db_.GetSiteBlock("s.1", kKey), (platform::Lines{"first"}));
    EXPECT_EQ(db_.GetSiteBlock("s.2", kKey), (platform::Lines{"two"}));
}

TEST_F(SiteArchiveTest, MissingOrDamagedArchiveLoadsNothing) {
    Index({"gone", "bad"});
    support::WriteFile(sites() / "bad.dat", "not a zip");
    db_.LoadCurrentSite("gone");
    db_.LoadCurrentSite("bad");
    // A missing or damaged archive raises no error and leaves the site with no blocks.
    EXPECT_TRUE(db_.Site(0).Loaded);
    EXPECT_TRUE(db_.GetSiteBlock("gone.sub", kKey).empty());
    EXPECT_TRUE(db_.GetSiteBlock("bad.sub", kKey).empty());
}

TEST_F(SiteArchiveTest, CheckSitesComplexityMovesTheLastSiteIntoTheGap) {
    // Dropping missing at index 1 moves the last site, e, into its place, giving a, e, c, empty;
    // empty is then last and simply goes, leaving a, e, c.
    Index({"a", "missing", "c", "empty", "e"});
    for (const std::string name : {"a", "c", "e"})
        Archive(name, {{"sub", "x"}});
    support::WriteFile(sites() / "empty.dat", "");
    db_.CheckSitesComplexity();
    std::vector<std::string> names;
    for (const auto& s : db_.Table())
        names.push_back(s.SiteName.str());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "e", "c"}));
    EXPECT_EQ(db_.FindDBIndex("e"), 1);
    EXPECT_EQ(db_.FindDBIndex("missing"), -1);
}

TEST_F(SiteArchiveTest, UnpackExtractsOnlyTheSitesOwnMembers) {
    Index({"s"});
    // Only s.sub and s.cat come out: the climbing and absolute paths, the .exe member and another
    // site's member stay in the archive.
    platform::zip::WriteArchive(sites() / "s.dat", {{"s.sub", "stored"},
                                                    {"s.cat", "cat"},
                                                    {"../evil.sub", "x"},
                                                    {"/abs.sub", "x"},
                                                    {"s.exe", "x"},
                                                    {"t.sub", "x"}});
    db_.UnpackSite("s");
    const fs::path temp = home_.path() / "Temp12345";
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(temp))
        files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"s.cat", "s.sub"}));
    EXPECT_FALSE(fs::exists(home_.path() / "evil.sub"));

    platform::zip::WriteArchive(sites() / "fastcats.dat", {{"Games.txt", "g"}, {"x.txt", "x"}});
    // The member is matched ignoring case and written under the spelling asked for.
    db_.UnpackSiteFile("fastcats", "games.TXT");
    EXPECT_EQ(platform::LoadFileToString(temp / "games.TXT"), "g");
    EXPECT_FALSE(fs::exists(temp / "x.txt"));
    db_.UnpackSiteFile("fastcats", "../x.txt");  // refused
    db_.UnpackSite("../Sites/s");
    // Names that climb out of the Sites folder get no archive path.
    EXPECT_TRUE(db_.ArchivePath("../s").empty());
    // ClearTemp empties the folder but keeps it; fs::is_empty needs it to exist.
    db_.ClearTemp();
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(SiteArchiveTest, ToolBuildsADatabaseThatLoadsWithEveryBlockReadable) {
    const fs::path source = home_.path() / "source";
    // Each site's folder holds block files named by selector alone or by site name and selector.
    support::WriteFile(
        source / "sites.dat",
        "<SITE>\r\n<SITENAME>one.com</SITENAME>\r\n<OS_Cat>YES</OS_Cat>\r\n</SITE>\r\n"
        "<SITE>\r\n<SITENAME>two</SITENAME>\r\n</SITE>\r\n");
    support::WriteFile(source / "one.com" / "sub", "step0");
    support::WriteFile(source / "one.com" / "one.com.caa", "map\r\npair");
    support::WriteFile(source / "one.com" / "lan", "English\r\nGerman");
    support::WriteFile(source / "two" / "150", "search");
    const fs::path target = home_.path() / "built";
    const tools::BuildResult result = tools::BuildSiteDatabase(source, target, kKey, kDefault);
    EXPECT_EQ(result.Sites, 2);
    EXPECT_EQ(result.Blocks, 4);

    SiteDatabase db({target, target / "Temp00002", kKey, kDefault});
    db.LoadSites();
    db.CheckSitesComplexity();
    ASSERT_EQ(db.Count(), 2u);
    db.LoadCurrentSite("one.com");
    db.LoadCurrentSite("two");
    EXPECT_EQ(db.GetSiteBlock("one.com.sub", kKey), (platform::Lines{"step0"}));
    EXPECT_EQ(db.GetSiteBlock("one.com.caa", kKey), (platform::Lines{"map", "pair"}));
    EXPECT_EQ(db.GetSiteBlock("one.com.lan", kKey), (platform::Lines{"English", "German"}));
    EXPECT_EQ(db.GetSiteBlock("two.150", kKey), (platform::Lines{"search"}));

    // A file named for no known block makes the build throw.
    support::WriteFile(source / "two" / "unknown", "x");
    EXPECT_THROW(tools::BuildSiteDatabase(source, target, kKey, kDefault), std::invalid_argument);
}

TEST(SessionTemp, CreateSweepsLeftoversAndRemoveCleansUp) {
    support::TempFolder home;
    const fs::path app = home.path();
    support::WriteFile(app / "Temp00001" / "left.txt", "x");
    support::WriteFile(app / "Temp1234" / "keep.txt", "x");    // four digits
    support::WriteFile(app / "Temp123456" / "keep.txt", "x");  // six digits
    support::WriteFile(app / "temp00003" / "keep.txt", "x");   // other case
    support::WriteFile(app / "outside" / "target.txt", "x");
    fs::create_directory(app / "Temp00004");
    fs::create_directory_symlink(app / "outside", app / "Temp00004" / "link");
    fs::create_directory_symlink(app / "outside", app / "Temp00005");

    // Only folders named Temp with exactly five digits, in that case, are swept; the four-digit,
    // six-digit and small-t folders survive.
    const fs::path dir = CreateSessionTempDir(app, 42);
    EXPECT_EQ(dir, app / "Temp00042");
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_FALSE(fs::exists(app / "Temp00001"));
    // Temp00004 is swept though it holds a link, and the folder it points to keeps its file.
    EXPECT_FALSE(fs::exists(app / "Temp00004"));
    EXPECT_TRUE(fs::exists(app / "Temp1234" / "keep.txt"));
    EXPECT_TRUE(fs::exists(app / "Temp123456" / "keep.txt"));
    EXPECT_TRUE(fs::exists(app / "temp00003" / "keep.txt"));
    EXPECT_TRUE(fs::exists(app / "outside" / "target.txt"));  // links are never followed

    support::WriteFile(dir / "member.sub", "x");
    RemoveSessionTempDir(app, dir);
    EXPECT_FALSE(fs::exists(dir));
    // IsSessionTempName wants digits in all five places.
    EXPECT_TRUE(IsSessionTempName("Temp00042"));
    EXPECT_FALSE(IsSessionTempName("Temp0004a"));
}

}  // namespace
}  // namespace sitedb
