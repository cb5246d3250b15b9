/*
 * Tests the PAD XML writer in four ways: an exact match with a golden file, escaping of markup,
 * control characters and line breaks, the rules of the element table, and the default file-name
 * rules. Round trips also run the output back through SplitPadLines and ReadPad into a
 * ProductRecord. They then compare either the fields read back or a second export against the
 * first. Every written file must also pass the XmlError check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"
#include "product/get_values.h"
#include "product/pad/pad_elements.h"
#include "product/pad/pad_reader.h"
#include "product/pad/pad_text.h"
#include "product/pad/pad_writer.h"
#include "support/fixtures/golden_fixtures.h"
#include "support/xml/xml_check.h"

namespace product::pad {
namespace {

namespace fs = std::filesystem;

using support::fixtures::GoldenPadValues;

TEST(WritePad, MatchesTheGoldenFile) {
    const std::string golden =
        platform::LoadFileToString(fs::path(TARVOLEN_TEST_DATA) / "pad" / "golden.xml");
    // Stops the test if the golden file is missing or empty, so a failed load is not reported as a
    // difference in the writer's output.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(WritePad(GoldenPadValues()), golden);
    EXPECT_EQ(support::XmlError(golden), "");
}

TEST(WritePad, EscapesEveryValueAndLanguageName) {
    ProductValues v;
    v.Program_Name = "A&B <\"x\"> 'y'";
    v.TPA_Member_ID = "1&2";
    v.EULA = "line one\r\nline two";
    v.Address_2 = std::string("bell\a here");
    v.Descriptions = {{"Chinese Simplified", "k&", "", "", "", "", ""}};
    const std::string file = WritePad(v);
    EXPECT_EQ(support::XmlError(file), "");
    EXPECT_NE(file.find("<Program_Name>A&amp;B &lt;&quot;x&quot;&gt; &apos;y&apos;</Program_Name>"),
              std::string::npos);
    EXPECT_NE(file.find("<TPA_Member_ID>1&amp;2</TPA_Member_ID>"), std::string::npos);
    // CR and LF inside a value become numeric character references, so a multi-line value stays on
    // one line of the file.
    EXPECT_NE(file.find("<EULA>line one&#13;&#10;line two</EULA>"), std::string::npos);
    EXPECT_NE(file.find("<Address_2>bell here</Address_2>"), std::string::npos);
    // The space in the language name becomes an underscore in its element name, and both tags
    // stand on lines of their own.
    EXPECT_NE(file.find("\r\n<Chinese_Simplified>\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\n</Chinese_Simplified>\r\n"), std::string::npos);
    EXPECT_NE(file.find("<Char_Desc_45>k&amp;</Char_Desc_45>"), std::string::npos);
}

// The elements' table as the writer and reader take it: one name for one element, each
// section's elements together (a section is written once), and one rank for each element read.
TEST(PadElements, NamesSectionsAndRanksStandOnce) {
    // One set holds section and element names lowercased, so no element may share a name with a
    // section, even in another case.
    std::set<std::string> names;
    for (const PadSectionLayout& section : PadSections())
        EXPECT_TRUE(names.insert(platform::AsciiLower(section.Name)).second) << section.Name;
    std::set<int> ranks;
    std::set<PadSection> left;
    std::vector<PadSection> open;
    for (const PadElement& element : PadElements()) {
        EXPECT_TRUE(names.insert(platform::AsciiLower(element.Name)).second) << element.Name;
        // Elements that are not read, or are read as descriptions, are left out of the rank check.
        if (element.Read != PadRead::Not && element.Read != PadRead::Description) {
            EXPECT_TRUE(ranks.insert(element.Rank).second) << element.Name;
        }
        // Builds the chain of sections from the outermost down to the element's own, by walking
        // Parent until File.
        std::vector<PadSection> path;
        for (PadSection s = element.Section; s != PadSection::File; s = LayoutOf(s).Parent)
            path.insert(path.begin(), s);
        // A section open for the previous element but absent from this path is closed. Meeting it
        // again fails: elements in A, then B, then A put A into left at B.
        for (const PadSection s : open) {
            if (std::find(path.begin(), path.end(), s) == path.end())
                left.insert(s);
        }
        for (const PadSection s : path)
            EXPECT_FALSE(left.contains(s)) << element.Name << " stands apart from its section";
        open = path;
    }
}

TEST(DefaultPadFileName, Table) {
    // Quotes, dots, apostrophes, colons, commas and slashes are dropped and spaces become
    // underscores, so "My \"Best\" App v2.0" gives "My_Best_App_v20.xml".
    const std::pair<const char*, const char*> cases[] = {
        {"My \"Best\" App v2.0", "My_Best_App_v20.xml"},
        {"a'b:c,d/e\\f", "abcdef.xml"},
        {"Tool", "Tool.xml"},
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ(DefaultPadFileName(name), file) << name;
}

TEST(WithXmlExtension, Table) {
    // A name already carrying .xml in any case is kept, even before a further suffix as in
    // My.XML.backup. "MyApp.txt" gains ".xml".
    const std::pair<const char*, const char*> cases[] = {
        {"MyApp", "MyApp.xml"},         {"MyApp.xml", "MyApp.xml"},
        {"MyApp.XML", "MyApp.XML"},     {"My.XML.backup", "My.XML.backup"},
        {"MyApp.txt", "MyApp.txt.xml"},
    };
    for (const auto& [chosen, used] : cases)
        EXPECT_EQ(WithXmlExtension(chosen), used) << chosen;
}

// What the writer puts out, the reader takes back: the values of the written product.
TEST(WritePad, ReadsBackUnchanged) {
    ProductValues v = GoldenPadValues();
    v.Company_Name = "Caf\xC3\xA9 & Co \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC";
    v.Program_Name = "Tiny \"Tool\"";
    v.Program_Change_Info = "Fixed &amp; things";
    v.Descriptions.push_back({"Chinese Simplified", "\xE5\xB0\x8F", "\xE5\xB0\x8F\xE5\xB7\xA5",
                              "a & b", "c", "d", "\xE5\xB7\xA5"});
    ProductRecord r;
    EXPECT_EQ(support::XmlError(WritePad(v)), "");
    const PadReadReport report = ReadPad(SplitPadLines(WritePad(v)), r, 2026);
    // No angle brackets may be stripped on import, although several values hold quotes and
    // ampersands.
    EXPECT_TRUE(report.AngleBracketsRemoved.empty());
    EXPECT_EQ(r.Company_Name, v.Company_Name);
    EXPECT_EQ(r.Program_Name, v.Program_Name);
    EXPECT_EQ(r.Program_Change_Info, (platform::Lines{"Fixed &amp; things"}));
    EXPECT_EQ(r.Application_Order_URL, v.Application_Order_URL);
    EXPECT_EQ(r.Author_Last_Name, "O'Neil");
    EXPECT_EQ(r.Program_Release_Month, "March");
    EXPECT_EQ(r.Program_Release_Day, "07");
    EXPECT_EQ(r.RegNowAff, "1234-5");
    EXPECT_EQ(r.RegNowCommission, "25");
    EXPECT_EQ(r.EULA, (platform::Lines{"Use it freely."}));
    EXPECT_TRUE(r.TPA_Member);
    EXPECT_EQ(r.TPA_Member_ID, "77");
    EXPECT_EQ(r.Program_Language, (std::vector<std::string>{"English", "German"}));
    EXPECT_EQ(r.Program_OS_Support, (std::vector<std::string>{"Windows 95", "Windows XP"}));
    EXPECT_EQ(r.English.Keywords, "tiny, tool");
    ASSERT_EQ(r.DescriptionTabs.size(), 2u);
    EXPECT_EQ(r.DescriptionTabs[0].Desc80, "Ein Werkzeug f\xC3\xBCr alle");
    EXPECT_EQ(r.DescriptionTabs[1].Language, "Chinese Simplified");
    EXPECT_EQ(r.DescriptionTabs[1].Desc250, (platform::Lines{"a & b"}));
    EXPECT_EQ(r.DescriptionTabs[1].Keywords, "\xE5\xB7\xA5");
}

// A product exported, imported from that file and exported again writes the same file, however
// its recent changes end.
TEST(WritePad, AReimportedProductExportsTheSameFile) {
    const fs::path data = fs::path(TARVOLEN_TEST_DATA) / "pad";
    ProductRecord product;
    ReadPad(SplitPadLines(platform::LoadFileToString(data / "complete.xml")), product, 2026);
    const auto exported = [](const ProductRecord& record) {
        EditorCorrections corrections;
        return WritePad(BuildValues(record, "/nonexistent/states.dat", {}, corrections));
    };
    // Change lines are trimmed, blank ones dropped, and the rest joined with ". ". A line ending
    // in a period keeps just that one period, and "Smaller," keeps its comma before the trailing
    // space.
    const struct {
        platform::Lines lines;
        const char* written;
    } cases[] = {
        {{"X."}, "X. "},
        {{"Faster start", "Fixed a crash.", "Smaller,"}, "Faster start. Fixed a crash. Smaller, "},
        {{"Trailing blanks  ", "  "}, "Trailing blanks. "},
    };
    for (const auto& c : cases) {
        product.Program_Change_Info = c.lines;
        const std::string first = exported(product);
        EXPECT_EQ(support::XmlError(first), "");
        EXPECT_NE(
            first.find(std::string("<Program_Change_Info>") + c.written + "</Program_Change_Info>"),
            std::string::npos)
            << c.written;
        std::string again = first;
        // Two further import and export passes show the first export is a fixed point and does not
        // drift.
        for (int pass = 0; pass < 2; ++pass) {
            ProductRecord back;
            ReadPad(SplitPadLines(again), back, 2026);
            again = exported(back);
            EXPECT_EQ(again, first) << c.written << " pass " << pass;
        }
    }
}

}  // namespace
}  // namespace product::pad
