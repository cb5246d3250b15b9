#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/tag_line_file.h"
#include "product/pad/pad_reader.h"
#include "product/pad/pad_text.h"

namespace product::pad {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TARVOLEN_TEST_DATA) / "pad";

ProductRecord Read(const std::string& bytes, PadReadReport* report = nullptr) {
    ProductRecord record;
    const PadReadReport r = ReadPad(SplitPadLines(bytes), record, 2026);
    if (report)
        *report = r;
    return record;
}

ProductRecord ReadFixture(const char* name, PadReadReport* report = nullptr) {
    return Read(platform::LoadFileToString(kData / name), report);
}

// The elements a test needs, inside the frame every PAD file has.
std::string Pad(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<XML_DIZ_INFO>\r\n" + body +
           "\r\n</XML_DIZ_INFO>\r\n";
}

TEST(SplitPadLines, BreaksBetweenElementsOnly) {
    struct Case {
        std::string bytes;
        platform::Lines lines;
    } cases[] = {
        {"<A><B>x</B><C></C></A>", {"<A>", "<B>x</B>", "<C></C>", "</A>"}},
        {"<A>\r<B>x</B>\n<C/>  <D>y</D>", {"<A>", "<B>x</B>", "<C/>", "  <D>y</D>"}},
        {"<Name>A<B Corp</Name><Next>1</Next>", {"<Name>A<B Corp</Name>", "<Next>1</Next>"}},
        {"<EULA>one\r\ntwo</EULA>", {"<EULA>one", "two</EULA>"}},
        {"<?xml version=\"1.0\"?><X>", {"<?xml version=\"1.0\"?>", "<X>"}},
        {"\xEF\xBB\xBF<N>caf\xE9</N>", {"<N>caf\xC3\xA9</N>"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitPadLines(c.bytes), c.lines) << c.bytes;
}

TEST(DecodePadValue, DecodesOnce) {
    const std::pair<const char*, const char*> cases[] = {
        {"a &amp; b", "a & b"},
        {"&amp;amp;", "&amp;"},
        {"&lt;b&gt; &quot;q&quot; &apos;", "<b> \"q\" '"},
        {"Caf&#233; &#x4E2D;&#X4e2d;", "Caf\xC3\xA9 \xE4\xB8\xAD\xE4\xB8\xAD"},
        {"&#0; &#xD800; &#12 &unknown; &", "&#0; &#xD800; &#12 &unknown; &"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(DecodePadValue(in), out) << in;
}

TEST(RemoveDoubleSpaces, ReducesEveryRun) {
    EXPECT_EQ(RemoveDoubleSpaces("  a   b c  "), " a b c ");
    EXPECT_EQ(RemoveDoubleSpaces(""), "");
}

// One file written one element per line (LF), with CR only, and all on one line.
TEST(ReadPad, LineEndingsReadAlike) {
    const ProductRecord lf = ReadFixture("sample_lf.xml");
    for (const char* name : {"sample_cr.xml", "sample_oneline.xml"}) {
        const ProductRecord other = ReadFixture(name);
        EXPECT_EQ(other.Program_Name, lf.Program_Name) << name;
        EXPECT_EQ(other.Company_Name, lf.Company_Name) << name;
        EXPECT_EQ(other.English.Desc250, lf.English.Desc250) << name;
        EXPECT_EQ(other.EULA, lf.EULA) << name;
        EXPECT_EQ(other.Program_Language, lf.Program_Language) << name;
        EXPECT_EQ(other.Program_OS_Support, lf.Program_OS_Support) << name;
        ASSERT_EQ(other.DescriptionTabs.size(), lf.DescriptionTabs.size()) << name;
        for (std::size_t i = 0; i < lf.DescriptionTabs.size(); ++i) {
            EXPECT_EQ(other.DescriptionTabs[i].Language, lf.DescriptionTabs[i].Language);
            EXPECT_EQ(other.DescriptionTabs[i].Desc450, lf.DescriptionTabs[i].Desc450);
        }
        EXPECT_EQ(other.RegNowAff, lf.RegNowAff) << name;
    }
}

TEST(ReadPad, SampleFields) {
    PadReadReport report;
    const ProductRecord r = ReadFixture("sample_lf.xml", &report);
    EXPECT_EQ(r.Program_Name, "Tiny Tool");
    EXPECT_EQ(r.Program_Version, "1.2");
    EXPECT_EQ(r.Company_Name, "Smith & Sons \xE2\x80\x93 Caf\xC3\xA9");
    EXPECT_EQ(r.Company_WebSite_URL, "http://example.com/?a=1&b=2");
    EXPECT_EQ(r.State_Province, "Ohio");
    EXPECT_EQ(r.Program_Release_Month, "March");
    EXPECT_EQ(r.Program_Release_Day, "07");
    EXPECT_EQ(r.Program_Release_Year, "2025");
    EXPECT_EQ(r.Program_Cost_Dollars, "19.95");
    EXPECT_EQ(r.Program_Cost_Other_Code, "EUR");
    EXPECT_EQ(r.Program_Type, "Shareware");
    EXPECT_EQ(r.File_Size_Bytes, "1234567");
    EXPECT_TRUE(r.Has_Expire_Info);
    EXPECT_FALSE(r.Includes_DirectX);  // only "Y" ticks
    EXPECT_EQ(r.Expire_Month, "January");
    EXPECT_EQ(r.Program_Limitations, "30 days");
    EXPECT_EQ(r.Program_Change_Info, (platform::Lines{"Fixed \"crash\" &amp; more"}));
    EXPECT_EQ(r.RegNowCommission, "25");
    EXPECT_EQ(r.ShareItCommission, "30");  // not a whole number
    EXPECT_EQ(r.RegNowAff, "1234-5");
    EXPECT_EQ(r.EULA, (platform::Lines{"Use it", "freely."}));
    EXPECT_TRUE(r.Distribution_Permissions.empty());

    EXPECT_EQ(r.English.Keywords, "tiny, tool");
    EXPECT_EQ(r.English.Desc80, "A tiny tool for everyone");
    EXPECT_EQ(r.English.Desc250, (platform::Lines{"First line", "second line"}));
    EXPECT_EQ(r.English.Desc450, (platform::Lines{"Four   fifty"}));
    EXPECT_EQ(report.AngleBracketsRemoved, (std::vector<std::string>{"Char_Desc_80"}));
    EXPECT_FALSE(report.NameHoldsAngleBrackets);

    // French lacks its keywords: no tab. "_" in an element name is a blank.
    ASSERT_EQ(r.DescriptionTabs.size(), 2u);
    EXPECT_EQ(r.DescriptionTabs[0].Language, "German");
    EXPECT_EQ(r.DescriptionTabs[0].Desc80, "Ein kleines Werkzeug f\xC3\xBCr alle");
    EXPECT_EQ(r.DescriptionTabs[0].Desc450, (platform::Lines{"Vierhundert", "und f\xC3\xBCnfzig"}));
    EXPECT_EQ(r.DescriptionTabs[1].Language, "Chinese Simplified");
    EXPECT_EQ(r.DescriptionTabs[1].Keywords, "\xE5\xB7\xA5\xE5\x85\xB7");
}

TEST(ReadPad, UpperCaseTags) {
    const ProductRecord r = ReadFixture("upper.xml");
    EXPECT_EQ(r.Program_Name, "Shout");
    EXPECT_EQ(r.Company_Name, "Upper Inc");
    EXPECT_EQ(r.Program_Release_Month, "December");
    EXPECT_EQ(r.English.Keywords, "loud");
    EXPECT_EQ(r.English.Desc45, "Loud tool");
    ASSERT_EQ(r.DescriptionTabs.size(), 1u);
    EXPECT_EQ(r.DescriptionTabs[0].Language, "SPANISH");
    EXPECT_EQ(r.DescriptionTabs[0].Desc2000, (platform::Lines{"e"}));
}

TEST(ReadPad, MonthsAndDays) {
    struct Case {
        const char* value;
        const char* month;
        const char* day;
    } cases[] = {
        {"1", "January", "01"},        {"01", "January", "01"}, {"12", "December", "12"},
        {"January", "January", "Day"}, {"Jan", "Month", "Day"}, {"13", "Month", "13"},
        {"00", "Month", "Day"},        {"", "Month", "Day"},    {"32", "Month", "Day"},
    };
    for (const Case& c : cases) {
        const ProductRecord r =
            Read(Pad(std::string("<Program_Release_Month>") + c.value +
                     "</Program_Release_Month>\r\n<Expire_Day>" + c.value + "</Expire_Day>"));
        EXPECT_EQ(r.Program_Release_Month, c.month) << c.value;
        EXPECT_EQ(r.Expire_Day, c.day) << c.value;
    }
    EXPECT_EQ(Read(Pad("<Expire_Year>1996</Expire_Year>")).Expire_Year, "Year");
    EXPECT_EQ(Read(Pad("<Expire_Year>1997</Expire_Year>")).Expire_Year, "1997");
}

TEST(ReadPad, LanguagesAndOperatingSystems) {
    const ProductRecord r =
        Read(Pad("<Program_Language>english,  German ,Klingon,,</Program_Language>\r\n"
                 "<Program_OS_Support>Win 3.1x,WinNT 4.x,Windows2003,Windows CE,Mac OS "
                 "X,Linux</Program_OS_Support>"));
    // "  German " keeps one blank on its left, which no entry has.
    EXPECT_EQ(r.Program_Language, (std::vector<std::string>{"English", " German", "Klingon"}));
    EXPECT_EQ(r.LanguageList.back(), "Klingon");
    EXPECT_EQ(r.Program_OS_Support,
              (std::vector<std::string>{"Windows 3.1x", "Windows NT 4.x", "Windows 2003",
                                        "Windows CE", "Mac OS X", "Linux"}));

    const ProductRecord plain = Read(Pad("<Program_Language>English, German</Program_Language>"));
    EXPECT_EQ(plain.Program_Language, (std::vector<std::string>{"English", "German"}));
    EXPECT_EQ(plain.LanguageList.size(), ProductRecord().LanguageList.size());
}

TEST(ReadPad, ResellerIdsFromTheOrderAddress) {
    struct Case {
        const char* url;
        std::string ProductRecord::*field;
        const char* id;
    } cases[] = {
        {"https://www.regnow.com/softsell/nph-softsell.cgi?item=1234-5", &ProductRecord::RegNowAff,
         "1234-5"},
        {"http://www.shareit.com/product.html?productid=300123&amp;x=1", &ProductRecord::ShareItAff,
         "300123"},
        {"https://secure.element5.com/register.html?PRODUCT[555]=1", &ProductRecord::ShareItAff,
         "555"},
        {"http://www.regsoft.net/purchase.php3?productid=77a", &ProductRecord::RegSoftAff, "77"},
        {"http://store.esellerate.net/s.aspx?s=STR1234&amp;Cmd=BUY",
         &ProductRecord::ESellerateCompanyAff, "STR1234"},
        {"http://www.regnow.com/buy?item=", &ProductRecord::RegNowAff, ""},
        {"http://example.com/buy?item=12", &ProductRecord::RegNowAff, ""},
    };
    for (const Case& c : cases) {
        const ProductRecord r =
            Read(Pad(std::string("<Application_Order_URL>") + c.url + "</Application_Order_URL>"));
        EXPECT_EQ(r.*c.field, c.id) << c.url;
    }
}

TEST(ReadPad, BlocksAndSections) {
    // Two EULA lines, the second holding the closing tag; a section and a block whose closing
    // tags are missing end at the last line.
    const ProductRecord r =
        Read(Pad("<EULA>First\r\nSecond</EULA>\r\n"
                 "<Program_Descriptions>\r\nnot a language\r\n"
                 "<English>\r\n<Keywords>k</Keywords>\r\n"
                 "<Char_Desc_450>one   two\r\nthree    four</Char_Desc_450>\r\n"
                 "<Char_Desc_2000>open"));
    EXPECT_EQ(r.EULA, (platform::Lines{"First", "Second"}));
    EXPECT_EQ(r.English.Keywords, "k");
    EXPECT_EQ(r.English.Desc450, (platform::Lines{"one   two", "three four"}));
    EXPECT_EQ(r.English.Desc2000, (platform::Lines{"open"}));
}

TEST(ReadPad, LongBlocksAreCut) {
    const std::string text(300, 'x');
    const ProductRecord r =
        Read(Pad("<Program_Descriptions>\r\n<English>\r\n<Char_Desc_250>" + text + "\r\n" + text +
                 "</Char_Desc_250>\r\n</English>\r\n</Program_Descriptions>"));
    ASSERT_EQ(r.English.Desc250.size(), 1u);
    EXPECT_EQ(r.English.Desc250[0], text.substr(0, 250));
}

// A section of six texts for a language.
std::string Section(const std::string& element, const std::string& text) {
    std::string section = "<" + element + ">\r\n";
    for (const char* tag : {"Keywords", "Char_Desc_45", "Char_Desc_80", "Char_Desc_250",
                            "Char_Desc_450", "Char_Desc_2000"})
        section += std::string("<") + tag + ">" + text + "</" + tag + ">\r\n";
    return section + "</" + element + ">\r\n";
}

TEST(ReadPad, ARepeatedLanguageSectionMakesNoSecondTab) {
    // The first complete section of a language wins, whatever the case of the later ones; a
    // first one without all six texts leaves the place to the next.
    const ProductRecord r = Read(
        Pad("<Program_Descriptions>\r\n" + Section("English", "first, one") +
            Section("German", "eins, zwei") + Section("ENGLISH", "second, two") +
            Section("german", "drei, vier") +
            "<French>\r\n<Keywords>x</Keywords>\r\n</French>\r\n" + Section("FRENCH", "un, deux") +
            Section("GERMAN", "fünf, sechs") + Section("Chinese_Simplified", "a, b") +
            Section("chinese_simplified", "c, d") + "</Program_Descriptions>"));
    EXPECT_EQ(r.English.Keywords, "first, one");
    EXPECT_EQ(r.English.Desc250, (platform::Lines{"first, one"}));
    EXPECT_EQ(r.English.Desc2000, (platform::Lines{"first, one"}));
    ASSERT_EQ(r.DescriptionTabs.size(), 3u);
    EXPECT_EQ(r.DescriptionTabs[0].Language, "German");
    EXPECT_EQ(r.DescriptionTabs[0].Keywords, "eins, zwei");
    EXPECT_EQ(r.DescriptionTabs[0].Desc450, (platform::Lines{"eins, zwei"}));
    EXPECT_EQ(r.DescriptionTabs[1].Language, "FRENCH");
    EXPECT_EQ(r.DescriptionTabs[2].Language, "Chinese Simplified");
    EXPECT_EQ(r.DescriptionTabs[2].Keywords, "a, b");
}

TEST(ReadPad, SectionsWhoseNameCannotBeALanguageMakeNoTab) {
    // A file of another tool may hold elements the editor would refuse as language names.
    const ProductRecord r = Read(Pad("<Program_Descriptions>\r\n" +
                                     Section("2nd_Language", "a, b") + Section("-Dialect", "a, b") +
                                     Section("Dialect-2", "c, d") + "</Program_Descriptions>"));
    ASSERT_EQ(r.DescriptionTabs.size(), 1u);
    EXPECT_EQ(r.DescriptionTabs[0].Language, "Dialect-2");
}

TEST(ReadPad, NamesWithAngleBrackets) {
    const char* files[] = {
        "<Company_Name>A &lt;B&gt;</Company_Name>",
        "<Program_Name>x&gt;y</Program_Name>",
        "<Program_Language>English,Ki&lt;</Program_Language>",
        "<Program_Descriptions>\r\n<Ger>man>\r\n</Ger>man>\r\n</Program_Descriptions>",
    };
    for (const char* body : files) {
        PadReadReport report;
        Read(Pad(body), &report);
        EXPECT_TRUE(report.NameHoldsAngleBrackets) << body;
    }
    PadReadReport report;
    const ProductRecord r = Read(Pad("<Address_1>1 &lt;Main&gt; St</Address_1>\r\n"
                                     "<EULA>a &lt;b&gt;</EULA>"),
                                 &report);
    EXPECT_EQ(r.Address_1, "1 Main St");
    EXPECT_EQ(r.EULA, (platform::Lines{"a <b>"}));
    EXPECT_EQ(report.AngleBracketsRemoved, (std::vector<std::string>{"Address_1"}));
    EXPECT_FALSE(report.NameHoldsAngleBrackets);
}

TEST(ScanPadNames, LastLineWins) {
    const PadNames names = ScanPadNames(
        SplitPadLines(Pad("<Program_Name>One</Program_Name><Program_Name> Two </Program_Name>"
                          "<Company_Name>  A&amp;B </Company_Name>")));
    EXPECT_EQ(names.Program_Name, "Two");
    EXPECT_EQ(names.Company_Name, "A&B");
}

// The names come from their own sections when the file has them, else from the last line
// that holds them anywhere.
TEST(ScanPadNames, FromTheirOwnSections) {
    const std::string info =
        "<Company_Info>\r\n<Company_Name>Co</Company_Name>\r\n</Company_Info>\r\n"
        "<Program_Info>\r\n<Program_Name>Tool</Program_Name>\r\n</Program_Info>\r\n";
    const struct {
        std::string Body;
        const char* Program;
        const char* Company;
    } cases[] = {
        {info, "Tool", "Co"},
        // A language whose element is a name's tag, as files were written before.
        {info + "<Program_Descriptions>\r\n<Program_Name>\r\n<Keywords></Keywords>\r\n"
                "</Program_Name>\r\n<Company_Name>\r\n</Company_Name>\r\n"
                "</Program_Descriptions>",
         "Tool", "Co"},
        // The tag elsewhere names nothing either.
        {info + "<Web_Info><Program_Name>Other</Program_Name></Web_Info>", "Tool", "Co"},
        // Without the sections, any line, the later one winning.
        {"<Program_Name>One</Program_Name>\r\n<Program_Name>Two</Program_Name>\r\n"
         "<Company_Name>A</Company_Name>",
         "Two", "A"},
        {"<Program_Info>\r\n<Program_Name>In</Program_Name>\r\n</Program_Info>\r\n"
         "<Company_Name>Loose</Company_Name>",
         "In", "Loose"},
    };
    for (const auto& c : cases) {
        const platform::Lines lines = SplitPadLines(Pad(c.Body));
        const PadNames names = ScanPadNames(lines);
        EXPECT_EQ(names.Program_Name, c.Program) << c.Body;
        EXPECT_EQ(names.Company_Name, c.Company) << c.Body;
        // The main pass reads the same names.
        ProductRecord record;
        ReadPad(lines, record, 2026);
        EXPECT_EQ(record.Program_Name, c.Program) << c.Body;
        EXPECT_EQ(record.Company_Name, c.Company) << c.Body;
    }
}

}  // namespace
}  // namespace product::pad
