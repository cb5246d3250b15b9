// Page commands over generated reply pages of 0.5, 2 and 5 MB (the adversarial pages also
// 50 MB). Each benchmark reports bytes per second of page text; every command should stay
// linear in the page size, so the rate should not fall as the page grows. The floor is memchr
// of a byte the page does not hold: one read of the page. RunSiteScript also reports its peak
// heap use over the page file's size.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "engine/steps/form_scanner.h"
#include "engine/steps/page_commands.h"
#include "platform/files/tag_line_file.h"
#include "platform/text/text_search.h"

// Live and peak heap bytes, for the memory figure of RunSiteScript.
namespace {
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + sizeof(std::max_align_t));
    if (block == nullptr)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const std::size_t live = liveBytes.fetch_add(size) + size;
    std::size_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + sizeof(std::max_align_t);
}

void Release(void* p) noexcept {
    if (p == nullptr)
        return;
    void* block = static_cast<char*>(p) - sizeof(std::max_align_t);
    liveBytes.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}

namespace {

constexpr std::int64_t kSizes[] = {512 * 1024, 2 * 1024 * 1024, 5 * 1024 * 1024};

// A listing page: rows of markup and text, the interesting row at the very end.
std::string ListingPage(std::size_t size) {
    std::string page = "<html><body><table>";
    for (int i = 0; page.size() < size; ++i) {
        page += "<tr><td class=\"n\">Program " + std::to_string(i) +
                "</td><td>Version: Pro edition &amp; more</td><td><a href=\"/p?id=" +
                std::to_string(i) + "\">details</a></td></tr> ";
    }
    page +=
        "<tr><td>Target Program</td><td>Version: 2.5 Beta 1</td>"
        "<td><a href=\"/p?id=target\">details</a></td></tr></table></body></html> ";
    return page;
}

// A form with many inputs behind a large inline script full of comparisons.
std::string FormPage(std::size_t size) {
    std::string page = "<html><head><script>";
    while (page.size() < size / 2)
        page += "if (a > b && c > d) { x = a > 1 ? b : c; } ";
    page += "</script></head><body><form action=\"/submit.cgi\" method=\"post\">";
    for (int i = 0; page.size() < size; ++i) {
        page += "<input type=\"hidden\" name=\"f" + std::to_string(i) + "\" value=\"v" +
                std::to_string(i) + "\"> <input type=image src=\"b.gif\" name=\"i\"> ";
    }
    page += "</form></body></html> ";
    return page;
}

// Text in which nearly every character is the pattern's first character.
std::string CommonFirstCharacterPage(std::size_t size) {
    std::string page;
    while (page.size() < size)
        page += "T <b>T</b>  Th<i>a</i>nk yo T ";
    page += "Thank <b>you</b> for your submission ";
    return page;
}

// The commands take the page they work on: each iteration gets a fresh copy, and making it
// (like freeing the last outcome) is set-up, kept out of the time.
void RunCommandsTimed(benchmark::State& state, const std::string& page,
                      const std::vector<std::string>& commands) {
    engine::FieldList names, values;
    engine::ExtractedValues custom;
    engine::PageCommandsOutcome out;
    std::string fresh;
    for (auto _ : state) {
        state.PauseTiming();
        out = {};
        fresh = page;
        state.ResumeTiming();
        out = engine::RunPageCommands(std::move(fresh), commands, names, values, custom);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}

void FindTextExtractChain(benchmark::State& state) {
    const std::string page = ListingPage(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::string> commands{
        "FINDTEXT",       "Target Program",    "FINDVERSION",   "Version:",   "FINDTEXTBEFORE",
        "</table>",       "EXTRACTTEXT",       "id= |Custom1|", "RELOADHTML", "",
        "EXTRACTVERSION", "Version: |Custom2|"};
    RunCommandsTimed(state, page, commands);
}

void Normalise(benchmark::State& state) {
    std::string bytes = ListingPage(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 100; i < bytes.size(); i += 200)
        bytes[i] = '\n';
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::NormalisePageText(bytes));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void FindForm(benchmark::State& state) {
    const std::string page = FormPage(static_cast<std::size_t>(state.range(0)));
    engine::FieldList names, values;
    std::string action, method;
    for (auto _ : state) {
        engine::ExtractForm(page, names, values, action, method, 1);
        benchmark::DoNotOptimize(names.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}

void Unsmart(benchmark::State& state) {
    const std::string page = CommonFirstCharacterPage(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Unsmart(page, "Thank you"));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}

// Text without a single tag: "x " over and over, with a one-character version marker that
// occurs at every other byte and never gives a version.
std::string TagFreePage(std::size_t size) {
    std::string page;
    page.reserve(size + 2);
    while (page.size() < size)
        page += "x ";
    return page;
}

// A listing where every "Version:" names an edition, so every occurrence is tried; the real
// version is at the very end.
std::string NearMissVersionPage(std::size_t size) {
    std::string page;
    while (page.size() < size)
        page += "Version: Pro edition Version: Lite Deluxe Version: n/a ";
    page += "Version: 2.5 Beta 1 ";
    return page;
}

void VersionCommands(benchmark::State& state, std::string (*make)(std::size_t), const char* command,
                     const char* argument) {
    const std::string page = make(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::string> commands{command, argument};
    RunCommandsTimed(state, page, commands);
}

// A 1,001-byte marker that fails only at its last byte, at every start of the page.
const std::string kNearMissMarker = std::string(1000, 'a') + "b";

std::string RunOfA(std::size_t size) {
    return std::string(size, 'a');
}

// Markup between the letters: read past, the letters still make one long near miss.
std::string TaggedRunOfA(std::size_t size) {
    std::string page;
    while (page.size() < size)
        page += "aaaa<b class=\"x\">aaaa</b>";
    return page;
}

// The same with the marker's first letter inside the tags: each such start reads the page
// its own way and is walked on its own.
std::string LetterTaggedRunOfA(std::size_t size) {
    std::string page;
    while (page.size() < size)
        page += "aaaa<a href=\"x\">aaaa</a>";
    return page;
}

void MemchrFloor(benchmark::State& state) {
    const std::string page = TagFreePage(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memchr(page.data(), '\x01', page.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}

void SmartFind(benchmark::State& state, std::string (*make)(std::size_t), bool before) {
    const std::string page = make(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(before ? platform::SmartFindTextBeforeStart(page, kNearMissMarker)
                                        : platform::SmartFindTextEnd(page, kNearMissMarker));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}

// A 5 MB page with the marker's first letter inside the tags, against near-miss markers of
// the given length: the cost should grow with page plus marker, not with their product.
void SmartFindMarkerLength(benchmark::State& state, bool before) {
    const std::string page = LetterTaggedRunOfA(5 * 1024 * 1024);
    const std::string marker = std::string(static_cast<std::size_t>(state.range(0)) - 1, 'a') + "b";
    for (auto _ : state) {
        benchmark::DoNotOptimize(before ? platform::SmartFindTextBeforeStart(page, marker)
                                        : platform::SmartFindTextEnd(page, marker));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}

// RunSiteScript over a page file with a chain that keeps most of the page and decodes it:
// peak heap bytes over the file's size.
void RunSiteScriptMemory(benchmark::State& state) {
    const std::string page = ListingPage(static_cast<std::size_t>(state.range(0)));
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "tarvolen_bench_page.htm";
    platform::SaveStringToFile(file, page);
    const std::vector<std::string> commands{"FINDTEXT",    "<table>", "SMARTFINDTEXT", "Program 1",
                                            "REMOVEAMPS",  "",        "UNSMART",       "Target",
                                            "FINDVERSION", "Version:"};
    engine::FieldList names, values;
    engine::ExtractedValues custom;
    double ratio = 0;
    for (auto _ : state) {
        const std::size_t before = liveBytes.load();
        peakBytes.store(before);
        auto out = engine::RunSiteScript(file, commands, names, values, custom);
        benchmark::DoNotOptimize(out);
        ratio = static_cast<double>(peakBytes.load() - before) / static_cast<double>(page.size());
    }
    std::filesystem::remove(file);
    state.counters["peak_over_page"] = ratio;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t size : kSizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond);
}

void AdversarialSizes(benchmark::internal::Benchmark* b) {
    Sizes(b);
    b->Arg(50 * 1024 * 1024);
}

void MarkerLengths(benchmark::internal::Benchmark* b) {
    for (std::int64_t length : {11, 101, 1001, 10001})
        b->Arg(length);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(MemchrFloor)->Apply(AdversarialSizes);
BENCHMARK(FindTextExtractChain)->Apply(Sizes);
BENCHMARK(Normalise)->Apply(Sizes);
BENCHMARK(FindForm)->Apply(Sizes);
BENCHMARK(Unsmart)->Apply(Sizes);
BENCHMARK_CAPTURE(VersionCommands, FindVersion_tag_free, &TagFreePage, "FINDVERSION", "x")
    ->Apply(AdversarialSizes);
BENCHMARK_CAPTURE(VersionCommands, FindVersionCutBefore_tag_free, &TagFreePage,
                  "FINDVERSIONCUTBEFORE", "x")
    ->Apply(AdversarialSizes);
BENCHMARK_CAPTURE(VersionCommands, ExtractVersion_tag_free, &TagFreePage, "EXTRACTVERSION",
                  "x |Custom1|")
    ->Apply(AdversarialSizes);
BENCHMARK_CAPTURE(VersionCommands, FindVersion_near_miss, &NearMissVersionPage, "FINDVERSION",
                  "Version:")
    ->Apply(Sizes);
BENCHMARK_CAPTURE(VersionCommands, ExtractVersion_near_miss, &NearMissVersionPage, "EXTRACTVERSION",
                  "Version: |Custom1|")
    ->Apply(Sizes);
BENCHMARK_CAPTURE(SmartFind, SmartFindText_near_miss_tag_free, &RunOfA, false)->Apply(Sizes);
BENCHMARK_CAPTURE(SmartFind, SmartFindTextBefore_near_miss_tag_free, &RunOfA, true)->Apply(Sizes);
BENCHMARK_CAPTURE(SmartFind, SmartFindText_near_miss_tagged, &TaggedRunOfA, false)->Apply(Sizes);
BENCHMARK_CAPTURE(SmartFind, SmartFindTextBefore_near_miss_tagged, &TaggedRunOfA, true)
    ->Apply(Sizes);
BENCHMARK_CAPTURE(SmartFind, SmartFindText_near_miss_letter_in_tags, &LetterTaggedRunOfA, false)
    ->Apply(AdversarialSizes);
BENCHMARK_CAPTURE(SmartFind, SmartFindTextBefore_near_miss_letter_in_tags, &LetterTaggedRunOfA,
                  true)
    ->Apply(AdversarialSizes);
BENCHMARK_CAPTURE(SmartFindMarkerLength, SmartFindText, false)->Apply(MarkerLengths);
BENCHMARK_CAPTURE(SmartFindMarkerLength, SmartFindTextBefore, true)->Apply(MarkerLengths);
BENCHMARK(RunSiteScriptMemory)->Apply(Sizes)->Iterations(3);

BENCHMARK_MAIN();
