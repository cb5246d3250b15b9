// A site's value tables, fuzzed, read against fuzzed product values: every translation
// and the row chooser behind them.
#include <cstdint>
#include <string>

#include "engine/steps/value_tables.h"
#include "fuzz_input.h"
#include "fuzz_product.h"
#include "platform/files/tag_line_file.h"

namespace {
// The first six input parts each become one table; every later part index is counted on from this
// number.
constexpr std::size_t kTables = 6;

// A ValueTableError is an accepted outcome for a fuzzed table; any other exception leaves the run
// and fails it.
void Run(const std::function<std::string(const engine::ValueTableContext&)>& map,
         const engine::ValueTableContext& context) {
    try {
        (void)map(context);
    } catch (const engine::ValueTableError&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput)
        return 0;
    const fuzz::Parts parts(data, size);
    // Each block name maps to one of a few fuzzed tables.
    std::vector<platform::Lines> tables;
    for (std::size_t i = 0; i < kTables; ++i)
        tables.push_back(platform::SplitLines(parts[i]));
    const product::ProductValues product = fuzz::FuzzedProduct(parts, kTables);

    const std::vector<engine::ValueRow> rows = engine::ReadValueTable(tables[0]);
    std::vector<std::string> words = platform::SplitLines(parts[kTables]);
    try {
        // The chosen value must be the Value of some row, so every row is scanned for it.
        const std::string best = engine::BestRowValue(rows, words);
        bool known = false;
        for (const engine::ValueRow& row : rows)
            known = known || row.Value == best;
        fuzz::Require(!(!known), "!known");
    } catch (const engine::ValueTableError&) {
        // A throw is accepted only when rows exist; an empty table must give a value rather than
        // raise.
        fuzz::Require(!(!rows.empty()), "!rows.empty()");
    }
    (void)engine::OSWords(parts[kTables + 1], rows);

    std::string affiliate;
    engine::ValueTableContext context;
    context.Product = &product;
    // The byte sum of the block name picks the table; for "ab", 97 + 98 = 195 and 195 % 6 = 3, so
    // the same name always gets the same table.
    context.Block = [&tables](const std::string& ext) {
        unsigned sum = 0;
        for (const char c : ext)
            sum += static_cast<unsigned char>(c);
        return tables[sum % kTables];
    };
    context.ReleaseM = std::string(parts[kTables + 2]);
    context.UntranslatedCategory = std::string(parts[kTables + 3]);
    // Bit 0 of this byte sets IsBeta and bit 1 decides whether Expand is set, so the maps run both
    // with and without an expander.
    context.IsBeta = parts.Byte(kTables + 4) & 1 ? "Yes" : "No";
    context.AffiliateID = &affiliate;
    if (parts.Byte(kTables + 4) & 2)
        context.Expand = [](const std::string& s) { return s + "|x|"; };

    // All fifteen maps run in turn over the one shared context.
    for (auto* map :
         {&engine::MapOSSupport, &engine::MapAffiliate, &engine::MapInstallSupport,
          &engine::MapProgramType, &engine::MapCountry, &engine::MapState, &engine::MapSize,
          &engine::MapMonth, &engine::MapBeta, &engine::MapReleaseStatus, &engine::MapLanguage,
          &engine::MapExpire, &engine::MapExpireBasedOn, &engine::TextAreaValue,
          &engine::MapScreenSaverCategory})
        Run(map, context);
    (void)engine::SelectDescriptionLanguage(context);
    // The multi-select marker is paired with "os" at index 0, with an ordinary pair after it for
    // the expansion to leave in place.
    engine::FieldList names{"os", "other"};
    engine::FieldList values{engine::kOSMultiSelect, "x"};
    try {
        engine::ExpandOSMultiSelect(context, names, values);
    } catch (const engine::ValueTableError&) {
    }
    // Whether the expansion succeeds or throws, the name and value lists must keep equal lengths.
    fuzz::Require(!(names.size() != values.size()), "names.size() != values.size()");
    return 0;
}
