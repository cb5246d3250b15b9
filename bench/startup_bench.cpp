// Start-up of the program, exec to the main window shown (offscreen), on generated site
// databases of 1,000, 10,000 and 100,000 sites with an affiliate value on every site: once
// with the archives read when first needed and once with every archive read at start (every
// site wants a back link). The program is started with TARVOLEN_QUIT_WHEN_SHOWN, on which it
// prints "shown" once its window stands loaded and ends; the time is taken at that line and
// the peak RSS as the program reports it with that line. An untimed start first writes the
// program's own files. The floor beside them: the same start with no site database at all.
// BM_RealStartup does the same on databases of real-sized records (tools/lib/real_site_db.h:
// about 1.6 KB of index a site, 20 KB archives, hard links of one at 100,000 sites) and sets
// beside each start its floor, taken in the same run: the empty start, plus
// SiteDatabase::LoadSites of the same index in this process, plus one stat of every archive.
// It reports the start over its floor, the peak RSS and its goal (the empty start's peak
// plus twice the index file's size). BM_RealColdStartup starts a fresh copy of such a folder
// without the entry counts kept from an earlier start, and sets the warm start beside it.
//   startup_bench --benchmark_repetitions=3   (the "min" row is the best start)
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/app_folder.h"
#include "platform/files/file_helpers.h"
#include "platform/files/tag_line_file.h"
#include "sitedb/archive_entry_cache.h"
#include "sitedb/site_database.h"
#include "tools/lib/real_site_db.h"
#include "tools/lib/site_db_builder.h"

namespace {
namespace fs = std::filesystem;

std::string Name(int i) {
    return "site" + std::to_string(i) + ".example.com";
}

fs::path ProgramPath() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "Tarvolen";
}

// One program folder: the index and an archive per site, and settings that ask nothing at
// start (no first run, no update on start).
struct Database {
    fs::path home;

    Database(int sites, bool allAtStart) {
        home =
            fs::temp_directory_path() / ("tarvolen-startup-bench-" + std::to_string(::getpid()) +
                                         "-" + std::to_string(sites) + (allAtStart ? "-all" : ""));
        const fs::path folder = home / "Sites";
        platform::ForceDirs(folder);
        platform::Lines lines;
        const char* resellers[] = {"YES", "NO", "-"};
        for (int i = 0; i < sites; ++i) {
            lines.push_back("<SITE>");
            lines.push_back(platform::TagLine("SITENAME", Name(i)));
            lines.push_back(platform::TagLine("ACCEPTS", "All"));
            lines.push_back(platform::TagLine("PASSWORD", "LOGINPASSWORD"));
            lines.push_back(platform::TagLine("AFFILIATE", i % 7 == 0 ? "Required" : "YES"));
            lines.push_back(platform::TagLine("REGNOWAFF", resellers[i % 3]));
            lines.push_back(platform::TagLine("SHAREIT", resellers[(i + 1) % 3]));
            lines.push_back(platform::TagLine("REGSOFTAFF", resellers[(i + 2) % 3]));
            lines.push_back(platform::TagLine("EsellerateAff", resellers[i % 3]));
            lines.push_back(platform::TagLine("LinkRequired", allAtStart ? "YES" : "NO"));
            lines.push_back(platform::TagLine("OSSupport", "ALL"));
            lines.push_back(platform::TagLine("URL", "http://" + Name(i) + "/"));
            lines.push_back(platform::TagLine("LANGUAGE", "English"));
            lines.push_back(platform::TagLine("CATEGORIES", i % 2 ? "YES" : "NO"));
            lines.push_back("</SITE>");
        }
        platform::SaveListToFile(folder / "sites.dat", lines);
        tools::PlainBlocks blocks;
        blocks["sub"] = "http://example.com/submit\r\nPOST\r\nname=|Program_Name|";
        blocks["1"] = "step one\r\nof the script";
        blocks["cod"] = "<a href=\"http://example.com/\">Example</a>";
        for (int i = 0; i < sites; ++i) {
            tools::WriteSiteArchive(folder, Name(i), blocks,
                                    platform::InstallSettings::kDefaultSiteDataKey,
                                    platform::InstallSettings::kDefaultDefaultSiteKey);
        }
        platform::SaveListToFile(home / "Prefs.ini", {platform::TagLine("Update_On_Start", "NO")});
    }
    ~Database() {
        std::error_code ec;
        fs::remove_all(home, ec);
    }
};

Database& TheDatabase(int sites, bool allAtStart) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Database>> made;
    std::unique_ptr<Database>& d = made[{sites, allAtStart}];
    if (!d)
        d = std::make_unique<Database>(sites, allAtStart);
    return *d;
}

struct Start {
    double seconds = 0;  // exec to "shown"
    long peakKb = 0;
};

Start StartProgram(const fs::path& home) {
    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    const std::string program = ProgramPath().string();
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("TARVOLEN_HOME", home.c_str(), 1);
        ::setenv("TARVOLEN_QUIT_WHEN_SHOWN", "1", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string said;
    char buffer[256];
    Start start;
    while (said.find("shown\n") == std::string::npos) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    start.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (said.find("shown\n") == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the program did not show its window: " + said);
    // The program's own peak: the wait's counts the memory this process had when it forked.
    const std::size_t at = said.find("peak_kb ");
    start.peakKb = at == std::string::npos ? usage.ru_maxrss : std::atol(said.c_str() + at + 8);
    return start;
}

void BM_Startup(benchmark::State& state) {
    const int sites = static_cast<int>(state.range(0));
    const bool allAtStart = state.range(1) != 0;
    Database& db = TheDatabase(sites, allAtStart);
    long peakKb = 0;
    try {
        StartProgram(db.home);  // writes the layout files and anything else the program keeps
        for (auto _ : state) {
            const Start start = StartProgram(db.home);
            state.SetIterationTime(start.seconds);
            peakKb = std::max(peakKb, start.peakKb);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["sites"] = sites;
}
BENCHMARK(BM_Startup)
    ->ArgNames({"sites", "all_at_start"})
    ->Args({0, 0})  // the floor: the program with no site database
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });

// A program folder with a database of real-sized records.
struct RealDatabase {
    fs::path home;
    tools::RealSiteDbResult made;
    std::vector<fs::path> archives;

    explicit RealDatabase(int sites) {
        home = fs::temp_directory_path() / ("tarvolen-startup-bench-" + std::to_string(::getpid()) +
                                            "-real-" + std::to_string(sites));
        tools::RealSiteDbOptions options;
        options.Sites = sites;
        try {
            made = tools::WriteRealSiteDatabase(home, options,
                                                platform::InstallSettings::kDefaultSiteDataKey,
                                                platform::InstallSettings::kDefaultDefaultSiteKey);
        } catch (...) {
            std::error_code ec;
            fs::remove_all(home, ec);
            throw;
        }
        archives.reserve(static_cast<std::size_t>(sites));
        for (int i = 0; i < sites; ++i)
            archives.push_back(home / "Sites" / (tools::RealSiteName(i) + ".dat"));
        platform::SaveListToFile(home / "Prefs.ini", {platform::TagLine("Update_On_Start", "NO")});
    }
    ~RealDatabase() {
        std::error_code ec;
        fs::remove_all(home, ec);
    }
};

RealDatabase& TheRealDatabase(int sites) {
    // One large folder on disk at a time.
    static std::unique_ptr<RealDatabase> made;
    if (!made || made->archives.size() != static_cast<std::size_t>(sites)) {
        made.reset();
        made = std::make_unique<RealDatabase>(sites);
    }
    return *made;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The floor's in-process parts: the index read into a table as the program reads it, and one
// stat of every archive.
double LoadSitesSeconds(const fs::path& home) {
    sitedb::SiteDatabaseConfig config;
    config.AppFolder = home;
    config.SessionTempDir = home / "Temp00000";
    sitedb::SiteDatabase database(config);
    const auto begin = std::chrono::steady_clock::now();
    database.LoadSites();
    const double seconds = Seconds(begin);
    benchmark::DoNotOptimize(database.Count());
    return seconds;
}

double StatSeconds(const std::vector<fs::path>& archives) {
    const auto begin = std::chrono::steady_clock::now();
    long bytes = 0;
    for (const fs::path& archive : archives) {
        struct stat st {};
        if (::stat(archive.c_str(), &st) == 0)
            bytes += st.st_size;
    }
    benchmark::DoNotOptimize(bytes);
    return Seconds(begin);
}

void BM_RealStartup(benchmark::State& state) {
    const int sites = static_cast<int>(state.range(0));
    Start start, floorStart;
    double loadSites = 0, stats = 0;
    RealDatabase* made = nullptr;
    try {
        made = &TheRealDatabase(sites);
        RealDatabase& db = *made;
        Database& empty = TheDatabase(0, false);
        StartProgram(db.home);  // writes the layout files and the archives' entry counts
        StartProgram(empty.home);
        for (auto _ : state) {
            start = StartProgram(db.home);
            floorStart = StartProgram(empty.home);
            loadSites = LoadSitesSeconds(db.home);
            stats = StatSeconds(db.archives);
            state.SetIterationTime(start.seconds);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const RealDatabase& db = *made;
    const double floor = floorStart.seconds + loadSites + stats;
    state.counters["floor_ms"] = floor * 1000;
    state.counters["empty_ms"] = floorStart.seconds * 1000;
    state.counters["load_sites_ms"] = loadSites * 1000;
    state.counters["stat_ms"] = stats * 1000;
    state.counters["over_floor"] = start.seconds / floor;
    state.counters["peak_MB"] = static_cast<double>(start.peakKb) / 1024.0;
    const double indexMb = static_cast<double>(db.made.IndexBytes) / (1024.0 * 1024.0);
    state.counters["index_MB"] = indexMb;
    state.counters["peak_goal_MB"] = static_cast<double>(floorStart.peakKb) / 1024.0 + 2 * indexMb;
    state.counters["archive_KB"] = static_cast<double>(db.made.ArchiveBytes) / 1024.0;
    state.counters["sites"] = sites;
}
BENCHMARK(BM_RealStartup)
    ->ArgNames({"sites"})
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });

// The first start after an install or an update that replaced the archives: a fresh copy of
// the real-sized program folder, without the archives' entry counts that a start keeps, is
// started once (cold), then again (warm, from the counts the cold start kept). Goal: the
// cold start within twice the warm start at 10,000 sites.
void BM_RealColdStartup(benchmark::State& state) {
    const int sites = static_cast<int>(state.range(0));
    Start cold, warm;
    try {
        RealDatabase& db = TheRealDatabase(sites);
        StartProgram(db.home);  // the layout files a folder holds after its first start
        const fs::path copy = db.home.string() + "-copy";
        for (auto _ : state) {
            std::error_code ec;
            fs::remove_all(copy, ec);
            fs::copy(db.home, copy, fs::copy_options::recursive);
            fs::remove(copy / "Sites" / sitedb::ArchiveEntryCache::kFileName);
            cold = StartProgram(copy);
            warm = StartProgram(copy);
            fs::remove_all(copy, ec);
            state.SetIterationTime(cold.seconds);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["warm_ms"] = warm.seconds * 1000;
    state.counters["cold_over_warm"] = cold.seconds / warm.seconds;
    state.counters["peak_MB"] = static_cast<double>(cold.peakKb) / 1024.0;
    state.counters["warm_peak_MB"] = static_cast<double>(warm.peakKb) / 1024.0;
    state.counters["sites"] = sites;
}
BENCHMARK(BM_RealColdStartup)
    ->ArgNames({"sites"})
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });

}  // namespace

BENCHMARK_MAIN();
