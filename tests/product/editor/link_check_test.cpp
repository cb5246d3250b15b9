/*
 * Tests SkipLink, which decides which URLs the link check leaves out, and PlanLinks, which turns a
 * product's URL fields into the check's ten captioned rows with their skip flags.
 */
#include "product/editor/link_check.h"

#include <gtest/gtest.h>

namespace product {
namespace {

TEST(SkipLink, LeavesOutWhatIsNotAnHttpPage) {
    const struct {
        const char* url;
        bool orderPage;
        bool skip;
    } cases[] = {
        {"", false, true},
        {"http://", false, true},
        {"HTTP://", false, false},  // only the exact lower-case form counts as empty
        {"http://www.example.com/", false, false},
        {"https://www.example.com/", false, true},
        {"HTTPS://www.example.com/", false, true},
        {"ftp://files.example.com/a.zip", false, true},
        {"http://www.example.com/?go=FTP://x", false, true},
        {"http://www.regsoft.com/buy?1", true, true},
        {"http://www.esellerate.net/x", true, true},
        {"http://www.regsoft.com/buy?1", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkipLink(c.url, c.orderPage), c.skip) << c.url << " order " << c.orderPage;
}

TEST(PlanLinks, TenRowsInOrderWithBlanksEscaped) {
    ProductValues v;
    v.Company_WebSite_URL = "http://example.com/";
    v.Application_Order_URL = "http://www.RegSoft.com/buy";
    v.Effective_Order_URL = "http://shop.example.com/";  // the plan takes the order page field
    v.Primary_Download_URL = "http://example.com/my app 1.zip";
    v.Additional_Download_URL_2 = "http://example.com/last";
    // The rows follow the captions' fixed order. Spaces become %20 ("my app 1.zip" becomes
    // "my%20app%201.zip"), the empty Application Info URL row is skipped, and so is the order page
    // row here.
    const std::vector<PlannedLink> links = PlanLinks(v);
    ASSERT_EQ(links.size(), 10u);
    const char* captions[] = {"Company WebSite URL",      "Application Info URL",
                              "Order Page URL",           "Screenshot URL",
                              "Program Icon URL",         "PAD XML file URL",
                              "Primary Download URL",     "Secondary Download URL",
                              "Additional Download URL1", "Additional Download URL2"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(links[i].Caption, captions[i]);
    EXPECT_FALSE(links[0].Skip);
    EXPECT_TRUE(links[1].Skip);
    EXPECT_TRUE(links[2].Skip);
    EXPECT_EQ(links[6].Url, "http://example.com/my%20app%201.zip");
    EXPECT_FALSE(links[6].Skip);
    EXPECT_EQ(links[9].Url, "http://example.com/last");
}

}  // namespace
}  // namespace product
