// What a resume does follows from what reached disk before the next request carrying the
// product's data left: a site that ended is never run again and stands with its word; the site
// in flight is run again only when nothing of its data had gone, else it ends under "Check".
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/resume/resume_reader.h"
#include "engine/resume/run_journal.h"
#include "engine/run/result_words.h"
#include "engine/wizard/wizard_results.h"
#include "platform/files/atomic_file.h"
#include "platform/files/tag_line_file.h"
#include "platform/files/working_file.h"
#include "run_fixture.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;
using support::ScriptedReply;

std::map<std::string, int> Posts(const RunFixture& f) {
    std::map<std::string, int> posts;
    for (const auto& r : f.Server.Requests())
        if (r.method == "POST")
            ++posts[r.Path().substr(1, r.Path().find('/', 1) - 1)];
    return posts;
}

int PostsTo(const RunFixture& f, const std::string& site) {
    const std::map<std::string, int> posts = Posts(f);
    const auto it = posts.find(site);
    return it == posts.end() ? 0 : it->second;
}

std::vector<std::string> Names(const std::string& prefix, int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

// The unfinished submission read back and run to its end, as after a new start.
struct Resumed {
    std::optional<ResumeInfo> Info;
    std::unique_ptr<HeadlessDriver> Driver;
};

Resumed ResumeToEnd(RunFixture& f) {
    Resumed r;
    r.Info = ReadResumeInfo(ResumeFolderOf(f.ProductFolder));
    if (!r.Info)
        return r;
    HeadlessRunInputs inputs = f.Inputs({});
    inputs.Resume = r.Info;
    r.Driver = std::make_unique<HeadlessDriver>(f.Sites, f.Accounts, f.Clock);
    r.Driver->Run(std::move(inputs));
    return r;
}

// Every site once in the rows of the submission, with the word it ended with.
std::map<std::string, std::vector<std::string>> WordsOf(const RunPageState& page) {
    std::map<std::string, std::vector<std::string>> words;
    for (const SiteRow& row : page.SiteRows)
        words[row.Site].push_back(row.Result);
    return words;
}

int FromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// A kill -9 ends the process, not the machine: the page cache keeps every write, so the trials
// run in a memory file system when there is one, where a flush costs nothing.
struct MemoryTemp {
    MemoryTemp() {
        if (const char* old = std::getenv("TMPDIR"))
            saved = old;
        std::error_code ec;
        if (fs::is_directory("/dev/shm", ec))
            ::setenv("TMPDIR", "/dev/shm", 1);
    }
    ~MemoryTemp() {
        if (saved)
            ::setenv("TMPDIR", saved->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    std::optional<std::string> saved;
};

// The run in a child process killed at a random moment, then resumed here to its end: a few
// hundred sites, a few trials in the suite; TARVOLEN_KILL_TRIALS and TARVOLEN_KILL_SITES ask
// for more.
TEST(ResumeRule, RandomKillsNeitherSendAFormTwiceNorLoseASite) {
    const int siteCount = FromEnvironment("TARVOLEN_KILL_SITES", 240);
    const int trials = FromEnvironment("TARVOLEN_KILL_TRIALS", 6);
    const std::vector<std::string> sites = Names("K", siteCount);
    const unsigned seed = static_cast<unsigned>(FromEnvironment("TARVOLEN_KILL_SEED", 47));
    std::mt19937 random(seed);
    double runMs = 0;
    const MemoryTemp memory;
    for (int trial = 0; trial <= trials; ++trial) {
        RunFixture f;
        for (const std::string& name : sites)
            f.AddFormSite(name);
        const auto started = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            HeadlessDriver driver(f.Sites, f.Accounts, f.Clock);
            driver.View().SetKeepCalls(false);
            driver.Run(f.Inputs(sites));
            std::_Exit(0);
        }
        // The first trial runs whole and times the run; the others die within that time.
        int killAtMs = -1;
        if (trial > 0) {
            killAtMs = std::uniform_int_distribution<int>(0, static_cast<int>(runMs))(random);
            std::this_thread::sleep_for(std::chrono::milliseconds(killAtMs));
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (trial == 0) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            runMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              started)
                        .count();
            continue;
        }
        SCOPED_TRACE("killed at " + std::to_string(killAtMs) + " ms of " +
                     std::to_string(static_cast<int>(runMs)));

        Resumed resumed = ResumeToEnd(f);
        const std::map<std::string, int> posts = Posts(f);
        if (!resumed.Driver) {
            // Killed before the run had saved anything: nothing had gone either.
            EXPECT_TRUE(posts.empty());
            continue;
        }
        const RunPageState page = resumed.Driver->Model().Page(RunPage::Step1);
        const auto words = WordsOf(page);
        int done = 0;
        for (const std::string& name : sites) {
            const auto post = posts.find(name);
            const int sent = post == posts.end() ? 0 : post->second;
            EXPECT_LE(sent, 1) << name << ": its form twice";
            const auto word = words.find(name);
            ASSERT_TRUE(word != words.end()) << name << ": in no list";
            ASSERT_EQ(word->second.size(), 1u) << name;
            const std::string& w = word->second.front();
            if (w == kDoneWord) {
                ++done;
                EXPECT_EQ(sent, 1) << name;
            } else {
                EXPECT_EQ(w, kCheckWord) << name;
                EXPECT_EQ(f.Site(name).MustBeChecked, "YES") << name;
            }
        }
        EXPECT_EQ(page.Counters, (RunCounters{0, siteCount, done}));
        EXPECT_EQ(page.PercentLabel, "100% Complete");
    }
}

void AddOkSites(RunFixture& f, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        f.AddFormSite(name);
}

// A kill aimed exactly: at a record of the run's journal or at a line of "Result.txt", each
// found by what is being written.
struct AimedKill {
    enum class Into { Journal, ResultLog } File;
    std::string Starts;  // the start of the record or line
    std::string Holds;   // a line of the record, or the whole result line
    bool AfterWrite = false;

    bool Hits(const void* data, std::size_t n) const {
        const std::string_view text(static_cast<const char*>(data), n);
        if (File == Into::ResultLog)
            return text.starts_with(Holds);
        return text.starts_with(Starts) && text.find("\r\n" + Holds + "\r\n") != text.npos;
    }
};

// The run (a resume when `resume`) in a child process killed by SIGKILL at the aimed write.
void RunKilledAt(RunFixture& f, const std::vector<std::string>& sites, bool resume,
                 const AimedKill& kill) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const auto aimed = [kill](bool journal) {
            return [kill, journal](int fd, const void* data, std::size_t n) -> ssize_t {
                if (journal != (kill.File == AimedKill::Into::Journal) || !kill.Hits(data, n))
                    return ::write(fd, data, n);
                if (!kill.AfterWrite)
                    ::raise(SIGKILL);
                const ssize_t written = ::write(fd, data, n);
                ::fdatasync(fd);
                ::raise(SIGKILL);
                return written;
            };
        };
        platform::SetSaveWriter(aimed(true));
        platform::SetWorkingFileWriter(aimed(false));
        HeadlessRunInputs inputs = f.Inputs(sites);
        if (resume) {
            inputs = f.Inputs({});
            inputs.Resume = ReadResumeInfo(ResumeFolderOf(f.ProductFolder));
            if (!inputs.Resume)
                std::_Exit(3);
        }
        HeadlessDriver driver(f.Sites, f.Accounts, f.Clock);
        driver.Run(std::move(inputs));
        std::_Exit(2);  // the aimed write never came
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed: " << status;
}

// Killed exactly at a site's End record, before or after it reached the journal, at its line
// of "Result.txt", or at the resume's new journal base or its "Check" line: once resumed to the
// end, each site's final word stands once in "Result.txt", and it is the word its row shows.
TEST(ResumeRule, AKillAtASiteEndOrTheJournalBaseLeavesEachSiteOnceInTheResultLog) {
    using Into = AimedKill::Into;
    const std::string check = ResultLine("G1", kCheckWord);
    const AimedKill atEnd{Into::Journal, kJournalEnd, "G1"};
    struct Case {
        const char* Name;
        AimedKill First;
        std::optional<AimedKill> Resumed;
    };
    const Case cases[] = {
        {"before G1's End record", atEnd, std::nullopt},
        {"after G1's End record", {Into::Journal, kJournalEnd, "G1", true}, std::nullopt},
        {"at G1's result line", {Into::ResultLog, {}, ResultLine("G1", kDoneWord)}, std::nullopt},
        {"at the resume's journal base", atEnd,
         AimedKill{Into::Journal, kJournalBase, "sites.dat"}},
        {"at the resume's Check line", atEnd, AimedKill{Into::ResultLog, {}, check}},
    };
    const std::vector<std::string> sites = Names("G", 4);
    const MemoryTemp memory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RunFixture f;
        AddOkSites(f, sites);
        RunKilledAt(f, sites, false, c.First);
        if (c.Resumed)
            RunKilledAt(f, sites, true, *c.Resumed);
        Resumed resumed = ResumeToEnd(f);
        ASSERT_TRUE(resumed.Driver);
        const auto words = WordsOf(resumed.Driver->Model().Page(RunPage::Step1));
        const platform::Lines lines = f.ResultLines();
        for (const std::string& site : sites) {
            EXPECT_LE(PostsTo(f, site), 1) << site << ": its form twice";
            const auto word = words.find(site);
            ASSERT_TRUE(word != words.end()) << site << ": in no list";
            ASSERT_EQ(word->second.size(), 1u) << site;
            std::vector<std::string> own;
            for (const std::string& line : lines)
                if (line.starts_with(site + " - "))
                    own.push_back(line);
            EXPECT_EQ(own, (std::vector<std::string>{ResultLine(site, word->second.front())}))
                << platform::JoinLines(lines);
        }
    }
}

// Stop pressed as a site ends: the state saved holds it, and the resume takes up the rest.
TEST(ResumeRule, AStopAtASiteEndKeepsThatSiteEnded) {
    RunFixture f;
    const std::vector<std::string> sites = {"A", "B", "C", "D", "E"};
    AddOkSites(f, sites);
    f.Driver.View().SetOnCall([&f](const std::string& call) {
        if (call == "UncheckCurrentSite C")
            f.Driver.Stop();
    });
    f.Run(sites);
    f.Driver.View().SetOnCall({});

    const std::optional<ResumeInfo> info = ReadResumeInfo(ResumeFolderOf(f.ProductFolder));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Sites, (std::vector<std::string>{"D", "E"}));
    EXPECT_EQ(info->Counters, (RunCounters{2, 3, 3})) << "Left to submit: 2";
    Resumed resumed = ResumeToEnd(f);
    ASSERT_TRUE(resumed.Driver);
    for (const std::string& site : sites)
        EXPECT_EQ(PostsTo(f, site), 1) << site;
    const RunPageState page = resumed.Driver->Model().Page(RunPage::Step1);
    EXPECT_EQ(page.Counters, (RunCounters{0, 5, 5}));
    EXPECT_EQ(page.SiteRows.size(), 5u);
}

// Skip or Stop pressed while a form is on its way: it runs to its end and its reply decides;
// nothing of it is sent again.
TEST(ResumeRule, AFormThatRanToItsEndAfterSkipOrStopIsJudgedByItsReply) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "Stop" : "Skip");
        RunFixture f;
        AddOkSites(f, {"A", "B"});
        f.Server.SetHandler([&f, stop](const support::RecordedRequest& r) {
            ScriptedReply reply = ScriptedReply::Text(
                r.Path().ends_with("/submit") ? "thank you" : "<form>the form</form>");
            if (r.Path() == "/A/submit") {
                // Pressed while the form is with the site, before it replies.
                if (stop)
                    f.Driver.Stop();
                else
                    f.Driver.Skip();
                reply.delay = std::chrono::milliseconds(100);
            }
            return reply;
        });
        f.Run({"A", "B"});
        EXPECT_EQ(f.SiteWord("A"), "Done");
        EXPECT_EQ(f.Site("A").Submitted, f.SessionDateText());
        EXPECT_EQ(PostsTo(f, "A"), 1);
        if (!stop) {
            EXPECT_EQ(f.SiteWord("B"), "Done") << "a Skip ends only the site it was pressed on";
            continue;
        }
        EXPECT_EQ(f.RequestsFor("/B/form"), 0) << "Stop takes effect before the next request";
        f.Server.SetHandler({});
        Resumed resumed = ResumeToEnd(f);
        ASSERT_TRUE(resumed.Info);
        EXPECT_EQ(resumed.Info->Sites, (std::vector<std::string>{"B"}));
        EXPECT_EQ(PostsTo(f, "A"), 1) << "not posted again";
        EXPECT_EQ(PostsTo(f, "B"), 1);
        const RunPageState page = resumed.Driver->Model().Page(RunPage::Step1);
        const SubmissionHistory history =
            BuildSubmissionHistory(StepEntriesInRunOrder(page.StepRows, {}), {}, {}, {});
        EXPECT_EQ(history.Successful.size(), 2u);
    }
}

// Stop between two forms of one site: the first may have been taken, so the resume does not
// send the site again; it stands under Skipped, to be checked by the user.
TEST(ResumeRule, ASiteStoppedAfterItsDataWentEndsUnderCheck) {
    RunFixture f;
    f.Server.On("/L/login", ScriptedReply::Text("welcome"));
    f.Server.On("/L/submit", ScriptedReply::Text("thank you"));
    f.AddSite("L", {{"sub", f.Block({.Path = "/L/login",
                                     .Method = "POSTSPECIAL",
                                     .Title = "Entering login",
                                     .Fields = {{"user", "me"}},
                                     .OnSuccess = 1,
                                     .SuccessText = "welcome"})},
                    {"1", f.Block({.Path = "/L/submit",
                                   .Method = "POSTSPECIAL",
                                   .Fields = {{"name", "|ProgramName|"}},
                                   .SuccessText = "thank"})}});
    AddOkSites(f, {"A"});
    int steps = 0;
    f.Driver.View().SetOnCall([&f, &steps](const std::string& call) {
        if (call == "AddStepRow 1 L" && ++steps == 2)
            f.Driver.Stop();
    });
    f.Run({"L", "A"});
    f.Driver.View().SetOnCall({});
    EXPECT_EQ(f.SiteWord("L"), kCheckWord);
    EXPECT_EQ(f.Site("L").MustBeChecked, "YES");

    Resumed resumed = ResumeToEnd(f);
    ASSERT_TRUE(resumed.Driver);
    EXPECT_EQ(resumed.Info->Sites, (std::vector<std::string>{"A"}));
    EXPECT_EQ(f.RequestsFor("/L/login"), 1);
    EXPECT_EQ(f.RequestsFor("/L/submit"), 0);
    const RunPageState page = resumed.Driver->Model().Page(RunPage::Step1);
    const std::vector<StepEntry> entries = StepEntriesInRunOrder(page.StepRows, {});
    const SubmissionHistory history = BuildSubmissionHistory(entries, {}, {}, {});
    ASSERT_EQ(history.Skipped.size(), 1u);
    EXPECT_EQ(history.Skipped[0], (SiteHistory{"L", kSkippedFormMayHaveReached}));
    EXPECT_EQ(history.Successful.size(), 1u);
    EXPECT_TRUE(BuildErrorList(entries, resumed.Driver->State().HttpErrors, {}).empty())
        << "no failure, so none of its pages goes into the error report";
    EXPECT_EQ(resumed.Driver->State().ErrorCount, 0);
    EXPECT_EQ(page.Counters, (RunCounters{0, 2, 1}));
}

// Every write into a folder fails as on a full disk.
struct FullFolder {
    explicit FullFolder(fs::path folder) {
        const std::string prefix = folder.string();
        auto full = [prefix](int fd, const void* data, std::size_t n) -> ssize_t {
            char target[4096] = {0};
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            const ssize_t len = ::readlink(link.c_str(), target, sizeof target - 1);
            if (len > 0 && std::string(target, static_cast<std::size_t>(len)).starts_with(prefix)) {
                errno = ENOSPC;
                return -1;
            }
            return ::write(fd, data, n);
        };
        platform::SetSaveWriter(full);
        platform::SetWorkingFileWriter(full);
    }
    ~FullFolder() {
        platform::SetSaveWriter(nullptr);
        platform::SetWorkingFileWriter(nullptr);
    }
};

// A resume save that fails ends the run before another form goes, as a full run folder does.
TEST(ResumeRule, AResumeSaveThatFailsEndsTheRun) {
    for (const bool wholeProduct : {false, true}) {
        SCOPED_TRACE(wholeProduct ? "product folder full" : "Resume folder full");
        RunFixture f;
        AddOkSites(f, {"A", "B", "C"});
        std::unique_ptr<FullFolder> full;
        f.Driver.View().SetOnCall([&](const std::string& call) {
            if (call == "UncheckCurrentSite A")
                full = std::make_unique<FullFolder>(wholeProduct ? f.ProductFolder
                                                                 : ResumeFolderOf(f.ProductFolder));
        });
        f.Run({"A", "B", "C"});
        f.Driver.View().SetOnCall({});
        full.reset();
        EXPECT_EQ(PostsTo(f, "A"), 1);
        EXPECT_EQ(PostsTo(f, "B"), 0);
        EXPECT_EQ(PostsTo(f, "C"), 0);
        ASSERT_EQ(f.Driver.View().ErrorBoxes().size(), 1u);
        const std::string error = f.Driver.View().ErrorBoxes()[0];
        EXPECT_EQ(error.rfind(kRunEndedByError, 0), 0u) << error;
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        EXPECT_NE(error.find(ResumeFolderOf(f.ProductFolder).string()), std::string::npos) << error;
        EXPECT_EQ(f.Driver.View().StatusLines().back(), error);
        EXPECT_EQ(f.Driver.View().Count("GoToNextStep"), 0);

        // With room again, the resume submits the sites the run did not reach.
        Resumed resumed = ResumeToEnd(f);
        ASSERT_TRUE(resumed.Driver);
        for (const std::string site : {"A", "B", "C"})
            EXPECT_EQ(PostsTo(f, site), 1) << site;
    }
}

// A run folder that cannot take a form page: that site got none of its data, so a resume
// runs it again.
TEST(ResumeRule, AFullRunFolderAtAFormPageRunsThatSiteAgain) {
    RunFixture f;
    AddOkSites(f, {"A", "B", "C"});
    {
        FullFolder full(f.RunFolder() / "B.htm1");
        f.Run({"A", "B", "C"});
    }
    ASSERT_EQ(f.Driver.View().ErrorBoxes().size(), 1u);
    EXPECT_EQ(f.RequestsFor("/B/form"), 1);
    EXPECT_EQ(PostsTo(f, "B"), 0);
    Resumed resumed = ResumeToEnd(f);
    ASSERT_TRUE(resumed.Driver);
    EXPECT_EQ(resumed.Info->Sites, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(f.RequestsFor("/B/form"), 2);
    for (const std::string site : {"A", "B", "C"})
        EXPECT_EQ(PostsTo(f, site), 1) << site;
    const RunPageState page = resumed.Driver->Model().Page(RunPage::Step1);
    EXPECT_EQ(page.Counters, (RunCounters{0, 3, 3}));
}

// The totals and the failures carry on from what the stopped run did, its stopped request too.
TEST(ResumeRule, TotalsAndErrorCountCarryOnAfterStopAndResume) {
    RunFixture f;
    f.Server.On("/F/form", ScriptedReply::Text("no form here"));
    f.AddSite("F", {{"sub", f.Block({.Path = "/F/form", .SuccessText = "the form"})}});
    AddOkSites(f, {"A", "B"});
    f.Server.SetHandler([&f](const support::RecordedRequest& r) {
        if (r.Path() == "/A/form")
            f.Driver.Stop();  // its form page is aborted: the site is run again
        if (r.Path() == "/F/form")
            return ScriptedReply::Text("no form here");
        return ScriptedReply::Text(r.Path().ends_with("/submit") ? "thank you"
                                                                 : "<form>the form</form>");
    });
    f.Run({"F", "A", "B"});
    EXPECT_EQ(f.Driver.State().ErrorCount, 1);
    const std::int64_t requestsAtStop = f.Driver.Http().HTTPRequests.load();
    const std::int64_t sentAtStop = f.Driver.Http().HTTPBytesSent.load();
    EXPECT_EQ(requestsAtStop, 2);

    f.Server.SetHandler({});
    Resumed resumed = ResumeToEnd(f);
    ASSERT_TRUE(resumed.Driver);
    EXPECT_EQ(resumed.Info->Totals.HTTPRequests, requestsAtStop);
    EXPECT_EQ(resumed.Info->Totals.HTTPBytesSent, sentAtStop);
    EXPECT_EQ(resumed.Info->ErrorCount, 1);
    EXPECT_EQ(resumed.Driver->Http().HTTPRequests.load(),
              static_cast<std::int64_t>(f.Server.RequestCount()));
    EXPECT_EQ(resumed.Driver->State().ErrorCount, 1) << "F failed before the Stop";
}

// A site whose form comes back empty is re-queued at most three times in its step, a Stop and
// a resume in between included: four sends in all.
TEST(ResumeRule, ReQueuesKeepTheirBudgetAcrossStopAndResume) {
    RunFixture f;
    f.Server.On("/R/form", ScriptedReply::Text("<form>the form</form>"));
    f.AddFormSite("R");
    AddOkSites(f, {"A"});
    std::atomic<int> sends{0};
    f.Server.SetHandler([&f, &sends](const support::RecordedRequest& r) {
        if (r.Path() == "/R/submit") {
            if (++sends == 2)
                f.Driver.Stop();
            return ScriptedReply::Text("");
        }
        return ScriptedReply::Text(r.Path().ends_with("/submit") ? "thank you"
                                                                 : "<form>the form</form>");
    });
    f.Run({"R", "A"});
    EXPECT_EQ(sends.load(), 2);
    EXPECT_EQ(f.Driver.State().RetrySites, (std::vector<std::string>{"R", "R"}));

    Resumed resumed = ResumeToEnd(f);
    ASSERT_TRUE(resumed.Driver);
    EXPECT_EQ(resumed.Info->RetrySites, (std::vector<std::string>{"R", "R"}));
    EXPECT_EQ(sends.load(), 4) << "the budget of three re-queues is kept";
    EXPECT_EQ(PostsTo(f, "A"), 1);
    const RunPageState page = resumed.Driver->Model().Page(RunPage::Step1);
    EXPECT_EQ(WordsOf(page)["R"].front(), "Error");
    EXPECT_EQ(page.Counters, (RunCounters{0, 2, 1}));
}

}  // namespace
}  // namespace engine::testing
