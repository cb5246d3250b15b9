#pragma once

#include "product/product_session.h"
#include "sitedb/sitelist/site_list_controller.h"

namespace app {

// The open product as the Sites and Category pages see it: the editor's values, the chosen
// fast category and its exclusions.
class SessionProductSide : public sitedb::IProductSide {
  public:
    explicit SessionProductSide(product::ProductSession& session) : session_(session) {}

    sitedb::ProductSuitability Suitability() override;
    std::string SelectedFastCategory() const override { return session_.SelectedFastCategory; }
    void SetSelectedFastCategory(const std::string& path) override {
        session_.SelectedFastCategory = path;
    }
    std::vector<std::string>& ExcludedSites() override { return session_.ExcludedSites; }
    void MarkModified() override { session_.ProductModified = true; }
    std::string PadSpecificCategory() override { return session_.Editor.PAD_Specific_Category; }
    std::string PadCategories() override { return session_.Editor.PAD_Categories; }

  private:
    product::ProductSession& session_;
};

}  // namespace app
