#pragma once

#include <string>

namespace product {

// Status-bar hint of the catalogue page; empty when a product is listed.
std::string CatalogueHint(bool haveCompanies, bool haveProducts);
std::string DeleteCompanyQuestion(const std::string& company);
inline constexpr const char* kDeleteProductQuestion = "Are you sure?";
inline constexpr const char* kDownloadSitesQuestion =
    "A new site database should be downloaded before you can submit your products. Would you "
    "like to download it now?";
std::string ResumeQuestion(const std::string& name, const std::string& version);
inline constexpr const char* kSelectProductFirst = "Please, select the product first.";

}  // namespace product
