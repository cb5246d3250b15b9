// Searching saved reply pages: the no-case search against the C library's strcasestr and
// against memchr of a byte the page does not hold (the floor: one read of the page), and the
// reader's-view phrase search and quoted-value extraction, on generated HTML pages.
#include <benchmark/benchmark.h>

#include <strings.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/text/text_helpers.h"

namespace {

// The closing phrase is broken by a <b> tag, a run of spaces and a CRLF, so a plain substring
// search would not find "thank you for your submission". The hidden SubmitToken field sits here at
// the very end, so a search that finds it has read nearly the whole page.
constexpr std::string_view kTail =
    "<p>Thank <b>you</b> for   your\r\n submission.</p>"
    "<input type=\"hidden\" name=\"SubmitToken\" value=\"a1b2c3d4\"></form></body></html>";

// An HTML page of about size bytes: form rows, links and text, with the phrase and the
// field the searches look for in its last few hundred bytes.
std::string MakePage(std::size_t size) {
    static constexpr const char* kWords[] = {"software", "Download", "free",   "version",
                                             "Windows",  "utility",  "submit", "category",
                                             "PAD",      "program",  "author", "Shareware"};
    // The fixed seed gives the same word sequence on each run.
    std::mt19937 rng(42);
    std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1);
    std::string page = "<html><head><title>Submit your software</title></head><body>\r\n";
    int row = 0;
    // A row is added while the page plus the tail is still short of size, so the finished page can
    // be longer than size by up to one row plus the tail.
    while (page.size() + kTail.size() < size) {
        page += "<tr><td class=\"label\">";
        for (int k = 0; k < 6; ++k) {
            page += kWords[word(rng)];
            page += ' ';
        }
        page += "</td><td><input type=\"text\" name=\"field";
        page += std::to_string(row++);
        page += "\" value=\"";
        page += kWords[word(rng)];
        page += "\" size=\"40\"></td></tr>\r\n<a href=\"http://www.example.com/";
        page += kWords[word(rng)];
        page += ".html\">More &amp; more</a>   <br>\r\n";
    }
    page += kTail;
    return page;
}

// Each page is built once, on first use. Because MakePage can overshoot, small is at least 512 KiB
// and large at least 5 MiB, so each size argument picks its own page. The 50 MiB page is built
// only when a larger size is asked for.
const std::string& Page(std::size_t size) {
    static const std::string small = MakePage(512 * 1024);
    static const std::string large = MakePage(5 * 1024 * 1024);
    if (size <= small.size())
        return small;
    if (size <= large.size())
        return large;
    static const std::string huge = MakePage(50 * 1024 * 1024);
    return huge;
}

// This needle differs in case from the page's name="SubmitToken", so only a case-folding search
// finds it. The miss needle occurs nowhere, so a search for it reads the whole page.
constexpr const char* kHitNeedle = "NAME=\"submittoken\"";
constexpr const char* kMissNeedle = "name=\"NoSuchFieldAnywhere\"";

void BM_TextContainsNoCase(benchmark::State& state, const char* needle) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::TextContainsNoCase(page, needle));
    // The whole page size is counted even when the hit ends the search early, which keeps the
    // rates comparable across needles.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_strcasestr(benchmark::State& state, const char* needle) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(strcasestr(page.c_str(), needle));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_memchr_absent_byte(benchmark::State& state) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memchr(page.data(), '\x01', page.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_SmartFindText(benchmark::State& state, const char* marker) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::SmartFindText(page, marker));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_SmartFindTextBefore(benchmark::State& state, const char* marker) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::SmartFindTextBefore(page, marker));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_ExtractQuotedAfter(benchmark::State& state) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The marker ends just before the opening quote of the token's value in kTail, so the
        // extraction can only finish after a scan reaching the page's end.
        benchmark::DoNotOptimize(platform::ExtractQuotedAfter(page, "name=\"SubmitToken\" value="));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void Sizes(benchmark::internal::Benchmark* b) {
    // Results are reported in microseconds for the 512 KiB and 5 MiB pages.
    b->Arg(512 * 1024)->Arg(5 * 1024 * 1024)->Unit(benchmark::kMicrosecond);
}

void SizesWithLarge(benchmark::internal::Benchmark* b) {
    Sizes(b);
    // The 50 MiB page is added only to the runs that read the whole page.
    b->Arg(50 * 1024 * 1024);
}

BENCHMARK(BM_memchr_absent_byte)->Apply(SizesWithLarge);
BENCHMARK_CAPTURE(BM_TextContainsNoCase, hit_near_end, kHitNeedle)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_strcasestr, hit_near_end, kHitNeedle)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_TextContainsNoCase, no_hit, kMissNeedle)->Apply(SizesWithLarge);
BENCHMARK_CAPTURE(BM_strcasestr, no_hit, kMissNeedle)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_SmartFindText, hit_near_end, "thank you for your submission")->Apply(Sizes);
BENCHMARK_CAPTURE(BM_SmartFindText, no_hit, "thank you for your order")->Apply(Sizes);
// "Submit your software" is the page title near the start, written with different capitals from
// the marker.
BENCHMARK_CAPTURE(BM_SmartFindTextBefore, hit_near_start, "submit your software")->Apply(Sizes);
BENCHMARK(BM_ExtractQuotedAfter)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
