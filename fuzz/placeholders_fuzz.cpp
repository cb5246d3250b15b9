// Placeholder expansion of a fuzzed text with fuzzed values: the product, the run
// variables and the site's value tables, whose texts hold placeholders of their own.
#include <cstdint>
#include <string>

#include "engine/steps/placeholders.h"
#include "engine/steps/value_tables.h"
#include "fuzz_input.h"
#include "fuzz_product.h"
#include "platform/files/tag_line_file.h"

namespace {

class Status : public engine::IStepStatus {
  public:
    void SetStepState(std::int32_t) override {}
    void SetSiteStatus(std::string_view) override {}
};

class Boxes : public engine::ICheckboxValues {
  public:
    explicit Boxes(unsigned bits) : bits_(bits) {}
    std::string Value(engine::Checkbox box) const override {
        return bits_ >> (static_cast<unsigned>(box) % 8) & 1 ? "on" : "";
    }

  private:
    unsigned bits_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput)
        return 0;
    const fuzz::Parts parts(data, size);
    const std::string_view text = parts[0];
    const platform::Lines table = platform::SplitLines(parts[1]);
    const product::ProductValues product = fuzz::FuzzedProduct(parts, 3);

    engine::RunVariables vars;
    vars.ProgramNameSpecial = std::string(parts[2]);
    vars.AffiliateID = std::string(parts[2]);
    vars.ReleaseM = std::string(parts[2]);
    engine::SiteValueTables tables([&table](const std::string&) { return table; },
                                   [](const std::string& t, engine::PlaceholderContext& c) {
                                       return engine::ExpandPlaceholdersW(t, c);
                                   });
    const Boxes boxes(parts.Byte(2));
    Status status;
    engine::PlaceholderContext context{product, vars,   std::string(parts[2]),
                                       &tables, &boxes, parts.Byte(1) & 1 ? &status : nullptr};
    try {
        const std::string plain = engine::ExpandPlaceholdersW(text, context);
        const std::string kept = engine::ExpandPlaceholdersKeepData(text, context);
        (void)engine::UnmarkData(kept);
        (void)plain;
    } catch (const engine::ValueTableError&) {
    }
    fuzz::Require(!(context.Depth != 0), "context.Depth != 0");
    (void)engine::UnmarkData(engine::MarkAsData(text));
    (void)engine::ZeroPriceValue(text.substr(0, 64), product);
    (void)engine::IsNotWinSite(parts[2]);
    try {
        (void)engine::LimitedPlaceholderValue(text.substr(0, 64), context);
    } catch (const engine::ValueTableError&) {
    }
    return 0;
}
