#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine/site_rules.h"
#include "run_fixture.h"

namespace engine::testing {
namespace {

using support::ScriptedReply;

// The site rules' data and the local address list are the caller's: the run applies the one
// at every step and asks for the other once as it starts.
TEST(HeadlessInputs, RulesAndLocalAddressesComeFromTheCaller) {
    for (const bool withRules : {true, false}) {
        SCOPED_TRACE(withRules ? "rules given" : "no rules");
        RunFixture f;
        f.Product.RegNow_ID = "R123";
        f.Server.On("/add", ScriptedReply::Text("thank you"));
        f.AddSite("regnow.test", {{"sub", f.Block({.Path = "/add",
                                                   .Fields = {{"rn", "|Custom10|"}},
                                                   .SuccessText = "thank"})}});
        SiteRulesData rules;
        rules.DomainSites[0] = "regnow.test";  // domain site A
        std::atomic<int> refreshed{0};
        HeadlessRunInputs inputs = f.Inputs({"regnow.test"});
        if (withRules)
            inputs.Rules = &rules;
        inputs.RefreshLocalAddresses = [&refreshed] { ++refreshed; };
        f.Driver.Run(std::move(inputs));

        ASSERT_EQ(f.Server.Requests().size(), 1u);
        EXPECT_EQ(f.Server.Requests()[0].Query(), withRules ? "rn=R123" : "rn=");
        EXPECT_EQ(refreshed.load(), 1);
    }
}

}  // namespace
}  // namespace engine::testing
