/*
 * Tests the quick-help balloon. QuickHelpLines gives each field's help as lines, and
 * QuickHelpFields lists the fields. PlaceBalloon puts a 245 x 220 balloon beside a field, flipping
 * to the field's other side and clamping at the window's edges. QuickHelpState follows mouse moves
 * over fields and the idle panel, field checks, page changes and blanking. Edit1MouseMove returns
 * whether the balloon's texts must be refilled. The state keeps the last field pointed at by
 * address, the mode and the last field picture, so an idle or blanked balloon can come back as it
 * was.
 */
#include "product/editor/quick_help.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace product {
namespace {

using Lines = std::vector<std::string>;

// An empty string is a blank line between paragraphs, while "\n" inside a line stays as written. A
// registration-code field, a tag the editor lacks and a tag in the wrong case all give no lines.
TEST(QuickHelpLines, RowsKeepTheirLinesAsShown) {
    const std::string commission =
        "Commission rate which will be received by affiliate for each generated sale of your "
        "product. It is recommended to offer 30%(or higher) comission rate to get additional "
        "promotion possibilities.";
    const struct {
        const char* Tag;
        Lines Expected;
    } cases[] = {
        {"RegNowCommission", {commission}},
        {"ESellerateCommission", {commission}},
        {"Address_2", {"Your company address."}},
        {"Program_Version", {"A version number of your product without \"v.\" prefix."}},
        {"Program_Type",
         {"Your program type.",
          "Select Shareware, Demo or Commercial if your program requires payment, Freeware if it "
          "is free or Adware if a user is displayed advertisements during its work."}},
        {"Program_Release_Status",
         {"If it is an initial release of your program, select New Release. Select Minor Update "
          "if a minor version was changed (for example, from 2.1 to 2.2), or Major Update if a "
          "major version digit was changed (for example, from 2.3 to 3.0). Select Beta or Alpha "
          "if your program is in Beta or Alpha testing."}},
        {"Filename_Previous",
         {"This field is for a filename with a number of the previous version. Do not use dots "
          "or commas here, only numerals. For example, if the previous version of your program "
          "was 2.45, you should enter here a filename like program245.exe.",
          "", "If it is the first release of a program, the field should be left blank."}},
        {"Program_Awards",
         {"A list of awards received by your program from shareware sites. A recommended "
          "format:\n1. FileTransit 5 Stars;\n2. ShareUp 5 stars; \n...\n\nThis field is "
          "optional, but it is recommended to fill it out to gain more popularity for your "
          "listing."}},
        {"ShareItCompanyAff",
         {"Your company's (not a product!) ID in ShareIt! in a format xxxxxx. If you are not "
          "registered as Vendor in ShareIT!, leave this field blank."}},
        {"Keywords",
         {"Enter up to 15 keywords which describe your product best. Separate keywords with "
          "comma \",\"."}},
        {"Char_Desc_2000",
         {"Description of your product (2000 Chars limit). Do not use HTML tags."}},
        // Registration codes and fields the editor does not have: no help.
        {"Registration_Code", {}},
        {"Search_Program_Name", {}},
        {"program_name", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuickHelpLines(c.Tag), c.Expected) << c.Tag;
}

TEST(QuickHelpLines, GenericFilenameGivesOneLineWithItsExample) {
    const Lines& lines = QuickHelpLines("Filename_Generic");
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 tests the prefix. The sentence telling the user what to enter is
    // searched for only after the URL example, so the two must come in that order.
    EXPECT_EQ(lines[0].rfind("A generic filename of a downloadable file must be entered here. ", 0),
              0u);
    const std::size_t url = lines[0].find("/program.exe");
    ASSERT_NE(url, std::string::npos);
    EXPECT_NE(lines[0].find("enter program.exe in this field", url), std::string::npos);
}

TEST(QuickHelpFields, EveryFieldIsListedOnceAndEveryHelpIsPlainAscii) {
    const Lines& fields = QuickHelpFields();
    // Each sample tag must be listed exactly once.
    for (const char* tag : {"Program_Name", "Links_Page", "Char_Desc_45", "Common_Password",
                            "Single_Registration_Code", "FDepot_Code", "WinPicks_Code"}) {
        EXPECT_EQ(std::count(fields.begin(), fields.end(), tag), 1) << tag;
    }
    Lines sorted = fields;
    std::sort(sorted.begin(), sorted.end());
    // Sorting brings any duplicate tags side by side, and adjacent_find finding none proves that
    // no tag appears twice.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    std::size_t withHelp = 0;
    for (const std::string& tag : fields) {
        const Lines& lines = QuickHelpLines(tag);
        withHelp += lines.empty() ? 0 : 1;
        for (const std::string& line : lines) {
            // A letter of another alphabet inside an English word reads the same and is not.
            EXPECT_TRUE(std::all_of(line.begin(), line.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
                << tag << ": " << line;
        }
    }
    // Every listed field except the six registration-code fields must have help, and every byte of
    // that help must be below 0x80.
    EXPECT_EQ(withHelp, fields.size() - 6);  // the six registration-code fields
}

// Placement in a 780 x 560 window, the program's smallest, of the 245 x 220 balloon.
TEST(PlaceBalloon, FlipsAndClampsInsideTheWindow) {
    using P = BalloonPicture;
    // The balloon starts 5 pixels right of the field: {100,100,150,22} gives 100 + 150 + 5 = 255,
    // and at x 430 it ends at 535 + 245 = 780, exactly the width. One pixel more and it flips to
    // end at the field's left edge, 431 - 245 = 186, with a right-side picture and AreaLeft 7
    // instead of 43. Its top stays at the field's top while 340 + 220 = 560 still fits.
    const struct {
        const char* Name;
        WindowRect Field;
        int Left, Top;
        P Picture;
        int AreaLeft;
    } cases[] = {
        {"room right and below", {100, 100, 150, 22}, 255, 100, P::FieldLeftAbove, 43},
        {"just fits at the right edge", {430, 10, 100, 20}, 535, 10, P::FieldLeftAbove, 43},
        {"one pixel too far right", {431, 10, 100, 20}, 186, 10, P::FieldRightAbove, 7},
        {"near the right edge", {500, 100, 150, 22}, 255, 100, P::FieldRightAbove, 7},
        {"just fits at the bottom", {100, 340, 150, 22}, 255, 340, P::FieldLeftAbove, 43},
        {"near the bottom", {100, 400, 150, 22}, 255, 185, P::FieldLeftBelow, 43},
        {"near both", {500, 400, 150, 22}, 255, 185, P::FieldRightBelow, 7},
        // The left flip passes the window's left edge: the balloon moves off the field.
        {"wide field", {150, 100, 610, 22}, 0, 116, P::FieldRightAbove, 7},
        {"wide field near the bottom", {150, 400, 610, 22}, 0, 179, P::FieldRightBelow, 7},
        // Moved off the field, it would pass the bottom edge.
        {"wide tall field low down", {150, 330, 610, 30}, 0, 340, P::FieldRightAbove, 7},
    };
    // When the left flip would pass 0, Left is pinned at 0 and the balloon moves up or down off
    // the field. In the last case the bottom edge holds it at 560 - 220 = 340.
    for (const auto& c : cases) {
        const BalloonPlacement p = PlaceBalloon(c.Field, 780, 560);
        EXPECT_EQ(p.Left, c.Left) << c.Name;
        EXPECT_EQ(p.Top, c.Top) << c.Name;
        EXPECT_EQ(p.Picture, c.Picture) << c.Name;
        EXPECT_EQ(p.AreaLeft, c.AreaLeft) << c.Name;
    }
}

TEST(PlaceBalloon, AWindowSmallerThanTheFlipKeepsTheBalloonAtItsTopLeft) {
    // In a 300 x 200 window neither side fits, so the balloon keeps its above and left flags and
    // sits at 0, 0.
    const BalloonPlacement p = PlaceBalloon({20, 100, 100, 22}, 300, 200);
    EXPECT_TRUE(p.AboveField);
    EXPECT_TRUE(p.LeftOfField);
    EXPECT_EQ(p.Left, 0);
    EXPECT_EQ(p.Top, 0);
}

// The balloon over two fields and the panels around them.
struct Balloon {
    QuickHelpState state;
    // Only the addresses of a and b matter: they are the field identities the state compares.
    int a = 0;
    int b = 0;
    // Both environment flags start on, in the smallest 780 x 560 window.
    QuickHelpEnvironment env{true, true, 780, 560};

    // Describes what the pointer is over: the field's address, its rectangle and whether the field
    // shows an error.
    PointedField At(const int& field, WindowRect rect = {100, 100, 150, 22},
                    bool error = false) const {
        return {&field, rect, error};
    }
    // Returns Edit1MouseMove's answer, which is true when the texts must be refilled.
    bool Point(const int& field, bool error = false, WindowRect rect = {100, 100, 150, 22}) {
        return state.Edit1MouseMove(At(field, rect, error), env);
    }
};

TEST(QuickHelpState, TextsAreRefilledOnlyForAnotherFieldOrAfterIdle) {
    Balloon w;
    EXPECT_FALSE(w.state.Created());
    // The first move over a field creates and shows the balloon and asks for a refill.
    EXPECT_TRUE(w.Point(w.a));
    EXPECT_EQ(w.state.Mode(), QuickHelpMode::Pointing);
    EXPECT_TRUE(w.state.Visible());
    EXPECT_EQ(w.state.LastField(), &w.a);
    EXPECT_EQ(w.state.Picture(), BalloonPicture::FieldLeftAbove);
    EXPECT_EQ(w.state.Left(), 255);

    // The field scrolled near the right edge: the balloon follows to its other side with the
    // picture and areas of that side; the texts stay.
    EXPECT_FALSE(w.Point(w.a, false, {500, 120, 150, 22}));
    // Moving over the same field in a new rectangle refills nothing, but the balloon is placed
    // again at 500 - 245 = 255, on the field's left.
    EXPECT_EQ(w.state.Left(), 255);
    EXPECT_EQ(w.state.Top(), 120);
    EXPECT_EQ(w.state.Picture(), BalloonPicture::FieldRightAbove);
    EXPECT_EQ(w.state.AreaLeft(), 7);

    // Another field asks for a refill even though the picture stays the same.
    EXPECT_TRUE(w.Point(w.b, false, {500, 120, 150, 22}));
    EXPECT_EQ(w.state.Picture(), BalloonPicture::FieldRightAbove);
    EXPECT_EQ(w.state.AreaLeft(), 7);

    // The idle panel's move turns the balloon idle in place and keeps the field picture in
    // LastBalloon. A second move changes nothing.
    w.state.Panel18MouseMove(true);
    EXPECT_EQ(w.state.Mode(), QuickHelpMode::Idle);
    EXPECT_EQ(w.state.Picture(), BalloonPicture::Idle);
    EXPECT_EQ(w.state.LastBalloon(), BalloonPicture::FieldRightAbove);
    EXPECT_EQ(w.state.Left(), 255);  // idle where it was
    w.state.Panel18MouseMove(true);
    EXPECT_EQ(w.state.Picture(), BalloonPicture::Idle);
    // After idle, pointing at the same field asks for a refill and returns to Pointing.
    EXPECT_TRUE(w.Point(w.b, false, {500, 120, 150, 22}));
    EXPECT_EQ(w.state.Mode(), QuickHelpMode::Pointing);
}

TEST(QuickHelpState, QuickTipsOffShowsOnlyFieldsWithAnErrorText) {
    Balloon w;
    w.env.QuickTips = false;
    // With Quick Tips off, only a field showing an error opens the balloon.
    EXPECT_FALSE(w.Point(w.a));
    EXPECT_FALSE(w.state.Visible());  // never placed, nothing to see
    EXPECT_TRUE(w.Point(w.a, true));
    EXPECT_EQ(w.state.Mode(), QuickHelpMode::Pointing);
    // A valid field sends the balloon idle but leaves LastField on the erroneous one.
    EXPECT_FALSE(w.Point(w.b));  // a valid field: idle, not its help
    EXPECT_EQ(w.state.Picture(), BalloonPicture::Idle);
    EXPECT_EQ(w.state.LastField(), &w.a);
    EXPECT_TRUE(w.Point(w.a, true));
}

TEST(QuickHelpState, AnInactiveApplicationChangesNothing) {
    Balloon w;
    w.env.ApplicationActive = false;
    // While the application is inactive, a move neither creates the balloon nor changes its field
    // or position.
    EXPECT_FALSE(w.Point(w.a, true));
    EXPECT_FALSE(w.state.Created());
    w.env.ApplicationActive = true;
    EXPECT_TRUE(w.Point(w.a));
    w.env.ApplicationActive = false;
    // Even a different field in a new rectangle leaves LastField and Top as they were.
    EXPECT_FALSE(w.Point(w.b, false, {500, 400, 150, 22}));
    EXPECT_EQ(w.state.LastField(), &w.a);
    EXPECT_EQ(w.state.Top(), 100);
}

TEST(QuickHelpState, PageChangesIdleOnlyWithQuickTipsAndDeactivationBlanks) {
    Balloon w;
    w.env.QuickTips = false;
    ASSERT_TRUE(w.Point(w.a, true));
    // GoIdle(false) leaves a pointing balloon unchanged, with no refill. GoIdle(true) turns it
    // idle, and Refill then reports true.
    w.state.GoIdle(false);
    EXPECT_EQ(w.state.Mode(), QuickHelpMode::Pointing);
    EXPECT_EQ(w.state.Picture(), BalloonPicture::FieldLeftAbove);
    EXPECT_FALSE(w.state.Refill());
    w.state.GoIdle(true);
    EXPECT_EQ(w.state.Picture(), BalloonPicture::Idle);
    EXPECT_TRUE(w.state.Refill());

    ASSERT_TRUE(w.Point(w.a, true));
    // Blank empties the picture, and a later GoIdle leaves Empty in place. Pointing at the same
    // field again restores the field picture.
    w.state.Blank();
    EXPECT_EQ(w.state.Mode(), QuickHelpMode::Blank);
    EXPECT_EQ(w.state.Picture(), BalloonPicture::Empty);
    w.state.GoIdle(true);  // the main window's deactivation that came with it
    EXPECT_EQ(w.state.Picture(), BalloonPicture::Empty);
    // Back in the program over the same field: its balloon comes back.
    EXPECT_TRUE(w.Point(w.a, true));
    EXPECT_EQ(w.state.Picture(), BalloonPicture::FieldLeftAbove);
}

TEST(QuickHelpState, ACheckOfTheShownFieldRefillsItsErrorLine) {
    Balloon w;
    ASSERT_TRUE(w.Point(w.a, true));
    // Only a check of the field the balloon shows asks for a refill.
    EXPECT_TRUE(w.state.FieldChecked(&w.a, false, true));
    EXPECT_FALSE(w.state.FieldChecked(&w.b, true, true));  // not the one shown
    // Quick Tips off: a field that became valid has nothing to show.
    EXPECT_TRUE(w.state.FieldChecked(&w.a, true, false));
    EXPECT_FALSE(w.state.FieldChecked(&w.a, false, false));
    EXPECT_EQ(w.state.Picture(), BalloonPicture::Idle);
    EXPECT_TRUE(w.state.Refill());
    EXPECT_FALSE(w.state.FieldChecked(&w.a, false, true));  // idle: nothing to refill
}

TEST(QuickHelpState, FollowsTheLastFieldBalloonOrIdle) {
    Balloon w;
    // Before any field is pointed at, Follow places nothing.
    w.state.Follow({500, 120, 150, 22}, 780, 560);  // nothing pointed yet
    EXPECT_FALSE(w.state.Placed());
    ASSERT_TRUE(w.Point(w.a));
    // Follow places the balloon again for the new rectangle, here on the field's left and below
    // it.
    w.state.Follow({500, 400, 150, 22}, 780, 560);
    EXPECT_EQ(w.state.Left(), 255);
    EXPECT_EQ(w.state.Top(), 185);
    EXPECT_EQ(w.state.Picture(), BalloonPicture::FieldRightBelow);
    EXPECT_EQ(w.state.AreaLeft(), 7);
    w.state.Panel18MouseMove(true);
    // While idle, Follow still moves the balloon but keeps the Idle picture, recording the new
    // side's picture in LastBalloon.
    w.state.Follow({100, 100, 150, 22}, 780, 560);
    EXPECT_EQ(w.state.Picture(), BalloonPicture::Idle);
    EXPECT_EQ(w.state.LastBalloon(), BalloonPicture::FieldLeftAbove);
    EXPECT_EQ(w.state.Left(), 255);
    EXPECT_EQ(w.state.Top(), 100);
}

TEST(QuickHelpState, BlankBeforeAnyBalloonStaysNotCreated) {
    QuickHelpState state;
    // Blank before any balloon creates nothing. The idle panel's move does create it, idle and not
    // yet placed.
    state.Blank();
    EXPECT_FALSE(state.Created());
    state.Panel18MouseMove(true);
    EXPECT_TRUE(state.Created());
    EXPECT_FALSE(state.Placed());
    EXPECT_EQ(state.Picture(), BalloonPicture::Idle);
}

}  // namespace
}  // namespace product
