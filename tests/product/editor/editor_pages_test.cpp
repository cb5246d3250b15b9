/*
 * Tests the editor pages' helpers as plain functions. They cover which affiliate boxes a product
 * record ticks, the image an affiliate-site row shows, the registration method a code field picks,
 * how back-link code is gathered for one site or all sites, the next visible page, and the file
 * pickers' filters and remembered folders. One test builds a temporary home folder with a sites
 * list and one site archive, so SiteBackLinkCode runs against a real sitedb::SiteDatabase that
 * loads a site's archive only when its code is first asked for.
 */
#include "product/editor/editor_pages.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "tools/lib/site_db_builder.h"

namespace product {
namespace {

namespace fs = std::filesystem;

// A reseller's box is ticked only when every ID it needs is filled. ShareIt and ESellerate need
// both a product ID and a company ID, while RegNowAff and RegSoftAff each suffice alone. A
// commission field maps to no reseller but still asks for the affiliate marks to be refreshed.
TEST(AffiliateBoxes, TickedOnlyByTheIdsThatSupportEachReseller) {
    ProductRecord r;
    EXPECT_FALSE(AffiliateSupport(r).RegNow);
    r.RegNowAff = "1234-5";
    r.RegSoftAff = "77";
    r.ShareItAff = "300";  // the company ID is missing
    r.ESellerateCompanyAff = "STR1";
    const AffiliateBoxes boxes = AffiliateSupport(r);
    EXPECT_TRUE(boxes.RegNow);
    EXPECT_TRUE(boxes.RegSoft);
    EXPECT_FALSE(boxes.ShareIt);
    EXPECT_FALSE(boxes.ESellerate);
    r.ShareItCompanyAff = "12";
    r.ESellerateAff = "SKU1";
    EXPECT_TRUE(AffiliateSupport(r).ShareIt);
    EXPECT_TRUE(AffiliateSupport(r).ESellerate);

    EXPECT_EQ(ResellerOfField("ShareItCompanyAff"), Reseller::ShareIt);
    EXPECT_EQ(ResellerOfField("ESellerateAff"), Reseller::ESellerate);
    EXPECT_EQ(ResellerOfField("RegNowCommission"), std::nullopt);  // marks only
    EXPECT_TRUE(RefreshesAffiliateMarks("RegNowCommission"));
    EXPECT_FALSE(RefreshesAffiliateMarks("Program_Name"));
}

// A Required row shows the warning image unless some ticked box belongs to a reseller whose column
// in that row holds "yes". A ticked box for a reseller the site lacks does not help. An Optional
// row never warns.
TEST(AffiliateSites, ARequiredRowWantsOneOfItsResellersTicked) {
    using Row = sitedb::AffSiteRow;
    const Row eSellerateOnly{"Alpha", "-", "-", "-", "yes", "Required"};
    const Row anyOfTwo{"Beta", "yes", "-", "yes", "-", "Required"};
    const Row optional{"Gamma", "-", "-", "-", "-", "Optional"};
    AffiliateBoxes none;
    AffiliateBoxes regNow;
    regNow.RegNow = true;
    AffiliateBoxes eSellerate;
    eSellerate.ESellerate = true;
    const struct {
        const Row* Site;
        AffiliateBoxes Boxes;
        int Image;
    } cases[] = {
        {&eSellerateOnly, none, kWarningImage},
        {&eSellerateOnly, regNow, kWarningImage},  // a reseller the site does not take
        {&eSellerateOnly, eSellerate, kNormalImage},
        {&anyOfTwo, regNow, kNormalImage},
        {&anyOfTwo, eSellerate, kWarningImage},
        {&optional, none, kNormalImage},  // not required
    };
    for (const auto& c : cases)
        EXPECT_EQ(AffiliateRowImage(*c.Site, c.Boxes), c.Image) << c.Site->Site;
}

// Registration_Name and Registration_Code both pick Personal. A code field outside these methods
// gives a null pointer, not an empty string.
TEST(RegistrationOption, TypingInACodeFieldPicksItsMethod) {
    EXPECT_STREQ(CodeTypeOfField("Single_Registration_Code"), "Single");
    EXPECT_STREQ(CodeTypeOfField("Registration_Name"), "Personal");
    EXPECT_STREQ(CodeTypeOfField("Registration_Code"), "Personal");
    EXPECT_STREQ(CodeTypeOfField("Complex_Code"), "Complex");
    EXPECT_EQ(CodeTypeOfField("WinPicks_Code"), nullptr);
}

// Index 0 is the all-sites entry: every later entry is asked for its code in list order, CRLF
// pairs become LF, and the codes are joined with single line feeds. So Alpha's "...</a>\r\n<br>"
// and Beta's "<b>" give "...</a>\n<br>\n<b>". Any other index asks for that one entry, and -1 or
// an empty list gives "".
TEST(BackLinkCode, AllSitesOneSiteOrNothing) {
    const std::vector<std::string> entries{" -= ALL SITES =- ", "Alpha", "Beta"};
    std::vector<std::string> asked;
    auto codeOf = [&asked](const std::string& site) {
        asked.push_back(site);
        return site == "Alpha" ? std::string("<a href=\"a\">A</a>\r\n<br>") : std::string("<b>");
    };
    EXPECT_EQ(BackLinkCode(entries, 0, codeOf), "<a href=\"a\">A</a>\n<br>\n<b>");
    EXPECT_EQ(asked, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(BackLinkCode(entries, 2, codeOf), "<b>");
    EXPECT_EQ(BackLinkCode(entries, -1, codeOf), "");
    EXPECT_EQ(BackLinkCode({}, 0, codeOf), "");
}

TEST(BackLinkCode, ASiteIsLoadedForItsCode) {
    support::TempFolder home;
    const fs::path sites = home.path() / "Sites";
    fs::create_directories(sites);
    // The sites list holds two sites, but only Alpha gets an archive. Its "cod" entry is written
    // in a single-byte Windows encoding.
    support::WriteFile(sites / "sites.dat",
                       "<SITE>\r\n<SITENAME>Alpha</SITENAME>\r\n</SITE>\r\n"
                       "<SITE>\r\n<SITENAME>Beta</SITENAME>\r\n</SITE>\r\n");
    // The code comes as the Windows program wrote it: "\xE9" is an e with an accent.
    tools::WriteSiteArchive(sites, "Alpha",
                            {{"sub", "a\r\nb\r\nc\r\nHTTP"}, {"cod", "<a>Caf\xE9</a>"}},
                            "K3yK3yK3yK3yK3y1", "big sun");
    // The database gets the home folder, a temp folder under it and the same two values the
    // archive was written with, so it can open Alpha's archive.
    sitedb::SiteDatabase db(
        {home.path(), home.path() / "Temp12345", "K3yK3yK3yK3yK3y1", "big sun"});
    db.LoadSites();
    // LoadSites reads only the list. The first SiteBackLinkCode call loads Alpha's archive and
    // returns its code as UTF-8, the byte 0xE9 becoming C3 A9.
    ASSERT_FALSE(db.Site(0).Loaded);
    EXPECT_EQ(SiteBackLinkCode(db, "Alpha"), "<a>Caf\xC3\xA9</a>");
    EXPECT_TRUE(db.Site(0).Loaded);
    EXPECT_EQ(SiteBackLinkCode(db, "Beta"), "");  // no archive
    EXPECT_EQ(SiteBackLinkCode(db, "Nowhere"), "");
}

// The result is the first visible page after the current one, so page 0 with page 1 hidden gives
// 2. With no later visible page the result is -1.
TEST(ProceedButtons, NextVisiblePage) {
    EXPECT_EQ(NextVisiblePage(0, {true, true, true}), 1);
    EXPECT_EQ(NextVisiblePage(0, {true, false, true}), 2);
    EXPECT_EQ(NextVisiblePage(2, {true, true, true}), -1);
}

// Each pattern is offered in its own case and in upper case, entries are joined with ";;", and
// "All Files (*)" is appended last. kAllFilesFilter alone becomes "All files (*)" with a
// lower-case f. A field without a picker gives nullptr.
TEST(FilePickers, FiltersOfferUpperCaseExtensionsAndEveryFile) {
    const FilePicker* pad = FindPicker("Upload_PAD_Location");
    ASSERT_NE(pad, nullptr);
    EXPECT_STREQ(pad->Title, "Select PAD file for upload");
    EXPECT_EQ(pad->Folder, PickerFolder::XMLDir);
    EXPECT_EQ(DialogFilter(pad->Filter), "XML PAD Files (*.xml *.XML);;All Files (*)");
    const FilePicker* shot = FindPicker("Upload_Screenshot_Location");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(DialogFilter(shot->Filter),
              "JPG Screenshot (*.jp* *.JP*);;PNG Screenshot (*.png *.PNG);;GIF Screenshot "
              "(*.gif *.GIF);;All Files (*)");
    EXPECT_EQ(DialogFilter(kAllFilesFilter), "All files (*)");
    EXPECT_EQ(FindPicker("Upload_File_Location")->Folder, PickerFolder::EXEDir);
    EXPECT_EQ(FindPicker("Upload_Icon_Location")->Folder, PickerFolder::IconDir);
    EXPECT_EQ(FindPicker("Links_Page"), nullptr);

    // The folder keeps the path up to and including its last slash, so a file at the root gives
    // "/".
    EXPECT_EQ(RememberedFolder("/home/a/pad/tool.xml"), "/home/a/pad/");
    EXPECT_EQ(RememberedFolder("/tool.xml"), "/");
}

}  // namespace
}  // namespace product
