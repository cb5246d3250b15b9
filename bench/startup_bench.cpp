// Start-up of the program, exec to the main window shown (offscreen), on generated site
// databases of 1,000, 10,000 and 100,000 sites with an affiliate value on every site: once
// with the archives read when first needed and once with every archive read at start (every
// site wants a back link). The program is started with TARVOLEN_QUIT_WHEN_SHOWN, on which it
// prints "shown" once its window stands loaded and ends; the time is taken at that line and
// the peak RSS from the ended child. An untimed start first writes the program's own files.
// The floor beside them: the same start with no site database at all.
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
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/app_folder.h"
#include "platform/files/file_helpers.h"
#include "platform/files/tag_line_file.h"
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
    start.peakKb = usage.ru_maxrss;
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

}  // namespace

BENCHMARK_MAIN();
