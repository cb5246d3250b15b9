/*
 * Imports a PAD file into the product catalogue. ImportPad loads the file's lines and refuses a
 * file that lacks a program name, version or company name, holds angle brackets in a name, or
 * would use another entry's folder. Otherwise it reads the values into the session's editor and
 * saves them, either over a listed product of the same name once the user agrees, or as a new
 * product of the file's company, which is created when it is new. Acceptable reads the file into a
 * throwaway record, so a refused file leaves the session as it was; ReadIntoEditor then reads it
 * again into the editor. ImportPadCompanies uses only the Company_Name lines, and every question
 * and notice goes through IPadImportView.
 */
#include "product/pad/pad_import.h"

#include <system_error>

#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "platform/text/ascii_case.h"
#include "platform/text/text_helpers.h"
#include "product/pad/pad_reader.h"
#include "product/pad/pad_text.h"
#include "product/product_files.h"
#include "product/ris.h"
#include "sitedb/site_accounts.h"

namespace product::pad {

namespace fs = std::filesystem;

namespace {

// How LoadPad ended: Missing makes the import do nothing, NotPad shows kNotPadFile, and Read
// leaves the lines filled.
enum class FileState { Missing, NotPad, Read };

// Looks the path up ignoring case first, so a file whose name differs from the given path only in
// letter case still counts; a filesystem error reads as not existing.
bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(platform::FindPathIgnoringCase(path), error);
}

// A file that cannot be read counts as no PAD file.
FileState LoadPad(const fs::path& file, platform::Lines& lines) {
    // The path found ignoring case is the one tested and read, not the one given.
    const fs::path found = platform::FindPathIgnoringCase(file);
    if (!Exists(found))
        return FileState::Missing;
    // Both the PAD check and the read may throw IoError. Either way the file is refused as NotPad
    // instead of the error reaching the caller.
    try {
        if (!platform::IsPadFile(found))
            return FileState::NotPad;
        lines = SplitPadLines(platform::ReadFileOrThrow(found));
    } catch (const platform::IoError&) {
        return FileState::NotPad;
    }
    return FileState::Read;
}

// The last listed company with the name, ignoring case.
std::optional<CompanyEntry> FindCompany(const fs::path& productsFolder, const std::string& name) {
    // The loop does not stop at the first match, so when two listed companies equal the name
    // ignoring case, the later one is returned.
    std::optional<CompanyEntry> found;
    for (const CompanyEntry& company : ListCompanies(productsFolder)) {
        if (platform::EqualsNoCase(company.Name, name))
            found = company;
    }
    return found;
}

bool CompanyFolderTaken(const fs::path& productsFolder, const std::string& name) {
    // Compares each listed company's folder, ignoring case, with the folder that RIS gives for the
    // new name; true when any of them already uses it.
    for (const CompanyEntry& company : ListCompanies(productsFolder)) {
        if (platform::SameNameIgnoringCase(company.Folder, RIS(name)))
            return true;
    }
    return false;
}

// Same last-match rule as FindCompany, over the company folder's products.
std::optional<ProductEntry> FindProduct(const fs::path& companyFolder, const std::string& name) {
    std::optional<ProductEntry> found;
    for (const ProductEntry& product : ListProducts(companyFolder)) {
        if (platform::EqualsNoCase(product.Name, name))
            found = product;
    }
    return found;
}

// Tested with SameFolder instead of equal names; Acceptable calls it only after FindProduct found
// no product of that name.
bool ProductFolderTaken(const fs::path& companyFolder, const std::string& name) {
    for (const ProductEntry& product : ListProducts(companyFolder)) {
        if (SameFolder(product.Name, name))
            return true;
    }
    return false;
}

// Leaves an existing target alone and does nothing when the source is missing. The copy is written
// with FileMode::Secret, and a failed read throws IoError to the caller.
void CopyIfMissing(const fs::path& from, const fs::path& to) {
    if (Exists(to) || !Exists(from))
        return;
    platform::SaveStringToFile(to, platform::ReadFileOrThrow(platform::FindPathIgnoringCase(from)),
                               platform::FileMode::Secret);
}

// Whether the file can be imported; says why not when it cannot.
bool Acceptable(const platform::Lines& lines, const fs::path& productsFolder, int currentYear,
                IPadImportView& view) {
    // The file is read into a throwaway record, so checking it changes nothing in the session.
    ProductRecord probe;
    const PadReadReport report = ReadPad(lines, probe, currentYear);
    // A file that parses but lacks any of the three names is still refused as no PAD file.
    if (probe.Program_Name.empty() || probe.Program_Version.empty() || probe.Company_Name.empty()) {
        view.Error(kNotPadFile);
        return false;
    }
    // Reader::Name only flags angle brackets in a name instead of stripping them as it does in
    // other fields, so such a file is refused here.
    if (report.NameHoldsAngleBrackets) {
        view.Error(kNameWithTagMarks);
        return false;
    }
    if (!IsUsableName(probe.Program_Name) || !IsUsableName(probe.Company_Name)) {
        view.Error(kUnusableName);
        return false;
    }
    // A name that differs from a listed one but needs its folder would overwrite its files.
    const std::optional<CompanyEntry> company = FindCompany(productsFolder, probe.Company_Name);
    // A new company is refused only when its folder is taken. When the folder is free the product
    // is new as well, so no product check is needed.
    if (!company) {
        if (CompanyFolderTaken(productsFolder, probe.Company_Name)) {
            view.Error(kFolderTaken);
            return false;
        }
        return true;
    }
    // A product already listed under the file's name is accepted here; ImportPad later asks before
    // overwriting it.
    const fs::path companyFolder = platform::FindPathIgnoringCase(productsFolder / company->Folder);
    if (!FindProduct(companyFolder, probe.Program_Name) &&
        ProductFolderTaken(companyFolder, probe.Program_Name)) {
        view.Error(kFolderTaken);
        return false;
    }
    return true;
}

bool Save(ProductSession& session, IPadImportView& view) {
    // Button23Click does the editor's save. Any outcome other than Saved is shown with its
    // message, and exceptions pass through to the caller.
    const SaveResult saved = session.Button23Click();
    if (saved.Outcome == SaveOutcome::Saved)
        return true;
    view.Error(saved.Message);
    return false;
}

}  // namespace

// The question asked before a listed product is overwritten, with CR LF line breaks.
std::string OverwriteQuestion(const std::string& currentVersion, const std::string& newVersion) {
    return "A product with the same name already exists. Would you like to overwrite it?\r\n\r\n"
           "Current Version: " +
           currentVersion + "\r\nNew Version: " + newVersion;
}

std::string AngleBracketsNotice(const std::vector<std::string>& fields) {
    std::string text = "The characters < and > were left out of these fields:";
    // Example: {"A", "B"} gives "...fields: A, B.". An empty list would give the bare sentence, so
    // callers show it only when fields were stripped.
    for (std::size_t i = 0; i < fields.size(); ++i)
        text += (i == 0 ? " " : ", ") + fields[i];
    return text + ".";
}

namespace {

// The file's values into the editor, over those of the product it replaces when there is one;
// the company is made when it is new.
PadReadReport ReadIntoEditor(ProductSession& session, const fs::path& file,
                             const platform::Lines& lines, int currentYear,
                             std::optional<CompanyEntry>& company,
                             std::optional<ProductEntry>& existing) {
    // The editor and the site list are emptied first, so nothing from the product shown before the
    // import is carried into the imported one.
    session.ClearProgramData();
    session.ClearSites();
    session.Editor.Upload_PAD_Location = file.string();

    // An existing product keeps what a PAD file does not carry.
    const PadNames names = ScanPadNames(lines);
    company = FindCompany(session.ProductsFolder(), names.Company_Name);
    if (company) {
        // The company is selected before its products are listed through session.CompanyFolder().
        session.RequestSelectedProduct({company, std::nullopt});
        existing = FindProduct(session.CompanyFolder(), names.Program_Name);
        if (existing) {
            // The existing product is opened before ReadPad, so its saved values stand wherever
            // the file writes nothing; ClearSomeProgramData runs between the two.
            session.OpenProgramData({company, existing->Name});
            session.ClearSomeProgramData();
        }
    }

    const PadReadReport report = ReadPad(lines, session.Editor, currentYear);
    session.ProductModified = true;

    // The company is created only after the read, from the editor's Company_Name, and is then
    // selected whether it is new or found.
    if (!company)
        company = CreateCompany(session.ProductsFolder(), session.Editor.Company_Name);
    session.RequestSelectedProduct({company, std::nullopt});
    // Cleared for a new product; ReplaceProduct restores the existing product's value.
    session.VersionSubmitted.clear();
    return report;
}

// The imported values saved over a listed product, once the user agrees.
PadImportResult ReplaceProduct(ProductSession& session, const ProductEntry& existing,
                               const PadReadReport& report, IPadImportView& view,
                               PadImportResult result) {
    // Set before the question, so the editor keeps the existing product's submitted version even
    // when the user declines.
    session.VersionSubmitted = existing.VersionSubmitted;
    result.Product = existing.Name;
    if (!view.YesNo(OverwriteQuestion(existing.Version, session.Editor.Program_Version))) {
        result.Outcome = PadImportOutcome::NotSaved;
        return result;
    }
    // PadImportSaving is reset on both the normal and the exception path, so an error thrown by
    // the save never leaves it set.
    session.PadImported = true;
    session.PadImportSaving = true;
    bool saved = false;
    try {
        saved = Save(session, view);
    } catch (...) {
        session.PadImportSaving = false;
        throw;
    }
    session.PadImportSaving = false;
    if (!saved) {
        result.Outcome = PadImportOutcome::NotSaved;
        return result;
    }
    view.ShowStatus(kPadImported);
    if (!report.AngleBracketsRemoved.empty())
        view.Information(AngleBracketsNotice(report.AngleBracketsRemoved));
    result.Outcome = PadImportOutcome::Imported;
    // result.Product holds the listed name on the NotSaved paths, and the session's CurrentProduct
    // after a save.
    result.Product = session.CurrentProduct;
    return result;
}

// The imported values saved as a new product of the company.
PadImportResult SaveNewProduct(ProductSession& session, const fs::path& file,
                               const PadReadReport& report, IPadImportView& view,
                               PadImportResult result) {
    // The new product is saved and selected first. ProductFolder() is then the target of the
    // company's password file, which is copied only when the product has none.
    session.PadImported = true;
    const CatalogueSelection selection{result.Company, session.Editor.Program_Name};
    session.SaveProgramInfo(selection);
    session.RequestSelectedProduct(selection);
    CopyIfMissing(session.CompanyFolder() / kPasswordFile, session.ProductFolder() / kPasswordFile);
    // LoginsChanged is cleared around the save and set back to {true, true} afterwards, whatever
    // the outcome.
    session.LoginsChanged = {false, false};
    const bool saved = Save(session, view);
    session.LoginsChanged = {true, true};
    if (!saved) {
        result.Outcome = PadImportOutcome::NotSaved;
        result.Product = session.CurrentProduct;
        return result;
    }
    view.ShowStatus(kPadImported);
    // The saved product is reopened, so the editor holds the values as they were stored.
    session.ClearProgramData();
    session.OpenProgramData(selection);

    // The account log a submission left beside the file fills the empty logins.
    const fs::path log = file.parent_path() / "submission.tmp";
    // The log is looked up ignoring case. After OPenTMP fills the accounts, a second save and
    // reopen run, and that save's outcome does not change the result.
    if (Exists(log)) {
        sitedb::OPenTMP(platform::FindPathIgnoringCase(log), session.Accounts());
        Save(session, view);
        session.ClearProgramData();
        session.OpenProgramData(selection);
    }
    if (!report.AngleBracketsRemoved.empty())
        view.Information(AngleBracketsNotice(report.AngleBracketsRemoved));
    result.Outcome = PadImportOutcome::Imported;
    result.Product = session.CurrentProduct;
    // NewProduct is set only on this path.
    result.NewProduct = true;
    return result;
}

}  // namespace

PadImportResult ImportPad(ProductSession& session, const fs::path& file, IPadImportView& view,
                          int currentYear) {
    // result starts as Nothing, so a missing file returns with no message and no change.
    PadImportResult result;
    platform::Lines lines;
    switch (LoadPad(file, lines)) {
        case FileState::Missing:
            return result;
        case FileState::NotPad:
            view.Error(kNotPadFile);
            result.Outcome = PadImportOutcome::Refused;
            return result;
        case FileState::Read:
            break;
    }
    // Checked before ReadIntoEditor, which is the first step here that changes the session.
    if (!Acceptable(lines, session.ProductsFolder(), currentYear, view)) {
        result.Outcome = PadImportOutcome::Refused;
        return result;
    }
    std::optional<ProductEntry> existing;
    const PadReadReport report =
        ReadIntoEditor(session, file, lines, currentYear, result.Company, existing);
    // existing is set only when both the company and a product of the file's name were found.
    if (existing)
        return ReplaceProduct(session, *existing, report, view, std::move(result));
    return SaveNewProduct(session, file, report, view, std::move(result));
}

std::vector<CompanyEntry> ImportPadCompanies(ProductSession& session, const fs::path& file,
                                             IPadImportView& view) {
    std::vector<CompanyEntry> created;
    platform::Lines lines;
    switch (LoadPad(file, lines)) {
        case FileState::Missing:
            return created;
        case FileState::NotPad:
            view.Error(kNotPadFile);
            return created;
        case FileState::Read:
            break;
    }
    // The editor is emptied even when no company ends up created.
    session.ClearProgramData();
    session.ClearSites();
    // Every line holding a Company_Name tag counts, wherever it stands in the file, and each such
    // line gives one name to check.
    for (const std::string& line : lines) {
        if (!platform::ContainsNoCase(line, "<Company_Name>"))
            continue;
        // Only trailing spaces are trimmed, after the entities are decoded.
        const std::string name =
            platform::TrimTrailingSpaces(DecodePadValue(platform::TagInnerText(line)));
        // Duplicate shows kCompanyExists, Unusable and TagMarks show NameCheckMessage's text, and
        // only Ok creates the company; the loop goes on after each notice.
        switch (const NameCheck check = CheckNewCompanyName(session.ProductsFolder(), name)) {
            case NameCheck::Duplicate:
                view.Information(kCompanyExists);
                break;
            case NameCheck::Unusable:
            case NameCheck::TagMarks:
                view.Information(NameCheckMessage(check));
                break;
            case NameCheck::Ok:
                created.push_back(CreateCompany(session.ProductsFolder(), name));
                break;
        }
    }
    return created;
}

}  // namespace product::pad
