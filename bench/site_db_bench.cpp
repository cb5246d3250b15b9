// Site database paths: reading the index, name lookups, and loading a site's archive with
// its blocks. Memory of the index reader is measured in a freshly executed process.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/file_helpers.h"
#include "platform/files/tag_line_file.h"
#include "sitedb/site_database.h"
#include "tools/lib/site_db_builder.h"

namespace {
namespace fs = std::filesystem;

constexpr int kSites = 10000;
constexpr int kArchives = 200;
constexpr const char* kKey = "BenchKey12345678";
constexpr const char* kDefault = "big sun";
constexpr const char* kChildFlag = "--peak-memory-child";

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

// The index file read as the program reads it, with its lines ending in CR LF as written, and
// the same bytes with LF alone, which make one line that gives no site: each read in time
// linear in the file, holding no more of it than a piece or two.
void BM_ReadSiteIndex(benchmark::State& state) {
    Fixture& f = TheFixture();
    const fs::path crLf = f.home / "Sites" / "sites.dat";
    fs::path file = crLf;
    if (state.range(0) == 1) {
        file = f.home / "lf-only.dat";
        if (!fs::exists(file)) {
            std::string text = platform::LoadFileToString(crLf);
            std::string lf;
            lf.reserve(text.size());
            for (const char c : text) {
                if (c != '\r')
                    lf.push_back(c);
            }
            platform::SaveStringToFile(file, lf);
        }
    }
    sitedb::IndexReadCost cost;
    std::size_t sites = 0;
    for (auto _ : state) {
        sites = sitedb::ReadSiteIndex(file, nullptr, sitedb::kIndexPieceBytes, &cost).size();
        benchmark::DoNotOptimize(sites);
    }
    const auto size = static_cast<std::int64_t>(fs::file_size(file));
    state.SetBytesProcessed(state.iterations() * size);
    state.SetLabel(state.range(0) == 1 ? "LF only" : "CR LF");
    state.counters["index_MB"] = static_cast<double>(size) / 1e6;
    state.counters["sites"] = static_cast<double>(sites);
    state.counters["most_held_KB"] = static_cast<double>(cost.MostHeldBytes) / 1024.0;
}
BENCHMARK(BM_ReadSiteIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The process's own figures from /proc/self/status, in kB: "VmHWM" (peak) or "VmRSS" (now).
long StatusKb(const char* field) {
    const std::string text = platform::LoadFileToString("/proc/self/status");
    const std::string key = std::string(field) + ":";
    const std::size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + key.size());
}

// In the freshly executed child: the peak resident memory that reading the index adds, in kB.
// "load" reads "Sites/sites.dat" of the program folder into a site table as the program does;
// "split" is the floor: the same bytes read whole and split into lines, both kept.
int PeakMemoryChild(const std::string& mode, const fs::path& home) {
    // Start the peak from here, so it holds nothing of the process's start.
    if (const int fd = ::open("/proc/self/clear_refs", O_WRONLY); fd >= 0) {
        benchmark::DoNotOptimize(::write(fd, "5", 1));
        ::close(fd);
    }
    const long before = StatusKb("VmRSS");
    std::size_t kept = 0;
    if (mode == "load") {
        sitedb::SiteDatabase db({home, home / "Temp00000", kKey, kDefault});
        db.LoadSites();
        kept = db.Count();
        std::printf("%ld %ld\n", StatusKb("VmHWM") - before, StatusKb("VmHWM"));
    } else {
        const std::string text = platform::LoadFileToString(home / "Sites" / "sites.dat");
        const platform::Lines lines = platform::SplitLines(text);
        kept = lines.size() + text.size();
        std::printf("%ld %ld\n", StatusKb("VmHWM") - before, StatusKb("VmHWM"));
    }
    benchmark::DoNotOptimize(kept);
    return 0;
}

// Runs this program again, fresh (a forked child would start from the parent's high-water
// mark), in the given mode; the peak it adds and its whole peak, in kB.
bool RunPeakMemoryChild(const char* mode, const fs::path& home, long& addedKb, long& peakKb) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const std::string homeText = home.string();
        char* args[] = {const_cast<char*>("site_db_bench"), const_cast<char*>(kChildFlag),
                        const_cast<char*>(mode), const_cast<char*>(homeText.c_str()), nullptr};
        ::execv("/proc/self/exe", args);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[128] = {};
    std::size_t got = 0;
    for (ssize_t n; got + 1 < sizeof buffer &&
                    (n = ::read(pipeFds[0], buffer + got, sizeof buffer - 1 - got)) > 0;) {
        got += static_cast<std::size_t>(n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(buffer, "%ld %ld", &addedKb, &peakKb) == 2;
}

// Peak memory of reading the index over the index file's size, each in a freshly executed
// process, beside the floor of reading the same bytes and splitting them into lines.
void BM_LoadSitesPeakMemory(benchmark::State& state) {
    Fixture& f = TheFixture();
    long loadKb = 0, loadPeakKb = 0, splitKb = 0, splitPeakKb = 0;
    for (auto _ : state) {
        if (!RunPeakMemoryChild("load", f.home, loadKb, loadPeakKb) ||
            !RunPeakMemoryChild("split", f.home, splitKb, splitPeakKb)) {
            state.SkipWithError("the measuring process failed");
            return;
        }
    }
    const double size = static_cast<double>(f.indexSize);
    state.counters["index_MB"] = size / 1e6;
    state.counters["load_peak_over_size"] = static_cast<double>(loadKb) * 1024.0 / size;
    state.counters["split_peak_over_size"] = static_cast<double>(splitKb) * 1024.0 / size;
    state.counters["load_over_split"] =
        splitKb > 0 ? static_cast<double>(loadKb) / static_cast<double>(splitKb) : 0;
    state.counters["load_process_peak_MB"] = static_cast<double>(loadPeakKb) / 1024.0;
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

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == kChildFlag)
        return PeakMemoryChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
