/*
 * Connects the product editor to folders on disk. A catalogue selection names a company and a
 * product, OpenProgramData reads each tag file of the product folder into Editor and the shared
 * site accounts, and Button23Click writes them back, renaming or moving the folder when the
 * program name's folder changes. Paths are resolved ignoring case, and the company folder falls
 * back to RIS of the company name. opened_ records which product the editor holds: saves refuse to
 * run without it and take their target from it. NewProduct registers a short product file, copies
 * company files into the product folder, then opens it.
 */
#include "product/product_session.h"

#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/files/file_helpers.h"
#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "product/product_fields.h"
#include "product/product_files.h"
#include "product/ris.h"

namespace product {

namespace fs = std::filesystem;

namespace {

// Owner-only permissions for every folder a save or a new product creates.
constexpr mode_t kPrivateFolder = 0700;

// The path is matched case-insensitively first, so a file spelled in another case counts; a
// filesystem error reads as absent instead of throwing.
bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(platform::FindPathIgnoringCase(path), error);
}

// Seeds a new product's file from the company's copy. An existing target is never overwritten, a
// missing source writes nothing, and the password file is written in secret mode.
void CopyIfMissing(const fs::path& from, const fs::path& to) {
    if (Exists(to) || !Exists(from))
        return;
    const fs::path source = platform::FindPathIgnoringCase(from);
    platform::SaveStringToFile(to, platform::LoadFileToString(source),
                               source.filename() == kPasswordFile ? platform::FileMode::Secret
                                                                  : platform::FileMode::Normal);
}

// Every file Save Changes writes into a product folder.
constexpr const char* kSavedProductFiles[] = {
    kProductFile, kFastCatFile,  kDescriptionFile, kProductCompanyFile, kAffiliateFile,
    kRegKeyFile,  kPasswordFile, kCategoryFile,    kUrlsFile,           kSiteStatusFile};

// Files as they were before a save, to put back when the save fails part-way.
class FileUndo {
  public:
    // Raises IoError when an existing file cannot be read: then nothing has been written.
    void Keep(const fs::path& file) {
        // The found spelling is stored, so Restore writes back to the file that actually existed.
        const fs::path found = platform::FindPathIgnoringCase(file);
        std::error_code error;
        Saved saved{found, std::nullopt};
        // A path that is not a regular file is kept with no text, so Restore removes whatever the
        // save created there.
        if (fs::is_regular_file(found, error))
            saved.Text = platform::ReadFileOrThrow(found);
        saved_.push_back(std::move(saved));
    }

    // The failure of the save is what the user is told; a file that cannot be put back
    // keeps what the save wrote.
    void Restore() noexcept {
        // Each file is restored on its own; one that throws is skipped and the rest are still put
        // back.
        for (const Saved& saved : saved_) {
            try {
                const fs::path now = platform::FindPathIgnoringCase(saved.Path);
                std::error_code error;
                if (saved.Text) {
                    platform::SaveStringToFile(now, *saved.Text,
                                               now.filename() == kPasswordFile
                                                   ? platform::FileMode::Secret
                                                   : platform::FileMode::Normal);
                } else if (fs::is_regular_file(now, error)) {
                    fs::remove(now, error);
                }
            } catch (...) {
            }
        }
    }

  private:
    struct Saved {
        fs::path Path;
        std::optional<std::string> Text;  // none: the file did not exist
    };
    std::vector<Saved> saved_;
};

}  // namespace

ProductSession::ProductSession(fs::path productsFolder, fs::path statesFile,
                               sitedb::SiteAccounts& accounts, ISiteStatus& sites,
                               const platform::IClock& clock)
    : productsFolder_(std::move(productsFolder)),
      statesFile_(std::move(statesFile)),
      accounts_(accounts),
      sites_(sites),
      clock_(clock) {}

// CurrentCompanyFolder wins when it is set; otherwise the folder name is derived from the company
// name by RIS.
fs::path ProductSession::CompanyFolder() const {
    const std::string folder =
        CurrentCompanyFolder.empty() ? RIS(CurrentCompany) : CurrentCompanyFolder;
    return platform::FindPathIgnoringCase(productsFolder_ / folder);
}

fs::path ProductSession::ProductFolder() const {
    return platform::FindPathIgnoringCase(CompanyFolder() / RIS(CurrentProduct));
}

// A part missing from the selection leaves the current company or product as it was.
void ProductSession::RequestSelectedProduct(const CatalogueSelection& selection) {
    if (selection.Company) {
        CurrentCompany = selection.Company->Name;
        CurrentCompanyFolder = selection.Company->Folder;
    }
    if (selection.Product)
        CurrentProduct = *selection.Product;
}

// An unusable product name, or an unusable company name with no folder, clears opened_, so a later
// Button23Click returns NothingOpen. The company folder's name as found on disk is stored.
void ProductSession::MarkOpened() {
    if (!IsUsableName(CurrentProduct) ||
        (CurrentCompanyFolder.empty() && !IsUsableName(CurrentCompany))) {
        opened_.reset();
        return;
    }
    opened_ = OpenProduct{CompanyEntry{CurrentCompany, CompanyFolder().filename().string()},
                          CurrentProduct};
}

// Unlike ClearSomeProgramData, this also forgets which product is open.
void ProductSession::ClearProgramData() {
    opened_.reset();
    ClearFields(Editor);
    SelectedFastCategory = "none";
    accounts_.CommonLogin.clear();
    accounts_.CommonEMailLogin.clear();
    accounts_.CommonPassword.clear();
    sitedb::ClearPasswords(accounts_);
}

// opened_ is kept, so the same product can still be saved after this partial clear.
void ProductSession::ClearSomeProgramData() {
    ClearSomeFields(Editor);
    SelectedFastCategory = "none";
    accounts_.CommonLogin.clear();
    accounts_.CommonEMailLogin.clear();
    accounts_.CommonPassword.clear();
    sitedb::ClearPasswords(accounts_);
}

// Day, month and year are zero-padded: day 5 and month 3 begin "05-03-", followed by four year
// digits.
std::string ProductSession::Today() const {
    const platform::CivilDate date = platform::DecodeDate(clock_.Now());
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.day, date.month, date.year);
    return text;
}

int ProductSession::CurrentYear() const {
    return platform::DecodeDate(clock_.Now()).year;
}

// An empty fast-category choice falls back to the list's selection only while the category page is
// in front; otherwise the stored choice is returned, even when it is empty.
std::string ProductSession::FastCategoryValue() const {
    if (CategoryPageInFront && SelectedFastCategory.empty())
        return Editor.FastCategorySelection;
    return SelectedFastCategory;
}

// Every check runs before anything is touched. With no open product, an empty name or version, or
// a name that CheckNameText rejects, the method returns without writing.
SaveResult ProductSession::Button23Click() {
    if (!opened_)
        return {SaveOutcome::NothingOpen, kNoProductOpen, false};
    if (Editor.Program_Name.empty() || Editor.Program_Version.empty()) {
        return {SaveOutcome::MissingNameOrVersion, kEnterNameAndVersion, false};
    }
    if (const NameCheck check = CheckNameText(Editor.Program_Name); check != NameCheck::Ok) {
        return {SaveOutcome::UnusableName, NameCheckMessage(check), false};
    }
    // The save targets the opened product, not whatever the catalogue selection has since become.
    CurrentCompany = opened_->Company.Name;
    CurrentCompanyFolder = opened_->Company.Folder;
    CurrentProduct = opened_->Name;
    const fs::path companyFolder = CompanyFolder();
    const std::string oldProduct = CurrentProduct;
    const std::string oldFolderName = RIS(oldProduct);
    const std::string newFolderName = RIS(Editor.Program_Name);
    // A rename is judged on folder names: two names that give the same RIS folder are not a
    // rename.
    const bool renamed = newFolderName != oldFolderName;
    // A rename that changes more than the case moves the product to another folder.
    const bool moved = renamed && !platform::SameNameIgnoringCase(newFolderName, oldFolderName);
    if (moved) {
        // Another product already lives in the folder the new name needs.
        for (const ProductEntry& other : ListProducts(companyFolder)) {
            // The product's own entry is skipped, so it never clashes with itself.
            if (!SameFolder(other.Name, oldProduct) &&
                SameFolder(other.Name, Editor.Program_Name)) {
                return {SaveOutcome::DuplicateName, kRenameExists, false};
            }
        }
    }

    const fs::path oldFolder = companyFolder / oldFolderName;
    fs::path newFolder = platform::FindPathIgnoringCase(companyFolder / newFolderName);
    // A case-only rename of an existing folder happens on disk before any file is written; if it
    // fails, IoError is thrown and nothing else has changed.
    if (renamed && !moved && Exists(oldFolder)) {
        // Only the case differs: the folder is renamed in place, nothing is deleted.
        std::error_code error;
        const fs::path found = platform::FindPathIgnoringCase(oldFolder);
        newFolder = companyFolder / newFolderName;
        fs::rename(found, newFolder, error);
        if (error)
            throw platform::IoError(found, error.message());
    }
    // Recorded before writing, so a failed move deletes the new folder only when this save created
    // it.
    const bool newFolderExisted = Exists(newFolder);
    // What a moving save overwrites, so a failure leaves the catalogue as it was.
    FileUndo undo;
    // Only a moving save keeps undo copies. It keeps the company's product list, company file and
    // password file, plus every product file when the target folder already existed.
    if (moved) {
        for (const char* name : {kProductListFile, kCompanyFile, kPasswordFile})
            undo.Keep(companyFolder / name);
        if (newFolderExisted) {
            for (const char* name : kSavedProductFiles)
                undo.Keep(newFolder / name);
        }
    }

    // CurrentProduct takes the new name before writing, because AddProductName registers it in the
    // company list.
    CurrentProduct = renamed ? Editor.Program_Name : CurrentProduct;
    try {
        platform::ForceDirs(newFolder, kPrivateFolder);
        AddProductName(companyFolder, CurrentProduct, false);
        WriteProductFiles(companyFolder, newFolder);
    } catch (...) {
        if (moved) {
            undo.Restore();
            if (!newFolderExisted)
                platform::DeleteFolder(newFolder, companyFolder);
            CurrentProduct = oldProduct;
        }
        throw;
    }
    // The old folder is removed only after every file has been written to the new one.
    if (moved && Exists(oldFolder))
        platform::DeleteFolder(platform::FindPathIgnoringCase(oldFolder), companyFolder);
    // Keeps opened_ in step with the new name and reports whether the save renamed the product.
    opened_->Name = CurrentProduct;
    ProductModified = false;
    return {SaveOutcome::Saved, {}, renamed};
}

// During a PAD-import save, the fast-category file, both password files and the site status are
// not written.
void ProductSession::WriteProductFiles(const fs::path& companyFolder, const fs::path& folder) {
    ProductFileState state{Today(), VersionSubmitted, PadImported};
    platform::SaveListToFile(folder / kProductFile, ProductFileLines(Editor, state));
    if (!PadImportSaving) {
        platform::SaveListToFile(folder / kFastCatFile, FastCatLines(FastCategoryValue()));
    }
    platform::SaveListToFile(folder / kDescriptionFile, DescriptionLines(Editor));
    // Country and state are normalised in Editor itself before the company file is written, so the
    // editor shows the corrected values too.
    NormaliseCountryAndState(Editor, statesFile_);
    platform::SaveListToFile(folder / kProductCompanyFile, ProductCompanyLines(Editor));
    platform::SaveListToFile(folder / kAffiliateFile, AffiliateLines(Editor));
    platform::SaveListToFile(folder / kRegKeyFile, RegKeyLines(Editor));
    platform::SaveListToFile(companyFolder / kCompanyFile, CompanyFolderLines(Editor));
    // LoginsChanged[1] governs the product's password file and LoginsChanged[0] the company's;
    // each file is written only while its flag is set.
    if (LoginsChanged[1] && !PadImportSaving) {
        sitedb::SaveProgramPasswords(folder / kPasswordFile, accounts_);
    }
    if (LoginsChanged[0] && !PadImportSaving) {
        sitedb::SaveCompanyPasswords(companyFolder / kPasswordFile, accounts_);
    }
    platform::SaveListToFile(folder / kCategoryFile,
                             CategoryLines(Editor, FastCategoryValue(), !PadImportSaving));
    platform::SaveListToFile(folder / kUrlsFile, UrlsLines(Editor));
    if (!PadImportSaving)
        sites_.SaveSites(folder);
}

// Registers the product and writes a short product file with CRLF line endings, then marks the
// product as opened. An unusable name or an empty company folder makes it do nothing.
void ProductSession::SaveProgramInfo(const CatalogueSelection& selection) {
    const std::string company =
        selection.Company ? selection.Company->Folder : CurrentCompanyFolder;
    const std::string productName = selection.Product ? *selection.Product : CurrentProduct;
    if (!IsUsableName(productName) || company.empty())
        return;
    const fs::path companyFolder = platform::FindPathIgnoringCase(productsFolder_ / company);
    const fs::path folder = platform::FindPathIgnoringCase(companyFolder / RIS(productName));
    platform::ForceDirs(productsFolder_, kPrivateFolder);
    platform::ForceDirs(folder, kPrivateFolder);
    AddProductName(companyFolder, productName, true);
    std::string text;
    for (const std::string& line : ShortProductFileLines(Editor, Today()))
        text += line + "\r\n";
    platform::SaveStringToFile(folder / kProductFile, text);
    opened_ = OpenProduct{CompanyEntry{selection.Company ? selection.Company->Name : CurrentCompany,
                                       companyFolder.filename().string()},
                          productName};
}

// The product file is read first to fill VersionSubmitted and PadImported. Company passwords are
// read before product ones, and the site status is read after ClearSites.
void ProductSession::OpenProgramData(const CatalogueSelection& selection) {
    ResumeMode = false;
    RequestSelectedProduct(selection);
    ExcludedSites.clear();
    const fs::path companyFolder = CompanyFolder();
    const fs::path folder = ProductFolder();
    // Without a usable product name, only the company's passwords are loaded and Editor keeps what
    // it had.
    const bool hasFolder = IsUsableName(CurrentProduct);

    if (hasFolder) {
        ProductFileState state{{}, VersionSubmitted, PadImported};
        const platform::Lines product = ReadTagFile(folder / kProductFile);
        ReadProductFile(product, CurrentYear(), Editor, state);
        PadImported = state.PadImported;
        VersionSubmitted = state.VersionSubmitted;
        ReadDescriptionFile(ReadTagFile(folder / kDescriptionFile), Editor);
        ReadProductCompanyFile(ReadTagFile(folder / kProductCompanyFile), Editor);
    }

    sitedb::ClearPasswords(accounts_);
    accounts_.LoginTable.clear();
    sitedb::ReadCompanyPasswords(ReadTagFile(companyFolder / kPasswordFile), accounts_);
    if (hasFolder) {
        sitedb::ReadProductPasswords(ReadTagFile(folder / kPasswordFile), accounts_);
        ReadFastCatFile(ReadTagFile(folder / kFastCatFile), SelectedFastCategory);
        ReadCategoryFile(ReadTagFile(folder / kCategoryFile), Editor, SelectedFastCategory);
    }
    sites_.ClearSites();
    if (hasFolder) {
        sites_.ReadSiteStatus(folder);
        ReadAffiliateFile(ReadTagFile(folder / kAffiliateFile), Editor);
        ReadRegKeyFile(ReadTagFile(folder / kRegKeyFile), Editor);
        ReadUrlsFile(ReadTagFile(folder / kUrlsFile), Editor);
    }
    MarkOpened();
    VersionChanged = false;
    // Filling the fields counts as an edit.
    ProductModified = !Editor.Program_Name.empty();
    sites_.RefreshSites();
}

// Reloads only the logins and site status for the current selection and leaves Editor untouched;
// it does nothing when no company is set.
void ProductSession::ReloadSiteData() {
    if (CurrentCompany.empty() && CurrentCompanyFolder.empty())
        return;
    const bool hasFolder = IsUsableName(CurrentProduct);
    sitedb::ClearPasswords(accounts_);
    accounts_.LoginTable.clear();
    sitedb::ReadCompanyPasswords(ReadTagFile(CompanyFolder() / kPasswordFile), accounts_);
    if (hasFolder)
        sitedb::ReadProductPasswords(ReadTagFile(ProductFolder() / kPasswordFile), accounts_);
    sites_.ClearSites();
    if (hasFolder)
        sites_.ReadSiteStatus(ProductFolder());
    sites_.RefreshSites();
}

// Builds Values from Editor, applies the corrections found back to Editor, and returns them for
// the caller to report.
EditorCorrections ProductSession::GetValues() {
    EditorCorrections corrections;
    Values = BuildValues(Editor, statesFile_, Hosts, corrections);
    ApplyCorrections(Editor, corrections);
    return corrections;
}

// Refuses without a company, then rejects unusable, tag-marked or duplicate names before anything
// is cleared.
NewProductResult ProductSession::NewProduct(const std::optional<CompanyEntry>& company,
                                            const std::string& name, const std::string& version) {
    if (!company)
        return {NameCheck::Unusable, kCompanyFirst};
    const fs::path companyFolder =
        platform::FindPathIgnoringCase(productsFolder_ / company->Folder);
    switch (const NameCheck check = CheckNewProductName(companyFolder, name)) {
        case NameCheck::Unusable:
        case NameCheck::TagMarks:
            return {check, NameCheckMessage(check)};
        case NameCheck::Duplicate:
            return {NameCheck::Duplicate, kProductExists};
        case NameCheck::Ok:
            break;
    }
    PadImported = false;
    VersionChanged = false;
    VersionSubmitted.clear();
    // The editor and accounts are cleared before the name and version are set, so the new product
    // starts from defaults.
    ClearProgramData();
    sites_.ClearSites();
    Editor.Program_Name = name;
    Editor.Program_Version = version;
    const CatalogueSelection selection{company, name};
    RequestSelectedProduct(selection);
    SaveProgramInfo(selection);
    const fs::path folder = ProductFolder();
    // The product takes the company's password and company files only where its folder has no such
    // file yet.
    CopyIfMissing(companyFolder / kPasswordFile, folder / kPasswordFile);
    CopyIfMissing(companyFolder / kCompanyFile, folder / kProductCompanyFile);
    OpenProgramData(selection);
    // The short "product.dat" has no "NO" line; a product typed in was not imported.
    PadImported = false;
    return {};
}

// Both LoginsChanged flags are set, so the next save writes both password files. Returns true when
// the Resume folder holds both resume files.
bool ProductSession::EditProduct(const CatalogueSelection& selection) {
    ResumeMode = false;
    ClearProgramData();
    RequestSelectedProduct(selection);
    OpenProgramData(selection);
    LoginsChanged = {true, true};
    const fs::path resume = ProductFolder() / "Resume";
    return Exists(resume / "sites.dat") && Exists(resume / "resume.dat");
}

// Selects the product, then removes its name from the company folder's product list.
void ProductSession::DeleteProduct(const CatalogueSelection& selection) {
    RequestSelectedProduct(selection);
    RemoveProductName(CompanyFolder(), CurrentProduct);
}

}  // namespace product
