#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace product {

// A company of the catalogue: the name its "Company.dat" holds and the folder it was read
// from. The folder, not the name, says where its files are: the name can be edited.
struct CompanyEntry {
    std::string Name;
    std::string Folder;  // folder name under the products folder
};

// A listed product: what its "product.dat" holds.
struct ProductEntry {
    std::string Name;
    std::string Version;
    std::string EditDate;
    std::string VersionSubmitted;
};

// Companies in list order (each found company goes on top; the folders are found in
// descending name order, so the list reads alphabetically by folder).
std::vector<CompanyEntry> ListCompanies(const std::filesystem::path& productsFolder);
// Products with a name and a version, the last line of "products.dat" on top.
std::vector<ProductEntry> ListProducts(const std::filesystem::path& companyFolder);

enum class NameCheck {
    Ok,
    Unusable,   // the folder-safe form is empty
    Duplicate,  // an existing entry has the name, or shares its folder
    TagMarks,   // holds "<" or ">", which the tag-line files cannot store
};

// Messages shown for refused names.
inline constexpr const char* kCompanyExists =
    "A company with the name you have entered already exists";
inline constexpr const char* kProductExists =
    "A product with the same name already exists. Please use the \"Edit\" button instead.";
inline constexpr const char* kUnusableName =
    "The name must contain at least one character other than blanks and , . / : \\";
inline constexpr const char* kNameWithTagMarks = "A name cannot contain the characters < and >.";

// Whether the name holds "<" or ">": read back, a tag-line value ends at "<" and loses ">".
bool HoldsTagMarks(const std::string& name);
// What a name the user typed for a company or product is refused for (Ok when it is not).
NameCheck CheckNameText(const std::string& name);
// The message for a refused name.
const char* NameCheckMessage(NameCheck check);

NameCheck CheckNewCompanyName(const std::filesystem::path& productsFolder, const std::string& name);
// Makes the company folder and writes its one-line "Company.dat". The name has passed
// CheckNewCompanyName.
CompanyEntry CreateCompany(const std::filesystem::path& productsFolder, const std::string& name);
// Removes the company from the catalogue: only its "Company.dat" goes; folder, products and
// accounts stay, so creating it again brings them back.
void DeleteCompany(const std::filesystem::path& productsFolder, const CompanyEntry& company);

NameCheck CheckNewProductName(const std::filesystem::path& companyFolder, const std::string& name);

// "products.dat": adds the name unless a line equals it ignoring case. With crlfAfterEach
// every line ends in CR LF, else lines are joined by CR LF. Returns whether it was added.
bool AddProductName(const std::filesystem::path& companyFolder, const std::string& name,
                    bool crlfAfterEach);
// Removes every line equal to the name ignoring case; nothing when the file is missing.
// Returns whether the file exists.
bool RemoveProductName(const std::filesystem::path& companyFolder, const std::string& name);

}  // namespace product
