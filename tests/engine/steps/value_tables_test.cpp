/*
 * Tests the value tables, which turn product fields into the option values a site expects. A
 * ValueTableContext carries the product, a Block callback that returns a block's lines by
 * extension, a pointer to the affiliate id, an optional Expand callback and the untranslated
 * category. Most blocks are label/value pairs read by ReadValueTable. Each Map function builds
 * search words from one product field and picks a row, with BestRowValue scoring those words
 * against the labels. SiteValueTables sends placeholder members to these functions and expands the
 * result through a PlaceholderContext.
 */
#include "engine/steps/value_tables.h"

#include "engine/steps/placeholders.h"

#include <map>

#include <gtest/gtest.h>

namespace engine {
namespace {

class ValueTablesTest : public ::testing::Test {
  protected:
    product::ProductValues product;
    std::map<std::string, platform::Lines> blocks;
    std::string affiliate = "kept";
    ValueTableContext context;

    void SetUp() override {
        context.Product = &product;
        // An extension with no entry in blocks yields an empty Lines, which is how the tests model
        // a site without that block.
        context.Block = [this](const std::string& ext) {
            const auto it = blocks.find(ext);
            return it == blocks.end() ? platform::Lines{} : it->second;
        };
        // MapAffiliate writes through this pointer, so the tests can check affiliate after a call.
        context.AffiliateID = &affiliate;
    }
};

// A row scores one point for each search word found in its label, and the highest score wins. Ties
// and all-zero scores go to the earliest row, so "95" picks "Win 95" over "Win 95/98".
TEST(BestRowValue, TiesZeroScoresAndRepeatedWords) {
    const std::vector<ValueRow> rows{
        {"Default", "d"}, {"Win 95", "a"}, {"Win 98", "b"}, {"Win 95/98", "c"}};
    EXPECT_EQ(BestRowValue(rows, {"95"}), "a");  // first of the tie
    EXPECT_EQ(BestRowValue(rows, {"95", "98"}), "c");
    EXPECT_EQ(BestRowValue(rows, {"Linux"}), "d");  // nothing matches: first row
    EXPECT_EQ(BestRowValue(rows, {}), "d");
    // Repeated words count each time: "98" twice gives "B 98" two points, against one for "A 95".
    EXPECT_EQ(BestRowValue({{"A 95", "a"}, {"B 98", "b"}}, {"95", "98", "98"}), "b");  // twice
    EXPECT_EQ(BestRowValue({{"", "e"}, {"x", "f"}}, {""}), "f");  // "" is in non-empty labels
    // With no rows at all there is nothing to fall back on, so it throws.
    EXPECT_THROW(BestRowValue({}, {"x"}), ValueTableError);
    // A trailing label that has no value line is dropped, so three lines give one row.
    EXPECT_EQ(ReadValueTable({"a", "1", "b"}).size(), 1u);
}

// First the exact type is looked for. Failing that, Adware searches "Free" and Commercial searches
// "Demo", and any other type ends on the first row.
TEST_F(ValueTablesTest, ProgramTypePasses) {
    blocks[".typ"] = {"Shareware", "sw", "Freeware", "fw", "Demo version", "dm"};
    const std::pair<const char*, const char*> cases[] = {
        {"Freeware", "fw"},    // pass 1
        {"Adware", "fw"},      // pass 2: "Free"
        {"Commercial", "dm"},  // pass 2: "Demo"
        {"Postcardware", "sw"}, {"Unknown", "sw"},
    };
    for (const auto& [type, value] : cases) {
        product.Program_Type = type;
        EXPECT_EQ(MapProgramType(context), value) << type;
    }
    blocks[".typ"] = {"Shareware", "sw", "Trial", "tr"};
    product.Program_Type = "Adware";  // "Free" nowhere: pass 3 falls to the first row
    EXPECT_EQ(MapProgramType(context), "sw");
    product.Program_Type = "Demo";  // pass 3 searches "Shareware"
    blocks[".typ"] = {"Trial", "tr", "Shareware", "sw"};
    EXPECT_EQ(MapProgramType(context), "sw");
}

// The chosen row is the last one whose threshold is at or below the size. So 2500000 passes the
// second "1000000" and takes "medium2", while 5000000 equals its threshold and takes "large".
TEST_F(ValueTablesTest, SizeThresholds) {
    blocks[".siz"] = {"0", "small", "1000000", "medium", "1000000", "medium2", "5000000", "large"};
    const std::pair<const char*, const char*> cases[] = {
        {"2500000", "medium2"}, {"999", "small"}, {"5000000", "large"}, {"0", "small"}};
    for (const auto& [size, value] : cases) {
        product.File_Size_Bytes = size;
        EXPECT_EQ(MapSize(context), value) << size;
    }
    blocks[".siz"] = {"100", "a", "200", "b"};
    product.File_Size_Bytes = "5";
    // A size below every threshold still takes the first row.
    EXPECT_EQ(MapSize(context), "a");
    product.File_Size_Bytes = "big";
    EXPECT_THROW(MapSize(context), ValueTableError);
    product.File_Size_Bytes = "150";
    blocks[".siz"] = {"100", "a", "2k", "b"};
    // 150 passes "100" and then reaches "2k", which does not parse as a number, so it throws.
    EXPECT_THROW(MapSize(context), ValueTableError);
}

// An exact label such as "45" wins over the range "31-60" that also holds it. Ranges include both
// ends, and an empty, unmatched or zero-padded count such as "045" takes the first row.
TEST_F(ValueTablesTest, ExpireRanges) {
    blocks[".exp"] = {"Unlimited", "none", "1-30", "short", "31-60", "long", "45", "exact"};
    const std::pair<const char*, const char*> cases[] = {
        {"45", "exact"}, {"31", "long"}, {"30", "short"}, {"0", "none"},
        {"", "none"},    {"61", "none"}, {"045", "none"},
    };
    for (const auto& [count, value] : cases) {
        product.Expire_Count = count;
        EXPECT_EQ(MapExpire(context), value) << count;
    }
    blocks[".exp"] = {"x", "first", "0", "zero"};
    product.Expire_Count = "0";
    // Count "0" matches the label "0" exactly, even though that is not the first row.
    EXPECT_EQ(MapExpire(context), "zero");
    blocks[".exp"] = {"1-x", "bad"};
    EXPECT_THROW(MapExpire(context), ValueTableError);
    // The value is expanded.
    blocks[".exp"] = {"1-1000000000", "|Days|"};
    product.Expire_Count = "999999999";
    // The chosen value goes through Expand, and bounds as large as 1000000000 parse.
    context.Expand = [](const std::string& s) { return s == "|Days|" ? "many" : s; };
    EXPECT_EQ(MapExpire(context), "many");
}

// Without an .exb block the result is empty. Labels are matched ignoring case, so "Days" finds
// "days", and when nothing matches the result is empty instead of the first row.
TEST_F(ValueTablesTest, ExpireBasedOnFallback) {
    product.Expire_Based_On = "Days";
    EXPECT_EQ(MapExpireBasedOn(context), "");  // no block
    blocks[".exb"] = {"Uses", "u", "days", "d", "Either/Or", "e"};
    EXPECT_EQ(MapExpireBasedOn(context), "d");
    product.Expire_Count = "30";
    // Once Expire_Day is set, "Date" is searched first and then "Either/Or".
    product.Expire_Day = "12";  // a date: "Date" is searched, then "Either/Or"
    EXPECT_EQ(MapExpireBasedOn(context), "e");
    blocks[".exb"] = {"Uses", "u"};
    EXPECT_EQ(MapExpireBasedOn(context), "");
}

TEST_F(ValueTablesTest, DescriptionLanguage) {
    product.Descriptions = {{"English", "e45", "e80", std::string(300, 'e'), "", "", "ek"},
                            {"German", "g45", "g80", "g250", "", "", "gk"}};
    // Without a .lan block the first description entry is used, and its 300-character long text
    // comes back cut to 250 characters.
    EXPECT_EQ(SelectDescriptionLanguage(context).SiteDesc45, "e45");
    EXPECT_EQ(SelectDescriptionLanguage(context).SiteDesc250.size(), 250u);
    // A code listed in .lan that belongs to a later entry selects that entry, while "FRE" has no
    // entry and leaves the first.
    blocks[".lan"] = {"FRE", "GER"};
    const SiteDescriptions german = SelectDescriptionLanguage(context);
    EXPECT_EQ(german.SiteDesc45, "g45");
    EXPECT_EQ(german.SiteKeywords, "gk");
    blocks[".lan"] = {"FRE"};
    EXPECT_EQ(SelectDescriptionLanguage(context).SiteDesc80, "e80");
    blocks[".lan"] = {"ENG"};  // entry 0 is never chosen by its code
    EXPECT_EQ(SelectDescriptionLanguage(context).SiteDesc80, "e80");
}

TEST_F(ValueTablesTest, OSWords) {
    const std::vector<ValueRow> noNT;
    // Win95 and Win98 also add "9x". Without a "WinNT4" label, WinNT 4.x gives only "NT".
    auto words = OSWords("Win95,Win98,WinXP,WinNT 4.x", noNT);
    EXPECT_EQ(words, (std::vector<std::string>{"95", "98", "XP", "9x", "NT"}));
    const std::vector<ValueRow> splitNT{{"WinNT4", "n4"}};
    // A label containing "WinNT4" makes NT 4.x give "NT4" and "NT 4" instead of "NT".
    words = OSWords("WinNT 4.x", splitNT);
    EXPECT_EQ(words, (std::vector<std::string>{"NT4", "NT 4"}));
    words = OSWords("Windows2000,Palm OS 3.1,Mac OS X", noNT);
    EXPECT_EQ(words, (std::vector<std::string>{"2000", "2003", "2k", "PalmOS31", "Palm_OS",
                                               "MacOSX", "Palm OS 3.1", "Mac OS X", "Mac_OS"}));

    blocks[".os"] = {"Any", "any", "Windows 98/ME", "w9", "Windows XP", "wxp"};
    product.Program_OS_Support = "Win98,WinME";
    // "Win98,WinME" gives the words 98 and ME, and both appear in "Windows 98/ME".
    EXPECT_EQ(MapOSSupport(context), "w9");
}

// A field whose value is the OS multi-select placeholder, in any case, is replaced in place by one
// copy of its name for each matching row, keeping table order.
TEST_F(ValueTablesTest, OSMultiSelect) {
    blocks[".os"] = {"Windows 98", "w98", "Windows XP", "wxp", "Linux", "lx"};
    product.Program_OS_Support = "Win98,WinXP";
    FieldList names{"a", "os", "b"}, values{"1", "|ossupportselectm|", "2"};
    ExpandOSMultiSelect(context, names, values);
    EXPECT_EQ(names, (FieldList{"a", "os", "os", "b"}));
    EXPECT_EQ(values, (FieldList{"1", "w98", "wxp", "2"}));

    // When no row matches, the placeholder field is removed entirely.
    product.Program_OS_Support = "BEOS";
    names = {"os"};
    values = {"|OSSupportSelectM|"};
    ExpandOSMultiSelect(context, names, values);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(values.empty());
}

TEST_F(ValueTablesTest, LanguagesAffiliateAndOthers) {
    blocks[".lng"] = {"English", "en", "GER", "de", "FRE and GER", "fg"};
    product.Program_Language = "German,French";
    // "FRE and GER" scores two words, which beats the single match in "GER".
    EXPECT_EQ(MapLanguage(context), "fg");

    blocks[".aff"] = {"None", "0", "RegSoft affiliate", "rs", "ShareIt", "si"};
    // A RegSoft id selects the RegSoft row and is copied into the affiliate id.
    product.RegSoft_ID = "777";
    EXPECT_EQ(MapAffiliate(context), "rs");
    EXPECT_EQ(affiliate, "777");
    product.RegSoft_ID.clear();
    affiliate = "kept";
    EXPECT_EQ(MapAffiliate(context), "0");
    EXPECT_EQ(affiliate, "kept");  // a label that names no service keeps the id

    blocks[".cou"] = {"USA", "us", "United Kingdom", "uk"};
    product.Country = "uk";
    EXPECT_EQ(MapCountry(context), "uk");
    blocks[".rel"] = {"New", "n", "Major update", "M"};
    // Release status and install support labels are matched ignoring case.
    product.Program_Release_Status = "Major Update";
    EXPECT_EQ(MapReleaseStatus(context), "M");
    blocks[".ins"] = {"None", "n", "Install and uninstall", "both"};
    product.Program_Install_Support = "install and uninstall";
    EXPECT_EQ(MapInstallSupport(context), "both");
    blocks[".bet"] = {"Yes", "y", "No", "n"};
    // A placeholder that no table serves gives nullopt, and a served placeholder with no block
    // throws.
    EXPECT_EQ(SiteTablePlaceholderValue(context, "|BetaSelect|"), "n");
    EXPECT_FALSE(SiteTablePlaceholderValue(context, "|Other|").has_value());
    EXPECT_THROW(SiteTablePlaceholderValue(context, "|MonthSelect|"), ValueTableError);
}

TEST_F(ValueTablesTest, TextAreaAndScreenSaver) {
    // With no .are block the text area is empty. Otherwise each line is expanded on its own, and
    // the lines are joined with CRLF, blanks included.
    EXPECT_EQ(TextAreaValue(context), "");
    blocks[".are"] = {"Name: |N|", "", "end"};
    context.Expand = [](const std::string& s) { return s == "Name: |N|" ? "Name: X" : s; };
    EXPECT_EQ(TextAreaValue(context), "Name: X\r\n\r\nend");

    // Rows come in threes: category, letter range or letter list, and value. The program name's
    // first letter, taken in uppercase, picks the row, and "3D Pipes" has no leading letter, so it
    // counts as "A".
    blocks[".scr"] = {"Screensavers", "A-M",   "first", "Screensavers", "NOPQRSTUVWXYZ",
                      "late",         "Other", "N",     "other"};
    context.UntranslatedCategory = "Screensavers";
    product.Program_Name = "nightfall";
    EXPECT_EQ(MapScreenSaverCategory(context), "late");
    product.Program_Name = "3D Pipes";  // no letter: "A"
    EXPECT_EQ(MapScreenSaverCategory(context), "first");
}

TEST(SiteValueTables, ServesThePlaceholders) {
    product::ProductValues product;
    product.RegNow_ID = "42";
    RunVariables vars;
    PlaceholderContext context{product, vars, "", nullptr, nullptr, nullptr, 0};
    std::map<std::string, platform::Lines> blocks{{".aff", {"None", "0", "RegNow", "rn"}},
                                                  {".are", {"a |X|", "b"}}};
    // The block loader and the expander are passed in here. The expander also receives the
    // PlaceholderContext, which lets the affiliate id land in vars.
    SiteValueTables tables(
        [&](const std::string& ext) { return blocks.count(ext) ? blocks[ext] : platform::Lines{}; },
        [](const std::string& text, PlaceholderContext&) { return text + "!"; });
    EXPECT_EQ(tables.Value(ValueTableMember::AffiliateSelect, context), "rn");
    EXPECT_EQ(vars.AffiliateID, "42");
    // Each text-area line is expanded separately before joining, so both lines get the "!".
    EXPECT_EQ(tables.Value(ValueTableMember::TextArea, context), "a |X|!\r\nb!");
    // With no .cou block the country lookup throws.
    EXPECT_THROW(tables.Value(ValueTableMember::CountrySelect, context), ValueTableError);
}

}  // namespace
}  // namespace engine
