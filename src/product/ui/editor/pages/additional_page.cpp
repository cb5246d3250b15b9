/*
 * Builds the "Additional" page as a form of four Memo rows, each given a label, a field tag and
 * the ProductRecord member it shows.
 */
#include "product/ui/editor/product_editor.h"

#include <QFormLayout>
#include <QPlainTextEdit>

#include "product/ui/editor/pages/editor_widgets.h"

namespace product::ui {

using namespace editor_widgets;

QWidget* TProductInformation::AdditionalPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    using R = ProductRecord;
    Memo(form, "Recent Changes:", "Program_Change_Info", &R::Program_Change_Info);
    Memo(form, "Awards:", "Program_Awards", &R::Program_Awards);
    Memo(form, "Distribution Agreements:", "Distribution_Permissions",
         &R::Distribution_Permissions);
    Memo(form, "License Agreement:", "EULA", &R::EULA);
    return page;
}

}  // namespace product::ui
