#include "app/site_list_product.h"

#include "product/product_files.h"

namespace app {

sitedb::ProductSuitability SessionProductSide::Suitability() {
    const product::ProductRecord& e = session_.Editor;
    sitedb::ProductSuitability p;
    p.ProgramType = e.Program_Type;
    p.OSText = product::OsSupportText(e);
    p.CategoryText =
        e.PAD_Specific_Category.empty() ? session_.SelectedFastCategory : e.PAD_Specific_Category;
    p.ProgramVersion = e.Program_Version;
    p.LinksPage = e.Links_Page;
    p.RegNowID = e.RegNowAff;
    p.ShareItID = e.ShareItAff;
    p.RegSoftID = e.RegSoftAff;
    p.ESellerateID = e.ESellerateAff;
    // The product's values follow the editor each time the rules run.
    session_.Values.Program_Type = p.ProgramType;
    session_.Values.Program_OS_Support = p.OSText;
    return p;
}

}  // namespace app
