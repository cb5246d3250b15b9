/*
 * Tests of the product file helpers, each fed text built in memory: country and state
 * normalisation against a states file, the code type picked when a registration key file is read,
 * the lines written for a product file, and how the description reader ends unclosed sections.
 */
#include "product/product_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "product/product_fields.h"

#include "support/temp_folder.h"

namespace product {
namespace {

namespace fs = std::filesystem;

TEST(NormaliseCountryAndState, Table) {
    support::TempFolder temp;
    const fs::path states = temp.path() / "states.dat";
    // Lines pair as key then value and keys match ignoring case, so "ca" finds California; "WY"
    // ends the file with no value line and is kept as written.
    support::WriteFile(states, "CA\r\nCalifornia\r\nny\r\nNew York\r\nWY");
    struct Row {
        std::string country, state, wantCountry, wantState;
    };
    // Only GB names become "United Kingdom" and only US names become "USA", while "gbr" stays.
    // States are looked up only for USA, so "ca" under Germany is kept, as is "Texas", which is
    // absent from the file.
    const std::vector<Row> rows{
        {"England", "Kent", "United Kingdom", "Kent"},
        {"New England", "", "United Kingdom", ""},
        {"GB", "x", "United Kingdom", "x"},
        {"gbr", "x", "gbr", "x"},
        {"United States of America", "ca", "USA", "California"},
        {"usa", "NY", "USA", "New York"},
        {"Us", "Texas", "USA", "Texas"},
        {"US", "WY", "USA", "WY"},  // a key without a value line
        {"United Kingdom", "ca", "United Kingdom", "ca"},
        {"Germany", "ca", "Germany", "ca"},
    };
    for (const Row& row : rows) {
        ProductRecord record;
        record.Country = row.country;
        record.State_Province = row.state;
        record.State_Province_Selected = row.state;
        NormaliseCountryAndState(record, states);
        EXPECT_EQ(record.Country, row.wantCountry) << row.country;
        EXPECT_EQ(record.State_Province, row.wantState) << row.country << " " << row.state;
        // A rewritten state no longer shows the entry picked from the list.
        EXPECT_EQ(record.State_Province_Selected, row.state == row.wantState ? row.state : "")
            << row.country;
    }
}

TEST(ReadRegKeyFile, FilledCodesSelectTheirOption) {
    struct Row {
        std::string file, want;
    };
    // A filled code field overrides Code_Type: Complex_Code gives Complex, Registration_Code or
    // Registration_Name gives Personal, and Single_Registration_Code gives Single. With no code, a
    // stated type is kept only when it matches an option exactly.
    const std::vector<Row> rows{
        {"<Code_Type>Single</Code_Type>\r\n<Complex_Code>c</Complex_Code>", "Complex"},
        {"<Code_Type>Complex</Code_Type>\r\n<Registration_Code>r</Registration_Code>", "Personal"},
        {"<Code_Type>Complex</Code_Type>\r\n<Registration_Name>n</Registration_Name>", "Personal"},
        {"<Code_Type>Personal</Code_Type>\r\n<Single_Registration_Code>s</"
         "Single_Registration_Code>",
         "Single"},
        {"<Code_Type>Personal</Code_Type>", "Personal"},
        {"<Code_Type>personal</Code_Type>", "Single"},  // not an option: the default stays
        {"", "Single"},
    };
    for (const Row& row : rows) {
        ProductRecord record;
        ReadRegKeyFile(platform::SplitLines(row.file), record);
        EXPECT_EQ(record.Code_Type, row.want) << row.file;
    }
}

// The place of the line that begins with a tag, or the end.
std::size_t LineOf(const platform::Lines& lines, const std::string& tag) {
    // Matching is case-sensitive and the tag must open the line. When nothing matches, the result
    // equals lines.size(), which callers check before indexing.
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with("<" + tag + ">");
    });
    return static_cast<std::size_t>(at - lines.begin());
}

TEST(ProductFileLines, ValuesLoseLineBreaks) {
    ProductRecord record;
    record.Program_Name = "Two\r\nLines";
    record.EULA = {"a\rb"};
    // Both CR LF and a lone CR are dropped from values, so "a\rb" becomes "ab" inside the EULA
    // block.
    const platform::Lines lines = ProductFileLines(record, {"01-01-2026", "", true});
    ASSERT_LT(LineOf(lines, "Program_Name"), lines.size());
    EXPECT_EQ(lines[LineOf(lines, "Program_Name")], "<Program_Name>TwoLines</Program_Name>");
    // No "NO" line after an import: the file's own fields follow the submitted version.
    const std::size_t submitted = LineOf(lines, "Version_Submitted");
    ASSERT_LT(submitted + 1, lines.size());
    EXPECT_EQ(lines[submitted], "<Version_Submitted></Version_Submitted>");
    EXPECT_EQ(lines[submitted + 1], ValueLine(FieldsOfFile(FieldFile::Product).front()->Tag, ""));
    EXPECT_EQ(LineOf(lines, "PAD_Imported"), lines.size());
    const std::size_t eula = LineOf(lines, "EULA");
    ASSERT_LT(eula + 2, lines.size());
    EXPECT_EQ(lines[eula + 1], "ab");
    EXPECT_EQ(lines[eula + 2], "</EULA>");
}

TEST(ReadDescriptionFile, SectionsWithoutClosingLinesEndAtTheFileEnd) {
    ProductRecord record;
    // Neither opening section is ever closed, so every line after <Char_Desc_250> goes to Desc250,
    // up to the end of the file.
    ReadDescriptionFile(platform::SplitLines("UTF-8\r\n<English>\r\n<Char_Desc_250>\r\na\r\nb"),
                        record);
    EXPECT_EQ(record.English.Desc250, (platform::Lines{"a", "b"}));
    EXPECT_TRUE(record.DescriptionTabs.empty());
}

}  // namespace
}  // namespace product
