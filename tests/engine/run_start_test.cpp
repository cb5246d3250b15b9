#include "engine/run_start.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/date_time.h"
#include "product/product_values.h"

namespace engine {
namespace {

product::ProductValues SampleProduct() {
    product::ProductValues v;
    v.Program_Name = "My App";
    v.Program_Type = "Adware";
    v.Review_Registration_Key = "KEY-1";
    v.Program_Cost_Dollars = "19.6";
    v.Primary_Download_URL = "http://www.example.com/files/myapp.zip";
    v.File_Size_Bytes = "1.234,567";
    v.ASP_Member = "Y";
    v.TPA_Member = "N";
    v.Contact_First_Name = "Ann";
    v.General_Email = "info@example.com";
    v.Program_Release_Day = "7";
    v.Program_Release_Month = "03";
    v.Program_Release_Year = "2006";
    v.Has_Expire_Info = "Y";
    v.Expire_Count = "30";
    v.Expire_Based_On = "Days";
    v.Expire_Month = "11";
    v.Expire_Other_Info = " ";
    return v;
}

TEST(PrepareProductVariables, RunStartDerivations) {
    const product::ProductValues editor = SampleProduct();
    product::ProductValues run = editor;  // the run works on its own copy
    RunVariables vars;
    RunStartInputs inputs;
    inputs.Today = platform::EncodeDate(2007, 1, 9);
    inputs.DefaultLogin = "me";
    PrepareProductVariables(run, vars, inputs);

    EXPECT_EQ(run.Filename_Generic, "myapp.zip");
    EXPECT_EQ(run.File_Size_Bytes, "1234567");
    EXPECT_EQ(run.State_Province, "-");
    EXPECT_EQ(vars.ProgramNameSpecial, "My%20App");
    EXPECT_EQ(vars.ProgramNameExact, "My & App");
    EXPECT_EQ(vars.AdSupported, "Yes");
    EXPECT_EQ(run.Review_Registration_Key, "");
    EXPECT_EQ(vars.PriceDollars, "19");
    EXPECT_EQ(vars.PriceCents, "60");
    EXPECT_EQ(vars.FullPrice, "19.60");
    EXPECT_EQ(vars.RoundedPrice, "20");
    EXPECT_EQ(vars.ProgramName10, "My App");
    EXPECT_EQ(run.Program_System_Requirements, "n/a");
    EXPECT_EQ(vars.ASPMemberYesNo, "Yes");
    EXPECT_EQ(vars.TPAMemberYesNo, "No");
    EXPECT_EQ(run.General_Phone, "-");
    EXPECT_EQ(vars.TodayD, "9");
    EXPECT_EQ(vars.TodayMM, "01");
    EXPECT_EQ(vars.TodayYY, "07");
    EXPECT_EQ(run.Contact_Last_Name, "Ann");
    EXPECT_EQ(vars.DefaultLogin, "me");
    EXPECT_EQ(vars.DefaultEmailLogin, "info@example.com");
    EXPECT_EQ(vars.IsBeta, "No");
    EXPECT_EQ(run.Program_Limitations, "30 Days Trial");
    EXPECT_EQ(vars.TrialDays, "30");
    EXPECT_EQ(vars.TrialUses, "");
    EXPECT_EQ(vars.ReleaseDD, "07");
    EXPECT_EQ(vars.ReleaseMM, "03");
    EXPECT_EQ(vars.ReleaseD, "7");
    EXPECT_EQ(vars.ReleaseM, "3");
    EXPECT_EQ(vars.ReleaseYY, "06");
    EXPECT_EQ(vars.ExpiresAfterAndBasedOn, "30 Days");
    EXPECT_EQ(vars.ExpireMonthWinSite, "Nov");
    EXPECT_EQ(vars.TimeLimitWinSite, "on");
    EXPECT_EQ(vars.FunctionLimitWinSite, "");

    // The editor's values are untouched.
    EXPECT_EQ(editor.Filename_Generic, "");
    EXPECT_EQ(editor.Review_Registration_Key, "KEY-1");
}

TEST(PrepareProductVariables, ExpiryTexts) {
    const struct {
        const char* hasInfo;
        const char* count;
        const char* basedOn;
        const char* day;
        const char* month;
        const char* year;
        const char* other;
        const char* limitations;
        const char* afterAndBasedOn;
        const char* timeLimit;
    } cases[] = {
        {"N", "30", "Days", "", "", "", "", "N/A", "none", "on"},
        {"N", "", "Days", "", "", "", "ask us", "N/A", "ask us", ""},
        {"Y", "5", "uses", "", "", "", "", "Expires after 5 uses", "5 uses", ""},
        {"Y", "", "Days", "01", "02", "2007", "", "", "Expires on 02/01/2007", ""},
        {"Y", "0", "Either/Or", "", "", "", "", "", "0 Either/Or", ""},
        {"Y", "", "Days", "", "", "", "", "", "none", ""},
    };
    for (const auto& c : cases) {
        product::ProductValues v;
        v.Has_Expire_Info = c.hasInfo;
        v.Expire_Count = c.count;
        v.Expire_Based_On = c.basedOn;
        v.Expire_Day = c.day;
        v.Expire_Month = c.month;
        v.Expire_Year = c.year;
        v.Expire_Other_Info = c.other;
        RunVariables vars;
        PrepareProductVariables(v, vars, {});
        EXPECT_EQ(v.Program_Limitations, c.limitations) << c.count << c.basedOn;
        EXPECT_EQ(vars.ExpiresAfterAndBasedOn, c.afterAndBasedOn) << c.count << c.basedOn;
        EXPECT_EQ(vars.TimeLimitWinSite, c.timeLimit) << c.count << c.basedOn;
    }
}

TEST(PrepareProductVariables, ShortAndEmptyTextsGiveEmpty) {
    product::ProductValues v;
    v.Program_Release_Year = "6";
    RunVariables vars;
    PrepareProductVariables(v, vars, {});
    EXPECT_EQ(vars.ReleaseD, "");
    EXPECT_EQ(vars.ReleaseM, "");
    EXPECT_EQ(vars.ReleaseYY, "");
    EXPECT_EQ(vars.ExpireMonthWinSite, "");
    EXPECT_EQ(v.Filename_Generic, "");
    EXPECT_EQ(v.Program_Cost_Dollars, "0");
    EXPECT_EQ(vars.FullPrice, "0.00");
}

TEST(KeyWordsSpace, WordsAndLimit) {
    const struct {
        const char* keywords;
        const char* words;
    } cases[] = {
        {"notes, editor,text", "notes editor text"},
        {"a,,b", "a b"},
        {", lead", "lead"},
        {"", ""},
        {"one", "one"},
        {"w1,w2,w3,w4,w5,w6,w7,w8,w9,w10,w11,w12,w13,w14,w15",
         "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13"},
        {"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13",
         "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeKeyWordsSpace(c.keywords, 12), c.words) << c.keywords;
    }
    RunVariables vars;
    vars.SiteKeywords = "a, b";
    UpdateKeyWordsSpace(vars);
    EXPECT_EQ(vars.KeyWordsSpace, "a b");
}

TEST(StepVariables, SiteAndStepBeginnings) {
    product::ProductValues v;
    v.Program_Name = "zeta";
    v.Program_Install_Support = "Install Only";
    RunVariables vars;
    vars.Custom[0] = "page";
    vars.Custom[10] = "rule";
    BeginSiteVariables(vars, v);
    EXPECT_EQ(vars.InstallSupport, "Install Only");
    EXPECT_EQ(vars.Custom[0], "");
    EXPECT_EQ(vars.Custom[10], "rule");  // Custom11 to Custom14 are never cleared

    BeginStepVariables(vars, "Games::Arcade", "Any Site", v);
    EXPECT_EQ(vars.StepCategory, "Games::Arcade");
    EXPECT_EQ(vars.StepSubCategory, "Games::Arcade");
    EXPECT_EQ(vars.TopDownloadsCat, "games");
    BeginStepVariables(vars, "Utilities", "Pass The Shareware", v);
    EXPECT_EQ(vars.StepSubCategory, "Z");
    EXPECT_EQ(vars.TopDownloadsCat, "software");
    v.Program_Name = "Zeta";
    BeginStepVariables(vars, "Utilities", "Simply Software", v);
    EXPECT_EQ(vars.StepSubCategory, "z");
}

}  // namespace
}  // namespace engine
