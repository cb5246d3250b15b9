#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/steps/form_scanner.h"
#include "engine/steps/placeholder_vocabulary.h"
#include "platform/files/tag_line_file.h"
#include "product/product_values.h"

namespace sitedb {
class SiteDatabase;
}

namespace engine {

struct PlaceholderContext;

// A site's value table that cannot be used (no complete row, a label that is no number).
// The step that asked for it fails.
class ValueTableError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The lines in clear of one block of the current site (".os", ".typ", ...); empty when the
// site has no such block.
using SiteBlockReader = std::function<platform::Lines(const std::string& extension)>;
// Placeholder expansion of a text.
using PlaceholderExpander = std::function<std::string(const std::string&)>;

// Everything the translations read. The readers and the product must outlive it.
struct ValueTableContext {
    const product::ProductValues* Product = nullptr;
    SiteBlockReader Block;
    PlaceholderExpander Expand;  // none: texts are returned as they stand
    std::string IsBeta = "No";
    std::string ReleaseM;                // release month without a leading zero
    std::string UntranslatedCategory;    // the site's category before its ".cat" table
    std::string* AffiliateID = nullptr;  // set by MapAffiliate when given
};

// One option of a site's form: the label the site shows and the value its form expects.
struct ValueRow {
    std::string Label;
    std::string Value;
};
// Line pairs from the first line; a last line without a partner is ignored.
std::vector<ValueRow> ReadValueTable(const platform::Lines& lines);
// The value of the first row whose label contains the most words (ignoring case; a word
// counts as often as it is listed). Throws ValueTableError when there is no row.
std::string BestRowValue(const std::vector<ValueRow>& rows, const std::vector<std::string>& words);

// The search words for a site's operating-system table.
std::vector<std::string> OSWords(std::string_view osSupport, const std::vector<ValueRow>& osRows);

std::string MapOSSupport(const ValueTableContext& context);
std::string MapAffiliate(const ValueTableContext& context);
std::string MapInstallSupport(const ValueTableContext& context);
std::string MapProgramType(const ValueTableContext& context);
std::string MapCountry(const ValueTableContext& context);
std::string MapState(const ValueTableContext& context);
std::string MapSize(const ValueTableContext& context);
std::string MapMonth(const ValueTableContext& context);
std::string MapBeta(const ValueTableContext& context);
std::string MapReleaseStatus(const ValueTableContext& context);
std::string MapLanguage(const ValueTableContext& context);
std::string MapExpire(const ValueTableContext& context);
std::string MapExpireBasedOn(const ValueTableContext& context);
std::string TextAreaValue(const ValueTableContext& context);

// The value of a site-table placeholder ("|OSSupportSelect|", ..., "|TextArea|"); nullopt
// for any other token.
std::optional<std::string> SiteTablePlaceholderValue(const ValueTableContext& context,
                                                     std::string_view token);

// The blocks of one site of the site database, read with the site data key.
SiteBlockReader SiteBlocksOf(const sitedb::SiteDatabase& database, std::string siteName,
                             std::string key);

// The current site's value tables behind the placeholders. Texts of the tables that hold
// placeholders themselves (".are", ".exp" values) go through expand with the asking context.
class SiteValueTables : public ISiteValueTables {
  public:
    using Expander = std::function<std::string(const std::string&, PlaceholderContext&)>;
    SiteValueTables(SiteBlockReader blocks, Expander expand);
    std::string Value(ValueTableMember member, PlaceholderContext& context) override;

  private:
    SiteBlockReader blocks_;
    Expander expand_;
};

// The descriptions a site gets: English, or the first language its ".lan" block asks for.
struct SiteDescriptions {
    std::string SiteDesc45;
    std::string SiteDesc80;
    std::string SiteDesc250;
    std::string SiteDesc450;
    std::string SiteDesc2000;
    std::string SiteKeywords;
};
SiteDescriptions SelectDescriptionLanguage(const ValueTableContext& context);

// The placeholder a field's value names to be posted once per operating system.
inline constexpr const char* kOSMultiSelect = "|OSSupportSelectM|";
// Replaces the first field whose value is the multi-select placeholder by one field of the
// same name per matching row of the ".os" table; no matching row removes the field.
void ExpandOSMultiSelect(const ValueTableContext& context, FieldList& names, FieldList& values);

// The value of the site's screen-saver table for the product's first letter and category.
std::string MapScreenSaverCategory(const ValueTableContext& context);

}  // namespace engine
