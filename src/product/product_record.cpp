#include "product/product_record.h"

#include <algorithm>

#include "product/product_lists.h"

namespace product {

ProductRecord::ProductRecord() : LanguageList(BuiltInLanguages()) {}

void ClearFields(ProductRecord& record) {
    ProductRecord cleared;
    cleared.LanguageList = std::move(record.LanguageList);
    cleared.ShareItCompanyAff = std::move(record.ShareItCompanyAff);
    cleared.ESellerateCompanyAff = std::move(record.ESellerateCompanyAff);
    record = std::move(cleared);
}

void ClearSomeFields(ProductRecord& record) {
    ProductRecord kept = record;
    ClearFields(record);
    record.Upload_File_Location = kept.Upload_File_Location;
    record.Upload_PAD_Location = kept.Upload_PAD_Location;
    record.Upload_Icon_Location = kept.Upload_Icon_Location;
    record.Upload_Screenshot_Location = kept.Upload_Screenshot_Location;
    record.RegNowAff = kept.RegNowAff;
    record.RegSoftAff = kept.RegSoftAff;
    record.ShareItAff = kept.ShareItAff;
    record.ESellerateAff = kept.ESellerateAff;
    record.Links_Page = kept.Links_Page;
    record.RegNowCommission = kept.RegNowCommission;
    record.RegSoftCommission = kept.RegSoftCommission;
    record.ShareItCommission = kept.ShareItCommission;
    record.ESellerateCommission = kept.ESellerateCommission;
    record.Code_Type = kept.Code_Type;
    record.Single_Registration_Code = kept.Single_Registration_Code;
    record.Registration_Name = kept.Registration_Name;
    record.Registration_Code = kept.Registration_Code;
    record.Complex_Code = kept.Complex_Code;
    record.WinPicks_Code = kept.WinPicks_Code;
    record.FDepot_Code = kept.FDepot_Code;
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
