#pragma once

#include <QString>
#include <functional>

#include "app/product_changing.h"

class MainPage;
class QPushButton;
namespace product::ui {
class ProductPages;
}

// The main window as the guard of its page control sees it.
class PageChangeHost : public app::IPageChangeHost {
  public:
    struct Window {
        std::function<bool(const QString&)> Ask;
        std::function<void()> UpdateSitesDatabase;
        std::function<void(const QString&)> ShowStatus;
        std::function<bool()> LegendOpen;
        std::function<void()> CloseLegend;
        std::function<void(const QString&)> Inform;
    };

    PageChangeHost(product::ui::ProductPages& pages, QPushButton& legend, const MainPage& submit,
                   Window window);

    void HideLegendButton() override;
    bool WizardPastFirstStep() const override;
    bool LegendWindowOpen() const override { return window_.LegendOpen && window_.LegendOpen(); }
    void CloseLegendWindow() override {
        if (window_.CloseLegend)
            window_.CloseLegend();
    }
    bool ProductListEmpty() const override;
    std::optional<app::SelectedProductRow> SelectedRow() const override;
    product::CatalogueSelection Selection() const override;
    bool AskYesNo(const std::string& question) override;
    void UpdateSitesDatabase() override;
    void ShowStatus(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void EditorLoaded() override;
    void ShowEditorFirstPages() override;
    void SaveChanges() override;

  private:
    product::ui::ProductPages& pages_;
    QPushButton& legend_;
    const MainPage& submit_;
    Window window_;
};
