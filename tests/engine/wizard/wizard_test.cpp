#include "engine/wizard/wizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(WizardEntryGates, EachGateStopsWithItsMessageAndResumeModePassesThemAll) {
    struct Case {
        const char* Name;
        EntryGateInputs In;
        EntryGate Gate;
        std::string Message;
        bool Start;
        std::string Status;
    };
    const std::vector<std::string> noCategory = {"Arcade Town"};
    const Case cases[] = {
        {"all pass", {false, true, 2, {}}, EntryGate::Open, "", true, kStartStatus},
        {"fields fail", {false, false, 2, {}}, EntryGate::Fields, kFieldsGateMessage, false, ""},
        {"fields before sites",
         {false, false, 0, noCategory},
         EntryGate::Fields,
         kFieldsGateMessage,
         false,
         ""},
        {"nothing ticked", {false, true, 0, {}}, EntryGate::Sites, kSitesGateMessage, false, ""},
        {"category \"-\"", {false, true, 1, noCategory}, EntryGate::Categories, "", false, ""},
        {"resume mode", {true, false, 0, noCategory}, EntryGate::Open, "", true, kStartStatus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const EntryGateResult r = CheckEntryGates(c.In);
        EXPECT_EQ(r.Gate, c.Gate);
        EXPECT_EQ(r.Message, c.Message);
        EXPECT_EQ(r.StartEnabled, c.Start);
        EXPECT_EQ(r.Status, c.Status);
    }
    EXPECT_NE(std::string(kSitesGateMessage).find("the \"Sites\" tab"), std::string::npos);
    EXPECT_EQ(std::string(kFieldsGateMessage).rfind("Not all fields were filed out", 0), 0u);
}

TEST(WizardEntryGates, PadPromptByVersionChangeAndImport) {
    EXPECT_EQ(PadPromptText(true, true), kPadVersionChangedText);
    EXPECT_EQ(PadPromptText(true, false), kPadVersionChangedText);
    EXPECT_EQ(PadPromptText(false, false), kPadNotImportedText);
    EXPECT_EQ(PadPromptText(false, true), "");
}

// The move each run's end asks for, and the order of the sound around the step it shows; the
// flow is the page's to change when it carries the move out.
TEST(WizardGoToNextStep, EveryRowOfTheDecisionTable) {
    using Sound = WizardMove::Sound;
    struct Case {
        const char* Name;
        int Kind;
        NextStepInputs In;
        WizardMove Move;
    };
    const Case cases[] = {
        {"1 done, no failures", 1, {false, true, 0, true}, {5, Sound::BeforeShowing}},
        {"1 done, failures", 1, {false, true, 3, true}, {4, Sound::BeforeShowing}},
        {"1 pending and failures: step 2 first",
         1,
         {false, false, 3, true},
         {2, Sound::AfterShowing}},
        {"1 done, no sound", 1, {false, true, 0, false}, {5, Sound::None}},
        {"3 done, no failures", 3, {false, true, 0, true}, {5, Sound::AfterShowing}},
        {"3 done, failures", 3, {false, false, 1, true}, {4, Sound::AfterShowing}},
        {"1 stopped with failures: step 4, no sound", 1, {true, true, 2, true}, {4, Sound::None}},
        // One page after a Stop: the pending accounts wait in the resume state with the
        // sites not reached.
        {"1 stopped, pending, no failures: step 5 only",
         1,
         {true, false, 0, true},
         {5, Sound::AfterShowing}},
        {"1 stopped, no failures, no sound", 1, {true, true, 0, false}, {5, Sound::None}},
        {"3 stopped, no failures", 3, {true, true, 0, true}, {5, Sound::AfterShowing}},
        {"3 stopped with failures", 3, {true, true, 1, true}, {4, Sound::None}},
        {"other kind: nothing", 2, {false, true, 0, true}, {}},
        {"other kind stopped: nothing", 4, {true, true, 0, true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const WizardFlow flow{c.Kind, false};
        const WizardMove move = GoToNextStep(flow, c.In);
        EXPECT_EQ(move.Step, c.Move.Step);
        EXPECT_EQ(move.PlaySound, c.Move.PlaySound);
        // A run's end neither saves the resume state itself nor starts the wizard over.
        EXPECT_EQ(move, c.Move);
    }
}

// A stopped submission is not submitted and keeps its resume state wherever it ends; any
// other is marked submitted, and its report pages drop the resume state.
TEST(WizardSubmissionEnd, OnlyARunNotStoppedCountsAsSubmitted) {
    struct Case {
        SubmissionEnd End;
        bool UserStopped;
        SubmissionEndActions Actions;
    };
    const Case cases[] = {
        {SubmissionEnd::ErrorsReportShown, false, {true, true}},
        {SubmissionEnd::ErrorsReportShown, true, {false, false}},
        {SubmissionEnd::ReportShown, false, {true, true}},
        {SubmissionEnd::ReportShown, true, {false, false}},
        {SubmissionEnd::Completed, false, {true, false}},
        {SubmissionEnd::Completed, true, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.End) << " stopped " << c.UserStopped);
        EXPECT_EQ(EndOfSubmission(c.End, c.UserStopped), c.Actions);
    }
}

TEST(WizardSkipAndStop, APostRunsToItsEndEverythingElseIsAborted) {
    struct Case {
        const char* kind;
        bool aborts;
    };
    const Case cases[] = {
        {"POST", false},     {"POSTSPECIAL", false}, {"postupload", false},
        {"POSTBRUTE", true}, {"GET", true},          {"EMAIL", true},
        {"FTP", true},       {"VALIDATE", true},     {"", true},
    };
    for (const auto& [kind, aborts] : cases) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(AbortsTransfer(kind), aborts);

        platform::RunControl control;
        control.BeginRun();
        control.SetRequestKind(kind);
        int aborted = 0;
        const auto token = control.SetAbort([&] { ++aborted; });
        control.Pause();
        SkipSite(control);
        EXPECT_EQ(control.Status(), platform::SiteStatus::Skip);
        EXPECT_FALSE(control.Paused());  // Skip while paused goes on
        EXPECT_EQ(aborted, aborts ? 1 : 0);

        control.Pause();
        StopRun(control);
        EXPECT_TRUE(control.StopRequested());
        EXPECT_FALSE(control.Paused());  // the run sees "Abort" at its next check point
        EXPECT_EQ(aborted, aborts ? 2 : 0);
        control.ClearAbort(token);
    }
}

TEST(WizardStep2, RowsMatchPendingSitesIgnoringCaseAndWriteBackToTheFirstRow) {
    std::vector<sitedb::AccountRow> accounts = {
        {"zeta Soft", "z1", "pz", "LOGIN", "", ""},
        {"Alpha", "a1", "pa", "E-MAIL", "", ""},
        {"ZETA SOFT", "z2", "pz2", "LOGIN", "", ""},
        {"Beta", "b1", "pb", "LOGIN", "", ""},
    };
    const std::vector<std::string> pending = {"Zeta soft", "ALPHA", "Missing"};
    const auto rows = BuildPasswordRows(pending, accounts,
                                        [](const std::string& site) { return site == "Alpha"; });
    const std::vector<PasswordRow> expected = {
        {"Alpha", "a1", "pa", "E-MAIL", "VALIDATE"},
        {"zeta Soft", "z1", "pz", "LOGIN", ""},
        {"ZETA SOFT", "z2", "pz2", "LOGIN", ""},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(LoginCaption(rows[0].LoginIs), "E-Mail:");
    EXPECT_EQ(LoginCaption(rows[1].LoginIs), "Login:");

    std::vector<PasswordRow> edited = rows;
    edited[0].Login = "me@example.com";
    edited[1].Password = "new1";
    edited[2].Password = "new2";  // the same site: the first Accounts row takes it too
    WritePasswordRowsBack(edited, accounts);
    EXPECT_EQ(accounts[1].Login, "me@example.com");
    EXPECT_EQ(accounts[0].Password, "new2");
    EXPECT_EQ(accounts[2].Password, "pz2");  // a later row of the site is left alone
    EXPECT_EQ(accounts[3].Password, "pb");

    EXPECT_EQ(FindNameNoCase({"Beta", "zeta soft"}, "ZETA Soft"), 1);
    EXPECT_EQ(FindNameNoCase({"Beta"}, "Gamma"), -1);
}

TEST(WizardStep2, NoteHasTwelveLinesWithTheQuotedWord) {
    const auto& lines = Step2NoteLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[10], "with \"VALIDATE\" word. Instructions about account ");
}

}  // namespace
}  // namespace engine
