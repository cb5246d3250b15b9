#include "engine/run/listing_check.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/run/stats_sum.h"
#include "sitedb/site_record.h"

namespace engine {
namespace {

TEST(ParseListingSteps, NeedsFourLinesWithWholeNumbers) {
    struct Case {
        platform::Lines Lines;
        std::optional<std::pair<int, int>> Steps;
    };
    const Case cases[] = {
        {{"nf", "0", "up", "5"}, std::pair{0, 5}}, {{"nf", "-2", "up", " -2"}, std::pair{-2, -2}},
        {{"nf", "0", "up"}, std::nullopt},         {{"nf", "0", "up", "5", ""}, std::nullopt},
        {{"nf", "zero", "up", "5"}, std::nullopt}, {{"nf", "0", "up", "99999999999"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto steps = ParseListingSteps(c.Lines);
        ASSERT_EQ(steps.has_value(), c.Steps.has_value()) << c.Lines.size();
        if (steps) {
            EXPECT_EQ(steps->NotFound, c.Steps->first);
            EXPECT_EQ(steps->Update, c.Steps->second);
        }
    }
}

TEST(ReplaceListingText, RepeatsFromTheStartAndStaysBounded) {
    struct Case {
        std::string Value, Search, Replacement, Expected;
    };
    const Case cases[] = {
        {" Downloads: 12 Downloads: ", "downloads:", "", "12"},
        {"1,234,567", ",", "", "1234567"},
        // The search text comes back from the replacement: one pass from left to right.
        {"a-b", "-", "--", "a--b"},
        {"x", "X", "xx", "xx"},
        // Other pairs grow: no more than length + 1 replacements.
        {"aab", "ab", "bbaa", "bbbbaabaaaa"},
        // An empty search text is passed over; the value is still trimmed.
        {"  v 2.0 ", "", "zzz", "v 2.0"},
        // Cyrillic letters match regardless of case.
        {"Версия 3", "ВЕРСИЯ ", "", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceListingText(c.Value, c.Search, c.Replacement), c.Expected) << c.Value;
}

TEST(ReplaceListingText, NeverGrowsPastItsLimit) {
    const std::string value(1000, 'a');
    const std::string out =
        ReplaceListingText(value, "a",
                           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
                           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbba");
    EXPECT_LE(out.size(), kMaxReplacedValueBytes);
    EXPECT_GT(out.size(), value.size());
}

TEST(CalculateStatsSum, JoinsFragmentsWithinBounds) {
    struct Case {
        int Index, Count;
        std::string First;
    };
    const Case cases[] = {
        {1, 2, "1.2.3"},                              // value 1 + values 6 and 7
        {1, 5, "1.2.3xy"},                            // up to value 10
        {1, 6, "1"},                                  // past value 10: nothing
        {1, 0, "1"},       {0, 1, "1"}, {6, 1, "1"},  // value 6 joins itself: only value 6 changes
    };
    for (const Case& c : cases) {
        std::array<std::string, 10> v{"1", "", "", "", "", ".2", ".3", "x", "y", ""};
        CalculateStatsSum(v, c.Index, c.Count);
        EXPECT_EQ(v[0], c.First) << c.Index << "," << c.Count;
    }
    std::array<std::string, 10> v{"1", "", "", "", "", "a", "", "", "", ""};
    CalculateStatsSum(v, 6, 1);
    EXPECT_EQ(v[5], "aa");
    ApplyStatsSum(v, "1,x");
    EXPECT_EQ(v[0], "1");
    ApplyStatsSum(v, "1,1");
    EXPECT_EQ(v[0], "1aa");
}

// One listing check over a site record, with the search just ended by `outcome`.
struct ListingRun {
    explicit ListingRun(std::int32_t outcome, bool search = true)
        : ListingSearch(search), StepState(outcome) {
        Site.ListedVersion = "old";
        Site.Downloads = "7";
        Site.Votes = "3";
    }
    void Check(ListingSteps steps, platform::Lines zam = {}) {
        ListingCheckContext context{
            .ListingSearch = ListingSearch,
            .StepState = StepState,
            .SiteStatus = Status,
            .Custom = ExtractedValuesRef(Custom.data(), 10),
            .Site = Site,
            .Steps = steps,
            .ProgramVersion = "2.1",
            .SessionDate = 46000,
            .ReadReplacements = [zam] { return zam; },
            .SaveSites = [this] { ++Saves; },
        };
        CheckListing(context);
    }
    bool ListingSearch;
    std::int32_t StepState;
    platform::SiteStatus Status = platform::SiteStatus::None;
    std::array<std::string, 10> Custom;
    sitedb::SitesR Site;
    int Saves = 0;
};

TEST(CheckListing, DecidesByOutcomeAndVersion) {
    using platform::SiteStatus;
    struct Case {
        const char* Name;
        std::int32_t Outcome;
        std::string Version;  // Custom1
        ListingSteps Steps;
        std::int32_t State;
        SiteStatus Status;
        std::string Listed, ListedVersion, SubmittedVersion, Submitted;
        int Saves;
    };
    const Case cases[] = {
        {"same version",
         -1,
         " 2.10 ",
         {0, 5},
         -2,
         SiteStatus::Exists,
         "YES",
         "2.10",
         "2.1",
         "46000",
         1},
        {"case of a letter", -1, "2.1B", {0, 5}, 5, SiteStatus::None, "YES", "2.1B", "", "0", 0},
        {"older version", -1, "1.9", {0, 5}, 5, SiteStatus::None, "YES", "1.9", "", "0", 0},
        {"older, no update steps",
         -1,
         "1.9",
         {0, -2},
         -2,
         SiteStatus::Exists,
         "YES",
         "1.9",
         "2.1",
         "46000",
         0},
        {"no version shown", -1, "", {0, 5}, 5, SiteStatus::None, "YES", "old", "", "0", 0},
        {"not found", -2, "", {0, 5}, 0, SiteStatus::None, "NO", "", "", "0", 0},
        {"not found, no new steps", -2, "", {-2, 5}, -2, SiteStatus::Exists, "NO", "", "", "0", 0},
        {"no decision", -5, "2.1", {0, 5}, -5, SiteStatus::None, "", "old", "", "0", 0},
    };
    for (const Case& c : cases) {
        ListingRun run(c.Outcome);
        run.Custom[0] = c.Version;
        run.Check(c.Steps);
        EXPECT_FALSE(run.ListingSearch) << c.Name;
        EXPECT_EQ(run.StepState, c.State) << c.Name;
        EXPECT_EQ(run.Status, c.Status) << c.Name;
        EXPECT_EQ(run.Site.Listed, c.Listed) << c.Name;
        EXPECT_EQ(run.Site.ListedVersion, c.ListedVersion) << c.Name;
        EXPECT_EQ(run.Site.SubmittedVersion, c.SubmittedVersion) << c.Name;
        EXPECT_EQ(run.Site.Submitted, c.Submitted) << c.Name;
        EXPECT_EQ(run.Saves, c.Saves) << c.Name;
    }
}

TEST(CheckListing, NotFoundClearsTheListingFields) {
    ListingRun run(-2);
    run.Check({0, 5});
    EXPECT_EQ(run.Site.Downloads, "");
    EXPECT_EQ(run.Site.Votes, "");
}

TEST(CheckListing, OutsideASearchChangesNothing) {
    for (std::int32_t outcome : {-1, -2, -5, 3}) {
        ListingRun run(outcome, /*search=*/outcome != 3);
        if (outcome != 3)
            run.ListingSearch = false;
        run.Custom[0] = "2.1";
        run.Check({0, 5});
        EXPECT_EQ(run.StepState, outcome);
        EXPECT_EQ(run.Site.Listed, "");
        EXPECT_EQ(run.Status, platform::SiteStatus::None);
    }
}

TEST(CheckListing, StoresCleanedValuesAfterTheSumAndReplacements) {
    ListingRun run(-1);
    run.Site.StatsInfo[1] = true;
    run.Site.StatsSum = "2,2";
    run.Custom = {"", "1,", "<b>4.5</b>", "", "12\r\n", "234", "", "", "", ""};
    run.Check({0, 5}, {"<b>", "", "</b>", ""});
    // Value 2 took values 6 and 7, the ".zam" pairs cut the markup, no CR or LF stays.
    EXPECT_EQ(run.Site.Downloads, "1,234");
    EXPECT_EQ(run.Site.SiteRating, "4.5");
    EXPECT_EQ(run.Site.Votes, "12");
    // A site that shows versions but showed none: "Unknown", which is never the product's.
    EXPECT_EQ(run.Site.ListedVersion, "Unknown");
    EXPECT_EQ(run.StepState, 5);
    EXPECT_EQ(run.Site.UserRating, "");
}

TEST(CheckListing, KeepsMarkupOutOfTheStatusFile) {
    ListingRun run(-1);
    run.Custom = {"<i>3.0</i>", "10>", "", "", "", "", "", "", "", ""};
    run.Check({0, 5});
    EXPECT_EQ(run.Site.ListedVersion, "i3.0/i");
    EXPECT_EQ(run.Site.Downloads, "10");
}

}  // namespace
}  // namespace engine
