/*
 * Exercises ProductSession end to end on real temporary folders: creating, opening, saving,
 * renaming and delisting products, with Button23Click as the save. A save writes the product's
 * files, the company's Company.dat and products.dat, then asks the site status to save. The tests
 * compare the results with golden files or with earlier bytes. Refusals come back as an outcome
 * with a message, while a failed write throws platform::IoError once the disk is put back. The
 * product a save targets is fixed by NewProduct or by opening, not by RequestSelectedProduct.
 */
#include "product/product_session.h"

#include <gtest/gtest.h>

#include "platform/files/io_error.h"
#include "platform/files/tag_line_file.h"
#include "product/catalogue.h"
#include "product/product_files.h"
#include "product_fixture.h"
#include "support/fixtures/golden_fixtures.h"

namespace product {
namespace {

namespace fs = std::filesystem;
using testing::SessionFixture;

// The golden folder holds the exact bytes that a save of the golden product must write, one file
// for each name in kGoldenFiles.
const fs::path kGolden = fs::path(TARVOLEN_TEST_DATA) / "product" / "golden";
const auto& kGoldenFiles = support::fixtures::kGoldenProductFiles;

// "Super Tool" of "Acme Inc." made with New product and then filled in.
struct GoldenProduct : SessionFixture {
    CatalogueSelection selection;

    // The helper leaves product.dat on disk but no description.dat; that file only appears after a
    // successful save.
    GoldenProduct() {
        selection = support::fixtures::MakeGoldenProduct(products, accounts, session);
    }

    fs::path ProductFolder() const { return products / "Acme Inc" / "Super Tool"; }
};

TEST(SaveChanges, WritesEveryFileAsTheGoldenFolder) {
    GoldenProduct f;
    const SaveResult result = f.session.Button23Click();
    ASSERT_EQ(result.Outcome, SaveOutcome::Saved);
    for (const char* name : kGoldenFiles) {
        EXPECT_EQ(platform::LoadFileToString(f.ProductFolder() / name),
                  platform::LoadFileToString(kGolden / name))
            << name;
    }
    EXPECT_EQ(f.Read("Acme Inc/Company.dat"), platform::LoadFileToString(kGolden / "Company.dat"));
    EXPECT_EQ(f.Read("Acme Inc/products.dat"), "Super Tool\r\n");
    EXPECT_EQ(f.sites.calls.back(), "save Super Tool");
    EXPECT_FALSE(f.session.ProductModified);
}

TEST(SaveChanges, ReopenedProductSavesByteForByte) {
    GoldenProduct f;
    ASSERT_EQ(f.session.Button23Click().Outcome, SaveOutcome::Saved);

    SessionFixture other;
    fs::create_directories(other.products);
    // The saved company folder is copied into a fresh fixture, so reopening reads only what the
    // files hold.
    fs::copy(f.products / "Acme Inc", other.products / "Acme Inc", fs::copy_options::recursive);
    // The account row starts with an empty login; opening must fill it from the product's
    // password.dat, which shows up as Login becoming "me".
    other.accounts.Rows = {sitedb::AccountRow{"Alpha", "", "", "LOGIN", "", ""}};
    CatalogueSelection selection{CompanyEntry{"Acme Inc.", "Acme Inc"}, "Super Tool"};
    // EditProduct returns whether an unfinished submission was found, and this product has none.
    ASSERT_TRUE(other.session.EditProduct(selection) == false);
    EXPECT_EQ(other.session.Editor.DescriptionTabs.size(), 2u);
    // The files do not keep the list pick, so it reads back empty and must be set again for the
    // second save to match the first.
    EXPECT_EQ(other.session.Editor.State_Province_Selected, "");
    EXPECT_EQ(other.accounts.Rows[0].Login, "me");
    EXPECT_FALSE(other.session.PadImported);
    other.session.Editor.State_Province_Selected = "Texas";  // as picked before
    ASSERT_EQ(other.session.Button23Click().Outcome, SaveOutcome::Saved);
    // Bytes equal to the first save show that reading and then writing loses nothing.
    for (const char* name : kGoldenFiles) {
        EXPECT_EQ(platform::LoadFileToString(other.products / "Acme Inc" / "Super Tool" / name),
                  platform::LoadFileToString(f.ProductFolder() / name))
            << name;
    }
    EXPECT_EQ(other.Read("Acme Inc/Company.dat"), f.Read("Acme Inc/Company.dat"));
}

TEST(SaveChanges, MissingNameOrVersionWritesNothing) {
    GoldenProduct f;
    const std::string before = f.Read("Acme Inc/Super Tool/product.dat");
    f.session.Editor.Program_Version.clear();
    const SaveResult result = f.session.Button23Click();
    EXPECT_EQ(result.Outcome, SaveOutcome::MissingNameOrVersion);
    EXPECT_EQ(result.Message, "Enter program name and version.");
    EXPECT_EQ(f.Read("Acme Inc/Super Tool/product.dat"), before);
    EXPECT_FALSE(fs::exists(f.ProductFolder() / "description.dat"));
}

TEST(SaveChanges, AnEditorHoldingNoProductHasNothingToSave) {
    testing::SessionFixture f;
    const CompanyEntry company = CreateCompany(f.products, "Acme");
    // A company with no product gives the editor nothing to hold, so the filled fields have no
    // folder to go to and no folder is made for them.
    f.session.RequestSelectedProduct({company, std::nullopt});
    f.session.Editor.Program_Name = "Tool";
    f.session.Editor.Program_Version = "1";
    const SaveResult result = f.session.Button23Click();
    EXPECT_EQ(result.Outcome, SaveOutcome::NothingOpen);
    EXPECT_EQ(result.Message, kNoProductOpen);
    EXPECT_FALSE(fs::exists(f.products / "Acme" / "Tool"));

    // An opened product stops being the editor's once the editor is emptied.
    ASSERT_EQ(f.session.NewProduct(company, "Tool", "1").Message, "");
    EXPECT_TRUE(f.session.HasOpenProduct());
    // ClearProgramData detaches the product from the editor, so the later save is refused and the
    // version on disk stays "1".
    f.session.ClearProgramData();
    f.session.Editor.Program_Name = "Tool";
    f.session.Editor.Program_Version = "2";
    EXPECT_EQ(f.session.Button23Click().Outcome, SaveOutcome::NothingOpen);
    EXPECT_EQ(ListProducts(f.products / "Acme").at(0).Version, "1");
}

// Pointing the session at another row of the catalogue (as leaving the "Product" page does)
// must not turn a save into the rename of that row's product.
TEST(SaveChanges, WritesOnlyIntoTheOpenedProduct) {
    testing::SessionFixture f;
    const CompanyEntry xco = CreateCompany(f.products, "Xco");
    const CompanyEntry yco = CreateCompany(f.products, "Yco");
    // Alpha is created last, so it is the product the editor holds when Beta is requested below.
    ASSERT_EQ(f.session.NewProduct(yco, "Beta", "2").Message, "");
    ASSERT_EQ(f.session.NewProduct(xco, "Alpha", "1").Message, "");
    const std::string beta = f.Read("Yco/Beta/product.dat");
    const std::string ycoCompany = f.Read("Yco/Company.dat");

    // This only moves the selected row. The save still targets Alpha, leaving Beta's files and
    // Yco's Company.dat untouched and making no Alpha folder under Yco.
    f.session.RequestSelectedProduct({yco, "Beta"});
    f.session.Editor.Program_Limitations = "x";
    ASSERT_EQ(f.session.Button23Click().Outcome, SaveOutcome::Saved);
    EXPECT_EQ(f.Read("Yco/Beta/product.dat"), beta);
    EXPECT_EQ(f.Read("Yco/Company.dat"), ycoCompany);
    EXPECT_FALSE(fs::exists(f.products / "Yco" / "Alpha"));
    EXPECT_NE(f.Read("Xco/Alpha/product.dat").find("<Program_Limitations>x<"), std::string::npos);
    EXPECT_EQ(f.session.CurrentCompany, "Xco");
    EXPECT_EQ(f.session.CurrentProduct, "Alpha");
}

TEST(SaveChanges, PadImportSavingLeavesAccountsFastCategoryAndSites) {
    GoldenProduct f;
    // With both flags set, the save leaves out the fast category, password and sites files.
    // ContainsNoCase below checks that no PAD_Imported tag appears in any letter case.
    f.session.PadImportSaving = true;
    f.session.PadImported = true;
    ASSERT_EQ(f.session.Button23Click().Outcome, SaveOutcome::Saved);
    EXPECT_FALSE(fs::exists(f.ProductFolder() / "fastcat.dat"));
    EXPECT_FALSE(fs::exists(f.ProductFolder() / "password.dat"));
    EXPECT_FALSE(fs::exists(f.ProductFolder() / "sites.dat"));
    EXPECT_EQ(platform::LoadFileToList(f.ProductFolder() / "category.dat").front(),
              "<PAD_Specific_Category>Utilities</PAD_Specific_Category>");
    EXPECT_FALSE(
        platform::ContainsNoCase(f.Read("Acme Inc/Super Tool/product.dat"), "PAD_Imported"));
}

struct RenameFixture : GoldenProduct {
    // Saves once first, so every rename test starts from a product whose files and products.dat
    // entry already exist.
    RenameFixture() { EXPECT_EQ(session.Button23Click().Outcome, SaveOutcome::Saved); }
};

TEST(Rename, MovesTheProductAndKeepsBothNamesListed) {
    RenameFixture f;
    f.session.Editor.Program_Name = "Mega Tool";
    // The folder moves, but products.dat gains the new name after the old one, with no line break
    // after it. Even so, ListProducts reports only Mega Tool.
    const SaveResult result = f.session.Button23Click();
    ASSERT_EQ(result.Outcome, SaveOutcome::Saved);
    EXPECT_TRUE(result.Renamed);
    EXPECT_FALSE(fs::exists(f.ProductFolder()));
    EXPECT_TRUE(fs::exists(f.products / "Acme Inc" / "Mega Tool" / "description.dat"));
    EXPECT_EQ(f.Read("Acme Inc/products.dat"), "Super Tool\r\nMega Tool");
    const std::vector<ProductEntry> listed = ListProducts(f.products / "Acme Inc");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].Name, "Mega Tool");
    EXPECT_EQ(f.session.CurrentProduct, "Mega Tool");
}

TEST(Rename, CaseOnlyChangeKeepsTheFolder) {
    RenameFixture f;
    // SameFolder ignores case, so this is not a duplicate: the folder takes the new letter case
    // and the old spelling no longer exists.
    f.session.Editor.Program_Name = "super tool";
    ASSERT_EQ(f.session.Button23Click().Outcome, SaveOutcome::Saved);
    EXPECT_TRUE(fs::exists(f.products / "Acme Inc" / "super tool" / "product.dat"));
    EXPECT_FALSE(fs::exists(f.ProductFolder()));
}

TEST(Rename, RefusesNamesTheFilesCannotHold) {
    // The first three names leave nothing once RIS strips their characters, and the last two keep
    // a tag mark. Each case uses a fresh fixture, and none may touch the product folder,
    // Company.dat or products.dat.
    const std::pair<const char*, const char*> cases[] = {
        {"...", kUnusableName},       {",", kUnusableName},
        {"./:", kUnusableName},       {"Mega<Tool", kNameWithTagMarks},  // read back as "Mega"
        {"Tool>", kNameWithTagMarks},
    };
    for (const auto& [name, message] : cases) {
        RenameFixture f;
        const std::string listed = f.Read("Acme Inc/products.dat");
        f.session.Editor.Program_Name = name;
        const SaveResult result = f.session.Button23Click();
        EXPECT_EQ(result.Outcome, SaveOutcome::UnusableName) << name;
        EXPECT_EQ(result.Message, message) << name;
        EXPECT_TRUE(fs::exists(f.ProductFolder() / "product.dat")) << name;
        EXPECT_TRUE(fs::exists(f.products / "Acme Inc" / "Company.dat")) << name;
        EXPECT_EQ(f.Read("Acme Inc/products.dat"), listed) << name;
    }
}

TEST(Rename, RefusesTheFolderOfAnotherProduct) {
    RenameFixture f;
    // NewProduct leaves Other open, so the rename below is of Other. "SUPER TOOL." reduces through
    // RIS to Super Tool's folder, ignoring case, so the rename is refused and both folders stay.
    ASSERT_EQ(f.session.NewProduct(*f.selection.Company, "Other", "1").Message, "");
    f.session.Editor.Program_Name = "SUPER TOOL.";
    EXPECT_EQ(f.session.Button23Click().Outcome, SaveOutcome::DuplicateName);
    EXPECT_TRUE(fs::exists(f.products / "Acme Inc" / "Other" / "product.dat"));
    EXPECT_TRUE(fs::exists(f.ProductFolder() / "description.dat"));
}

// The new name's folder is left over from a deleted product: a write that fails there puts
// back what it overwrote and leaves the catalogue listing only the old name.
TEST(Rename, FailedWriteIntoAnExistingFolderLeavesEverythingAsItWas) {
    RenameFixture f;
    // The target folder already holds a product.dat and a notes.txt, and the failed rename must
    // leave both exactly as they were.
    const fs::path left = f.products / "Acme Inc" / "Mega Tool";
    support::WriteFile(left / "product.dat", "<Program_Name>Mega Tool</Program_Name>");
    support::WriteFile(left / "notes.txt", "mine");
    // A folder where a file must go makes that write fail.
    fs::create_directories(left / "company.dat" / "x");
    const std::string listed = f.Read("Acme Inc/products.dat");
    const std::string company = f.Read("Acme Inc/Company.dat");
    const std::string description = f.Read("Acme Inc/Super Tool/description.dat");

    f.session.Editor.Program_Name = "Mega Tool";
    f.session.Editor.Company_Name = "Changed";
    // The save throws instead of returning an outcome. Afterwards the session still names Super
    // Tool, products.dat and Company.dat keep their earlier bytes, and the old folder keeps its
    // description and sites files.
    EXPECT_THROW(f.session.Button23Click(), platform::IoError);
    EXPECT_EQ(f.session.CurrentProduct, "Super Tool");
    EXPECT_EQ(f.Read("Acme Inc/products.dat"), listed);
    EXPECT_EQ(f.Read("Acme Inc/Company.dat"), company);
    EXPECT_EQ(f.Read("Acme Inc/Mega Tool/product.dat"), "<Program_Name>Mega Tool</Program_Name>");
    EXPECT_EQ(f.Read("Acme Inc/Mega Tool/notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(left / "description.dat"));
    EXPECT_EQ(f.Read("Acme Inc/Super Tool/description.dat"), description);
    EXPECT_TRUE(fs::exists(f.ProductFolder() / "sites.dat"));
    const std::vector<ProductEntry> products = ListProducts(f.products / "Acme Inc");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].Name, "Super Tool");

    // The next save still goes to the product the editor holds.
    fs::remove_all(left / "company.dat");
    f.session.Editor.Program_Name = "Super Tool";
    EXPECT_EQ(f.session.Button23Click().Outcome, SaveOutcome::Saved);
    EXPECT_EQ(f.Read("Acme Inc/products.dat"), listed);
}

TEST(Rename, EditedCompanyNameKeepsTheCompanyFolder) {
    RenameFixture f;
    // Company_Name only changes the listed name: the company keeps its "Acme Inc" folder and no
    // folder is made for the new name.
    f.session.Editor.Company_Name = "Acme Corporation";
    ASSERT_EQ(f.session.Button23Click().Outcome, SaveOutcome::Saved);
    const std::vector<CompanyEntry> companies = ListCompanies(f.products);
    ASSERT_EQ(companies.size(), 1u);
    EXPECT_EQ(companies[0].Name, "Acme Corporation");
    EXPECT_EQ(companies[0].Folder, "Acme Inc");
    EXPECT_EQ(ListProducts(f.products / companies[0].Folder).size(), 1u);
    EXPECT_FALSE(fs::exists(f.products / "Acme Corporation"));
}

TEST(OpenProgramData, ReadsWhatTheFilesHoldAndNoMore) {
    SessionFixture f;
    const fs::path folder = f.products / "Co" / "P";
    support::WriteFile(f.products / "Co" / "Company.dat", "<Company_Name>Co</Company_Name>\r\n");
    // The file holds values the editor's lists cannot show as written: a type in the wrong case, a
    // release year outside the list that runs from the clock's year down to 1997, a system given
    // by its PAD name, a language list with blanks and an empty item, and an EULA block with no
    // closing line.
    support::WriteFile(folder / "product.dat",
                       "<Program_Name>P</Program_Name>\r\n<Program_Version>1</Program_Version>\r\n"
                       "<Program_Type>shareware</Program_Type>\r\n"
                       "<Program_Release_Year>2031</Program_Release_Year>\r\n"
                       "<Expire_Year>2001</Expire_Year>\r\n"
                       "<Program_OS_Support>Win95,OS/2 Warp 4,Mac PPC</Program_OS_Support>\r\n"
                       "<Program_Language>English, Klingon ,,German</Program_Language>\r\n"
                       "<EULA>\r\nfirst\r\nsecond");
    support::WriteFile(folder / "description.dat",
                       "<English>\r\n<Char_Desc_45>" + std::string(60, 'x') +
                           "</Char_Desc_45>\r\n</English>\r\n<Fran\xE7"
                           "ais>\r\n<Char_Desc_45>" +
                           std::string(50, 'y') + " caf\xE9</Char_Desc_45>\r\n");
    support::WriteFile(folder / "regkey.dat",
                       "<Code_Type>Single</Code_Type>\r\n<Complex_Code>c</Complex_Code>\r\n");
    f.session.OpenProgramData({CompanyEntry{"Co", "Co"}, "P"});
    const ProductRecord& e = f.session.Editor;
    EXPECT_EQ(e.Program_Type, "");              // case differs: nothing selected
    EXPECT_EQ(e.Program_Release_Year, "Year");  // not in the list
    EXPECT_EQ(e.Expire_Year, "2001");
    // The PAD name Win95 maps back to its caption, while Mac PPC, being unknown, is kept as
    // written.
    EXPECT_EQ(e.Program_OS_Support,
              (std::vector<std::string>{"Windows 95", "OS/2 Warp 4", "Mac PPC"}));
    // Items are split on commas and trimmed, empty ones are dropped, and an unknown language is
    // added to LanguageList.
    EXPECT_EQ(e.Program_Language, (std::vector<std::string>{"English", "Klingon", "German"}));
    EXPECT_EQ(e.LanguageList.back(), "Klingon");
    EXPECT_EQ(e.EULA, (platform::Lines{"first", "second"}));
    // The English short description, 60 characters in the file, is cut to 45. The other tab's
    // value is longer than 45 but kept whole, and the single bytes above 127 in that tab come back
    // as two-byte sequences.
    EXPECT_EQ(e.English.Desc45, std::string(45, 'x'));
    ASSERT_EQ(e.DescriptionTabs.size(), 1u);
    EXPECT_EQ(e.DescriptionTabs[0].Language,
              "Fran\xC3\xA7"
              "ais");
    EXPECT_EQ(e.DescriptionTabs[0].Desc45, std::string(50, 'y') + " caf\xC3\xA9");
    EXPECT_EQ(e.Code_Type, "Complex");
    EXPECT_TRUE(f.session.PadImported);
    // Opening clears the site status, reads it from the product folder, then refreshes it, in that
    // order.
    EXPECT_EQ(f.sites.calls, (std::vector<std::string>{"clear", "read P", "refresh"}));

    // Clearing keeps the added language, unticked.
    f.session.ClearProgramData();
    EXPECT_EQ(f.session.Editor.LanguageList.back(), "Klingon");
    EXPECT_TRUE(f.session.Editor.Program_Language.empty());
    EXPECT_TRUE(f.session.Editor.DescriptionTabs.empty());
    EXPECT_EQ(f.session.SelectedFastCategory, "none");
}

TEST(NewProduct, RegistersOpensAndCopiesCompanyFiles) {
    SessionFixture f;
    const CompanyEntry company = CreateCompany(f.products, "Acme");
    support::WriteFile(f.products / "Acme" / "password.dat", "<Common_Login>me</Common_Login>");
    const NewProductResult result = f.session.NewProduct(company, "Tool", "1.0");
    ASSERT_EQ(result.Check, NameCheck::Ok);
    // A new product.dat holds only the name, the version and the fixed clock's date written
    // day-month-year.
    EXPECT_EQ(f.Read("Acme/Tool/product.dat"),
              "<Program_Name>Tool</Program_Name>\r\n<Program_Version>1.0</Program_Version>\r\n"
              "<Edit_Date>07-03-2026</Edit_Date>\r\n");
    EXPECT_EQ(f.Read("Acme/products.dat"), "Tool\r\n");
    // The product folder gets a company.dat copied from the company, plus the company's
    // password.dat, whose common login is loaded into the accounts.
    EXPECT_EQ(f.Read("Acme/Tool/company.dat"), "<Company_Name>Acme</Company_Name>\r\n");
    EXPECT_EQ(f.Read("Acme/Tool/password.dat"), "<Common_Login>me</Common_Login>");
    EXPECT_EQ(f.session.Editor.Company_Name, "Acme");
    EXPECT_EQ(f.accounts.CommonLogin, "me");
    EXPECT_FALSE(f.session.PadImported);
    EXPECT_EQ(f.session.CurrentProduct, "Tool");

    // "tool." reduces to the same folder as Tool, so it counts as a duplicate. "..." reduces to
    // nothing, and "A<B" is refused before any folder is made.
    EXPECT_EQ(f.session.NewProduct(company, "tool.", "2").Check, NameCheck::Duplicate);
    EXPECT_EQ(f.session.NewProduct(company, "...", "2").Check, NameCheck::Unusable);
    const NewProductResult marked = f.session.NewProduct(company, "A<B", "2");
    EXPECT_EQ(marked.Check, NameCheck::TagMarks);
    EXPECT_EQ(marked.Message, kNameWithTagMarks);
    EXPECT_FALSE(fs::exists(f.products / "Acme" / "A<B"));
    EXPECT_EQ(f.session.NewProduct(std::nullopt, "X", "2").Message,
              "Company must be created first.");
}

TEST(DeleteProduct, RemovesOnlyItsLine) {
    SessionFixture f;
    const CompanyEntry company = CreateCompany(f.products, "Acme");
    f.session.NewProduct(company, "One", "1");
    f.session.NewProduct(company, "Two", "1");
    // "ONE" matches "One" ignoring case. Only its products.dat line is removed; the product folder
    // stays on disk.
    f.session.DeleteProduct({company, "ONE"});
    EXPECT_EQ(f.Read("Acme/products.dat"), "Two\r\n");
    EXPECT_TRUE(fs::exists(f.products / "Acme" / "One" / "product.dat"));
}

TEST(EditProduct, ReportsAnUnfinishedSubmission) {
    SessionFixture f;
    const CompanyEntry company = CreateCompany(f.products, "Acme");
    f.session.NewProduct(company, "One", "1");
    EXPECT_FALSE(f.session.EditProduct({company, "One"}));
    // With both files present in a Resume folder, EditProduct reports an unfinished submission and
    // marks both logins as changed.
    support::WriteFile(f.products / "Acme" / "One" / "Resume" / "sites.dat", "x");
    support::WriteFile(f.products / "Acme" / "One" / "Resume" / "resume.dat", "x");
    EXPECT_TRUE(f.session.EditProduct({company, "One"}));
    EXPECT_EQ(f.session.LoginsChanged, (std::array<bool, 2>{true, true}));
}

}  // namespace
}  // namespace product
