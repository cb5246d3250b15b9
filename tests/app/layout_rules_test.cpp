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

TEST(LayoutRules, ADialogCentredOnTheMainWindowStaysWhollyOnScreen) {
    const app::Frame frame{4, 32, 4};
    struct Case {
        app::Box over, available;
        app::Box expected;
    } cases[] = {
        // Room enough: centred on the main window.
        {{100, 100, 800, 700}, {0, 0, 1024, 768}, {146, 157, 708, 586}},
        // A 600-pixel screen: cut to the free height, title bar on screen.
        {{4, 32, 772, 524}, {0, 0, 800, 600}, {36, 32, 708, 564}},
        // Lower than the minimum allows: the title bar is kept on screen first.
        {{0, 0, 700, 400}, {0, 0, 780, 500}, {4, 32, 708, 540}},
        // A main window pushed past the right and bottom edges.
        {{900, 600, 800, 600}, {0, 0, 1024, 768}, {312, 178, 708, 586}},
    };
    for (const Case& c : cases) {
        const app::Box b = app::CentredOnScreen(c.over, 708, 586, 540, c.available, frame);
        EXPECT_EQ(b.Left, c.expected.Left);
        EXPECT_EQ(b.Top, c.expected.Top);
        EXPECT_EQ(b.Width, c.expected.Width);
        EXPECT_EQ(b.Height, c.expected.Height);
    }
}
