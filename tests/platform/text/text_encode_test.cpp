#include "platform/text/text_encode.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

struct Pair {
    const char* in;
    const char* out;
};

TEST(EntityDecoding, ReplacesOnceAndNeverRescans) {
    const Pair xml[] = {
        {"&amp;quot;", "&quot;"},
        {"&quot;a&apos; &amp; b", "\"a' & b"},
        {"&nbsp;&lt;&QUOT;", "&nbsp;&lt;&QUOT;"},  // unknown or upper-case names stay
        {"&amp;&amp;amp;", "&&amp;"},
        {"&amp", "&amp"},
        {"a & b &", "a & b &"},
        {"", ""},
    };
    for (const Pair& p : xml)
        EXPECT_EQ(DecodeXmlEntities(p.in), p.out) << p.in;

    const Pair html[] = {
        {"a&nbsp;b&nbsp;&nbsp;c", "a b  c"},
        {"&amp;nbsp;", "&nbsp;"},
        {"&quot;&apos;&amp;", "\"'&"},
        {"&NBSP;&lt;", "&NBSP;&lt;"},
    };
    for (const Pair& p : html)
        EXPECT_EQ(DecodeHtmlEntities(p.in), p.out) << p.in;
}

TEST(EntityEncoding, QuotesAndAmpersandOnly) {
    EXPECT_EQ(EncodeXmlEntities("Tom's \"<b>\" & co"), "Tom&apos;s &quot;<b>&quot; &amp; co");
    EXPECT_EQ(EncodeXmlEntities("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
    // Decoding gives back what was encoded, entity-looking text included.
    const std::string tricky = "&amp; \"x\" 'y' &quot;";
    EXPECT_EQ(DecodeXmlEntities(EncodeXmlEntities(tricky)), tricky);
}

TEST(UrlEncode, BothSpaceModesOverEveryByteKind) {
    struct Case {
        std::string in;
        const char* plus;
        const char* percent;
    };
    const Case cases[] = {
        {"a b&c", "a+b%26c", "a%20b%26c"},
        {"\xE9", "%E9", "%E9"},
        {"\xC3\xA9 \xFF", "%C3%A9+%FF", "%C3%A9%20%FF"},
        {"AZaz09*-.@_", "AZaz09*-.@_", "AZaz09*-.@_"},
        {"~+/=%?", "%7E%2B%2F%3D%25%3F", "%7E%2B%2F%3D%25%3F"},
        {std::string("\0\n", 2), "%00%0A", "%00%0A"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlEncode(c.in, false), c.plus) << c.in;
        EXPECT_EQ(UrlEncode(c.in, true), c.percent) << c.in;
    }
}

TEST(Ampersands, DoubleAndStripAreInverse) {
    EXPECT_EQ(DoubleAmpersands("A & B & C"), "A && B && C");
    EXPECT_EQ(StripAmpersands(DoubleAmpersands("A & B & C")), "A & B & C");
    EXPECT_EQ(StripAmpersands(DoubleAmpersands("&&&")), "&&&");
    const Pair strip[] = {{"a&b", "a&b"}, {"&&&", "&&"}, {"&", "&"}, {"&&&&", "&&"}, {"", ""}};
    for (const Pair& p : strip)
        EXPECT_EQ(StripAmpersands(p.in), p.out) << p.in;
}

TEST(StripUrlScheme, DropsTheSchemeByItsFirstLetters) {
    const Pair cases[] = {
        {"ftp://files.example.com/a.zip", "files.example.com/a.zip"},
        {"FTP://x", "x"},
        {"http://www.example.com/", "www.example.com/"},
        {"HtTp://www.example.com", "www.example.com"},
        {"https://www.example.com/x", "/www.example.com/x"},
        {"www.example.com", "www.example.com"},
        {"httpd", ""},  // the first three letters decide
        {"ftp", ""},
        {"", ""},
    };
    for (const Pair& p : cases)
        EXPECT_EQ(StripUrlScheme(p.in), p.out) << p.in;
}

}  // namespace
}  // namespace platform
