// Site database paths: reading the index, name lookups, and loading a site's archive with
// its blocks. Memory of the index reader is measured in a child process with getrusage.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_helpers.h"
#include "platform/tag_line_file.h"
#include "sitedb/site_database.h"
#include "tools/lib/site_db_builder.h"

namespace {
namespace fs = std::filesystem;

constexpr int kSites = 10000;
constexpr int kArchives = 200;
constexpr const char* kKey = "BenchKey12345678";
constexpr const char* kDefault = "big sun";

std::string Name(int i) {
    return "site" + std::to_string(i) + ".example.com";
}

std::string Text(std::mt19937& random, int minLength, int maxLength) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    std::uniform_int_distribution<int> length(minLength, maxLength);
    std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
    std::string s(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : s)
        c = kChars[pick(random)];
    return s;
}

struct Fixture {
    fs::path home;
    std::uintmax_t indexSize = 0;

    Fixture() {
        home = fs::temp_directory_path() / ("tarvolen-bench-" + std::to_string(::getpid()));
        std::mt19937 random(7);
        static const char* kTags[] = {
            "SITECOMMENTS", "ACCEPTS",    "PASSWORD",        "AFFILIATE",    "REGNOWAFF",
            "SHAREIT",      "REGSOFTAFF", "EsellerateAff",   "LinkRequired", "PADSupport",
            "OSSupport",    "URL",        "MINIMUM_VERSION", "OS_Cat",       "STATS",
            "LANGUAGE",     "VALIDATE",   "STATS_SUM",       "Votes",        "CATEGORIES",
            "DISABLED",     "UNIQUE",     "STATS_INFO",      "REQUEST",      "UPDATE"};
        platform::Lines lines;
        for (int i = 0; i < kSites; ++i) {
            lines.push_back("<SITE>");
            lines.push_back(platform::TagLine("SITENAME", Name(i)));
            for (const char* tag : kTags) {
                const std::string tagName = tag;
                std::string value = tagName == "SITECOMMENTS" ? Text(random, 200, 200)
                                    : tagName == "DISABLED"   ? std::string("NO")
                                                              : Text(random, 10, 80);
                lines.push_back(platform::TagLine(tagName, value));
            }
            lines.push_back("</SITE>");
            lines.push_back("");
        }
        const fs::path sites = home / "Sites";
        platform::ForceDirs(sites);
        platform::SaveListToFile(sites / "sites.dat", lines);
        indexSize = fs::file_size(sites / "sites.dat");

        for (int i = 0; i < kArchives; ++i) {
            tools::PlainBlocks blocks;
            auto step = [&random] {
                std::uniform_int_distribution<int> count(30, 60);
                platform::Lines stepLines;
                for (int n = count(random); n > 0; --n)
                    stepLines.push_back(Text(random, 10, 80));
                return platform::JoinLines(stepLines);
            };
            blocks["sub"] = step();
            for (int s = 1; s <= 5; ++s)
                blocks[std::to_string(s)] = step();
            for (const char* table :
                 {"os", "typ", "ins", "cou", "rel", "sta", "lng", "exp", "siz", "mon"}) {
                platform::Lines pairs;
                for (int p = 0; p < 20; ++p) {
                    pairs.push_back(Text(random, 5, 30));
                    pairs.push_back(Text(random, 1, 20));
                }
                blocks[table] = platform::JoinLines(pairs);
            }
            tools::WriteSiteArchive(sites, Name(i), blocks, kKey, kDefault);
        }
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    sitedb::SiteDatabaseConfig Config() const { return {home, home / "Temp00000", kKey, kDefault}; }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_LoadSites(benchmark::State& state) {
    Fixture& f = TheFixture();
    sitedb::SiteDatabase db(f.Config());
    for (auto _ : state) {
        db.LoadSites();
        benchmark::DoNotOptimize(db.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.indexSize));
    state.counters["sites"] = static_cast<double>(db.Count());
}
BENCHMARK(BM_LoadSites)->Unit(benchmark::kMillisecond);

// The same from text already in memory: the parsing alone.
void BM_ParseSiteIndex(benchmark::State& state) {
    Fixture& f = TheFixture();
    const std::string text = platform::LoadFileToString(f.home / "Sites" / "sites.dat");
    for (auto _ : state)
        benchmark::DoNotOptimize(sitedb::ParseSiteIndex(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseSiteIndex)->Unit(benchmark::kMillisecond);

long MaxRssKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Peak memory of reading the index, over the index file's size, in a fresh child process.
void BM_LoadSitesPeakMemory(benchmark::State& state) {
    Fixture& f = TheFixture();
    double ratio = 0;
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            const long before = MaxRssKb();
            {
                sitedb::SiteDatabase db(f.Config());
                db.LoadSites();
                benchmark::DoNotOptimize(db.Count());
            }
            const long grown = MaxRssKb() - before;
            const ssize_t written = ::write(pipeFds[1], &grown, sizeof grown);
            ::_exit(written == sizeof grown ? 0 : 1);
        }
        ::close(pipeFds[1]);
        long grownKb = 0;
        const ssize_t got = ::read(pipeFds[0], &grownKb, sizeof grownKb);
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (got != sizeof grownKb) {
            state.SkipWithError("child failed");
            return;
        }
        ratio = static_cast<double>(grownKb) * 1024.0 / static_cast<double>(f.indexSize);
    }
    state.counters["peak_over_index_size"] = ratio;
    state.counters["index_MB"] = static_cast<double>(f.indexSize) / 1e6;
}
BENCHMARK(BM_LoadSitesPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FindDBIndex(benchmark::State& state) {
    Fixture& f = TheFixture();
    sitedb::SiteDatabase db(f.Config());
    db.LoadSites();
    std::vector<std::string> names;
    for (int i = 0; i < kSites; i += 97)
        names.push_back(Name(i));
    names.push_back("no such site");
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.FindDBIndex(names[next]));
        next = next + 1 == names.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_FindDBIndex);

// One site's archive read into its record, then its script and value tables as lines.
void BM_LoadCurrentSiteAndBlocks(benchmark::State& state) {
    Fixture& f = TheFixture();
    sitedb::SiteDatabase db(f.Config());
    db.LoadSites();
    static const char* kSelectors[] = {"sub", "1",   "2",   "3",   "4",   "5",   "os",  "typ",
                                       "ins", "cou", "rel", "sta", "lng", "exp", "siz", "mon"};
    int i = 0;
    std::size_t lines = 0;
    for (auto _ : state) {
        const int index = db.FindDBIndex(Name(i));
        db.Site(index).Loaded = false;
        db.Site(index).Archive.reset();
        db.LoadCurrentSite(Name(i));
        for (const char* selector : kSelectors) {
            lines += db.GetSiteBlock(sitedb::SiteBlockName(Name(i), selector), kKey).size();
        }
        i = (i + 1) % kArchives;
    }
    state.counters["lines_per_site"] =
        static_cast<double>(lines) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadCurrentSiteAndBlocks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
