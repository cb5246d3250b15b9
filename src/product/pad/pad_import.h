#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "product/catalogue.h"
#include "product/product_session.h"

namespace product::pad {

inline constexpr const char* kNotPadFile = "Selected file is not correct PAD XML.";
inline constexpr const char* kPadImported =
    "Product information is successfully imported from PAD file.";
inline constexpr const char* kFolderTaken =
    "The name of the company or product in this file needs the folder of another one.";

// The questions and notices of an import; the window shows them, tests answer from a script.
class IPadImportView {
  public:
    virtual ~IPadImportView() = default;
    virtual void Error(const std::string& text) = 0;
    virtual void Information(const std::string& text) = 0;
    // Yes and No; true for Yes.
    virtual bool YesNo(const std::string& text) = 0;
    virtual void ShowStatus(const std::string& text) = 0;
};

std::string OverwriteQuestion(const std::string& currentVersion, const std::string& newVersion);
// The notice naming the fields that lost "<" and ">".
std::string AngleBracketsNotice(const std::vector<std::string>& fields);

enum class PadImportOutcome {
    Nothing,   // no such file: nothing happened
    Refused,   // not imported, nothing changed
    Imported,  // saved into the catalogue
    NotSaved,  // the user kept the existing product: the editor holds the file's values
};

struct PadImportResult {
    PadImportOutcome Outcome = PadImportOutcome::Nothing;
    std::optional<CompanyEntry> Company;  // the company and product the lists now select
    std::string Product;
    bool NewProduct = false;
};

// "Import PAD": fills the editor from the file, selects or creates its company, creates the
// product or, when the user agrees, overwrites the one of the same name, and saves it. A file
// that is no PAD file, names no product, version or company, or holds a name the catalogue
// cannot keep is refused before anything changes. Raises IoError when saving fails.
PadImportResult ImportPad(ProductSession& session, const std::filesystem::path& file,
                          IPadImportView& view, int currentYear);

// "Import" beside the companies: creates each company the file names that the catalogue does
// not hold yet, and returns them in file order. The editor is emptied first.
std::vector<CompanyEntry> ImportPadCompanies(ProductSession& session,
                                             const std::filesystem::path& file,
                                             IPadImportView& view);

}  // namespace product::pad
