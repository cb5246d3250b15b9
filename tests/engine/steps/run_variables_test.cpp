/*
 * Tests the helpers that derive run values from text. SplitPrice breaks a price into dollars,
 * cents, a two-decimal form and a whole-dollar rounding. FormatToday renders a date in day, month
 * and year forms, with and without padding. The remaining cases cover zero padding, English short
 * month names and the category word for top downloads.
 */
#include "engine/steps/run_variables.h"

#include <gtest/gtest.h>

#include "platform/date_time.h"

namespace engine {
namespace {

TEST(SplitPrice, Table) {
    const struct {
        const char* price;
        const char* dollars;
        const char* cents;
        const char* full;
        const char* rounded;
    } cases[] = {
        {"19.99", "19", "99", "19.99", "20"},  {"20", "20", "00", "20.00", "20"},
        {"9,50", "9", "50", "9.50", "9"},      {"9.51", "9", "51", "9.51", "10"},
        {"19.6", "19", "60", "19.60", "20"},  // one cents digit means tens of cents
        {"19.", "19", "00", "19.00", "19"},    {"", "0", "00", "0.00", "0"},
        {"1.2.75", "1.2", "75", "1.2.75", ""},  // the last "." splits
    };
    // In the table a comma splits like a dot, and cents round up only above 50: "9,50" gives 9 and
    // "9.51" gives 10.
    for (const auto& c : cases) {
        const PriceParts parts = SplitPrice(c.price);
        EXPECT_EQ(parts.Dollars, c.dollars) << c.price;
        EXPECT_EQ(parts.Cents, c.cents) << c.price;
        EXPECT_EQ(parts.Full, c.full) << c.price;
        EXPECT_EQ(parts.Rounded, c.rounded) << c.price;
    }
    // RoundedValid is false when rounding up needs numeric dollars ("1.2.75") or when the cents
    // are not digits ("9.x").
    EXPECT_FALSE(SplitPrice("1.2.75").RoundedValid);
    EXPECT_FALSE(SplitPrice("9.x").RoundedValid);
    EXPECT_TRUE(SplitPrice("1.2.25").RoundedValid);  // no rounding up, dollars kept as text
}

TEST(FormatToday, AllSixForms) {
    const TodayTexts march = FormatToday(platform::EncodeDate(2007, 3, 5));
    EXPECT_EQ(march.D, "5");
    EXPECT_EQ(march.M, "3");
    EXPECT_EQ(march.DD, "05");
    EXPECT_EQ(march.MM, "03");
    EXPECT_EQ(march.Year, "2007");
    EXPECT_EQ(march.YY, "07");
    // A fraction added to the encoded date must not change the day, month or year shown.
    const TodayTexts december = FormatToday(platform::EncodeDate(2010, 12, 25) + 0.75);
    EXPECT_EQ(december.D, "25");
    EXPECT_EQ(december.MM, "12");
    EXPECT_EQ(december.YY, "10");
}

TEST(DayAndMonthTexts, Table) {
    const struct {
        const char* text;
        const char* withoutZero;
        const char* twoDigits;
    } cases[] = {{"07", "7", "07"}, {"7", "7", "07"},    {"12", "12", "12"},
                 {"", "", ""},      {"Day", "a", "Day"}, {"00", "0", "00"}};
    // Padding goes only to two digits, and "00" keeps one zero rather than becoming empty.
    for (const auto& c : cases) {
        EXPECT_EQ(WithoutLeadingZero(c.text), c.withoutZero) << c.text;
        EXPECT_EQ(TwoDigits(c.text), c.twoDigits) << c.text;
    }
}

TEST(EnglishShortMonth, FixedTableAndBadValues) {
    EXPECT_EQ(EnglishShortMonth("01"), "Jan");
    EXPECT_EQ(EnglishShortMonth("5"), "May");
    EXPECT_EQ(EnglishShortMonth("12"), "Dec");
    // Anything that is not a month number from 1 to 12, including digits too long for an integer,
    // gives empty text.
    for (const char* bad : {"", " ", "0", "13", "-1", "Month", "99999999999999999999"}) {
        EXPECT_EQ(EnglishShortMonth(bad), "") << bad;
    }
}

// Only the listed kinds map to their own word; lowercase "games", a truncated "Gam" and empty text
// fall back to "software".
TEST(TopDownloadsCategory, KindWords) {
    EXPECT_EQ(TopDownloadsCategory("Games::Puzzle"), "games");
    EXPECT_EQ(TopDownloadsCategory("Screensavers"), "screensavers");
    EXPECT_EQ(TopDownloadsCategory("Desktop themes"), "themes");
    EXPECT_EQ(TopDownloadsCategory("games"), "software");
    EXPECT_EQ(TopDownloadsCategory("Gam"), "software");
    EXPECT_EQ(TopDownloadsCategory(""), "software");
}

}  // namespace
}  // namespace engine
