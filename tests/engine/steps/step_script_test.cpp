/*
 * Tests the step-script helpers. ParseStepLines turns a block of lines into a StepScript, using
 * either the request layout or the mail layout. StepScriptName builds a block's path from a state
 * number. TranslateThroughTable and RefererFromTable look values up in flat line tables, and
 * ReadResultPage normalises a saved reply page. Every test builds its lines in memory, except the
 * result-page tests, which write real files into a temporary folder.
 */
#include "engine/steps/step_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/tag_line_file.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

using platform::Lines;

// A request step: three unread lines, channel, host, path, method, title, then the given
// field lines, "@", and the outcome block with two page commands.
Lines RequestStep(const Lines& fields, const std::string& method = "GET") {
    // Indexes 0 to 2 are skipped, 3 is the channel, 4 the host, 5 the path, 6 the method and 7 the
    // title, so the field lines start at index 8.
    Lines lines = {"x", "x", "x", "HTTP", "www.example.com", "/submit.cgi", method, "Submitting"};
    lines.insert(lines.end(), fields.begin(), fields.end());
    // The positions count from the "@" at index k: failure step at k+2, failure text at k+3,
    // success step at k+6, success text at k+7, and page commands from k+9. With no fields, k is
    // 8, so the steps sit at 10 and 14.
    const Lines tail = {"@",  "-",         "-2", "Error",    "-",    "-",
                        "-1", "Thank you", "-",  "FINDTEXT", "<form"};
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
}

// PageCommands is filled beforehand so the test can show that parsing appends to it instead of
// replacing it.
TEST(ParseStepLines, RequestLayoutReadsEveryPart) {
    StepScript step;
    step.PageCommands = {"KEPT", "arg"};
    // Field lines alternate name and value, and placeholder text such as |ProgramName| is stored
    // without being expanded.
    ASSERT_TRUE(ParseStepLines(RequestStep({"name", "|ProgramName|", "ver", "1.0"}), step));
    EXPECT_EQ(step.StepChannel, "HTTP");
    EXPECT_EQ(step.StepHost, "www.example.com");
    EXPECT_EQ(step.StepPath, "/submit.cgi");
    EXPECT_EQ(step.StepMethod, "GET");
    EXPECT_EQ(step.StepTitle, "Submitting");
    EXPECT_EQ(step.StepFieldNames, (Lines{"name", "ver"}));
    EXPECT_EQ(step.StepFieldValues, (Lines{"|ProgramName|", "1.0"}));
    // The "-" lines are not read, and the step lines parse as signed integers.
    EXPECT_EQ(step.OnFailureStep, -2);
    EXPECT_EQ(step.FailureText, "Error");
    EXPECT_EQ(step.OnSuccessStep, -1);
    EXPECT_EQ(step.SuccessText, "Thank you");
    // Page commands are added to what the step already holds.
    EXPECT_EQ(step.PageCommands, (Lines{"KEPT", "arg", "FINDTEXT", "<form"}));
}

TEST(ParseStepLines, AtSignPositions) {
    // "@" on line 8: no fields; outcomes on lines 10 and 14, success text 15, commands from 17.
    Lines atEight = {"x", "x",    "x", "FTP", "h", "/p", "GET", "t",   "@",  "-",
                     "3", "fail", "-", "-",   "4", "ok", "-",   "CMD", "ARG"};
    StepScript step;
    ASSERT_TRUE(ParseStepLines(atEight, step));
    EXPECT_TRUE(step.StepFieldNames.empty());
    EXPECT_EQ(step.OnFailureStep, 3);
    EXPECT_EQ(step.OnSuccessStep, 4);
    EXPECT_EQ(step.SuccessText, "ok");
    EXPECT_EQ(step.PageCommands, (Lines{"CMD", "ARG"}));

    // "@" at a value position: one name without a value.
    StepScript oneName;
    // With one field, "@" lands where its value would be, so the name has no value and every
    // outcome offset moves down by one.
    ASSERT_TRUE(ParseStepLines(RequestStep({"lonely"}), oneName));
    EXPECT_EQ(oneName.StepFieldNames, (Lines{"lonely"}));
    EXPECT_TRUE(oneName.StepFieldValues.empty());
    EXPECT_EQ(oneName.SuccessText, "Thank you");
}

// Only the exact uppercase "POST" becomes "POSTSPECIAL"; lowercase "post" and "POSTUPLOAD" are
// kept as written.
TEST(ParseStepLines, MethodWords) {
    const struct {
        const char* written;
        const char* loaded;
    } cases[] = {
        {"POST", "POSTSPECIAL"}, {"post", "post"}, {"POSTUPLOAD", "POSTUPLOAD"}, {"GET", "GET"}};
    for (const auto& c : cases) {
        StepScript step;
        ASSERT_TRUE(ParseStepLines(RequestStep({}, c.written), step));
        EXPECT_EQ(step.StepMethod, c.loaded) << c.written;
    }
}

// Under the mail layout, index 4 is the recipient, 5 the subject and 6 the title. The body lines
// up to "@" go into StepFieldValues, and blank lines are kept. Lines after "@" are ignored, and no
// request field is changed.
TEST(ParseStepLines, MailLayoutLeavesRequestPartsAlone) {
    StepScript step;
    step.StepHost = "old.host";
    step.OnSuccessStep = 7;
    step.SuccessText = "old";
    step.StepFieldNames = {"n"};
    step.StepFieldValues = {"old value"};
    const Lines mail = {"x",
                        "x",
                        "x",
                        "EMAIL",
                        "submit@example.com",
                        "New: |ProgramName|",
                        "Mailing",
                        "Hello,",
                        "",
                        "|ProgramName|",
                        "@",
                        "after"};
    ASSERT_TRUE(ParseStepLines(mail, step));
    EXPECT_EQ(step.StepChannel, "EMAIL");
    EXPECT_EQ(step.MailTo, "submit@example.com");
    EXPECT_EQ(step.MailSubject, "New: |ProgramName|");
    EXPECT_EQ(step.StepTitle, "Mailing");
    EXPECT_EQ(step.StepFieldValues, (Lines{"Hello,", "", "|ProgramName|"}));
    EXPECT_EQ(step.StepHost, "old.host");
    EXPECT_EQ(step.OnSuccessStep, 7);
    EXPECT_EQ(step.SuccessText, "old");
    EXPECT_EQ(step.StepFieldNames, (Lines{"n"}));

    // Without "@" the body runs to the last line.
    StepScript open;
    // The lowercase channel "email" still selects the mail layout.
    ASSERT_TRUE(ParseStepLines({"x", "x", "x", "email", "to", "s", "t", "a", "b"}, open));
    EXPECT_EQ(open.StepFieldValues, (Lines{"a", "b"}));
}

// A block of three lines or fewer returns false. A longer block that is incomplete or malformed
// throws StepScriptError instead.
TEST(ParseStepLines, ShortAndBrokenBlocks) {
    StepScript step;
    EXPECT_FALSE(ParseStepLines({}, step));
    EXPECT_FALSE(ParseStepLines({"a", "b", "c"}, step));

    // A request block needs "@"; unlike the mail body, its fields do not run to the end of the
    // block.
    Lines noAt = {"x", "x", "x", "HTTP", "h", "/p", "GET", "t", "a", "1", "b", "2"};
    Lines shortTail = {
        "x", "x", "x",  "HTTP", "h", "/p", "GET", "t",
        "@", "-", "-2", "f",    "-", "-",  "-1"};  // k = 8, line 15 (success text) missing
    Lines badFailure = RequestStep({});
    // Index 10 is the failure step, and a word there cannot be read as a number.
    badFailure[10] = "two";
    Lines badSuccess = RequestStep({});
    // Index 14 is the success step, and "1.5" is not accepted as an integer.
    badSuccess[14] = "1.5";
    const Lines broken[] = {
        {"x", "x", "x", "HTTP"},                    // line 4 is missing
        {"x", "x", "x", "EMAIL", "to", "subject"},  // the mail title is missing
        noAt,
        shortTail,
        badFailure,
        badSuccess,
    };
    for (const Lines& lines : broken) {
        StepScript s;
        EXPECT_THROW(ParseStepLines(lines, s), StepScriptError) << lines.size() << " lines";
    }
}

// For state 0, the extension is ".sub", or ".150" when listing. Any other state uses its own
// number, as in state 151 giving ".151".
TEST(StepScriptName, ChoosesTheBlock) {
    const struct {
        int state;
        bool listing;
        const char* path;
    } cases[] = {{0, false, "/tmp/Temp12345/Big Site.sub"},
                 {0, true, "/tmp/Temp12345/Big Site.150"},
                 {3, true, "/tmp/Temp12345/Big Site.3"},
                 {151, false, "/tmp/Temp12345/Big Site.151"}};
    for (const auto& c : cases) {
        EXPECT_EQ(StepScriptName(c.state, c.listing, "/tmp/Temp12345", "Big Site"), c.path);
    }
    // No second separator is added when the folder already ends in a slash.
    EXPECT_EQ(StepScriptName(1, false, "/tmp/Temp12345/", "S"), "/tmp/Temp12345/S.1");
}

// Every line is compared exactly and case-sensitively, and a match is replaced by the following
// line. This is why "games-cat", a value line, turns into "Utilities".
TEST(TranslateThroughTable, ComparesEveryLineExactly) {
    const Lines table = {"Games", "games-cat", "Utilities", "util"};
    const struct {
        const char* before;
        const char* after;
    } cases[] = {{"Games", "games-cat"},
                 {"Tools", "Tools"},
                 {"games", "games"},
                 {"games-cat", "Utilities"},
                 {"Utilities", "util"}};
    for (const auto& c : cases) {
        std::string category = c.before;
        TranslateThroughTable(table, category);
        EXPECT_EQ(category, c.after) << c.before;
    }
    std::string last = "util";
    // A match on the last line has no following line, so it throws.
    EXPECT_THROW(TranslateThroughTable(table, last), StepScriptError);
    std::string none = "x";
    TranslateThroughTable({}, none);
    EXPECT_EQ(none, "x");
}

// Each line equal to the step number selects the line after it, and a later match overwrites an
// earlier one.
TEST(RefererFromTable, LastMatchingPairWins) {
    const Lines table = {"1", "http://first/", "1", "http://second/", "2"};
    EXPECT_EQ(RefererFromTable(table, 1), "http://second/");
    // Step 2 stands on the last line with no address after it.
    EXPECT_EQ(RefererFromTable(table, 2), "");
    EXPECT_EQ(RefererFromTable(table, 3), "");
    // Address lines are compared too.
    EXPECT_EQ(RefererFromTable({"5", "7", "7", "http://x/"}, 7), "http://x/");
}

// Each test gets its own temporary folder, and Page writes the given bytes into page.htm1 inside
// it.
class ResultPageTest : public ::testing::Test {
  protected:
    std::filesystem::path Page(const std::string& bytes) {
        const auto path = folder_.path() / "page.htm1";
        support::WriteFile(path, bytes);
        return path;
    }

    support::TempFolder folder_;
};

TEST_F(ResultPageTest, NormalisesLinesAndBlanks) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"Thank\r\nyou", "Thankyou"},
        {"Thank\nyou", "Thankyou"},
        {"a\rb", "ab"},
        {"THANK   YOU", "THANK YOU"},
        {" lead", " lead"},
        {"  two", " two"},
        {"kept\x1A"
         "dropped",
         "kept"},
    };
    // Bytes are read raw. CR and LF are removed without adding a space, runs of spaces shrink to
    // one, and a 0x1A byte ends the text.
    for (const auto& c : cases) {
        EXPECT_EQ(ReadResultPage(Page(c.bytes)), c.text) << c.bytes;
    }
    // A missing file yields an empty string rather than an error.
    EXPECT_EQ(ReadResultPage(folder_.path() / "missing.htm1"), "");
}

}  // namespace
}  // namespace engine
