/*
 * Lists the catalogue's companies and products from files on disk, checks names typed for new
 * ones, and creates, deletes and edits the entries. A company is a folder under the products
 * folder that holds a company file, and its products are the lines of a product-list file in that
 * folder, each pointing through RIS to a subfolder with its product file. The name checks read the
 * lists again, so a check sees what is on disk at that moment. CreateCompany and AddProductName
 * expect a name that has already passed the matching check.
 */
#include "product/catalogue.h"

#include <algorithm>
#include <system_error>

#include "platform/files/file_helpers.h"
#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "product/product_files.h"
#include "product/ris.h"

namespace product {

namespace fs = std::filesystem;

namespace {

// Owner-only read, write and search, for the folders ForceDirs makes.
constexpr mode_t kPrivateFolder = 0700;

// Every line containing the tag, ignoring case, overwrites the value, so the last such line wins;
// the result is empty when no line matches.
std::string LastValue(const platform::Lines& lines, const char* tag) {
    std::string value;
    for (const std::string& line : lines) {
        if (platform::ContainsNoCase(line, tag))
            value = platform::TagInnerText(line);
    }
    return value;
}

// The path is first resolved ignoring case; any error counts as "not a file".
bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(platform::FindPathIgnoringCase(path), error);
}

// With crlfAfterEach, lines {"A","B"} become "A\r\nB\r\n"; otherwise JoinLines forms the text.
std::string ProductsDatText(const platform::Lines& lines, bool crlfAfterEach) {
    if (!crlfAfterEach)
        return platform::JoinLines(lines);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

}  // namespace

std::vector<CompanyEntry> ListCompanies(const fs::path& productsFolder) {
    std::vector<std::string> folders;
    std::error_code error;
    const fs::path root = platform::FindPathIgnoringCase(productsFolder);
    // The first error stops the listing, which keeps what was found so far; folders reached
    // through a symlink are skipped.
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) {
            folders.push_back(it->path().filename().string());
        }
    }
    // The folders are sorted in descending order and each is then inserted at the front. Folders
    // "b", "a", "c" sort to c, b, a and end up as a, b, c.
    std::sort(folders.rbegin(), folders.rend());
    std::vector<CompanyEntry> companies;
    for (const std::string& folder : folders) {
        const fs::path file = root / folder / kCompanyFile;
        // A folder without a company file is skipped, including one whose company was deleted.
        if (!IsFile(file))
            continue;
        const platform::Lines lines = ReadTagFile(file);
        companies.insert(companies.begin(), CompanyEntry{LastValue(lines, "Company_Name"), folder});
    }
    return companies;
}

std::vector<ProductEntry> ListProducts(const fs::path& companyFolder) {
    std::vector<ProductEntry> products;
    for (const std::string& name : ReadTagFile(companyFolder / kProductListFile)) {
        // A line whose name has no usable folder form is skipped, not an error.
        if (!IsUsableName(name))
            continue;
        const fs::path file = companyFolder / RIS(name) / kProductFile;
        if (!IsFile(file))
            continue;
        const platform::Lines lines = ReadTagFile(file);
        ProductEntry entry{LastValue(lines, "<Program_Name>"),
                           LastValue(lines, "<Program_Version>"), LastValue(lines, "<Edit_Date>"),
                           LastValue(lines, "<Version_Submitted>")};
        // Entries lacking a name or a version are not listed.
        if (entry.Name.empty() || entry.Version.empty())
            continue;
        // Inserting at the front puts the last line of the list file on top.
        products.insert(products.begin(), std::move(entry));
    }
    return products;
}

bool HoldsTagMarks(const std::string& name) {
    return name.find_first_of("<>") != std::string::npos;
}

NameCheck CheckNameText(const std::string& name) {
    // Tag marks are tested first, so a name failing both tests reports TagMarks.
    if (HoldsTagMarks(name))
        return NameCheck::TagMarks;
    if (!IsUsableName(name))
        return NameCheck::Unusable;
    return NameCheck::Ok;
}

const char* NameCheckMessage(NameCheck check) {
    switch (check) {
        case NameCheck::Unusable:
            return kUnusableName;
        case NameCheck::TagMarks:
            return kNameWithTagMarks;
        // Duplicate gets no message here; its texts differ for companies (kCompanyExists) and
        // products (kProductExists).
        case NameCheck::Duplicate:
        case NameCheck::Ok:
            break;
    }
    return "";
}

NameCheck CheckNewCompanyName(const fs::path& productsFolder, const std::string& name) {
    if (const NameCheck check = CheckNameText(name); check != NameCheck::Ok)
        return check;
    for (const CompanyEntry& company : ListCompanies(productsFolder)) {
        // The name match is exact, while the folder match ignores case. A name whose folder exists
        // only without a company file is not a duplicate, so creating it again reuses that folder.
        if (company.Name == name || platform::SameNameIgnoringCase(company.Folder, RIS(name))) {
            return NameCheck::Duplicate;
        }
    }
    return NameCheck::Ok;
}

CompanyEntry CreateCompany(const fs::path& productsFolder, const std::string& name) {
    platform::ForceDirs(productsFolder, kPrivateFolder);
    // Resolving ignoring case reuses an existing folder that differs only in case; the returned
    // Folder is the resolved name.
    const fs::path folder = platform::FindPathIgnoringCase(productsFolder / RIS(name));
    platform::ForceDirs(folder, kPrivateFolder);
    // Overwrites any earlier company file with the single name line.
    platform::SaveStringToFile(folder / kCompanyFile, ValueLine("Company_Name", name) + "\r\n");
    return CompanyEntry{name, folder.filename().string()};
}

void DeleteCompany(const fs::path& productsFolder, const CompanyEntry& company) {
    // An empty Folder would make the path the products folder's own company file.
    if (company.Folder.empty())
        return;
    const fs::path file =
        platform::FindPathIgnoringCase(productsFolder / company.Folder / kCompanyFile);
    std::error_code error;
    // A file that is already gone is not an error: remove reports no error for a missing file.
    fs::remove(file, error);
    if (error)
        throw platform::IoError(file, error.message());
}

NameCheck CheckNewProductName(const fs::path& companyFolder, const std::string& name) {
    if (const NameCheck check = CheckNameText(name); check != NameCheck::Ok)
        return check;
    for (const ProductEntry& product : ListProducts(companyFolder)) {
        if (product.Name == name || SameFolder(product.Name, name))
            return NameCheck::Duplicate;
    }
    return NameCheck::Ok;
}

bool AddProductName(const fs::path& companyFolder, const std::string& name, bool crlfAfterEach) {
    const fs::path file = companyFolder / kProductListFile;
    // If a matching line is found and the file exists, nothing is written. Otherwise the file is
    // written, with the name appended when no line matched, so a missing file gets created.
    // Example: lines {"Foo"} with name "foo" in an existing file returns false and writes nothing.
    const bool existed = IsFile(file);
    platform::Lines lines = ReadTagFile(file);
    const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return platform::SameNameIgnoringCase(line, name);
    });
    if (found && existed)
        return false;
    if (!found)
        lines.push_back(name);
    platform::SaveStringToFile(file, ProductsDatText(lines, crlfAfterEach));
    return !found;
}

bool RemoveProductName(const fs::path& companyFolder, const std::string& name) {
    const fs::path file = companyFolder / kProductListFile;
    if (!IsFile(file))
        return false;
    platform::Lines lines = ReadTagFile(file);
    // Every matching line goes, and the file is rewritten with CR LF after each line even when
    // nothing matched.
    std::erase_if(
        lines, [&](const std::string& line) { return platform::SameNameIgnoringCase(line, name); });
    platform::SaveStringToFile(file, ProductsDatText(lines, true));
    return true;
}

}  // namespace product
