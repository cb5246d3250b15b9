/*
 * Exercises the product catalogue kept on disk, where each company is a folder holding a
 * Company.dat tag file, a products.dat list of names and one folder per product with its own
 * product.dat. Listing reads these files back, checking and creating a company name both go
 * through the folder the name folds to, and deleting a company keeps its product folders so that
 * re-creating it brings them back.
 */
#include "product/catalogue.h"

#include <gtest/gtest.h>

#include "platform/files/tag_line_file.h"
#include "support/temp_folder.h"

namespace product {
namespace {

namespace fs = std::filesystem;

// Writes CRLF-separated tag lines; a test passes an empty version to make a product the listing
// leaves out.
void WriteProduct(const fs::path& folder, const std::string& name, const std::string& version) {
    support::WriteFile(folder / "product.dat",
                       "<Program_Name>" + name + "</Program_Name>\r\n<Program_Version>" + version +
                           "</Program_Version>\r\n"
                           "<Edit_Date>01-02-2026</Edit_Date>\r\n"
                           "<Version_Submitted>0.9</Version_Submitted>");
}

TEST(Catalogue, ListsCompaniesFromTheirFilesAndProductsLastFirst) {
    support::TempFolder temp;
    const fs::path products = temp.path() / "Products";
    // Beta's file has the lower-case name and two Company_Name lines, and the listing takes the
    // later one.
    support::WriteFile(
        products / "Beta" / "company.dat",  // lower-case spelling
        "<Company_Name>Old</Company_Name>\r\n<Company_Name>Beta Ltd.</Company_Name>");
    support::WriteFile(products / "Alpha" / "Company.dat", "<Address_1>x</Address_1>");
    // A folder with no company file is not listed, so only two companies come back.
    fs::create_directories(products / "NoCompanyFile");
    // Gone has no folder and No Version has an empty version; neither is listed, and the rest come
    // back last line first.
    support::WriteFile(products / "Beta" / "products.dat", "One\r\nNo Version\r\nTwo.\r\nGone");
    WriteProduct(products / "Beta" / "One", "One", "1.0");
    WriteProduct(products / "Beta" / "No Version", "No Version", "");
    WriteProduct(products / "Beta" / "Two", "Two.", "2.0");

    const std::vector<CompanyEntry> companies = ListCompanies(products);
    ASSERT_EQ(companies.size(), 2u);
    EXPECT_EQ(companies[0].Name, "");  // no "Company_Name" line
    EXPECT_EQ(companies[0].Folder, "Alpha");
    EXPECT_EQ(companies[1].Name, "Beta Ltd.");
    EXPECT_EQ(companies[1].Folder, "Beta");

    const std::vector<ProductEntry> listed = ListProducts(products / "Beta");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].Name, "Two.");
    EXPECT_EQ(listed[1].Name, "One");
    EXPECT_EQ(listed[1].Version, "1.0");
    EXPECT_EQ(listed[1].EditDate, "01-02-2026");
    EXPECT_EQ(listed[1].VersionSubmitted, "0.9");
}

TEST(Catalogue, CompanyNamesThatShareAFolderAreRefused) {
    support::TempFolder temp;
    const fs::path products = temp.path() / "Products";
    EXPECT_EQ(CheckNewCompanyName(products, "Acme, Inc."), NameCheck::Ok);
    const CompanyEntry acme = CreateCompany(products, "Acme, Inc.");
    // Commas and periods are dropped from the folder name.
    EXPECT_EQ(acme.Folder, "Acme Inc");
    EXPECT_EQ(platform::LoadFileToString(products / "Acme Inc" / "Company.dat"),
              "<Company_Name>Acme, Inc.</Company_Name>\r\n");
    // Case, surrounding spaces and a trailing period all fold to the existing folder.
    for (const char* name : {"Acme, Inc.", "acme inc", " ACME INC."}) {
        EXPECT_EQ(CheckNewCompanyName(products, name), NameCheck::Duplicate) << name;
    }
    // Names that fold to nothing are unusable.
    for (const char* name : {"...", ",", ""}) {
        EXPECT_EQ(CheckNewCompanyName(products, name), NameCheck::Unusable) << name;
    }
    // "Company.dat" would give "A" back for "A<B".
    for (const char* name : {"A<B", "<b>", "x>"}) {
        EXPECT_EQ(CheckNewCompanyName(products, name), NameCheck::TagMarks) << name;
    }
    EXPECT_EQ(CheckNewCompanyName(products, "Acme Two"), NameCheck::Ok);
}

TEST(Catalogue, DeletedCompanyComesBackWithItsProducts) {
    support::TempFolder temp;
    const fs::path products = temp.path() / "Products";
    const CompanyEntry acme = CreateCompany(products, "Acme");
    AddProductName(products / "Acme", "Tool", true);
    WriteProduct(products / "Acme" / "Tool", "Tool", "1");
    // Deleting drops the company from the list but leaves its product folders on disk.
    DeleteCompany(products, acme);
    EXPECT_TRUE(ListCompanies(products).empty());
    EXPECT_TRUE(fs::exists(products / "Acme" / "Tool" / "product.dat"));
    ASSERT_EQ(CheckNewCompanyName(products, "Acme"), NameCheck::Ok);
    CreateCompany(products, "Acme");
    EXPECT_EQ(ListProducts(products / "Acme").size(), 1u);
}

TEST(Catalogue, ProductListLines) {
    support::TempFolder temp;
    const fs::path company = temp.path() / "Acme";
    fs::create_directories(company);
    // True adds a trailing CRLF and false appends without one; a name already listed under any
    // case is refused.
    EXPECT_TRUE(AddProductName(company, "One", true));
    EXPECT_FALSE(AddProductName(company, "ONE", true));
    EXPECT_EQ(platform::LoadFileToString(company / "products.dat"), "One\r\n");
    EXPECT_TRUE(AddProductName(company, "Two", false));
    EXPECT_EQ(platform::LoadFileToString(company / "products.dat"), "One\r\nTwo");
    // Removal ignores case and rewrites the list with a CRLF after each line; a missing company
    // folder gives false.
    EXPECT_TRUE(RemoveProductName(company, "one"));
    EXPECT_EQ(platform::LoadFileToString(company / "products.dat"), "Two\r\n");
    EXPECT_FALSE(RemoveProductName(temp.path() / "None", "Two"));
}

}  // namespace
}  // namespace product
