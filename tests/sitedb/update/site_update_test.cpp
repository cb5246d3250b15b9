#include "sitedb/update/site_update.h"

#include <gtest/gtest.h>

#include "platform/files/io_error.h"
#include "support/site_name_spellings.h"

namespace sitedb {
namespace {

using Strings = std::vector<std::string>;

TEST(UpdateAddressList, OrdersTheAddressesAndTriesEachOnce) {
    struct Case {
        Strings machine;  // as the start-up list holds them
        std::string current;
        Strings expected;
    };
    const Case cases[] = {
        // The system's choice worked last time (the first update starts with it).
        {{"192.168.1.5", "10.0.0.1", "", "0.0.0.0"},
         "",
         {"", "192.168.1.5", "0.0.0.0", "10.0.0.1"}},
        {{"192.168.1.5", "10.0.0.1", "", "0.0.0.0"},
         "10.0.0.1",
         {"192.168.1.5", "", "0.0.0.0", "10.0.0.1"}},
        {{"192.168.1.5", "172.16.2.9", "", "0.0.0.0"},
         "172.16.2.9",
         {"172.16.2.9", "192.168.1.5", "", "0.0.0.0"}},
        {{"192.168.0.1", "192.168.1.5"}, "", {"192.168.1.5", "0.0.0.0", ""}},
        {{}, "", {"0.0.0.0", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateAddressList(c.machine, c.current), c.expected) << c.current;
}

TEST(NewVersion, AskedOnlyForAGreaterNumber) {
    const struct {
        const char* server;
        bool newer;
    } cases[] = {{"1.40", true}, {"1,40", true}, {"1.32", false}, {"abc", false},
                 {"", false},    {"1.3", false}, {" 2", true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(c.server, "1.32"), c.newer) << c.server;
    EXPECT_EQ(NewVersionQuestion("1.40", "1.32"),
              "New version of Tarvolen was detected on server. Would you like to be forwarded to "
              "the download page?\r\n\r\nCurrent version:1.40\r\nYour version: 1.32");
}

TEST(ParseUpdateIndex, ReadsBlocksAsTheyStand) {
    const platform::Lines lines = {"header line",
                                   "<SITE>",
                                   "<SITENAME>Alpha</SITENAME>",
                                   "<UPDATE>3,5</UPDATE>",
                                   "</SITE>",
                                   "",
                                   "<site>",
                                   "<SiteName>Beta</SiteName>",
                                   "",
                                   "<URL>x</URL>",
                                   "</SITE>"};  // the last line is not read
    const std::vector<TSites> entries = ParseUpdateIndex(lines);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].SiteName, "Alpha");
    EXPECT_EQ(entries[0].Update, 3.5);
    EXPECT_EQ(entries[0].Lines, (platform::Lines{"<SITE>", "<SITENAME>Alpha</SITENAME>",
                                                 "<UPDATE>3,5</UPDATE>", "</SITE>", ""}));
    EXPECT_EQ(entries[1].SiteName, "Beta");
    EXPECT_EQ(entries[1].Update, 0);
    EXPECT_EQ(entries[1].Lines,
              (platform::Lines{"<site>", "<SiteName>Beta</SiteName>", "<URL>x</URL>", "</SITE>"}));

    EXPECT_TRUE(ParseUpdateIndex({}).empty());
    EXPECT_THROW(ParseUpdateIndex({"<SITE>", "<UPDATE>soon</UPDATE>", "</SITE>"}),
                 platform::ConversionError);
}

std::vector<TSites> Entries(std::initializer_list<std::pair<const char*, double>> sites) {
    std::vector<TSites> entries;
    for (const auto& [name, stamp] : sites)
        entries.push_back(
            {name, stamp, {"<SITE>", std::string("<SITENAME>") + name + "</SITENAME>"}});
    return entries;
}

TEST(CompareIndexes, NewUpdatedAndOutdated) {
    const auto server = Entries({{"Foo", 2},
                                 {"Same", 1},
                                 {"Newer", 5},
                                 {"Older", 1},
                                 {"Fresh", 0},
                                 {"Fresh", 0},
                                 {"../evil", 1},
                                 {"Newer", 9},
                                 {"SAME", 1},
                                 {"Extra", 1},
                                 {"EXTRA", 1}});
    const auto local = Entries({{"foo", 1}, {"Same", 1}, {"Newer", 4}, {"Older", 2}, {"Gone", 1}});
    const UpdateLists lists = CompareIndexes(server, local);
    // A case-only rename is the same site, updated to the server's spelling; a name
    // listed twice counts once; a name that cannot be a file name is left out, and so is a
    // second spelling of a kept or new name that differs only in case.
    EXPECT_EQ(lists.NewSites, (Strings{"Fresh", "Extra"}));
    EXPECT_EQ(lists.UpdatedSites, (Strings{"Foo", "Newer"}));
    EXPECT_EQ(lists.OutdatedSites, (Strings{"Gone"}));
    EXPECT_TRUE(HasZeroStamp(server, "Fresh"));
    EXPECT_FALSE(HasZeroStamp(server, "Foo"));
    EXPECT_EQ(FoundText(lists), "Found: 2 new, 2 updated, 1 outdated sites.");
    EXPECT_EQ(FoundText({}), "No updates was found.");
}

// The update takes two spellings of one site as that site, under every rule: never new
// beside it, never outdated while the server lists it, updated under the server's spelling.
TEST(CompareIndexes, SpellingsOfOneSite) {
    for (const support::SiteNameSpelling& c : support::SiteNameSpellings()) {
        SCOPED_TRACE(std::string(c.First) + " / " + c.Second);
        const std::vector<TSites> local = {{c.First, 1, {}}};
        // The server lists both spellings.
        UpdateLists lists = CompareIndexes({{c.First, 1, {}}, {c.Second, 1, {}}}, local);
        EXPECT_EQ(lists.NewSites, c.Same ? Strings{} : Strings{c.Second});
        EXPECT_TRUE(lists.OutdatedSites.empty());
        // Both are new on the server, in either order.
        lists = CompareIndexes({{c.Second, 1, {}}, {c.First, 1, {}}}, {});
        EXPECT_EQ(lists.NewSites, (c.Same ? Strings{c.Second} : Strings{c.Second, c.First}));
        // The server spells it the other way.
        lists = CompareIndexes({{c.Second, 1, {"<SITE>"}}}, local);
        EXPECT_EQ(lists.UpdatedSites, c.Same ? Strings{c.Second} : Strings{});
        EXPECT_EQ(lists.NewSites, c.Same ? Strings{} : Strings{c.Second});
        EXPECT_EQ(lists.OutdatedSites, c.Same ? Strings{} : Strings{c.First});
    }
    // An index that holds two spellings already loses both blocks when the site goes.
    std::vector<TSites> twice = {{"Бета", 1, {"<SITE>"}}, {"БЕТА", 1, {"<SITE>"}}};
    const UpdateLists gone = CompareIndexes({}, twice);
    EXPECT_EQ(gone.OutdatedSites, Strings{"Бета"});
    ClearOutdatedEntry(twice, "Бета");
    EXPECT_TRUE(twice[0].Lines.empty());
    EXPECT_TRUE(twice[1].Lines.empty());
}

TEST(IndexFileText, RewrittenBytes) {
    std::vector<TSites> server = ParseUpdateIndex(
        {"<SITE>", "<SITENAME>New</SITENAME>", "<UPDATE>1</UPDATE>", "</SITE>", "<SITE>",
         "<SITENAME>Upd</SITENAME>", "<UPDATE>7</UPDATE>", "<URL>u2</URL>", "</SITE>", ""});
    std::vector<TSites> local =
        ParseUpdateIndex({"<SITE>", "<SITENAME>Upd</SITENAME>", "<UPDATE>6</UPDATE>", "</SITE>", "",
                          "<SITE>", "<SITENAME>Old</SITENAME>", "</SITE>", ""});
    AppendNewEntry(local, server, "New");
    ApplyUpdatedEntry(local, server, "Upd");
    ClearOutdatedEntry(local, "Old");
    EXPECT_EQ(IndexFileText(local),
              "<SITE>\r\n<SITENAME>Upd</SITENAME>\r\n<UPDATE>7</UPDATE>\r\n<URL>u2</URL>\r\n"
              "</SITE>\r\n\r\n\r\n\r\n<SITE>\r\n<SITENAME>New</SITENAME>\r\n<UPDATE>1</UPDATE>\r\n"
              "</SITE>");
    EXPECT_EQ(FindEntry(local, "Upd")->Update, 7);
}

TEST(UpdateTexts, NamesAndStatus) {
    EXPECT_EQ(RemoteArchiveName("Soft-Pile.Com"), "soft-pile.com.dat");
    EXPECT_EQ(DeadlineText(std::chrono::minutes(1)),
              "The site database update took longer than 1 minute and was stopped. The sites "
              "downloaded so far are kept; please try again.");
    EXPECT_NE(DeadlineText(std::chrono::seconds(2)).find("longer than 2 seconds"),
              std::string::npos);
    EXPECT_EQ(EmptyArchiveText("Alpha"),
              "An error occurred while downloading the site: Alpha\rPlease try again.");
    UpdateLists lists{{"a", "b", "c"}, {"d"}, {}};
    EXPECT_EQ(UpdateResultStatus(true, lists),
              "Database updated successfully. 3 sites added, 1 sites updated and 0 sites deleted.");
    EXPECT_EQ(UpdateResultStatus(false, lists), "Site database update failed.");
}

TEST(UpdateProxyFor, ProxyWhenRequiredOrFullySet) {
    const struct {
        bool auth;
        const char* server;
        const char* port;
        const char* host;
        int expectedPort;
    } cases[] = {{false, "", "3128", "", 0},  {false, "proxy", "3128", "proxy", 3128},
                 {false, "proxy", "", "", 0}, {true, "proxy", "", "proxy", 21},
                 {true, "", "3128", "", 0},   {true, "proxy", "x", "proxy", 21}};
    for (const auto& c : cases) {
        const UpdateProxy p = UpdateProxyFor(c.auth, c.server, c.port);
        EXPECT_EQ(p.Host, c.host) << c.server << ":" << c.port;
        EXPECT_EQ(p.Port, c.expectedPort) << c.server << ":" << c.port;
    }
}

}  // namespace
}  // namespace sitedb
