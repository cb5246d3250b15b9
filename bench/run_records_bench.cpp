#include <benchmark/benchmark.h>

#include <string>

#include "engine/resume/resume_writer.h"
#include "engine/run/result_logs.h"
#include "engine/run/run_page_model.h"
#include "support/fixed_clock.h"
#include "support/temp_folder.h"

// What a run writes as each site begins and ends: one resume save (with the rows of a run
// `range(0)` sites in) and the two result log lines.
static engine::ResumeStateInput MakeInput(const std::filesystem::path& productFolder,
                                          std::size_t sites) {
    engine::ResumeStateInput input;
    input.ProductFolder = productFolder;
    input.JobKind = 1;
    for (std::size_t i = 0; i < sites; ++i) {
        const std::string name = "Site number " + std::to_string(i);
        input.Step1.SiteRows.push_back({"12:00:00", name, "Done"});
        input.Step1.StepRows.push_back({"12:00:00", name, "Submitting new program", "Done"});
        input.Step1.StepRows.push_back({"12:00:00", name, "Loading login page", "Done"});
        input.WorkSites.push_back(name);
        input.LastPages.push_back({name, name + ".htm1"});
    }
    input.WorkPosition = sites / 2;
    return input;
}

static void BM_SaveResumeState(benchmark::State& state) {
    support::TempFolder folder;
    auto input = MakeInput(folder.path(), static_cast<std::size_t>(state.range(0)));
    // As when a site begins: the work position, a row, the counters and a last page move on.
    for (auto _ : state) {
        ++input.WorkPosition;
        ++input.Step1.Counters.Processed;
        input.Step1.SiteRows.push_back({"12:00:01", "Next", "Done"});
        input.Step1.StepRows.push_back({"12:00:01", "Next", "Adding", "Done"});
        input.LastPages.push_back({"Next", "Next.htm1"});
        input.WorkPosition %= input.WorkSites.size();
        engine::SaveResumeState(input);
    }
}
BENCHMARK(BM_SaveResumeState)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond);

static void BM_AppendLogLines(benchmark::State& state) {
    support::TempFolder folder;
    engine::NoRunView view;
    support::FixedClock clock(46000.5);
    engine::RunPageModel model(view, clock);
    engine::ResultLogs logs(folder.path(), nullptr);
    model.SetLogs(&logs);
    model.BeginRun(1);
    model.AddSiteRow("Site");
    model.AddStepRow("Site");
    for (auto _ : state) {
        model.MarkResultDone("Submitting new program", platform::SiteStatus::None);
        logs.AppendResult(model);
    }
}
// The same saves handed to the saver's thread: what the run itself waits for.
static void BM_ResumeSaverHandOver(benchmark::State& state) {
    support::TempFolder folder;
    auto input = MakeInput(folder.path(), static_cast<std::size_t>(state.range(0)));
    engine::ResumeSaver saver;
    for (auto _ : state) {
        ++input.WorkPosition;
        input.WorkPosition %= input.WorkSites.size();
        input.Step1.SiteRows.push_back({"12:00:01", "Next", "Done"});
        saver.Save(input);
    }
    saver.Flush();
}
BENCHMARK(BM_ResumeSaverHandOver)->Arg(500)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_AppendLogLines)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
