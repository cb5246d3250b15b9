// Page commands over generated reply pages of 0.5, 2 and 5 MB. Each benchmark reports bytes
// per second of page text; every command should stay linear in the page size.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/form_scanner.h"
#include "engine/page_commands.h"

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

void FindTextExtractChain(benchmark::State& state) {
    const std::string page = ListingPage(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::string> commands{
        "FINDTEXT",       "Target Program",    "FINDVERSION",   "Version:",   "FINDTEXTBEFORE",
        "</table>",       "EXTRACTTEXT",       "id= |Custom1|", "RELOADHTML", "",
        "EXTRACTVERSION", "Version: |Custom2|"};
    engine::FieldList names, values;
    engine::ExtractedValues custom;
    for (auto _ : state) {
        auto out = engine::RunPageCommands(page, commands, names, values, custom);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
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

void Sizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t size : kSizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(FindTextExtractChain)->Apply(Sizes);
BENCHMARK(Normalise)->Apply(Sizes);
BENCHMARK(FindForm)->Apply(Sizes);
BENCHMARK(Unsmart)->Apply(Sizes);

BENCHMARK_MAIN();
