#include "sitedb/update/downloader.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/files/tag_line_file.h"
#include "platform/zip/zip_archive.h"
#include "sitedb/site_database.h"
#include "support/site_name_spellings.h"
#include "support/temp_folder.h"

namespace sitedb {
namespace {

namespace fs = std::filesystem;
using platform::net::FtpErrorKind;
using platform::net::FtpResult;
using Strings = std::vector<std::string>;

FtpResult Fail(FtpErrorKind kind, const std::string& error) {
    FtpResult r;
    r.kind = kind;
    r.error = error;
    return r;
}

// A server held in memory: remote name to bytes.
class FakeSession : public IUpdateSession {
  public:
    std::map<std::string, std::string> files;
    std::set<std::string> refusedAddresses;
    bool loginRefused = false;
    std::function<void()> duringDownload;  // runs inside each download
    std::function<void()> duringConnect;
    Strings connects, downloads;

    FtpResult Connect(const std::string& address) override {
        connects.push_back(address);
        if (duringConnect)
            duringConnect();
        if (refusedAddresses.count(address) != 0 || refusedAddresses.count("*") != 0)
            return Fail(FtpErrorKind::Connect, "Connection refused");
        return {};
    }
    FtpResult Login() override {
        if (loginRefused)
            return Fail(FtpErrorKind::Login, "530 Login incorrect.");
        connected_ = true;
        return {};
    }
    FtpResult Download(const std::string& remote, const fs::path& local,
                       const platform::net::FtpProgress& progress, std::int64_t) override {
        downloads.push_back(remote);
        if (duringDownload)
            duringDownload();
        if (cancelled_ && cancelled_())
            return Fail(FtpErrorKind::Aborted, "Aborted");
        const auto it = files.find(remote);
        if (it == files.end())
            return Fail(FtpErrorKind::Transfer, "550 No such file");
        platform::SaveStringToFile(local, it->second);
        const auto n = static_cast<std::int64_t>(it->second.size());
        progress(n / 2, n);
        progress(n * 2, n);  // more than the server announced
        return {};
    }
    bool Connected() const override { return connected_; }
    void Quit() override { connected_ = false; }
    void Abort() override {}
    void SetCancelled(std::function<bool()> cancelled) override {
        cancelled_ = std::move(cancelled);
    }

  private:
    bool connected_ = false;
    std::function<bool()> cancelled_;
};

class RecordingView : public IUpdateView {
  public:
    Strings statuses, errors, questions;
    bool answer = false;
    int maxPercent = 0;
    std::optional<UpdateLists> results;
    int lastTotal = 0, lastDone = 0;

    void ShowUpdateStatus(const std::string& t) override { statuses.push_back(t); }
    void ShowUpdateError(const std::string& t) override { errors.push_back(t); }
    void ShowUpdateCounters(int total, int done, const std::string&) override {
        lastTotal = total;
        lastDone = done;
    }
    void ShowCurrentSiteProgress(int p) override { maxPercent = std::max(maxPercent, p); }
    void ShowFastCatsProgress(int p) override { maxPercent = std::max(maxPercent, p); }
    void ShowUpdateResults(const UpdateLists& lists) override { results = lists; }
    bool OfferNewVersion(const std::string& q) override {
        questions.push_back(q);
        return answer;
    }
};

std::string Block(const std::string& name, int stamp) {
    return "<SITE>\r\n<SITENAME>" + name + "</SITENAME>\r\n<UPDATE>" + std::to_string(stamp) +
           "</UPDATE>\r\n</SITE>\r\n";
}

class DownloaderTest : public ::testing::Test {
  protected:
    fs::path sites() const { return home_.path() / "Sites"; }
    fs::path temp() const { return home_.path() / "Temp00042"; }

    std::string Zip(const std::vector<platform::zip::Member>& members) {
        const fs::path file = home_.path() / "zip.tmp";
        platform::zip::WriteArchive(file, members);
        std::string bytes = platform::LoadFileToString(file);
        fs::remove(file);
        return bytes;
    }
    void Serve(const std::string& index, const std::vector<std::string>& archives) {
        session_.files["sites.dat"] = Zip({{"sites.dat", index}});
        for (const std::string& name : archives)
            session_.files[name] = Zip({{"x.sub", "step"}});
        session_.files["fastcatsinfo.dat"] = "2";
        session_.files["fastcats.dat"] = Zip({{"fastcats.txt", "cats"}});
    }
    UpdateOutcome Run(bool skipReport = false) {
        UpdateConfig config{home_.path(), temp(), "1.32", {"", "0.0.0.0"}, "", skipReport};
        TDownloader downloader(config, session_, view_);
        downloader.Execute();
        return downloader.Outcome();
    }
    std::string LocalIndex() const { return platform::LoadFileToString(sites() / "sites.dat"); }

    support::TempFolder home_;
    FakeSession session_;
    RecordingView view_;
};

TEST_F(DownloaderTest, AnEmptyInstallGetsEverything) {
    // Neither "Sites" nor the temporary folder exists yet.
    Serve(Block("Alpha", 3) + Block("Zero", 0) + Block("Beta", 1), {"alpha.dat", "beta.dat"});
    const UpdateOutcome out = Run();
    ASSERT_TRUE(out.UpdateSucceeded) << (view_.errors.empty() ? "" : view_.errors[0]);
    EXPECT_EQ(out.Lists.NewSites, (Strings{"Alpha", "Zero", "Beta"}));
    EXPECT_EQ(session_.downloads, (Strings{"version.inf", "sites.dat", "alpha.dat", "beta.dat",
                                           "fastcatsinfo.dat", "fastcats.dat"}));
    EXPECT_TRUE(fs::exists(sites() / "Alpha.dat"));
    EXPECT_TRUE(fs::exists(sites() / "Beta.dat"));
    EXPECT_FALSE(fs::exists(sites() / "Zero.dat")) << "a block stamped 0 has no archive";
    EXPECT_EQ(view_.lastTotal, 3);
    EXPECT_EQ(view_.lastDone, 2);
    EXPECT_EQ(LocalIndex(), "\r\n\r\n" + Block("Alpha", 3) + "\r\n\r\n" + Block("Zero", 0) +
                                "\r\n\r\n<SITE>\r\n<SITENAME>Beta</SITENAME>\r\n<UPDATE>1</UPDATE>"
                                "\r\n</SITE>");
    EXPECT_EQ(platform::LoadFileToString(sites() / "fastcatsinfo.dat"), "2");
    EXPECT_TRUE(fs::exists(sites() / "fastcats.dat"));
    ASSERT_TRUE(view_.results);
    EXPECT_EQ(view_.results->NewSites.size(), 3u);
    EXPECT_LE(view_.maxPercent, 100);
    EXPECT_EQ(view_.maxPercent, 100);
    // Nothing of the session is left behind.
    for (const char* left : {"tempsite.dat", "tempfastinfo.dat", "tempfastcats.dat"})
        EXPECT_FALSE(fs::exists(sites() / left)) << left;
    EXPECT_TRUE(fs::is_empty(temp()));
    EXPECT_FALSE(session_.Connected());
}

TEST_F(DownloaderTest, NoChangesDownloadsNoArchiveAndKeepsTheIndex) {
    const std::string local = "kept as written\r\n" + Block("Alpha", 3) + "</SITE>";
    support::WriteFile(sites() / "sites.dat", local);
    support::WriteFile(sites() / "fastcatsinfo.dat", "2");
    Serve(Block("Alpha", 3) + "</SITE>", {});
    const UpdateOutcome out = Run();
    EXPECT_TRUE(out.UpdateSucceeded);
    EXPECT_EQ(session_.downloads, (Strings{"version.inf", "sites.dat", "fastcatsinfo.dat"}));
    EXPECT_EQ(LocalIndex(), local);
    EXPECT_NE(std::find(view_.statuses.begin(), view_.statuses.end(), "No updates was found."),
              view_.statuses.end());
    EXPECT_EQ(view_.statuses.back(), "Fast categories is up-to-date.");
}

TEST_F(DownloaderTest, AnEmptyArchiveEndsTheUpdateKeepingTheSitesBeforeIt) {
    Serve(Block("Alpha", 1) + Block("Beta", 1) + Block("Gamma", 1), {"alpha.dat"});
    session_.files["beta.dat"] = "";
    const UpdateOutcome out = Run();
    EXPECT_FALSE(out.UpdateSucceeded);
    EXPECT_EQ(
        view_.errors,
        (Strings{"An error occurred while downloading the site database. Please try again."}));
    EXPECT_EQ(LocalIndex(), "\r\n\r\n" + Block("Alpha", 1).substr(0, Block("Alpha", 1).size() - 2));
    EXPECT_FALSE(fs::exists(sites() / "Beta.dat"));
    EXPECT_FALSE(fs::exists(sites() / "tempsite.dat"));
    EXPECT_FALSE(view_.results);
}

TEST_F(DownloaderTest, AnUpdatedSiteWithAnEmptyArchiveKeepsItsOldOne) {
    support::WriteFile(sites() / "sites.dat", Block("Alpha", 1) + "</SITE>");
    platform::zip::WriteArchive(sites() / "alpha.dat", {{"Alpha.sub", "old"}});
    Serve(Block("Alpha", 2) + "</SITE>", {});
    session_.files["alpha.dat"] = "";
    Run();
    EXPECT_EQ(view_.errors,
              (Strings{"An error occurred while downloading the site: Alpha\rPlease try again."}));
    EXPECT_EQ(platform::zip::CountEntries(sites() / "alpha.dat"), 1);
    EXPECT_EQ(LocalIndex(), Block("Alpha", 1) + "</SITE>");
}

TEST_F(DownloaderTest, UpdatedAndOutdatedSitesAndACaseOnlyRename) {
    support::WriteFile(sites() / "sites.dat",
                       Block("Alpha", 1) + Block("beta", 1) + Block("Gone", 1) + "</SITE>");
    platform::zip::WriteArchive(sites() / "Gone.dat", {{"Gone.sub", "s"}});
    platform::zip::WriteArchive(sites() / "beta.dat", {{"beta.sub", "s"}});
    Serve(Block("Alpha", 2) + Block("Beta", 1) + "</SITE>", {"alpha.dat", "beta.dat"});
    const UpdateOutcome out = Run();
    ASSERT_TRUE(out.UpdateSucceeded);
    // The case-only rename is the same site, taken under the server's spelling.
    EXPECT_TRUE(out.Lists.NewSites.empty());
    EXPECT_EQ(out.Lists.UpdatedSites, (Strings{"Alpha", "Beta"}));
    EXPECT_EQ(out.Lists.OutdatedSites, (Strings{"Gone"}));
    EXPECT_TRUE(fs::exists(sites() / "Gone.dat")) << "an outdated site keeps its archive";
    EXPECT_TRUE(fs::exists(sites() / "Beta.dat"));
    EXPECT_FALSE(fs::exists(sites() / "beta.dat")) << "one archive, spelled as the server does";
    const std::string index = LocalIndex();
    EXPECT_NE(index.find("<UPDATE>2</UPDATE>"), std::string::npos);
    EXPECT_EQ(index.find("Gone"), std::string::npos);
    EXPECT_EQ(index.find("<SITENAME>beta<"), std::string::npos);
}

// A server that lists a second spelling of a kept site adds no site the table would call
// the same; a second site is added.
TEST_F(DownloaderTest, SpellingsOfAKeptSite) {
    for (const support::SiteNameSpelling& c : support::SiteNameSpellings()) {
        SCOPED_TRACE(std::string(c.First) + " / " + c.Second);
        fs::remove_all(sites());
        session_.downloads.clear();
        support::WriteFile(sites() / "sites.dat", Block(c.First, 1) + "</SITE>");
        platform::zip::WriteArchive(sites() / (std::string(c.First) + ".dat"),
                                    {{std::string(c.First) + ".sub", "s"}});
        Serve(Block(c.First, 1) + Block(c.Second, 1) + "</SITE>",
              {RemoteArchiveName(c.First), RemoteArchiveName(c.Second)});
        const UpdateOutcome out = Run(true);
        ASSERT_TRUE(out.UpdateSucceeded);
        EXPECT_EQ(out.Lists.NewSites, c.Same ? Strings{} : Strings{c.Second});

        SiteDatabase db({home_.path(), temp()});
        db.LoadSites();
        EXPECT_TRUE(db.CaseClashSites().empty());
        ASSERT_EQ(db.Count(), c.Same ? 1u : 2u);
        EXPECT_EQ(db.Site(0).SiteName, c.First);
    }
}

// The update as a whole has a deadline, however slowly each transfer moves: the transfer
// that meets it ends, the sites done before it stay, and the error says why. Stop still
// ends the update at once with the download's own error.
TEST_F(DownloaderTest, TheWholeUpdateHasADeadline) {
    using std::chrono::minutes;
    const std::string kDeadline =
        "The site database update took longer than 30 minutes and was stopped. The sites "
        "downloaded so far are kept; please try again.";
    const std::string kFailed =
        "An error occurred while downloading the site database. Please try again.";
    const struct Case {
        const char* Name;
        minutes PerDownload;  // the time each download takes
        minutes Deadline;     // 0: none
        bool StopInThird;     // Stop pressed during the third download
        Strings Downloads;
        Strings Errors;
        Strings Kept;  // the sites of the local index afterwards
    } cases[] = {
        {"quick",
         minutes(0),
         minutes(30),
         false,
         {"version.inf", "sites.dat", "alpha.dat", "beta.dat", "gamma.dat", "fastcatsinfo.dat",
          "fastcats.dat"},
         {},
         {"Alpha", "Beta", "Gamma"}},
        {"slow index",
         minutes(20),
         minutes(30),
         false,
         {"version.inf", "sites.dat"},
         {kDeadline},
         {}},
        {"slow archives",
         minutes(7),
         minutes(30),
         false,
         {"version.inf", "sites.dat", "alpha.dat", "beta.dat", "gamma.dat"},
         {kDeadline},
         {"Alpha", "Beta"}},
        {"no deadline",
         minutes(60),
         minutes(0),
         false,
         {"version.inf", "sites.dat", "alpha.dat", "beta.dat", "gamma.dat", "fastcatsinfo.dat",
          "fastcats.dat"},
         {},
         {"Alpha", "Beta", "Gamma"}},
        {"stop",
         minutes(1),
         minutes(30),
         true,
         {"version.inf", "sites.dat", "alpha.dat"},
         {kFailed},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(sites());
        session_.downloads.clear();
        view_.errors.clear();
        Serve(Block("Alpha", 1) + Block("Beta", 1) + Block("Gamma", 1),
              {"alpha.dat", "beta.dat", "gamma.dat"});
        std::chrono::steady_clock::time_point now{};
        UpdateConfig config{home_.path(), temp(), "1.32", {"", "0.0.0.0"}, "", true};
        config.Limits.Deadline = c.Deadline;
        config.Now = [&now] { return now; };
        TDownloader downloader(config, session_, view_);
        session_.duringDownload = [&] {
            now += c.PerDownload;
            if (c.StopInThird && session_.downloads.size() == 3)
                downloader.Stop();
        };
        downloader.Execute();
        session_.duringDownload = {};
        EXPECT_EQ(downloader.Outcome().UpdateSucceeded, c.Errors.empty());
        EXPECT_EQ(session_.downloads, c.Downloads);
        EXPECT_EQ(view_.errors, c.Errors);
        SiteDatabase db({home_.path(), temp()});
        db.LoadSites();
        Strings kept;
        for (const SitesR& site : db.Table())
            kept.push_back(site.SiteName.str());
        EXPECT_EQ(kept, c.Kept);
    }
}

TEST_F(DownloaderTest, AFastCategoriesFailureLeavesTheSitesUpdated) {
    Serve(Block("Alpha", 1) + "</SITE>", {"alpha.dat"});
    session_.files.erase("fastcats.dat");
    const UpdateOutcome out = Run();
    EXPECT_FALSE(out.UpdateSucceeded);
    EXPECT_EQ(view_.errors, (Strings{"An error occurred while downloading fast categories."}));
    EXPECT_TRUE(fs::exists(sites() / "Alpha.dat"));
    EXPECT_NE(LocalIndex().find("Alpha"), std::string::npos);
    EXPECT_FALSE(fs::exists(sites() / "fastcatsinfo.dat"));
}

TEST_F(DownloaderTest, YesToTheNewVersionEndsTheUpdate) {
    Serve(Block("Alpha", 1), {"alpha.dat"});
    session_.files["version.inf"] = "1,40\r\n";
    view_.answer = true;
    const UpdateOutcome out = Run();
    EXPECT_FALSE(out.UpdateSucceeded);
    ASSERT_EQ(view_.questions.size(), 1u);
    EXPECT_NE(view_.questions[0].find("Current version:1,40\r\nYour version: 1.32"),
              std::string::npos);
    EXPECT_EQ(session_.downloads, (Strings{"version.inf"}));
    EXPECT_TRUE(view_.errors.empty());
}

TEST_F(DownloaderTest, ConnectionAndLoginFailures) {
    Serve(Block("Alpha", 1), {"alpha.dat"});
    session_.refusedAddresses = {"*"};
    Run();
    EXPECT_EQ(session_.connects, (Strings{"", "0.0.0.0"})) << "each address once";
    EXPECT_EQ(view_.errors, (Strings{"Error connecting host"}));

    session_.refusedAddresses = {""};
    session_.loginRefused = true;
    view_.errors.clear();
    Run();
    EXPECT_EQ(view_.errors, (Strings{"Error connecting to host"}));
    EXPECT_EQ(view_.statuses.back(), "530 Login incorrect.");
}

TEST_F(DownloaderTest, StopIsHeardBetweenAddresses) {
    Serve(Block("Alpha", 1), {"alpha.dat"});
    session_.refusedAddresses = {"*"};
    UpdateConfig config{home_.path(), temp(), "1.32", {"10.1.2.3"}, "", false};
    TDownloader downloader(config, session_, view_);
    session_.duringConnect = [&] { downloader.Stop(); };
    downloader.Execute();
    EXPECT_EQ(session_.connects, (Strings{"10.1.2.3"}));
    EXPECT_TRUE(view_.errors.empty()) << "a stop is no error";
}

TEST_F(DownloaderTest, StopDuringADownloadShowsTheDownloadError) {
    support::WriteFile(sites() / "sites.dat", Block("Old", 1) + "</SITE>");
    Serve(Block("Old", 1) + Block("Alpha", 1) + Block("Beta", 1), {"alpha.dat", "beta.dat"});
    UpdateConfig config{home_.path(), temp(), "1.32", {}, "", false};
    TDownloader downloader(config, session_, view_);
    session_.duringDownload = [&] {
        if (session_.downloads.back() == "beta.dat")
            downloader.Stop();
    };
    downloader.Execute();
    EXPECT_FALSE(downloader.Outcome().UpdateSucceeded);
    EXPECT_EQ(
        view_.errors,
        (Strings{"An error occurred while downloading the site database. Please try again."}));
    EXPECT_NE(LocalIndex().find("Alpha"), std::string::npos) << "the finished site stays";
    EXPECT_EQ(LocalIndex().find("Beta"), std::string::npos);
}

TEST_F(DownloaderTest, OnlyTheIndexMemberIsTakenFromTheIndexArchive) {
    Serve("", {});
    session_.files["sites.dat"] =
        Zip({{"../escaped.dat", "x"}, {"other.txt", "y"}, {"SITES.DAT", Block("Alpha", 0)}});
    const UpdateOutcome out = Run();
    EXPECT_TRUE(out.UpdateSucceeded);
    EXPECT_EQ(out.Lists.NewSites, (Strings{"Alpha"}));
    EXPECT_FALSE(fs::exists(home_.path() / "escaped.dat"));
    EXPECT_FALSE(fs::exists(temp() / "other.txt"));

    session_.files["sites.dat"] = Zip({{"other.txt", "y"}});
    view_.errors.clear();
    Run();
    EXPECT_EQ(view_.errors, (Strings{"Site database index download failed"}));
    session_.files["sites.dat"] = "not a zip";
    view_.errors.clear();
    Run();
    EXPECT_EQ(view_.errors,
              (Strings{"An error occurred while downloading the site database index. "}));
}

}  // namespace
}  // namespace sitedb
