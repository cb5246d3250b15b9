/*
 * Tests how the settings store turns a Settings value into tag lines and back. DefaultSettings and
 * PrefsLines fix the exact bytes written. SaveINI writes Prefs.ini and blacklist.ini, and LoadINI
 * reads them back through ApplyPrefsLines, so a round trip must reproduce every key. The parsing
 * rules for case, repeats, unknown tags, value cut-off and the time-out range are checked directly
 * on ApplyPrefsLines. MakeStorable is the step that strips line breaks and resets bad time-outs
 * before anything is written.
 */
#include "app/settings.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/tag_line_file.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

using support::TempFolder;

// The expected file for DefaultSettings("/prog"): one tag per line, lines joined by CR LF with no
// break after the last, Y/N for flags, and each directory given a trailing slash ("/prog" becomes
// "/prog/"). Hints, though ApplyPrefsLines reads it, is not among the lines written.
const char* const kDefaultPrefs =
    "<Do_Not_Use_SMTP>N</Do_Not_Use_SMTP>\r\n"
    "<SMTP_Server></SMTP_Server>\r\n"
    "<SMTP_Port>25</SMTP_Port>\r\n"
    "<SMTP_Auth>N</SMTP_Auth>\r\n"
    "<SMTP_Login></SMTP_Login>\r\n"
    "<SMTP_Password></SMTP_Password>\r\n"
    "<Proxy_Server></Proxy_Server>\r\n"
    "<Proxy_Port>3128</Proxy_Port>\r\n"
    "<Proxy_Auth>N</Proxy_Auth>\r\n"
    "<Proxy_User></Proxy_User>\r\n"
    "<Proxy_Password></Proxy_Password>\r\n"
    "<FTPProxy_Server></FTPProxy_Server>\r\n"
    "<FTPProxy_Port>3128</FTPProxy_Port>\r\n"
    "<FTPProxy_Auth>N</FTPProxy_Auth>\r\n"
    "<FTPProxy_User></FTPProxy_User>\r\n"
    "<FTPProxy_Password></FTPProxy_Password>\r\n"
    "<Quick_Tips>Y</Quick_Tips>\r\n"
    "<Popup_Tips>Y</Popup_Tips>\r\n"
    "<HTTP_Expire>60</HTTP_Expire>\r\n"
    "<Upload_FTP_Host></Upload_FTP_Host>\r\n"
    "<Upload_FTP_Port></Upload_FTP_Port>\r\n"
    "<Upload_FTP_User></Upload_FTP_User>\r\n"
    "<Upload_FTP_Password></Upload_FTP_Password>\r\n"
    "<Upload_FTP_LowerCase>N</Upload_FTP_LowerCase>\r\n"
    "<Upload_FTP_Passive>N</Upload_FTP_Passive>\r\n"
    "<Upload_FTP_Dir></Upload_FTP_Dir>\r\n"
    "<Skip_Update_Report>N</Skip_Update_Report>\r\n"
    "<Update_On_Start>N</Update_On_Start>\r\n"
    "<Validate_Links>Y</Validate_Links>\r\n"
    "<Hide_UnSuitable>N</Hide_UnSuitable>\r\n"
    "<Autocheck>N</Autocheck>\r\n"
    "<Play_Sound>N</Play_Sound>\r\n"
    "<XML_Dir>/prog/</XML_Dir>\r\n"
    "<Icon_Dir>/prog/</Icon_Dir>\r\n"
    "<Shot_Dir>/prog/</Shot_Dir>\r\n"
    "<EXE_Dir>/prog/</EXE_Dir>";

TEST(SettingsFile, DefaultSettingsGiveTheseExactBytes) {
    // Comparing the joined string, not the line list, also checks the order of keys and the
    // missing final line break.
    EXPECT_EQ(platform::JoinLines(app::PrefsLines(app::DefaultSettings("/prog"))), kDefaultPrefs);
}

// Every field is moved off its default, so a key that is written but not read back, or read into
// the wrong field, changes the PrefsLines comparison below.
TEST(SettingsFile, SaveWritesOwnerOnlyFilesAndRoundTripsEveryKey) {
    TempFolder folder;
    app::SettingsStore store(folder.path());
    app::Settings& s = store.Values;
    s.DoNotUseSMTP = true;
    s.SMTPServer = "mail.example.com";
    s.SMTPPort = "587";
    s.SMTPAuth = true;
    s.SMTPLogin = "me";
    s.SMTPPassword = "p\xc3\xa4ss";
    s.ProxyServer = "proxy";
    s.ProxyPort = "8080";
    s.ProxyAuth = true;
    s.ProxyUser = "pu";
    s.ProxyPassword = "pp";
    s.FTPProxyServer = "ftpproxy";
    s.FTPProxyPort = "21";
    s.FTPProxyAuth = true;
    s.FTPProxyUser = "fu";
    s.FTPProxyPassword = "fp";
    s.QuickTips = false;
    s.HTTPExpire = 999;
    s.UploadFTPHost = "ftp.example.com";
    s.UploadFTPPort = "2121";
    s.UploadFTPUser = "up";
    s.UploadFTPPassword = "secret";
    s.UploadFTPLowerCase = false;
    s.UploadFTPPassive = true;
    s.UploadFTPDir = "/pad";
    s.SkipUpdateReport = true;
    s.UpdateOnStart = true;
    s.ValidateLinks = false;
    s.HideUnsuitable = true;
    s.AutoCheck = true;
    s.PlaySound = true;
    s.XMLDir = "/x/";
    s.IconDir = "/i/";
    s.ShotDir = "/s/";
    s.EXEDir = "/e/";
    store.BlacklistedSites = {"Site A", "Site B"};
    store.SaveINI();

    // Only the permission bits are masked out of st_mode: 0600 means read and write for the owner,
    // and nothing for group or others.
    struct stat st {};
    ASSERT_EQ(::stat((folder.path() / "Prefs.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Blacklist names are joined with CR LF, with no trailing break, like the prefs lines.
    EXPECT_EQ(platform::LoadFileToString(folder.path() / "blacklist.ini"), "Site A\r\nSite B");

    app::SettingsStore loaded(folder.path());
    loaded.LoadINI();
    // Comparing whole PrefsLines lists checks every written key at once. The two flag checks then
    // pin the pair whose values differ from their defaults in opposite ways.
    EXPECT_EQ(app::PrefsLines(loaded.Values), app::PrefsLines(s));
    EXPECT_TRUE(loaded.Values.UploadFTPPassive);
    EXPECT_FALSE(loaded.Values.UploadFTPLowerCase);
    EXPECT_EQ(loaded.BlacklistedSites, store.BlacklistedSites);

    // An empty blacklist still rewrites the file, empty.
    loaded.BlacklistedSites.clear();
    loaded.SaveINI();
    EXPECT_EQ(platform::LoadFileToString(folder.path() / "blacklist.ini"), "");
}

TEST(SettingsFile, ReadCases) {
    struct Case {
        const char* name;
        std::string lines;
        std::function<bool(const app::Settings&)> holds;
    };
    // The time-out cases show the accepted range is 1 to 999 (999 survives the round trip above).
    // Zero, negative, non-numeric or larger values keep the default 60 rather than being clamped.
    const Case cases[] = {
        {"only exactly Y is on",
         "<Validate_Links>yes</Validate_Links>\r\n<Play_Sound>y</Play_Sound>",
         [](const app::Settings& s) { return !s.ValidateLinks && !s.PlaySound; }},
        {"tags in any case", "<proxy_port>8080</proxy_port>\r\n<AUTOCHECK>Y</AUTOCHECK>",
         [](const app::Settings& s) { return s.ProxyPort == "8080" && s.AutoCheck; }},
        {"the last of several lines wins",
         "<SMTP_Server>a</SMTP_Server>\r\n<SMTP_Server>b</SMTP_Server>",
         [](const app::Settings& s) { return s.SMTPServer == "b"; }},
        {"unknown lines and missing keys leave defaults",
         "garbage\r\n<Whatever>1</Whatever>\r\n<SMTP_Auth_Method>2</SMTP_Auth_Method>",
         [](const app::Settings& s) {
             return s.SMTPPort == "25" && !s.SMTPAuth && s.HTTPExpire == 60 && s.QuickTips;
         }},
        {"SMTP_Auth is not taken from SMTP_Auth_Method", "<SMTP_Auth_Method>Y</SMTP_Auth_Method>",
         [](const app::Settings& s) { return !s.SMTPAuth; }},
        {"Proxy_Server is not taken from FTPProxy_Server", "<FTPProxy_Server>f</FTPProxy_Server>",
         [](const app::Settings& s) { return s.ProxyServer.empty() && s.FTPProxyServer == "f"; }},
        {"Hints is read", "<Hints>101010</Hints>",
         [](const app::Settings& s) { return s.Hints == "101010"; }},
        {"a value is cut at <", "<SMTP_Login>a<b</SMTP_Login>",
         [](const app::Settings& s) { return s.SMTPLogin == "a"; }},
        {"time-out zero", "<HTTP_Expire>0</HTTP_Expire>",
         [](const app::Settings& s) { return s.HTTPExpire == 60; }},
        {"time-out negative", "<HTTP_Expire>-5</HTTP_Expire>",
         [](const app::Settings& s) { return s.HTTPExpire == 60; }},
        {"time-out text", "<HTTP_Expire>abc</HTTP_Expire>",
         [](const app::Settings& s) { return s.HTTPExpire == 60; }},
        {"time-out too large", "<HTTP_Expire>1000</HTTP_Expire>",
         [](const app::Settings& s) { return s.HTTPExpire == 60; }},
        {"time-out in range", "<HTTP_Expire>1</HTTP_Expire>",
         [](const app::Settings& s) { return s.HTTPExpire == 1; }},
    };
    // Each case starts from fresh defaults, so a key set by one case cannot make a later case
    // pass. The case name is printed on failure.
    for (const Case& c : cases) {
        app::Settings s = app::DefaultSettings("/p");
        app::ApplyPrefsLines(platform::SplitLines(c.lines), s);
        EXPECT_TRUE(c.holds(s)) << c.name;
    }
}

// A lower-case prefs.ini is found and loaded, and SaveINI writes back to that same name instead of
// creating Prefs.ini beside it. A missing blacklist.ini just leaves the list empty.
TEST(SettingsFile, FileIsFoundIgnoringCaseAndKeepsItsSpelling) {
    TempFolder folder;
    platform::SaveStringToFile(folder.path() / "prefs.ini", "<SMTP_Server>old</SMTP_Server>");
    app::SettingsStore store(folder.path());
    EXPECT_TRUE(store.PrefsFileExists());
    store.LoadINI();
    EXPECT_EQ(store.Values.SMTPServer, "old");
    EXPECT_TRUE(store.BlacklistedSites.empty());
    store.Values.SMTPServer = "new";
    store.SaveINI();
    EXPECT_TRUE(fs::exists(folder.path() / "prefs.ini"));
    EXPECT_FALSE(fs::exists(folder.path() / "Prefs.ini"));
    app::SettingsStore again(folder.path());
    again.LoadINI();
    EXPECT_EQ(again.Values.SMTPServer, "new");
}

TEST(SettingsFile, NoFileMeansDefaults) {
    TempFolder folder;
    app::SettingsStore store(folder.path());
    EXPECT_FALSE(store.PrefsFileExists());
    store.LoadINI();
    // With no file, LoadINI leaves exactly the defaults built for this folder.
    EXPECT_EQ(app::PrefsLines(store.Values), app::PrefsLines(app::DefaultSettings(folder.path())));
}

// What the Preferences hand over is saved as typed; a line break in it must not become a
// line, and so a setting, of its own.
TEST(SettingsFile, SavingDropsLineBreaksFromValuesAndBlacklistNames) {
    TempFolder folder;
    app::SettingsStore store(folder.path());
    store.Values.ProxyServer = "proxy\r\n<SMTP_Auth>Y</SMTP_Auth>";
    store.Values.SMTPLogin = "me\n";
    store.BlacklistedSites = {"Site\r\nA", "B"};
    store.SaveINI();
    // The saved file has as many lines as the default file, so no embedded break added a line.
    EXPECT_EQ(platform::LoadFileToList(folder.path() / "Prefs.ini").size(),
              platform::SplitLines(kDefaultPrefs).size());

    app::SettingsStore loaded(folder.path());
    loaded.LoadINI();
    EXPECT_FALSE(loaded.Values.SMTPAuth);
    // The injected tag is not read as its own line. The saved value
    // "proxy<SMTP_Auth>Y</SMTP_Auth>" is cut at its first "<" on reading, which leaves "proxy".
    EXPECT_EQ(loaded.Values.ProxyServer, "proxy");
    EXPECT_EQ(loaded.Values.SMTPLogin, "me");
    // Line breaks are removed, not replaced: "Site\r\nA" becomes "SiteA".
    EXPECT_EQ(loaded.BlacklistedSites, (std::vector<std::string>{"SiteA", "B"}));
}

TEST(SettingsFile, StorableValuesLoseLineBreaksAndKeepTheTimeOutInRange) {
    app::Settings s = app::DefaultSettings("/p");
    s.SMTPPassword = "pa\r\nss";
    s.ProxyServer = "host\n<Proxy_Auth>Y</Proxy_Auth>";
    s.HTTPExpire = 0;
    // MakeStorable removes CR and LF anywhere in a value but keeps other text, tags included. It
    // also resets an out-of-range time-out (here 0) to 60.
    app::MakeStorable(s);
    EXPECT_EQ(s.SMTPPassword, "pass");
    EXPECT_EQ(s.ProxyServer, "host<Proxy_Auth>Y</Proxy_Auth>");
    EXPECT_EQ(s.HTTPExpire, 60);
}

}  // namespace
