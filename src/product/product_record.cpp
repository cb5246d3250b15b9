/*
 * Builds and resets the editor's record, and keeps check-list ticks as a vector of captions used
 * as a set: a caption is ticked when it is present.
 */
#include "product/product_record.h"

#include <algorithm>

#include "product/product_lists.h"

namespace product {

ProductRecord::ProductRecord() : LanguageList(BuiltInLanguages()) {}

void ClearFields(ProductRecord& record) {
    // A fresh record supplies every default, such as the commissions "30" and Code_Type "Single";
    // only three members are moved across.
    ProductRecord cleared;
    cleared.LanguageList = std::move(record.LanguageList);
    cleared.ShareItCompanyAff = std::move(record.ShareItCompanyAff);
    cleared.ESellerateCompanyAff = std::move(record.ESellerateCompanyAff);
    record = std::move(cleared);
}

bool IsTicked(const std::vector<std::string>& ticked, const std::string& caption) {
    return std::find(ticked.begin(), ticked.end(), caption) != ticked.end();
}

void SetTicked(std::vector<std::string>& ticked, const std::string& caption, bool on) {
    const auto it = std::find(ticked.begin(), ticked.end(), caption);
    if (on && it == ticked.end())
        ticked.push_back(caption);
    if (!on && it != ticked.end())
        ticked.erase(it);
}

}  // namespace product
