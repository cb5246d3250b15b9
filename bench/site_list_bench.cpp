// The Sites list over 1,000, 10,000 and 100,000 sites: a whole rebuild (filter, rows, order, icons,
// category cells), sorting by a text, a date and a number column, and a refresh of the
// list's model as a view reads it.
#include <QApplication>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "sitedb/sitelist/site_list_controller.h"
#include "sitedb/ui/site_list_model.h"

namespace {
namespace fs = std::filesystem;

struct Fixture {
    fs::path home;
    sitedb::SiteDatabase database;
    sitedb::SiteListController list;
    sitedb::NoProductSide product;

    explicit Fixture(int sites)
        : home(fs::temp_directory_path() /
               ("tarvolen-list-bench-" + std::to_string(::getpid()) + "-" + std::to_string(sites))),
          database(sitedb::SiteDatabaseConfig{home, home / "Temp00000"}),
          list(database, home) {
        fs::create_directories(home);
        list.SetProduct(&product);
        list.SetToday(45000);
        database.SetView(&list);
        list.LoadColumnLayout();
        list.RequestIndexes();
        for (const sitedb::FilterFlag& flag : sitedb::FilterFlags())
            list.Filter.*flag.Field = true;
        list.Filter.SubmittedBefore = false;
        list.Filter.Language = "English, German, ";
        std::mt19937 random(5);
        const char* accepts[] = {"All", "Freeware only", "Games only", "Shareware only"};
        const char* languages[] = {"English", "German", "French"};
        sitedb::SiteTable table(static_cast<std::size_t>(sites));
        for (int i = 0; i < sites; ++i) {
            sitedb::SitesR& s = table[static_cast<std::size_t>(i)];
            s.SiteName = "site" + std::to_string(random() % 1000000) + ".example.com";
            s.Accepts = accepts[random() % 4];
            s.Language = languages[random() % 3];
            s.OSSupport = random() % 2 ? "ALL" : "Windows";
            s.AcceptsCategories = random() % 2;
            s.Submitted = random() % 3 ? std::to_string(40000 + random() % 5000) : "";
            s.Downloads = std::to_string(random() % 100000);
            s.SubmittedVersion = "1." + std::to_string(random() % 10);
            s.PasswordType = random() % 2 ? "LOGINPASSWORD" : "n/a";
        }
        database.SetTable(std::move(table));
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(home, ec);
    }
};

Fixture& TheFixture(int sites) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    std::unique_ptr<Fixture>& f = fixtures[sites];
    if (!f)
        f = std::make_unique<Fixture>(sites);
    return *f;
}

void BM_Rebuild(benchmark::State& state) {
    Fixture& f = TheFixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.list.RefreshSites();
        f.list.List.ClearSitesCategories();
        f.list.List.RefreshSitesCategories(f.database.Table());
        // The list's view looks its focused row up by name after every rebuild.
        benchmark::DoNotOptimize(f.list.List.RowOf("site1.example.com"));
    }
    state.counters["rows"] = static_cast<double>(f.list.List.Rows.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Rebuild)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// What any rebuild pays, beside it in the same run: every record's shown texts read once in
// table order, a stable sort of the shown rows' places by their upper-cased names' first
// sixteen bytes, and rows of the list's width placed once in that order. Its growth from
// 10,000 to 100,000 sites is that of the machine's memory, not of the list's code.
void BM_RebuildFloor(benchmark::State& state) {
    Fixture& f = TheFixture(static_cast<int>(state.range(0)));
    const sitedb::SiteTable& table = f.database.Table();
    struct Row {
        char bytes[sizeof(sitedb::SiteRow)];
    };
    struct Entry {
        std::uint64_t high;
        std::uint64_t low;
        std::uint32_t at;
    };
    auto part = [](std::string_view name, std::size_t from) {
        std::uint64_t value = 0;
        for (std::size_t b = from; b < from + 8; ++b) {
            const unsigned char c = b < name.size() ? static_cast<unsigned char>(name[b]) : 0;
            value = value << 8 | static_cast<unsigned char>(std::toupper(c));
        }
        return value;
    };
    std::vector<Row> rows(table.size());
    std::vector<Row> placed(table.size());
    std::vector<Entry> entries;
    for (auto _ : state) {
        entries.clear();
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < table.size(); ++i) {
            const sitedb::SitesR& s = table[i];
            for (const sitedb::FieldText* text :
                 {&s.SiteName,      &s.Category,     &s.Accepts,          &s.Language,
                  &s.Submitted,     &s.Listed,       &s.SubmittedVersion, &s.ListedVersion,
                  &s.Affiliate,     &s.RegNowAff,    &s.ShareItAff,       &s.RegSoftAff,
                  &s.ESellerateAff, &s.LinkRequired, &s.PADSupport,       &s.OSSupport,
                  &s.URL,           &s.Votes,        &s.Comments,         &s.Downloads,
                  &s.SiteRating,    &s.UserRating,   &s.PasswordType,     &s.MustBeChecked})
                bytes += text->size() +
                         (text->empty() ? 0 : static_cast<unsigned char>(text->data()[0]));
            if (f.list.SiteFilterIndex[i] != -1) {
                std::memcpy(rows[entries.size()].bytes, &bytes, sizeof bytes);
                entries.push_back(
                    {part(s.SiteName, 0), part(s.SiteName, 8), static_cast<std::uint32_t>(i)});
            }
        }
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        });
        for (std::size_t k = 0; k < entries.size(); ++k)
            placed[k] = rows[entries[k].at % entries.size()];
        benchmark::DoNotOptimize(placed.data());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = static_cast<double>(entries.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RebuildFloor)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void Sort(benchmark::State& state, const char* caption) {
    Fixture& f = TheFixture(static_cast<int>(state.range(0)));
    f.list.RefreshSites();
    const auto it = std::find(f.list.Captions.begin(), f.list.Captions.end(), caption);
    sitedb::SortState sort;
    sort.SortColumn = static_cast<int>(it - f.list.Captions.begin());
    sort.SortColumnName = caption;
    for (auto _ : state) {
        sort.SortAscending = !sort.SortAscending;
        sitedb::SortRows(f.list.List, f.database.Table(), sort);
        // ... and after every sort.
        benchmark::DoNotOptimize(f.list.List.RowOf("site1.example.com"));
    }
    state.SetComplexityN(state.range(0));
}

void BM_SortByName(benchmark::State& state) {
    Sort(state, "Site Name");
}
void BM_SortBySubmitted(benchmark::State& state) {
    Sort(state, "Submitted");
}
void BM_SortByDownloads(benchmark::State& state) {
    Sort(state, "No. Downloads");
}
BENCHMARK(BM_SortByName)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortBySubmitted)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortByDownloads)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// A reset of the model, then every row's name, tick and icon and one screen of cells.
void BM_ModelRefresh(benchmark::State& state) {
    Fixture& f = TheFixture(static_cast<int>(state.range(0)));
    f.list.RefreshSites();
    sitedb::ui::SiteListModel model(f.list);
    for (auto _ : state) {
        model.Reset();
        const int rows = model.rowCount();
        for (int r = 0; r < rows; ++r) {
            const QModelIndex index = model.index(r, 0);
            benchmark::DoNotOptimize(model.data(index, Qt::DisplayRole));
            benchmark::DoNotOptimize(model.data(index, Qt::CheckStateRole));
            benchmark::DoNotOptimize(model.data(index, Qt::DecorationRole));
        }
        for (int r = 0; r < std::min(rows, 40); ++r) {
            for (int c = 1; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c), Qt::DisplayRole));
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ModelRefresh)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
