#include "platform/text/text_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/files/io_error.h"
#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

// Plain transcriptions of the rules, slow on purpose, to check the fast routines against.
long SlowFirst(std::string_view text, std::string_view marker) {
    if (marker.empty())
        return -1;
    for (std::size_t i = 0; i + marker.size() <= text.size(); ++i) {
        if (EqualsNoCase(text.substr(i, marker.size()), marker))
            return static_cast<long>(i);
    }
    return -1;
}

long SlowLast(std::string_view text, std::string_view marker) {
    if (marker.empty() || marker.size() > text.size())
        return -1;
    for (std::size_t i = text.size() - marker.size() + 1; i-- > 0;) {
        if (EqualsNoCase(text.substr(i, marker.size()), marker))
            return static_cast<long>(i);
    }
    return -1;
}

// The reader's-view match from start, walking byte by byte; index of the last matched byte.
long SlowWalk(std::string_view page, std::string_view marker, std::size_t start) {
    if (AsciiUpper(page[start]) != AsciiUpper(marker[0]))
        return -1;
    std::string collected(1, page[start]);
    if (EqualsNoCase(collected, marker))
        return static_cast<long>(start);
    std::size_t index = 1;
    bool inTag = false;
    for (std::size_t q = start + 1; q < page.size(); ++q) {
        const char c = page[q];
        if (c == '<') {
            inTag = true;
            continue;
        }
        if (c == '>') {
            inTag = false;
            continue;
        }
        if (inTag)
            continue;
        if ((c == ' ' || c == '\r') && collected.back() == ' ')
            continue;
        if (index >= marker.size() || AsciiUpper(c) != AsciiUpper(marker[index]))
            return -1;
        collected += c;
        ++index;
        if (EqualsNoCase(collected, marker))
            return static_cast<long>(q);
    }
    return -1;
}

std::string SlowSmartFind(std::string_view page, std::string_view marker) {
    if (marker.empty())
        return {};
    for (std::size_t p = 0; p < page.size(); ++p) {
        const long end = SlowWalk(page, marker, p);
        if (end >= 0)
            return std::string(page.substr(static_cast<std::size_t>(end) + 1));
    }
    return {};
}

std::string SlowSmartFindBefore(std::string_view page, std::string_view marker) {
    if (marker.empty())
        return {};
    for (std::size_t p = page.size(); p-- > 0;) {
        if (SlowWalk(page, marker, p) >= 0)
            return std::string(page.substr(0, p));
    }
    return {};
}

std::string RandomText(std::mt19937& rng, std::string_view alphabet, std::size_t maxLength) {
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text(length(rng), ' ');
    for (char& c : text)
        c = alphabet[pick(rng)];
    return text;
}

TEST(TextContainsNoCase, EmptyNeedleAndEmptyTextRules) {
    struct Case {
        const char* text;
        const char* needle;
        bool contains;
    };
    const Case cases[] = {
        {"abc", "", true},
        {"", "", false},
        {"", "a", false},
        {"Hello World", "WORLD", true},
        {"Hello World", "worlds", false},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89", false},  // only ASCII letters fold
        {"\xC3\xA9t\xC3\xA9", "T\xC3\xA9", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextContainsNoCase(c.text, c.needle), c.contains) << c.text << " / " << c.needle;
    }
    EXPECT_TRUE(TextContainsNoCase(std::string_view("x\0yZ", 4), std::string_view("\0Yz", 3)));
    // The tag matcher of the tag-line files keeps its own rule for an empty needle.
    EXPECT_FALSE(ContainsNoCase("abc", ""));
}

TEST(TextContainsNoCase, AgreesWithPlainScanOnLongAndAwkwardTexts) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(rng, "aAbB@`[{ ", 80);
        const std::string needle = RandomText(rng, "aAbB@`[{ ", 4);
        EXPECT_EQ(TextContainsNoCase(text, needle),
                  needle.empty() ? !text.empty() : SlowFirst(text, needle) >= 0)
            << text << " / " << needle;
    }
    // Many near-misses: the scan must stay correct when it changes its method part-way.
    const std::string needle = std::string(300, 'a') + "B";
    std::string text(200000, 'A');
    EXPECT_FALSE(TextContainsNoCase(text, needle));
    text.replace(150000, needle.size(), needle);
    EXPECT_TRUE(TextContainsNoCase(text, needle));
}

TEST(FindTextNoCase, AgreesWithPlainScanFromEveryKindOfStart) {
    // Texts long enough for the wide scans and their leftovers; needles whose rarest bytes
    // sit anywhere in them; planted occurrences land on every block offset. Each text is read
    // from a buffer of its own size, so a read past its end shows.
    std::mt19937 rng(19);
    const std::string_view alphabet("aAbBzZqQ@`[{ <>\"=\xE9\0", 19);
    for (int round = 0; round < 4000; ++round) {
        std::string text = RandomText(rng, alphabet, 300);
        const std::string needle = RandomText(rng, alphabet.substr(round % 3 * 4), 1 + round % 9);
        if (needle.empty())
            continue;
        if (!text.empty() && round % 2 == 0 && needle.size() <= text.size()) {
            std::string planted = needle;
            for (char& c : planted)
                c = round % 4 == 0 ? AsciiLower(c) : AsciiUpper(c);
            text.replace(rng() % (text.size() - needle.size() + 1), needle.size(), planted);
        }
        const std::size_t from = text.empty() ? 0 : rng() % (text.size() + 2);
        const long slow = from > text.size() ? -1 : SlowFirst(text.substr(from), needle);
        SCOPED_TRACE("[" + text + "] [" + needle + "] from " + std::to_string(from));
        const std::vector<char> exact(text.begin(), text.end());
        const std::string_view view(exact.data(), exact.size());
        ASSERT_EQ(FindTextNoCase(view, needle, from),
                  slow < 0 ? std::string_view::npos : from + static_cast<std::size_t>(slow));
        ASSERT_EQ(FindLastTextNoCase(view, needle),
                  static_cast<std::size_t>(SlowLast(text, needle)));
        // One finder asked on through the text, now and then from an earlier place or again
        // from inside the last answer.
        TextFinder finder(view, needle);
        for (std::size_t at = 0; at <= text.size() + 1;) {
            const long next = SlowFirst(text.substr(std::min(at, text.size())), needle);
            ASSERT_EQ(finder.Find(at), next < 0 || at > text.size()
                                           ? std::string_view::npos
                                           : at + static_cast<std::size_t>(next))
                << "asked from " << at;
            const std::size_t step = rng() % 7;
            at = step == 0 && at > 3 ? at - 3 : at + step;
        }
    }
    // The needle's two rarest bytes match at every start and the check still fails: the scan
    // hands over to the automaton part-way and must find the one occurrence after that.
    const std::string needle = "q" + std::string(60, 'z');
    const std::string text = std::string(100000, 'Z') + needle + "zz" + needle;
    EXPECT_EQ(FindTextNoCase(text, needle), 100000u);
    EXPECT_EQ(FindTextNoCase(text, needle, 100001), 100063u);
    TextFinder finder(text, needle);
    EXPECT_EQ(finder.Find(0), 100000u);
    EXPECT_EQ(finder.Find(100001), 100063u);
    EXPECT_EQ(finder.Find(100064), std::string_view::npos);
}

TEST(Cutting, CutsAroundTheFirstOrLastMarker) {
    struct Case {
        const char* text;
        const char* marker;
        const char* before;      // TextBeforeMarker
        const char* from;        // CopyFromMatch
        const char* beforeLast;  // CopyBeforeLastMatch
    };
    const Case cases[] = {
        {"Price: 10 USD", "usd", "Price: 10 U", "USD", "Price: 10 "},
        {"Price: 10 USD", "EUR", "", "", ""},
        {"a-x-b-x-c", "X", "a-x", "x-b-x-c", "a-x-b-"},
        {"aaa", "aa", "a", "aaa", "a"},
        {"marker", "marker", "m", "marker", ""},
        {"abc", "", "", "", ""},
        {"", "a", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.marker);
        EXPECT_EQ(TextBeforeMarker(c.text, c.marker), c.before);
        EXPECT_EQ(CopyFromMatch(c.text, c.marker), c.from);
        EXPECT_EQ(CopyBeforeLastMatch(c.text, c.marker), c.beforeLast);
    }
}

TEST(Cutting, AgreesWithPlainScan) {
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(rng, "abAB<", 70);
        const std::string marker = RandomText(rng, "abAB<", 3);
        const long first = SlowFirst(text, marker);
        const long last = SlowLast(text, marker);
        SCOPED_TRACE(text + " / " + marker);
        EXPECT_EQ(CopyFromMatch(text, marker), first < 0 ? "" : text.substr(first));
        EXPECT_EQ(CopyBeforeLastMatch(text, marker), last < 0 ? "" : text.substr(0, last));
    }
    // Near-misses everywhere, in both directions.
    const std::string marker = std::string(300, 'a') + "B";
    std::string text(200000, 'A');
    text.replace(1000, marker.size(), marker);
    text.replace(9000, marker.size(), marker);
    EXPECT_EQ(CopyBeforeLastMatch(text, marker).size(), 9000u);
    EXPECT_EQ(CopyFromMatch(text, marker).size(), text.size() - 1000);
}

TEST(LookupParallel, TakesTheLastEqualKey) {
    const Lines keys = {"a", "B", "b", "c"};
    const Lines values = {"1", "2", "3"};
    EXPECT_EQ(LookupParallel(keys, values, "b"), "3");
    EXPECT_EQ(LookupParallel(keys, values, "A"), "1");
    EXPECT_EQ(LookupParallel(keys, values, "d"), "");
    EXPECT_EQ(LookupParallel(keys, values, "bb"), "");
    // A key beyond the end of the values list has no value.
    EXPECT_EQ(LookupParallel(keys, values, "c"), "");
}

TEST(ListContains, IsExactAndCaseSensitive) {
    const Lines list = {"Alpha", "beta", ""};
    EXPECT_TRUE(ListContains(list, "beta"));
    EXPECT_FALSE(ListContains(list, "Beta"));
    EXPECT_FALSE(ListContains(list, "Alph"));
    EXPECT_TRUE(ListContains(list, ""));
    EXPECT_FALSE(ListContains({}, ""));
}

TEST(ExtractQuoted, QuotedUnquotedAndMissingValues) {
    struct Case {
        const char* text;
        const char* value;
        bool found;
    };
    const Case cases[] = {
        {"<input value=\"abc\"def>", "abc", true},
        {"<input value='abc'def>", "abc", true},
        {"<input VALUE=abc def>rest", "abc def", true},
        {"<input value=ab\"cd\">", "ab", true},
        {"<input value=\"a'b\">", "a", true},  // either quote kind ends a quoted value
        {"<input value=\"\">", "", true},
        {"<input value=>", "", true},
        {"value=", "", true},
        {"value=open to the end", "open to the end", true},
        {"<input name=x>", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QuotedValue got = ExtractQuotedAfter(c.text, "value=");
        EXPECT_EQ(got.Value, c.value);
        EXPECT_EQ(got.ValueFound, c.found);
    }
}

TEST(ExtractQuoted, BeforeLastUsesTheRightmostMarker) {
    const std::string page = "<a value=\"one\"><b value=\"two\"><c value=three>";
    EXPECT_EQ(ExtractQuotedAfter(page, "value=").Value, "one");
    const QuotedValue last = ExtractQuotedBeforeLast(page, "VALUE=");
    EXPECT_EQ(last.Value, "three");
    EXPECT_TRUE(last.ValueFound);
    const QuotedValue none = ExtractQuotedBeforeLast(page, "name=");
    EXPECT_FALSE(none.ValueFound);
    EXPECT_EQ(none.Value, "");
    // Overlapping occurrences: the one that starts furthest right.
    EXPECT_EQ(ExtractQuotedBeforeLast("x=1 x=2>", "X=").Value, "2");
    EXPECT_EQ(ExtractQuotedAfter("aaa", "aa").Value, "a");
    EXPECT_EQ(ExtractQuotedBeforeLast("aaa", "aa").Value, "");
}

TEST(SmartFindText, PassesOverTagsAndRepeatedSpaces) {
    struct Case {
        const char* page;
        const char* marker;
        const char* after;   // SmartFindText
        const char* before;  // SmartFindTextBefore
    };
    const Case cases[] = {
        {"Hello <b>big</b>   World!", "hello big world", "!", ""},
        {"Hello <b>big</b>  \nWorld!", "hello big world", "", ""},
        {"x Hello \r\n World y", "hello world", "", ""},
        {"x Hello \r World y", "hello world", " y", "x "},
        {"one <i>two</i> one two", "one two", "</i> one two", "one <i>two</i> "},
        {"<input value=\"Total\">Total: 5", "Total", "\">Total: 5", "<input value=\"Total\">"},
        {"abc", "", "", ""},
        {"abc", "abcd", "", ""},
        {"a  b", "a  b", "", ""},  // two spaces in the marker never match
        {"xAy", "a", "y", "x"},
        {"A<", "a<", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " / " + c.marker);
        EXPECT_EQ(SmartFindText(c.page, c.marker), c.after);
        EXPECT_EQ(SmartFindTextBefore(c.page, c.marker), c.before);
    }
}

TEST(SmartFindText, AgreesWithByteByByteWalk) {
    std::mt19937 rng(5);
    for (int round = 0; round < 20000; ++round) {
        const std::string page = RandomText(rng, "aAb <>\r\n", 40);
        const std::string marker = RandomText(rng, "aAb \r", 4);
        SCOPED_TRACE("page [" + page + "] marker [" + marker + "]");
        ASSERT_EQ(SmartFindText(page, marker), SlowSmartFind(page, marker));
        ASSERT_EQ(SmartFindTextBefore(page, marker), SlowSmartFindBefore(page, marker));
    }
}

TEST(SmartFindText, SelfOverlappingMarkersAgreeWithByteByByteWalk) {
    // Markers that overlap themselves, over pages where most starts fail late: the one-pass
    // reading must find the same first and last start as walking from every byte.
    std::mt19937 rng(11);
    for (int round = 0; round < 20000; ++round) {
        const std::string page = RandomText(rng, "aab <> \r", 60);
        std::string marker = RandomText(rng, "aab ", 9);
        SCOPED_TRACE("page [" + page + "] marker [" + marker + "]");
        ASSERT_EQ(SmartFindText(page, marker), SlowSmartFind(page, marker));
        ASSERT_EQ(SmartFindTextBefore(page, marker), SlowSmartFindBefore(page, marker));
    }
}

TEST(SmartFindText, MarkupHeavyPagesAgreeWithByteByByteWalk) {
    // Pages built of markup pieces, with markers taken from what a walk reads there (so most
    // searches hit, often from inside a tag or at a "<", ">", CR or doubled blank) and plain
    // random markers; the first and last start must be the byte-by-byte walk's.
    std::mt19937 rng(23);
    const std::string_view pieces[] = {"<",   ">",    " ",  "\r",   "a",    "A",
                                       "b",   "<a ",  "a>", "  ",   "\r\r", " \r",
                                       "<b>", "</a>", "x",  "ab a", "<<",   ">>"};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 6000; ++round) {
        std::string page;
        for (int k = static_cast<int>(rng() % 60); k > 0; --k)
            page += pieces[pick(rng)];
        std::string marker;
        if (!page.empty() && round % 4 != 0) {
            // What a walk from a random start reads, cut to a random length.
            const std::size_t start = rng() % page.size();
            marker = page[start];
            bool inTag = false;
            for (std::size_t q = start + 1; q < page.size() && marker.size() < 14; ++q) {
                const char c = page[q];
                if (c == '<' || c == '>') {
                    inTag = c == '<';
                } else if (!inTag && !((c == ' ' || c == '\r') && marker.back() == ' ')) {
                    marker += c;
                }
            }
            marker.resize(1 + rng() % marker.size());
        } else {
            marker = RandomText(rng, "aAb <>\r", 6);
        }
        SCOPED_TRACE("page [" + page + "] marker [" + marker + "]");
        ASSERT_EQ(SmartFindText(page, marker), SlowSmartFind(page, marker));
        ASSERT_EQ(SmartFindTextBefore(page, marker), SlowSmartFindBefore(page, marker));
    }
}

TEST(SmartFindText, LongWalksFromInsideTagsAgreeWithByteByByteWalk) {
    // A run of "<c>a" makes every start inside a tag walk far before it fails, so the search
    // stops walking them one by one; what follows, matches inside tags and across kept
    // matches among them, must still be decided as the walk would.
    std::mt19937 rng(29);
    for (int round = 0; round < 400; ++round) {
        const std::string rest = std::string(20 + rng() % 40, 'a') + RandomText(rng, "acb <>\r", 4);
        const std::string marker = "c" + rest;
        const std::string pieces[] = {"<c>",  "c",          "a",           "aaaa",       "<",
                                      ">",    " ",          "\r",          "b",          "<c a>",
                                      marker, "<c>" + rest, "<cc>" + rest, "c<c>" + rest};
        std::string page;
        for (int k = 0; k < 150; ++k)
            page += "<c>a";
        for (int k = static_cast<int>(rng() % 60); k > 0; --k)
            page += pieces[rng() % std::size(pieces)];
        SCOPED_TRACE("page [" + page + "] marker [" + marker + "]");
        ASSERT_EQ(SmartFindText(page, marker), SlowSmartFind(page, marker));
        ASSERT_EQ(SmartFindTextBefore(page, marker), SlowSmartFindBefore(page, marker));
    }
}

TEST(SmartFindText, HugeMarkersOfManyBytesAgreeWithByteByByteWalk) {
    // A marker this long and varied would make the backward reading's table hundreds of MB.
    std::string marker;
    for (int k = 0; marker.size() < 30000; ++k) {
        const auto c = static_cast<char>(0x21 + k % 0xDE);
        if (c != '<' && c != '>')
            marker += c;
    }
    std::string broken = marker;
    broken.insert(15000, "<b>");
    for (const std::string& page :
         {"<" + marker + "> " + marker + " tail", "x" + broken + "y" + marker.substr(0, 20000),
          marker.substr(0, 29999) + "<" + marker + ">"}) {
        ASSERT_EQ(SmartFindText(page, marker), SlowSmartFind(page, marker));
        ASSERT_EQ(SmartFindTextBefore(page, marker), SlowSmartFindBefore(page, marker));
    }
}

TEST(SmartFindText, UnclosedTagsAndLongSpaceRunsStayCheap) {
    // Every start here would walk to the end of the page if walks scanned afresh.
    std::string page;
    for (int i = 0; i < 200000; ++i)
        page += "a<";
    EXPECT_EQ(SmartFindText(page, "ab"), "");
    EXPECT_EQ(SmartFindTextBefore(page, "ab"), "");
    std::string spaces;
    for (int i = 0; i < 2000; ++i)
        spaces += "a a a" + std::string(200, ' ');
    EXPECT_EQ(SmartFindText(spaces, "a a a a b"), "");
    EXPECT_EQ(SmartFindTextBefore(spaces + "b", "a a b").size(), spaces.size() - 203);
}

class IsPadFileTest : public ::testing::Test {
  protected:
    support::TempFolder temp_;
    const std::filesystem::path& dir_ = temp_.path();
};

TEST_F(IsPadFileTest, NeedsAllFiveTagsAcrossLines) {
    const std::string pad =
        "<XML_DIZ_INFO>\r\n<Company_Name>Acme</Company_Name>\r\n<Program_Name>Tool</Program_"
        "\r\nName>\r\n<program_version>1.0</program_version>\r\n"
        "<Primary_Download_URL>http://x/</Primary_Download_URL>\r\n</XML_DIZ_INFO>";
    SaveStringToFile(dir_ / "good.xml", pad);
    EXPECT_TRUE(IsPadFile(dir_ / "GOOD.XML"));  // found ignoring case; tag split over a line

    std::string missing = pad;
    missing.erase(missing.find("<Company_Name>"), 14);
    missing.erase(missing.find("</Company_Name>"), 15);
    SaveStringToFile(dir_ / "bad.xml", missing);
    EXPECT_FALSE(IsPadFile(dir_ / "bad.xml"));
    SaveStringToFile(dir_ / "empty.xml", "");
    EXPECT_FALSE(IsPadFile(dir_ / "empty.xml"));
}

TEST_F(IsPadFileTest, MissingFileOrFolderRaises) {
    EXPECT_THROW(IsPadFile(dir_ / "none.xml"), IoError);
    EXPECT_THROW(IsPadFile(dir_), IoError);
}

}  // namespace
}  // namespace platform
