#include "platform/numbers.h"

#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "platform/files/io_error.h"

namespace platform {
namespace {

TEST(ParseWholeNumber, Table) {
    EXPECT_EQ(ParseWholeNumber("42"), 42);
    EXPECT_EQ(ParseWholeNumber("-2"), -2);
    EXPECT_EQ(ParseWholeNumber("+3"), 3);
    EXPECT_EQ(ParseWholeNumber(" 5"), 5);
    for (const char* bad : {"", "-", "5 ", "1.5", "x", "9223372036854775808"}) {
        EXPECT_FALSE(ParseWholeNumber(bad).has_value()) << bad;
    }
}

TEST(DecimalText, SeparatorsAndNormalisation) {
    EXPECT_EQ(DotsToCommas("1.2.3"), "1,2,3");
    EXPECT_EQ(CommasToDots("1,2,3"), "1.2.3");
    EXPECT_EQ(ToLocalDecimal("19,95"), "19.95");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"19.950", "19.95"}, {"19,950", "19.95"}, {"5", "5"},       {"5.0", "5"},
        {" 2.5 ", "2.5"},    {"-0.5", "-0.5"},    {"abc", "abc"},   {"", ""},
        {"1.2.3", "1.2.3"},  {"0.1", "0.1"},      {"1,5e2", "150"}, {"+3", "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeFloatText(c.in), c.out) << c.in;
}

TEST(ParseTextDate, MonthNamesInEnglishAndRussian) {
    const DateTime march5 = EncodeDate(2004, 3, 5);
    struct Case {
        const char* text;
        DateTime value;
    } cases[] = {
        {"05-Mar-2004", march5},
        {"5-mar-2004", march5},
        {"05-мар-2004", march5},
        {"05-Мар-2004", march5},
        {"05-03-2004", march5},
        {"12-Aug-2005-extra", EncodeDate(2005, 8, 12)},
        {"31-Dec-1999", EncodeDate(1999, 12, 31)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTextDate(c.text), c.value) << c.text;

    for (const char* bad :
         {"05-МАР-2004", "31-Feb-2004", "", "x-Mar-2004", "05-Mar", "5-13-2004"}) {
        EXPECT_THROW(ParseTextDate(bad), ConversionError) << bad;
    }
}

}  // namespace
}  // namespace platform
