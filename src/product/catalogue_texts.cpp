#include "product/catalogue_texts.h"

namespace product {

std::string CatalogueHint(bool haveCompanies, bool haveProducts) {
    // Both lists have a "New" button above them: the text names the one meant, and the
    // product list's import is its "Import PAD".
    if (!haveCompanies && !haveProducts) {
        return "Click \"New\" above the company list to enter your company, or \"Import\" to "
               "import it from a PAD file.";
    }
    if (haveCompanies && !haveProducts) {
        return "Click \"New\" above the product list to enter your product, or \"Import PAD\" "
               "to import it from a PAD file.";
    }
    return {};
}

std::string DeleteCompanyQuestion(const std::string& company) {
    return "Are you sure you want to delete " + company + " company?";
}

std::string ResumeQuestion(const std::string& name, const std::string& version) {
    return "The last submission was not finished. Would you like to resume the last "
           "submission?\r\n\r\nProduct Name: " +
           name + "\r\nProduct Version: " + version +
           "\r\n\r\nWarning! If you choose \"No\", the resume data will be lost!";
}

}  // namespace product
