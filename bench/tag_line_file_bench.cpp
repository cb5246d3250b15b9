/*
 * Times platform::SplitLines on generated tag-line text of 100 and 100000 lines, reporting bytes
 * per second. It also times a case-insensitive scan for one tag over lines split ahead of time,
 * calling TagInnerText on each matching line.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/files/tag_line_file.h"

// Splitting and tag matching of a settings-sized and an index-sized tag-line file.
static std::string MakeTagFile(std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        text += "<Tag_" + std::to_string(i % 50) + ">value number " + std::to_string(i) + "</Tag_" +
                std::to_string(i % 50) + ">\r\n";
    }
    return text;
}

static void BM_SplitLines(benchmark::State& state) {
    const std::string text = MakeTagFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::SplitLines(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SplitLines)->Arg(100)->Arg(100000);

static void BM_TagLookup(benchmark::State& state) {
    // The text is split once, outside the timed loop, so only the lookup is measured.
    const platform::Lines lines = platform::SplitLines(MakeTagFile(100000));
    for (auto _ : state) {
        std::size_t hits = 0;
        for (const auto& line : lines) {
            // The lowercase needle matches "<Tag_49>" only through a no-case search, and one line
            // in fifty has i % 50 == 49, so 2000 of the 100000 lines match.
            if (platform::ContainsNoCase(line, "<tag_49>"))
                hits += platform::TagInnerText(line).size();
        }
        // Summing the sizes of the hits gives the loop a result it cannot drop.
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_TagLookup);

BENCHMARK_MAIN();
