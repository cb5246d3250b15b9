#include "app/layout_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(LayoutRules, LampPanelsShareTheStatusPanel) {
    const auto p = app::LampPanels(301);
    EXPECT_EQ(p[0].Left, 0);
    EXPECT_EQ(p[0].Width, 100);
    EXPECT_EQ(p[1].Left, 98);
    EXPECT_EQ(p[1].Width, 100);
    EXPECT_EQ(p[2].Left, 196);
    EXPECT_EQ(p[2].Width, 105);
}

TEST(LayoutRules, LogAndDetailsSplit85To100) {
    EXPECT_EQ(app::SplitLogAndDetails(370).Log, 170);
    EXPECT_EQ(app::SplitLogAndDetails(370).Details, 200);
    EXPECT_EQ(app::SplitLogAndDetails(100).Log, 46);  // 45.9 rounded
    EXPECT_EQ(app::SplitLogAndDetails(100).Details, 54);
}

TEST(LayoutRules, AlignmentHelpers) {
    EXPECT_EQ(app::RightAligned(780, 75, 8), 697);
    EXPECT_EQ(app::SecondColumnWidth(400, 150), 229);
}

}  // namespace
