#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "product/catalogue.h"
#include "product/get_values.h"
#include "product/product_record.h"
#include "product/product_values.h"
#include "sitedb/password_file.h"

namespace product {

// The site database's per-product status, as the product files need it.
class ISiteStatus {
  public:
    virtual ~ISiteStatus() = default;
    // Resets every site's status for the product about to be read.
    virtual void ClearSites() = 0;
    // Reads the product folder's "sites.dat" into the sites.
    virtual void ReadSiteStatus(const std::filesystem::path& productFolder) = 0;
    // Writes the product folder's "sites.dat".
    virtual void SaveSites(const std::filesystem::path& productFolder) = 0;
    // The Sites page shows the new status.
    virtual void RefreshSites() = 0;
};

// What the catalogue lists have selected; an absent part leaves its current value.
struct CatalogueSelection {
    std::optional<CompanyEntry> Company;
    std::optional<std::string> Product;
};

enum class SaveOutcome {
    Saved,
    NothingOpen,  // the editor holds no product of the catalogue
    MissingNameOrVersion,
    UnusableName,
    DuplicateName,
};

struct SaveResult {
    SaveOutcome Outcome = SaveOutcome::Saved;
    std::string Message;   // to show when not saved
    bool Renamed = false;  // the caption shows the new product name
};

inline constexpr const char* kEnterNameAndVersion = "Enter program name and version.";
inline constexpr const char* kNoProductOpen =
    "There is no product to save. Choose one on the \"Product\" page and click \"Edit\", "
    "or create one with \"New\".";
inline constexpr const char* kCompanyFirst = "Company must be created first.";
inline constexpr const char* kRenameExists = "A product with the same name already exists.";

struct NewProductResult {
    NameCheck Check = NameCheck::Ok;
    std::string Message;  // to show when refused
};

// The product editor's model: the open product, the state kept beside it, and the moves
// between the editor and the product files under the products folder.
class ProductSession {
  public:
    ProductSession(std::filesystem::path productsFolder, std::filesystem::path statesFile,
                   sitedb::SiteAccounts& accounts, ISiteStatus& sites,
                   const platform::IClock& clock);

    ProductRecord Editor;
    ProductValues Values;

    std::string CurrentCompany;
    std::string CurrentCompanyFolder;  // folder the current company was read from
    std::string CurrentProduct;
    bool PadImported = false;
    bool PadImportSaving = false;
    std::array<bool, 2> LoginsChanged{false, false};  // company accounts, product accounts
    bool ProductModified = false;
    std::string VersionSubmitted;
    bool VersionChanged = false;
    std::string SelectedFastCategory = "none";
    bool ResumeMode = false;
    std::vector<std::string> ExcludedSites;
    bool CategoryPageInFront = false;  // the "Category" page is in front

    // The product the editor holds, as the catalogue lists it: the one opened (Edit, leaving
    // the "Product" page) or registered (New product, PAD import). Save Changes writes only
    // into it, never into a row that is merely selected.
    struct OpenProduct {
        CompanyEntry Company;
        std::string Name;
    };
    const std::optional<OpenProduct>& Opened() const { return opened_; }
    bool HasOpenProduct() const { return opened_.has_value(); }

    const std::filesystem::path& ProductsFolder() const { return productsFolder_; }
    const std::filesystem::path& StatesFile() const { return statesFile_; }
    std::filesystem::path CompanyFolder() const;
    std::filesystem::path ProductFolder() const;

    void RequestSelectedProduct(const CatalogueSelection& selection);

    // Empties the editor, the fast category and the accounts' login data; the editor then
    // holds no product.
    void ClearProgramData();
    // The PAD import's partial clear; the editor keeps holding its product.
    void ClearSomeProgramData();

    // "Save Changes": writes the open product into its files, after its rename when the
    // name field changed; CurrentCompany and CurrentProduct then name it.
    SaveResult Button23Click();
    // Registers the selected product in "products.dat" and writes its short "product.dat".
    void SaveProgramInfo(const CatalogueSelection& selection);
    // Fills the editor from the selected product's files; the caller cleared it first.
    void OpenProgramData(const CatalogueSelection& selection);
    // The site table was read again: the open product's site status and accounts are read
    // back from its files, so that saving it keeps them. The editor is left as it is.
    void ReloadSiteData();

    // Catalogue operations on products.
    NewProductResult NewProduct(const std::optional<CompanyEntry>& company, const std::string& name,
                                const std::string& version);
    // Opens the selected product for editing; true when an unfinished submission waits in
    // its "Resume" folder.
    bool EditProduct(const CatalogueSelection& selection);
    void DeleteProduct(const CatalogueSelection& selection);

    // Fills Values from the editor; the editor takes the corrections made on the way, which
    // are returned for the window to show.
    EditorCorrections GetValues();
    OrderHosts Hosts;

    // The fast category "fastcat.dat" holds.
    std::string FastCategoryValue() const;

  private:
    void WriteProductFiles(const std::filesystem::path& companyFolder,
                           const std::filesystem::path& productFolder);
    void MarkOpened();
    std::string Today() const;
    int CurrentYear() const;

    std::filesystem::path productsFolder_;
    std::filesystem::path statesFile_;
    sitedb::SiteAccounts& accounts_;
    ISiteStatus& sites_;
    const platform::IClock& clock_;
    std::optional<OpenProduct> opened_;
};

}  // namespace product
