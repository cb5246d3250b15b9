#include "product/catalogue_texts.h"

namespace product {

std::string CatalogueHint(bool haveCompanies, bool haveProducts) {
    if (!haveCompanies && !haveProducts) {
        return "Click \"New Company\" button to enter your company information or \"Import\" "
               "button to import data from PAD file.";
    }
    if (haveCompanies && !haveProducts) {
        return "Click \"New Product\" button to enter your product information or \"Import\" "
               "button to import product data from PAD file.";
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
